// Saving the bin's pending changes into real files: renames and extension changes on disk as one
// undo batch, metadata written and read back, refused and failed changes reported.
#include "../metadata/media_tools.h"
#include "bin/bin_controller.h"
#include "bin/bin_relink.h"
#include "bin/bin_save.h"
#include "bin_support.h"
#include "files/history.h"
#include "metadata/media_info.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

// The files are made on disk before they are listed. .jpg names get a real image, so that metadata
// can be written into them; other names get a one-byte file. items holds what list() returned.
struct SaveFixture : BinFixture {
    QList<FileItem> items;
    explicit SaveFixture(const QStringList& names)
    {
        for (const QString& name : names) {
            if (name.endsWith(".jpg"))
                EXPECT_TRUE(makeImage(env.path(name)));
            else
                EXPECT_TRUE(touch(name));
        }
        items = list(names);
        bin().onAppear();
        settle();
    }
    bool touch(const QString& name)
    {
        QFile f(env.path(name));
        // True only when the file opened and exactly one byte was written.
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }
    void edit(int i, const std::function<void(BinRow&)>& change)
    {
        // A copy of row i is changed and written back through writeRow, as an edit in the bin
        // would be.
        BinRow r = row(i);
        change(r);
        bin().writeRow(i, r);
    }
    void save()
    {
        // saveAll runs in the background; the wait polls until the saver stops running, for up to
        // 30000 ms.
        bin().saver().saveAll();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bin().saver().running(); }, 30000));
    }
    QStringList onDisk() const
    {
        QStringList names = QDir(env.path()).entryList(QDir::Files);
        // support.lock is dropped, so the list holds only the test's own files.
        names.removeAll("support.lock");
        names.sort();
        return names;
    }
};

TEST(BinSave, RenamesAfterConfirmingAsOneUndoBatchAndRowsFollowTheFiles)
{
    SaveFixture f({"a.txt", "b.txt", "c.txt"});
    f.edit(0, [](BinRow& r) { r.pendingName = "Scene1.txt"; });
    f.edit(1, [](BinRow& r) {
        r.pendingName = "Scene2.txt";
        // pendingName and newExt together: the new extension replaces the one in the pending name,
        // giving Scene2.md.
        r.newExt = "md";
    });
    f.edit(2, [](BinRow& r) { r.pendingName = "c.txt"; });  // the current name: no change

    // Refusing the confirmation must leave every file and the undo history as they were.
    f.desk->confirmAnswer = false;
    f.save();
    EXPECT_EQ(f.onDisk(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    ASSERT_EQ(f.desk->confirmations.size(), 1);
    // The count is 2, because c.txt's pending name is its current name and is not counted.
    EXPECT_TRUE(f.desk->confirmations[0].startsWith("Rename 2 file(s) on disk?|"));
    // The desk records each confirmation as one '|'-joined text that ends with the two button
    // labels.
    EXPECT_TRUE(f.desk->confirmations[0].endsWith("|Rename & Save|Cancel"));
    EXPECT_TRUE(f.store->historyState().undoStack.isEmpty());

    f.desk->confirmAnswer = true;
    f.save();
    EXPECT_EQ(f.onDisk(), (QStringList{"Scene1.txt", "Scene2.md", "c.txt"}));
    EXPECT_EQ(f.store->status(), "Saved 0 file(s), 3 renamed.");
    EXPECT_EQ(f.row(1).name, "Scene2.md");
    EXPECT_EQ(f.row(1).url, f.env.path("Scene2.md"));
    EXPECT_EQ(f.store->items()[1].url, f.env.path("Scene2.md"));  // moved twice, followed to the end
    // Once a file is moved, the row's pending name and extension are cleared.
    EXPECT_FALSE(f.row(1).pendingName.has_value());
    EXPECT_FALSE(f.row(1).newExt.has_value());
    ASSERT_EQ(f.store->historyState().undoStack.size(), 1);
    EXPECT_EQ(f.store->historyState().undoStack[0].size(), 3);

    // One undoLast reverses the whole batch and brings back all three old names.
    f.store->history().undoLast();
    EXPECT_EQ(f.onDisk(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

TEST(BinSave, RefusedOccupiedAndOfflineRowsAreCountedAndKeepWhatIsPending)
{
    SaveFixture f({"a.txt", "b.txt", "taken.txt"});
    // An offline row is added, so the status counts it as well.
    f.bin().setRows(f.bin().rows() + QList<BinRow>{offlineRow("X.mov")});
    // Row 0 asks for a hiding "." name and row 2 for an extension containing "/". Both are counted
    // under "2 name(s) not used".
    f.edit(0, [](BinRow& r) { r.pendingName = ".hidden"; });
    // taken.txt already exists. This row is counted among the changes that could not be applied,
    // not among the names refused.
    f.edit(1, [](BinRow& r) { r.pendingName = "taken.txt"; });
    f.edit(2, [](BinRow& r) { r.newExt = "a/b"; });
    f.desk->confirmAnswer = true;
    f.save();
    EXPECT_EQ(f.onDisk(), (QStringList{"a.txt", "b.txt", "taken.txt"}));
    EXPECT_EQ(f.store->status(),
              QString::fromUtf8(
                  "Saved 0 file(s). 1 offline (relink first). 2 name(s) not used: “/”, an empty name or a "
                  "hiding “.” isn't allowed. 1 change(s) could not be applied."));
    // The failed rename keeps its pending name, so the next save tries it again.
    EXPECT_EQ(f.row(1).pendingName, "taken.txt");
    EXPECT_TRUE(f.store->historyState().undoStack.isEmpty());

    // A second save in Chinese: the same rows are still pending, so the same counts come back in
    // the other language.
    f.store->setLangZh(true);
    f.save();
    EXPECT_EQ(f.store->status(),
              QString::fromUtf8("已保存 0 个；1 个离线（请先「关联文件」）。2 个名称未采用：不能包含“/”、不能为空，"
                                "也不能以“.”开头。1 项更改未能应用。"));
    f.store->setLangZh(false);
}

TEST(BinSave, ChangedFieldsAreWrittenIntoTheFileAndBecomeTheBaseline)
{
    // missingTool names a tool that is not installed, or returns empty when all are found; without
    // both tools the test is skipped.
    if (const QString missing = missingTool({"exiv2", "exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    SaveFixture f({"shot.jpg", "same.jpg"});
    f.edit(0, [](BinRow& r) {
        // The caption is a formula, expanded at save against the row's new name Take1, so the file
        // gets "Scene Take1".
        r.fields.caption = "Scene %name";
        r.pendingName = "Take1.jpg";
    });
    f.desk->confirmAnswer = true;
    f.save();
    EXPECT_EQ(f.store->status(), "Saved 1 file(s), 1 renamed.");
    const QJsonObject tags = exiftool(f.env.path("Take1.jpg"), {"-IPTC:all"});
    EXPECT_EQ(tags.value("Caption-Abstract").toString(), "Scene Take1");
    // The baseline keeps the formula as typed, so the row no longer counts as changed.
    EXPECT_EQ(f.original(f.row(0).id).caption, "Scene %name");
    EXPECT_FALSE(BinSave::hasMetadataChange(f.row(0), f.store->meta()));
    // The row shows the size and dates the write left.
    MetaFields now;
    MediaInfo::fileFacts(now, f.env.path("Take1.jpg"));
    EXPECT_EQ(f.row(0).fields.custom.value("Date Modified"), now.custom.value("Date Modified"));
    EXPECT_EQ(f.row(0).fields.custom.value("File Size"), now.custom.value("File Size"));

    // With nothing left to save, no file is written and nothing is renamed.
    f.save();
    EXPECT_EQ(f.store->status(), "Saved 0 file(s).");
}

// The bin writes only what was changed in it, onto what the file holds when it is written: what
// another tool put into the file after the bin listed it, or a file put in its place, stays.
TEST(BinSave, WritesOnlyTheChangedFieldsOntoWhatTheFileHoldsThen)
{
    if (const QString missing = missingTool({"ffmpeg", "exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // Tags another tool adds after listing, which the bin never read.
    const QStringList tagged = {"-overwrite_original", "-IPTC:Keywords=pier", "-IPTC:Keywords=dusk",
                                "-IPTC:By-line=Ana Ruiz"};
    // In the second case, std::rename puts a different, already tagged JPEG at the listed path in
    // place of the file the bin listed.
    const QList<std::pair<const char*, std::function<bool(SaveFixture&, const QString&)>>> afterListing = {
        {"another tool tagged the file",
         [&](SaveFixture&, const QString& path) { return runTool("exiftool", tagged + QStringList{path}).ok(); }},
        {"another JPEG took its place",
         [&](SaveFixture& f, const QString& path) {
             const QString other = f.env.path("other.jpeg");
             return makeImage(other, 80, 60, "blue") && runTool("exiftool", tagged + QStringList{other}).ok()
                 && std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
         }},
    };
    for (const auto& [name, change] : afterListing) {
        SCOPED_TRACE(name);
        SaveFixture f({"shot.jpg"});
        const QString path = f.env.path("shot.jpg");
        ASSERT_TRUE(change(f, path));
        f.edit(0, [](BinRow& r) { r.fields.caption = "Typed"; });
        // The date is typed with a +09:00 offset through commitFieldEdit, as a cell edit would
        // enter it.
        f.bin().commitFieldEdit("2024-07-01T23:30:00+09:00", f.row(0).id, "date");
        f.save();
        EXPECT_EQ(f.store->status(), "Saved 1 file(s).");
        const QJsonObject seen = exiftool(path, {"-IPTC:all", "-ExifIFD:DateTimeOriginal"});
        EXPECT_EQ(seen["Caption-Abstract"].toString(), "Typed");
        // Keywords and By-line were not edited in the bin, so the save leaves the other tool's
        // values in place.
        EXPECT_EQ(seen["Keywords"].toVariant().toStringList(), (QStringList{"pier", "dusk"}));
        EXPECT_EQ(seen["By-line"].toString(), "Ana Ruiz");
        // The date and time as typed, not moved into this machine's zone.
        EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2024:07:01 23:30:00");
        EXPECT_FALSE(BinSave::hasMetadataChange(f.row(0), f.store->meta()));
    }
}

// Stop (a terminate signal) ends a save after the file in hand: every file it moved is in the
// undo history, and every row it did not reach keeps its pending name.
TEST(BinSave, StopEndsTheSaveWithEveryMoveMadeUndoable)
{
    QStringList names;
    // 2000 files, so the save is still running when stop() is called. The four-digit zero-padding
    // makes onDisk()'s sorted list come out in the same order as names.
    for (int i = 0; i < 2000; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 4, 10, QChar('0'));
    SaveFixture f(names);
    for (int i = 0; i < names.size(); ++i)
        f.edit(i, [](BinRow& r) { r.pendingName = "X_" + r.name; });
    f.desk->confirmAnswer = true;
    f.bin().saver().saveAll();
    // stop() is called right after saveAll, before the save has reached most rows.
    f.bin().saver().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bin().saver().running(); }, 30000));

    int pending = 0;
    for (int i = 0; i < names.size(); ++i) {
        const BinRow row = f.row(i);
        // Each row's url names an existing file, whether or not that file was moved: moved rows
        // follow their files.
        EXPECT_TRUE(QFile::exists(*row.url)) << row.name.toStdString();
        pending += row.pendingName ? 1 : 0;
    }
    // At least one row kept its pending name, which shows that the save ended early.
    EXPECT_GT(pending, 0);
    // One undoLast restores every moved file, leaving exactly the original names.
    f.store->history().undoLast();
    EXPECT_EQ(f.onDisk(), names);
}

// The immutable attribute (chattr +i) on a file, taken off again when the guard goes.
struct Immutable {
    QString path;
    QString why;  // empty when set
    // chattr's exit status decides: a nonzero status sets why and leaves the file without the
    // attribute.
    explicit Immutable(QString file) : path(std::move(file))
    {
        if (QProcess::execute("chattr", {"+i", path}) != 0)
            why = "chattr +i is not available here (needs root and a file system with the attribute)";
    }
    // Only a guard that set the attribute clears it.
    ~Immutable()
    {
        if (why.isEmpty())
            QProcess::execute("chattr", {"-i", path});
    }
};

// Messages kept by keepLogged; the list is cleared before each save.
QStringList g_logged;
void keepLogged(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Only messages of the save's own logging category are kept.
    if (QByteArray(context.category) == "brindlecove.bin.save")
        g_logged << text;
}

// Every change a save could not make names its file and why, in the status's detail (the status
// line's tooltip) and the log, in the language shown; the status sentence stays as it was.
TEST(BinSave, FailedChangesAreNamedWithTheirReasonInBothLanguages)
{
    struct Case {
        QString name;
        std::function<void(BinRow&)> edit;
        bool immutable;  // the file gets the immutable attribute
        QString en, zh;  // the reason; empty: the metadata writer's own message, naming the file
    };
    const QList<Case> cases = {
        {"a.txt", [](BinRow& r) { r.pendingName = "taken.txt"; }, false, QString::fromUtf8("name taken: “taken.txt”"),
         QString::fromUtf8("名称已被占用：「taken.txt」")},
        {"locked.txt", [](BinRow& r) { r.pendingName = "moved.txt"; }, true, "immutable",
         QString::fromUtf8("不可更改")},
        {"locked.jpg", [](BinRow& r) { r.fields.caption = "new"; }, true, {}, {}},
    };
    for (bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh" : "en");
        const QStringList names = {"a.txt", "taken.txt", "locked.txt", "locked.jpg", "gone.txt"};
        SaveFixture f(names);
        f.store->setLangZh(zh);
        // The guards live until the end of this loop pass, so the files stay immutable through the
        // save.
        std::vector<std::unique_ptr<Immutable>> locks;
        QStringList expected, skipped;
        const QString sep = zh ? QString::fromUtf8("：") : QStringLiteral(": ");  // after the path
        int failed = 0;
        for (const Case& c : cases) {
            const int i = int(names.indexOf(c.name));
            if (c.immutable) {
                locks.push_back(std::make_unique<Immutable>(f.env.path(c.name)));
                // Where chattr fails, the case is skipped: its row is not edited or counted, and
                // the skip is reported on stderr.
                if (!locks.back()->why.isEmpty()) {
                    skipped << c.name + ": " + locks.back()->why;
                    continue;
                }
            }
            f.edit(i, c.edit);
            // failed counts the expected "could not be applied" changes; gone.txt is counted as
            // offline instead.
            ++failed;
            const QString reason = zh ? c.zh : c.en;
            expected << f.env.path(c.name) + sep + reason;
        }
        // gone.txt gets a pending rename and is then deleted, so the save finds it gone.
        f.edit(int(names.indexOf("gone.txt")), [](BinRow& r) { r.pendingName = "g.txt"; });
        ASSERT_TRUE(QFile::remove(f.env.path("gone.txt")));
        expected << f.env.path("gone.txt") + sep + (zh ? QString::fromUtf8("文件已不存在") : "file gone");

        g_logged.clear();
        // The previous handler is put back right after the save, so later logging goes where it
        // did before.
        const QtMessageHandler previous = qInstallMessageHandler(keepLogged);
        f.desk->confirmAnswer = true;
        f.save();
        qInstallMessageHandler(previous);

        EXPECT_EQ(f.store->status(),
                  zh ? QString::fromUtf8("已保存 0 个；1 个离线（请先「关联文件」）。%1 项更改未能应用。").arg(failed)
                     : QStringLiteral("Saved 0 file(s). 1 offline (relink first). %1 change(s) could not be applied.")
                           .arg(failed));
        // Detail lines follow row order, which matches expected: the cases first, gone.txt last.
        QStringList detail = f.store->statusDetail().split('\n');
        ASSERT_EQ(detail.size(), expected.size()) << f.store->statusDetail().toStdString();
        for (qsizetype k = 0; k < detail.size(); ++k) {
            // An expected line that ends in sep stands for the metadata writer's own message.
            if (expected[k].endsWith(sep)) {
                // The writer's message names the file by its name.
                EXPECT_TRUE(detail[k].startsWith(expected[k])) << detail[k].toStdString();
                EXPECT_TRUE(detail[k].mid(expected[k].size()).contains("locked.jpg")) << detail[k].toStdString();
            } else {
                EXPECT_EQ(detail[k], expected[k]);
            }
        }
        EXPECT_EQ(g_logged.size(), expected.size());
        for (qsizetype k = 0; k < g_logged.size() && k < detail.size(); ++k) {
            // The log line uses ": " in either language. The detail line is split at its first sep
            // and joined again behind "not saved: ".
            const qsizetype at = detail[k].indexOf(sep);
            EXPECT_EQ(g_logged[k], "not saved: " + detail[k].left(at) + ": " + detail[k].mid(at + sep.size()));
        }
        // The refused rename replaced neither file.
        EXPECT_TRUE(f.onDisk().contains("taken.txt") && f.onDisk().contains("a.txt"));
        // Printed in gtest's SKIPPED style, so the rows left out show in the run's output.
        if (!skipped.isEmpty())
            std::cerr << "[  SKIPPED ] rows: " << skipped.join("; ").toStdString() << std::endl;
    }
}

// Read-only files are refused by the metadata writer with the reason "read-only"; root writes
// them regardless, so the case needs an ordinary user.
TEST(BinSave, AReadOnlyFileIsNamedWithItsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as root, for whom no file is read-only; run the tests as an ordinary user";
    SaveFixture f({"ro.jpg"});
    // Owner and group may only read, and no one has a write bit.
    ASSERT_TRUE(QFile::setPermissions(f.env.path("ro.jpg"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    f.edit(0, [](BinRow& r) { r.fields.caption = "new"; });
    f.save();
    EXPECT_EQ(f.store->status(), "Saved 0 file(s). 1 change(s) could not be applied.");
    EXPECT_TRUE(f.store->statusDetail().startsWith(f.env.path("ro.jpg") + ": "))
        << f.store->statusDetail().toStdString();
    EXPECT_TRUE(f.store->statusDetail().contains("read-only")) << f.store->statusDetail().toStdString();
}

// A file gone when the save reaches it leaves an offline row with its name, pending name and
// fields, which Relink then finds by name; the file list no longer holds the gone path.
TEST(BinSave, ARowWhoseFileIsGoneGoesOfflineAndRelinksByName)
{
    SaveFixture f({"a.txt", "clip.txt"});
    f.edit(1, [](BinRow& r) {
        r.pendingName = "Scene.txt";
        r.fields.title = "kept";
    });
    // Deleted after listing, so the save finds the file gone.
    ASSERT_TRUE(QFile::remove(f.env.path("clip.txt")));
    f.desk->confirmAnswer = true;
    f.save();
    EXPECT_EQ(f.store->status(), "Saved 0 file(s). 1 offline (relink first).");
    ASSERT_EQ(f.bin().rows().size(), 2);
    const BinRow offline = f.row(1);
    EXPECT_TRUE(offline.isOffline());
    EXPECT_EQ(offline.name, "clip.txt");
    EXPECT_EQ(offline.pendingName, "Scene.txt");
    EXPECT_EQ(offline.fields.title, "kept");
    // The gone path is dropped from the file list, leaving only a.txt.
    ASSERT_EQ(f.store->items().size(), 1);
    EXPECT_EQ(f.store->items()[0].url, f.env.path("a.txt"));

    f.env.makeFile("card/clip.txt");
    // relink returns the number of rows it linked. The file is found by the offline row's name,
    // clip.txt, not by its pending Scene.txt.
    EXPECT_EQ(BinRelink::relink(f.bin(), BinRelink::filesFound({f.env.path("card")})), 1);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.bin().rows().size(), 2);
    EXPECT_EQ(f.row(1).url, f.env.path("card/clip.txt"));
    EXPECT_EQ(f.row(1).fields.title, "kept");
}

TEST(BinSave, ButtonLabelCountsPendingChanges)
{
    // No count is shown for zero.
    EXPECT_EQ(BinSave::label(0), "Save all changes");
    EXPECT_EQ(BinSave::label(3), "Save all changes (3)");
}

TEST(BinRelink, FoldersAreWalkedWithoutHiddenEntriesAndEachFileIsFoundOnce)
{
    TestEnv env;
    QDir(env.path()).mkpath("deep/er");
    QDir(env.path()).mkpath(".hid");
    QDir(env.path()).mkpath("later");
    for (const char* name : {"deep/er/A.mov", ".hid/B.mov", "deep/.C.mov", "later/A.mov", "loose.mov"}) {
        QFile file(env.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // "deep/er" again: a file below two chosen folders is found once.
    const QList<BinRelink::FoundFile> found = BinRelink::filesFound(
        {env.path("deep"), env.path("later"), env.path("loose.mov"), env.path("deep/er")});
    QStringList seen;
    for (const BinRelink::FoundFile& file : found)
        seen << file.path + " " + QString::number(file.depth);
    // deep/.C.mov is hidden and skipped, and .hid lies under no chosen folder. deep/er/A.mov is
    // found once, at depth 1 counted from deep; later/A.mov is at depth 0, as is loose.mov, which
    // was chosen as a file. The order follows the order the paths were chosen in.
    EXPECT_EQ(seen, QStringList({env.path("deep/er/A.mov") + " 1", env.path("later/A.mov") + " 0",
                                 env.path("loose.mov") + " 0"}));
}

TEST(BinRelink, OfflineRowsFindTheirFilesByExactNameAndTheCountIsReported)
{
    BinFixture f;
    f.bin().onAppear();
    QDir(f.env.path()).mkpath("card");
    for (const char* name : {"card/A001.mov", "card/a002.mov"}) {
        QFile file(f.env.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The card holds a002.mov while the row asks for A002.mov. Names must match exactly, case
    // included, so only A001.mov is relinked.
    f.bin().setRows({offlineRow("A001.mov"), offlineRow("A002.mov")});
    // With no folder chosen, relinkOffline lists no file.
    f.desk->chosenFiles = {};
    BinRelink::relinkOffline(*f.store, f.bin(), *f.desk);
    EXPECT_TRUE(f.store->items().isEmpty());

    f.desk->chosenFiles = {f.env.path("card")};
    BinRelink::relinkOffline(*f.store, f.bin(), *f.desk);
    EXPECT_EQ(f.store->status(), "Relinked 1 file(s).");
    ASSERT_EQ(f.store->items().size(), 1);
    EXPECT_EQ(f.store->items()[0].url, f.env.path("card/A001.mov"));
    // The row picks up the new url once the bin has settled.
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.row(0).url, f.env.path("card/A001.mov"));
    EXPECT_TRUE(f.row(1).isOffline());
}

}  // namespace
