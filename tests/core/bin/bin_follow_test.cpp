// Every view of files follows the moves the application makes or undoes, wherever they are made:
// the bin's rows and their drafts (with the technical paths), the exports made from them, the
// Smart Rename rows that came from files and the Email tab's files. Unsaved edits and offline
// rows stay as they were; rows of files moved away behind the application's back go offline.
#include "bin/bin_categories.h"
#include "bin/bin_export.h"
#include "bin/bin_relink.h"
#include "bin/bin_row_actions.h"
#include "bin/bin_save.h"
#include "bin_support.h"
#include "email/email_tab.h"
#include "files/history.h"
#include "files/renamer.h"
#include "metadata/media_info.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_run.h"
#include "smartrename/smart_variants.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Reads as RecordingReader does, with the file facts a real reader adds.
class PathReader : public RecordingReader {
public:
    MetaFields readImageOrPDF(const QString& path) const override
    {
        MetaFields f = RecordingReader::readImageOrPDF(path);
        MediaInfo::technicalColumns(f, path);
        return f;
    }
    bool isGone(const QString& path) const override { return MetadataReader::isGone(path); }
};

struct FollowFixture : BinFixture {
    QList<FileItem> items;
    FollowFixture()
    {
        auto paths = std::make_shared<PathReader>();
        reader = paths;
        StoreServices s = env.services();
        s.metadataReader = paths;
        store = launchStore(std::move(s));
        bin().setDesk(desk);
        for (const char* name : {"a.jpg", "b.jpg"})
            env.makeFile(name);
        items = list({"a.jpg", "b.jpg"});
        bin().onAppear();
        EXPECT_TRUE(settle());
        // An unsaved logging value and an offline row, which must come through every move.
        bin().commitFieldEdit("12", items[0].id, "custom:Scene");
        bin().setRows(bin().rows() + QList<BinRow>{offlineRow("X.mov")});
        store->smartRun().useLoadedFiles();
        // The e-mail files: the loaded ones held by the tab, the Smart Rename rows handed over
        // (as they are: Generate Email hands over only names already on disk).
        store->emailTab().useLoadedFiles();
        QList<EmailFileContext> handed;
        for (const SmartRenameRow& row : store->smart().smartRenameRows)
            handed << SmartRename::emailContext(row);
        store->setPendingEmailContexts(handed);
    }
    // Every file's row given a new name with the prefix, saved and confirmed.
    void saveRenamed(const QString& prefix)
    {
        desk->confirmAnswer = true;
        setPending("name", prefix);
        bin().saver().saveAll();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bin().saver().running(); }, 20000));
    }
    void setPending(const QString& column, const QString& prefix)
    {
        bin().editRows([&](QList<BinRow>& rows) {
            QList<int> changed;
            for (int i = 0; i < rows.size(); ++i)
                if (!rows[i].isOffline()) {
                    rows[i].setValue(column == "name" ? prefix + rows[i].name : prefix, column);
                    changed << i;
                }
            return changed;
        });
    }
    QString diskName(int i) const { return PathText::lastComponent(*store->bin().rows().at(i).url); }

    // Every view names the files where they are now.
    void expectFollowed(const QStringList& names)
    {
        const QList<BinRow>& rows = bin().rows();
        ASSERT_GE(rows.size(), 3);
        for (int i = 0; i < 2; ++i) {
            const BinRow& row = rows[i];
            SCOPED_TRACE(row.name.toStdString());
            ASSERT_TRUE(row.url);
            EXPECT_EQ(row.name, names[i]);
            EXPECT_EQ(PathText::lastComponent(*row.url), names[i]);
            EXPECT_TRUE(QFileInfo::exists(*row.url));
            EXPECT_EQ(row.fields.custom.value("Source Path"), *row.url);
            EXPECT_EQ(row.fields.custom.value("Folder Path"), PathText::parent(*row.url));
            EXPECT_EQ(draft(row.id).custom.value("Source Path"), *row.url);
            EXPECT_EQ(original(row.id).custom.value("Source Path"), *row.url);
            const ExportItem exported = BinExport::exportItem(row, row.resolvedFields());
            EXPECT_TRUE(QFileInfo::exists(exported.url));
            EXPECT_EQ(exported.f.custom.value("Source Path"), exported.url);
        }
        EXPECT_EQ(rows[0].value("custom:Scene"), "12");
        EXPECT_TRUE(rows[2].isOffline());
        EXPECT_EQ(BinSave::pendingCount(rows, store->meta()), 0);
        EXPECT_EQ(store->unsavedMetaItems(), 0);
        const QList<SmartRenameRow>& smart = store->smart().smartRenameRows;
        ASSERT_EQ(smart.size(), 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(smart[i].sourceItem);
            EXPECT_EQ(smart[i].original, names[i]);
            EXPECT_TRUE(QFileInfo::exists(smart[i].sourceItem->url));
        }
        const QList<EmailFileContext>& held = store->emailTab().state().contexts;
        const QList<EmailFileContext> handed = store->email().pendingEmailContexts.value_or(QList<EmailFileContext>{});
        ASSERT_EQ(held.size(), 2);
        ASSERT_EQ(handed.size(), 2);
        for (int i = 0; i < 2; ++i)
            for (const EmailFileContext& c : {held[i], handed[i]}) {
                EXPECT_EQ(c.originalName, names[i]);
                EXPECT_EQ(PathText::lastComponent(c.path), names[i]);
                EXPECT_TRUE(QFileInfo::exists(c.path));
            }
    }
};

struct Scenario {
    const char* name;
    std::function<void(FollowFixture&)> act;
    QStringList after;  // the files' names afterwards, row by row
};

TEST(BinFollowsMoves, EveryMoveMadeOrUndoneAnywhere)
{
    const QList<Scenario> scenarios = {
        {"Batch Rules apply",
         [](FollowFixture& f) {
             f.store->renamer().applyRenames({{f.items[0].id, "X_a.jpg"}, {f.items[1].id, "X_b.jpg"}});
         },
         {"X_a.jpg", "X_b.jpg"}},
        {"editor rename",
         [](FollowFixture& f) { f.store->renamer().renameOne(f.items[1].id, "E_b.jpg"); },
         {"a.jpg", "E_b.jpg"}},
        {"bin save", [](FollowFixture& f) { f.saveRenamed("S_"); }, {"S_a.jpg", "S_b.jpg"}},
        {"bin save undone",
         [](FollowFixture& f) {
             f.saveRenamed("S_");
             f.store->history().undoLast();
         },
         {"a.jpg", "b.jpg"}},
        {"two applies, then Restore all",
         [](FollowFixture& f) {
             f.store->renamer().applyRenames({{f.items[0].id, "X_a.jpg"}});
             f.store->renamer().applyRenames({{f.items[0].id, "Y_a.jpg"}, {f.items[1].id, "Y_b.jpg"}});
             f.store->history().restoreAll();
         },
         {"a.jpg", "b.jpg"}},
        {"a row removed after an apply, the apply undone, then the bin edit undone",
         [](FollowFixture& f) {
             f.store->renamer().applyRenames({{f.items[0].id, "X_a.jpg"}, {f.items[1].id, "X_b.jpg"}});
             f.bin().commitFieldEdit("typed", f.items[1].id, "title");
             f.bin().rowActions().removeRows({f.items[1].id});
             f.store->history().undoLast();
             f.bin().undoMetaEdit();
         },
         {"a.jpg", "b.jpg"}},
        {"category folders",
         [](FollowFixture& f) {
             f.setPending("custom:Category", "Cat");
             f.bin().categories().moveToCategoryFolders();
             EXPECT_TRUE(f.bin().rows()[0].url->endsWith("/Cat/a.jpg"));
         },
         {"a.jpg", "b.jpg"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        FollowFixture f;
        s.act(f);
        f.expectFollowed(s.after);
    }
}

// Undo of the move takes away the category folders it made once they are empty again; a folder
// that was there before, or that holds anything else, stays.
TEST(BinFollowsMoves, UndoOfCategoryFoldersRemovesOnlyTheFoldersItEmptied)
{
    FollowFixture f;
    f.env.makeFile("c.jpg");
    const QList<FileItem> more = f.list({"c.jpg"});
    ASSERT_TRUE(f.settle());
    QDir(f.env.path()).mkpath("Old");
    f.bin().editRows([&](QList<BinRow>& rows) {
        rows[0].setValue("New", "custom:Category");
        rows[1].setValue("Old", "custom:Category");
        rows[3].setValue("Shared", "custom:Category");
        return QList<int>{0, 1, 3};
    });
    f.bin().categories().moveToCategoryFolders();
    ASSERT_TRUE(QFileInfo::exists(f.env.path("Shared/c.jpg")));
    f.env.makeFile("Shared/notes.txt");  // put there by the user meanwhile
    f.store->history().undoLast();
    f.expectFollowed({"a.jpg", "b.jpg"});
    EXPECT_TRUE(QFileInfo::exists(f.env.path("c.jpg")));
    EXPECT_FALSE(QFileInfo::exists(f.env.path("New")));
    EXPECT_TRUE(QFileInfo(f.env.path("Old")).isDir());
    EXPECT_TRUE(QFileInfo::exists(f.env.path("Shared/notes.txt")));
}

// Files moved away by another program: a row whose file is gone when the bin reads it or
// reloads becomes an offline row that keeps its name and cells, and Relink finds it by name.
TEST(BinFollowsMoves, RowsOfFilesMovedAwayGoOfflineAndRelinkByName)
{
    FollowFixture f;
    f.bin().commitFieldEdit("kept", f.items[1].id, "title");
    QDir(f.env.path()).mkpath("elsewhere");
    ASSERT_TRUE(QFile::rename(f.env.path("b.jpg"), f.env.path("elsewhere/b.jpg")));
    f.desk->confirmAnswer = true;
    f.bin().reloadMetadata();
    ASSERT_TRUE(f.settle());
    f.env.makeFile("elsewhere/c.jpg");
    f.list({"c.jpg"});  // gone before it is read
    ASSERT_TRUE(f.settle());

    const auto rowNamed = [&f](const QString& name) {
        for (const BinRow& row : f.bin().rows())
            if (row.name == name)
                return row;
        ADD_FAILURE() << name.toStdString();
        return BinRow{};
    };
    EXPECT_FALSE(rowNamed("a.jpg").isOffline());
    EXPECT_TRUE(rowNamed("b.jpg").isOffline());
    EXPECT_EQ(rowNamed("b.jpg").value("title"), "kept");
    EXPECT_TRUE(rowNamed("c.jpg").isOffline());
    EXPECT_EQ(f.store->items().size(), 1);  // the list holds only files that are there

    f.desk->chosenFiles = {f.env.path("elsewhere")};
    BinRelink::relinkOffline(*f.store, f.bin(), *f.desk);
    EXPECT_EQ(f.store->status(), "Relinked 2 file(s).");
    ASSERT_TRUE(f.settle());
    for (const BinRow& row : f.bin().rows()) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_TRUE(row.url);
        EXPECT_TRUE(QFileInfo::exists(*row.url));
        EXPECT_EQ(row.fields.custom.value("Source Path"), *row.url);
    }
    EXPECT_EQ(rowNamed("b.jpg").value("title"), "kept");
    EXPECT_EQ(f.bin().rows().size(), 3);
}

// Files moved away with nothing to save: Save checks every row's file as Export does, takes
// those rows offline with what they hold, and says so.
TEST(BinFollowsMoves, SaveTakesRowsOfFilesMovedAwayOfflineAsExportDoes)
{
    FollowFixture f;
    QDir(f.env.path()).mkpath("elsewhere");
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(QFile::rename(f.env.path(name), f.env.path("elsewhere/") + name));
    f.bin().saver().saveAll();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.bin().saver().running(); }, 20000));

    // The fixture's second Store does not hold the support folder, which the status adds.
    EXPECT_TRUE(f.store->status().startsWith("Saved 0 file(s). 3 offline (relink first)."))
        << f.store->status().toStdString();
    EXPECT_EQ(f.store->statusDetail(), f.env.path("a.jpg") + ": file gone\n" + f.env.path("b.jpg") + ": file gone");
    ASSERT_EQ(f.bin().rows().size(), 3);
    for (const BinRow& row : f.bin().rows())
        EXPECT_TRUE(row.isOffline()) << row.name.toStdString();
    EXPECT_EQ(f.row(0).value("custom:Scene"), "12");
    EXPECT_TRUE(f.store->items().isEmpty());
    EXPECT_TRUE(f.desk->confirmations.isEmpty());
}

TEST(BinFollowsMoves, CsvExportAfterAnApplyNamesTheFilesOnDisk)
{
    FollowFixture f;
    f.store->renamer().applyRenames({{f.items[0].id, "X_a.jpg"}});
    const QString csv = BinExport::render(f.bin().rows(), "csv").text;
    EXPECT_TRUE(csv.contains(f.env.path("X_a.jpg")));
    EXPECT_FALSE(csv.contains(f.env.path("a.jpg")));
}

TEST(SmartRenameFollowsMoves, RowsShowTheNamesOnDiskAfterApplyAndUndo)
{
    FollowFixture f;
    f.store->smartHandOff().applyRename();
    const QList<SmartRenameRow> applied = f.store->smart().smartRenameRows;
    ASSERT_EQ(applied.size(), 2);
    // Rows from files follow the undo of Batch Rules: the old names again, each still with the
    // name recognised for it, so Apply Rename is an honest offer to rename once more.
    f.store->renamer().applyRenames({{f.items[0].id, "Z_a.jpg"}});
    EXPECT_EQ(f.store->smart().smartRenameRows[0].original, "Z_a.jpg");
    const QString recognised = f.store->smart().smartRenameRows[0].corrected;
    f.store->history().undoLast();
    EXPECT_EQ(f.store->smart().smartRenameRows[0].original, applied[0].sourceItem->name);
    EXPECT_EQ(f.store->smart().smartRenameRows[0].corrected, recognised);
    EXPECT_EQ(f.store->smart().smartRenameRows[0].sourceItem->url, applied[0].sourceItem->url);
}

// Apply Rename with the extensions shown, after the files moved under other extensions: the
// names to apply take each file's extension as it is now, so no file ever gets two.
TEST(SmartRenameFollowsMoves, NoApplyRenameDoublesAnExtension)
{
    const QStringList names = {"notes.txt", "shot.MOV", "spot"};
    GUIPreset toMp4;
    toMp4.numberEnabled = true;
    toMp4.numSep = "_V";
    toMp4.extEnabled = true;
    toMp4.extText = "mp4";
    const struct {
        const char* name;
        std::function<void(Store&, const QList<FileItem>&)> act;
    } flows[] = {
        {"a variant's extension applied, undone, applied again",
         [&](Store& store, const QList<FileItem>&) {
             store.variants().applyRules("Mp4", toMp4);
             store.smartHandOff().applyRename();
             store.history().undoLast();
             store.smartHandOff().applyRename();
         }},
        {"Batch Rules give the files another extension, then Apply Rename",
         [](Store& store, const QList<FileItem>& items) {
             store.renamer().applyRenames(
                 {{items[0].id, "notes_1.mp4"}, {items[1].id, "shot_2.mp4"}, {items[2].id, "spot_3.mp4"}});
             store.smartHandOff().applyRename();
         }},
        {"Batch Rules, undone, then Apply Rename",
         [](Store& store, const QList<FileItem>& items) {
             store.renamer().applyRenames({{items[0].id, "n.mp4"}, {items[1].id, "s.mp4"}, {items[2].id, "p.mp4"}});
             store.history().undoLast();
             store.smartHandOff().applyRename();
         }},
    };
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.name);
        TestEnv env;
        auto store = env.makeStore();
        QList<FileItem> items;
        for (const QString& n : names)
            items << FileItem::file(env.makeFile("work/" + n));
        store->setItems(items);
        store->setSmartRenameKeepExt(true);
        store->smartRun().useLoadedFiles();
        flow.act(*store, items);
        const QStringList onDisk = QDir(env.path("work")).entryList(QDir::Files);
        ASSERT_EQ(onDisk.size(), 3);
        for (const QString& name : onDisk) {
            const QString inner = PathText::extension(PathText::withoutExtension(name));
            EXPECT_FALSE(QStringList({"txt", "mov", "mp4"}).contains(inner, Qt::CaseInsensitive)) << name.toStdString();
        }
        // After Apply Rename each row's delivery name is its file's name on disk.
        for (const SmartRenameRow& row : store->smart().smartRenameRows) {
            EXPECT_TRUE(QFileInfo::exists(row.sourceItem->url));
            EXPECT_EQ(row.corrected, row.sourceItem->name);
        }
    }
}

}  // namespace
