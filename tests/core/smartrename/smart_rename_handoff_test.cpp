// Apply Rename on real files and the hand-off of names to the Email tab.
#include "email/email_builtins.h"
#include "email/email_tab.h"
#include "files/history.h"
#include "files/renamer.h"
#include "platform/path_text.h"
#include "root/store.h"
#include "smartrename/smart_rename_handoff.h"
#include "smartrename/smart_rename_run.h"
#include "smartrename/smart_variants.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

SmartRenameRow row(const QString& corrected, std::optional<FileItem> item = std::nullopt,
                   std::optional<QString> variantExt = std::nullopt)
{
    SmartRenameRow r;
    r.id = QUuid::createUuid();
    r.corrected = corrected;
    r.sourceItem = std::move(item);
    r.variantExt = std::move(variantExt);
    return r;
}

TEST(SmartRenamePlan, ExtensionsOfTheNewNames)
{
    const FileItem mov = FileItem::file("/m/clip.MOV");
    const FileItem bare = FileItem::file("/m/clip");
    const FileItem bak = FileItem::file("/m/clip.mov.bak");
    const FileItem blank = FileItem::file("/m/clip.mov ");
    // Whether the box was ticked when the row was built or is now: a shown extension is never
    // the file's second one.
    const struct {
        SmartRenameRow row;
        QString planned;
    } cases[] = {
        {row(" Spot_V1.mov\n", mov), "Spot_V1.MOV"},   // the item's own extension
        {row("Spot_V1.mp4", mov), "Spot_V1.mp4.MOV"},  // a typed ending stays in the stem
        {row("Spot_V1", mov), "Spot_V1.MOV"},
        {row("Spot_V1", mov, QString(".mp4 ")), "Spot_V1.mp4"},
        {row("Spot_V1.mov", mov, QString("")), "Spot_V1"},
        {row("Spot_V1", bare), "Spot_V1"},
        {row("Spot_V1.mov.bak", bak), "Spot_V1.mov.bak"},
        {row("Spot_V1.mov", bak), "Spot_V1.mov.bak"},
        // Blanks after the extension are not shown, so they are not given either.
        {row("Spot_V1.mov ", blank), "Spot_V1.mov"},
        {row("Spot_V1.mov", blank), "Spot_V1.mov"},
        {row("Spot_V1", blank), "Spot_V1.mov"},
    };
    for (const auto& c : cases) {
        const RenamePlan plan = SmartRename::renamePlan({c.row});
        EXPECT_EQ(plan.value(c.row.sourceItem->id), c.planned) << c.row.corrected.toStdString();
    }
    // Pasted rows are never planned; a later row for the same file wins.
    const RenamePlan plan = SmartRename::renamePlan({row("Pasted"), row("First", mov), row("Second", mov)});
    EXPECT_EQ(plan.size(), 1);
    EXPECT_EQ(plan.value(mov.id), "Second.MOV");
}

class SmartRenameHandOffTest : public ::testing::Test {
protected:
    void SetUp() override { store = env.makeStore(); }
    void load(const QStringList& names)
    {
        QList<FileItem> items;
        for (const QString& n : names)
            items << FileItem::file(env.makeFile("work/" + n));
        store->setItems(items);
        store->smartRun().useLoadedFiles();
    }
    QStringList onDisk() const { return QDir(env.path("work")).entryList(QDir::Files, QDir::Name); }
    void edit(int i, const QString& name)
    {
        QList<SmartRenameRow> rows = store->smart().smartRenameRows;
        rows[i].corrected = name;
        store->setSmartRenameRows(rows);
    }
    const QList<SmartRenameRow>& rows() { return store->smart().smartRenameRows; }

    TestEnv env;
    std::unique_ptr<Store> store;
};

TEST_F(SmartRenameHandOffTest, ApplyRenameMovesTheFilesRebuildsTheRowsAndCanBeUndone)
{
    store->setSmartRenameKeepExt(true);
    load({"abc_spot_30_v1.MOV", "xyz_other_15_v2.mov", "keep.mov"});
    edit(0, "ABC_Spot_30_V1.mov");
    edit(1, "XYZ_Other.mp4");
    edit(2, "keep.mov");
    store->setSmartRenameRows(store->smart().smartRenameRows + QList{row("Pasted_V1")});
    store->smartHandOff().applyRename();
    EXPECT_EQ(onDisk(), QStringList({"ABC_Spot_30_V1.MOV", "XYZ_Other.mp4.mov", "keep.mov"}));
    EXPECT_EQ(store->status(), "Renamed 2.");
    ASSERT_EQ(rows().size(), 3);  // rebuilt from the loaded files; the pasted row is gone
    EXPECT_EQ(rows().at(0).original, "abc_spot_30_v1.MOV");
    EXPECT_EQ(rows().at(0).corrected, "ABC_Spot_30_V1.MOV");
    EXPECT_EQ(rows().at(0).sourceItem->url, env.path("work/ABC_Spot_30_V1.MOV"));
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    EXPECT_EQ(store->historyState().renameLog.size(), 2);

    store->history().undoLast();
    EXPECT_EQ(onDisk(), QStringList({"abc_spot_30_v1.MOV", "keep.mov", "xyz_other_15_v2.mov"}));
}

// Apply Rename gives each file the very name its row shows, a file with a blank after its
// extension included; Copy All Results and the e-mail then find every file under that name.
TEST_F(SmartRenameHandOffTest, EachFileGetsTheNameItsRowShows)
{
    store->setSmartRenameKeepExt(true);
    const QStringList files{"abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov",
                            "abc_darkwaters_promo_20_v1.mov ", QString::fromUtf8("abc_暗水_trailer_10_v1.mov")};
    for (bool zh : {false, true}) {
        SCOPED_TRACE(zh);
        store->setLangZh(zh);
        QDir(env.path("work")).removeRecursively();
        load(files);
        QStringList shown;
        for (const SmartRenameRow& r : rows())
            shown << r.corrected;
        ASSERT_TRUE(shown.contains("ABC_DarkWatersPromo_20_V1.mov")) << shown.join('|').toStdString();
        store->smartHandOff().applyRename();
        const QString renamed = zh ? QString::fromUtf8("已重命名 4 个。") : "Renamed 4.";
        EXPECT_EQ(store->status(), renamed);
        QStringList sorted = shown;
        sorted.sort();
        EXPECT_EQ(onDisk(), sorted);

        EXPECT_EQ(store->smartHandOff().allResultsText(), shown.join('\n'));
        EXPECT_EQ(store->status(), renamed);  // nothing left out
        store->setPendingEmailContexts(std::nullopt);
        store->smartHandOff().generateEmail();
        ASSERT_TRUE(store->email().pendingEmailContexts);
        QStringList emailed;
        for (const EmailFileContext& c : *store->email().pendingEmailContexts) {
            emailed << c.correctedName;
            EXPECT_TRUE(QFileInfo::exists(c.path)) << c.path.toStdString();
        }
        EXPECT_EQ(emailed, shown);
        EXPECT_EQ(store->status(), renamed);
    }
}

// With the extension shown, a variant's number or suffix goes before it, and an extension rule
// replaces it; the same for a pasted row that shows one.
TEST_F(SmartRenameHandOffTest, AVariantOnNamesShownWithTheirExtensionNumbersTheStem)
{
    store->setSmartRenameKeepExt(true);
    load({"clip.mov", "shot.MOV"});
    edit(0, "clip.mov");
    edit(1, "shot.MOV");
    SmartRenameRow pasted = row("Pasted_V1.mxf");
    pasted.original = "pasted_v1.mxf";
    store->setSmartRenameRows(store->smart().smartRenameRows + QList{pasted});
    GUIPreset numbered;
    numbered.numberEnabled = true;
    numbered.numSep = "_";
    numbered.numPad = 2;
    store->variants().applyRules("Num", numbered);
    EXPECT_EQ(rows().at(0).corrected, "clip_01.mov");
    EXPECT_EQ(rows().at(1).corrected, "shot_02.MOV");
    EXPECT_EQ(rows().at(2).corrected, "Pasted_V1_03.mxf");
    store->smartHandOff().applyRename();
    EXPECT_EQ(onDisk(), QStringList({"clip_01.mov", "shot_02.MOV"}));

    edit(0, "clip.mov");
    edit(1, "shot_02.MOV");
    GUIPreset toMp4 = numbered;
    toMp4.extEnabled = true;
    toMp4.extText = "mp4";
    store->variants().applyRules("Mp4", toMp4, rows().at(0).id);
    EXPECT_EQ(rows().at(0).corrected, "clip_01.mov");
    store->smartHandOff().applyRename();
    EXPECT_EQ(onDisk(), QStringList({"clip_01.mp4", "shot_02.MOV"}));
}

// After Apply Rename each row's delivery name is its file's name on disk and its original the
// name before, with or without the extension shown: the e-mail names what was delivered, and a
// second Apply Rename renames nothing.
TEST_F(SmartRenameHandOffTest, AfterApplyRenameTheRowsNameWhatIsOnDisk)
{
    for (bool keepExt : {true, false}) {
        SCOPED_TRACE(keepExt);
        store->setSmartRenameKeepExt(keepExt);
        const QStringList before{"abc_darkwaters_clip_60_v2.mov", "xyz_spot_15_v1.mp4", "notes_misc"};
        QDir(env.path("work")).removeRecursively();
        load(before);
        const QList<SmartRenameRow> recognised = rows();
        GUIPreset prores;
        prores.suffixEnabled = true;
        prores.suffixText = "_PRORES";
        store->variants().applyRules("ProRes", prores);
        store->smartHandOff().applyRename();
        EXPECT_EQ(store->status(), "Renamed 3.");
        const QStringList delivered = onDisk();
        ASSERT_EQ(rows().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const SmartRenameRow& r = rows().at(i);
            EXPECT_EQ(r.original, before[i]);
            EXPECT_EQ(r.corrected, keepExt ? r.sourceItem->name : r.sourceItem->stem);
            EXPECT_TRUE(r.sourceItem->stem.endsWith("_PRORES")) << r.sourceItem->name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(r.sourceItem->url));
            EXPECT_EQ(r.code, recognised.at(i).code);  // the parts the e-mail's tokens name
            EXPECT_EQ(r.version, recognised.at(i).version);
        }
        store->smartHandOff().generateEmail();
        ASSERT_TRUE(store->email().pendingEmailContexts);
        for (const EmailFileContext& c : *store->email().pendingEmailContexts) {
            EXPECT_TRUE(before.contains(c.originalName)) << c.originalName.toStdString();
            EXPECT_TRUE(delivered.contains(keepExt ? c.correctedName : PathText::lastComponent(c.path)));
            EXPECT_TRUE(PathText::lastComponent(c.path).startsWith(c.correctedName));
        }

        // The Email tab's loaded files name them the same way.
        store->emailTab().useLoadedFiles();
        const QList<EmailFileContext> loaded = store->emailTab().state().contexts;
        ASSERT_EQ(loaded.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded[i].originalName, before[i]);
            EXPECT_EQ(loaded[i].path, rows().at(i).sourceItem->url);
            EXPECT_EQ(loaded[i].correctedName, rows().at(i).corrected);
        }

        const QList<SmartRenameRow> settled = rows();
        store->smartHandOff().applyRename();
        EXPECT_EQ(store->status(), "No changes to apply.");
        EXPECT_EQ(onDisk(), delivered);
        EXPECT_EQ(rows(), settled);
    }
}

// Keep file extension ticked while the rows are built and unticked before Apply Rename: every
// file keeps exactly its one real extension, and the rows rebuilt after propose nothing more.
TEST_F(SmartRenameHandOffTest, UntickingKeepFileExtensionNeverDoublesOne)
{
    store->setSmartRenameKeepExt(true);
    load({"abc_darkwaters_trailer_30_v1.mov", "abc_spot_v2", "abc_promo_15_v1.mov.bak"});
    store->setSmartRenameKeepExt(false);
    store->smartHandOff().applyRename();
    const QStringList names = onDisk();
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains("ABC_DarkWaters_Trlr_30_V1.mov")) << names.join(' ').toStdString();
    for (const QString& n : names) {
        EXPECT_FALSE(n.endsWith(".mov.mov") || n.endsWith(".bak.bak") || n.endsWith(".bak.mov")) << n.toStdString();
        EXPECT_EQ(PathText::extension(n), n.endsWith(".bak") ? "bak" : n.endsWith(".mov") ? "mov" : "");
    }
    EXPECT_EQ(std::count_if(names.cbegin(), names.cend(), [](const QString& n) { return n.contains('.'); }), 2);
    store->smartHandOff().applyRename();
    EXPECT_EQ(store->status(), "No changes to apply.");
    EXPECT_EQ(onDisk(), names);
}

// An unrelated file already bears the name one row asks for: the row says so before Apply, Apply
// Rename leaves both files as they are, and neither the e-mail (from Smart Rename or from the
// loaded files) nor Copy All Results names the file as if it had been delivered.
TEST_F(SmartRenameHandOffTest, ARowWhoseNameIsTakenIsMarkedAndLeftOutOfTheEmail)
{
    store->setSmartRenameKeepExt(true);
    const QString unrelated = env.makeFile("work/ABC_DarkWaters_Trlr_30_V1.mov", "unrelated");
    load({"abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov"});
    ASSERT_EQ(rows().at(0).corrected, "ABC_DarkWaters_Trlr_30_V1.mov");
    ASSERT_EQ(rows().at(1).corrected, "ABC_DarkWaters_Tsr_15_V1.mov");
    const SmartRename::ApplyCheck before(rows(), nullptr);
    EXPECT_EQ(before.reason(rows().at(0).id), "a file with this name already exists in the folder");
    EXPECT_EQ(before.reason(rows().at(1).id), "");

    store->smartHandOff().applyRename();
    EXPECT_EQ(onDisk(), QStringList({"ABC_DarkWaters_Trlr_30_V1.mov", "ABC_DarkWaters_Tsr_15_V1.mov",
                                     "abc_darkwaters_trailer_30_v1.mov"}));
    EXPECT_EQ(readFile(unrelated), "unrelated");
    ASSERT_EQ(rows().size(), 2);
    EXPECT_TRUE(SmartRename::wasSkipped(rows().at(0)));
    ASSERT_TRUE(rows().at(0).skippedWhy);  // the row's tooltip says why
    EXPECT_EQ(rows().at(0).skippedWhy->text(), "a file with this name already exists in the folder");
    EXPECT_FALSE(SmartRename::wasSkipped(rows().at(1)));
    EXPECT_TRUE(SmartRename::isDelivered(rows().at(1)));

    const EmailFileContext teaser{"abc_darkwaters_teaser_15_v1.mov",
                                  "ABC_DarkWaters_Tsr_15_V1.mov",
                                  "ABC",
                                  "DarkWaters",
                                  "Tsr",
                                  "15",
                                  "1",
                                  env.path("work/ABC_DarkWaters_Tsr_15_V1.mov")};
    for (bool zh : {false, true}) {
        store->setLangZh(zh);
        const QString leftOut = zh ? QString::fromUtf8("1 个文件未写入邮件：「应用重命名」没有重命名它们。")
                                   : "1 file(s) left out of the e-mail: Apply Rename did not rename them.";
        store->setPendingEmailContexts(std::nullopt);
        store->smartHandOff().generateEmail();
        EXPECT_EQ(store->email().pendingEmailContexts, QList{teaser});
        EXPECT_EQ(store->status(), leftOut);
        store->setPendingEmailContexts(std::nullopt);
        store->setActiveTab(3);
        store->smartHandOff().generateEmailForRow(rows().at(0).id);
        EXPECT_FALSE(store->email().pendingEmailContexts);
        EXPECT_EQ(store->prefs().activeTab, 3);
        EXPECT_EQ(store->smartHandOff().allResultsText(), "ABC_DarkWaters_Tsr_15_V1.mov");
        EXPECT_EQ(store->status(), zh ? QString::fromUtf8("1 个名字没有复制：「应用重命名」没有重命名这些文件。")
                                      : "1 name(s) left out: Apply Rename did not rename their files.");
        store->emailTab().useLoadedFiles();
        EXPECT_EQ(store->emailTab().state().contexts, QList{teaser});
        EXPECT_EQ(store->status(), leftOut);
        // The row's own Copy gives the name the file still has, and says why.
        EXPECT_EQ(store->smartHandOff().rowCopyText(rows().at(0).id), "abc_darkwaters_trailer_30_v1.mov");
        EXPECT_EQ(store->status(), zh ? QString::fromUtf8("已复制磁盘上的名字「abc_darkwaters_trailer_30_v1.mov」："
                                                          "「应用重命名」没有重命名这个文件。")
                                      : "Copied “abc_darkwaters_trailer_30_v1.mov”, the name on disk: Apply Rename "
                                        "did not rename this file.");
        EXPECT_EQ(store->smartHandOff().rowCopyText(rows().at(1).id), "ABC_DarkWaters_Tsr_15_V1.mov");
    }

    // A new name for the skipped row is no longer the one refused, but it is not on disk either:
    // still no delivery until Apply Rename gives it.
    store->setLangZh(false);
    edit(0, "ABC_DarkWaters_Trlr_30_V1_B.mov");
    EXPECT_FALSE(SmartRename::wasSkipped(rows().at(0)));
    store->smartHandOff().generateEmail();
    EXPECT_EQ(store->email().pendingEmailContexts, QList{teaser});
    EXPECT_EQ(store->status(), "1 file(s) left out of the e-mail: not on disk under the name listed.");
    store->smartHandOff().applyRename();
    EXPECT_TRUE(QFileInfo::exists(env.path("work/ABC_DarkWaters_Trlr_30_V1_B.mov")));
    EXPECT_EQ(readFile(unrelated), "unrelated");
    EXPECT_FALSE(SmartRename::wasSkipped(rows().at(0)));
}

TEST_F(SmartRenameHandOffTest, NothingToChangeSaysSoInBothLanguages)
{
    load({"Spot_V1.mov"});
    for (bool zh : {false, true}) {
        store->setLangZh(zh);
        edit(0, "Spot_V1");
        store->smartHandOff().applyRename();
        EXPECT_EQ(store->status(), zh ? "没有需要应用的更改。" : "No changes to apply.");
        EXPECT_EQ(rows().size(), 1);
    }
    EXPECT_EQ(onDisk(), QStringList({"Spot_V1.mov"}));
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
}

TEST_F(SmartRenameHandOffTest, EmailGetsEveryRowOrJustOneAndTheEmailTabShows)
{
    SmartRenameRow a = row("ABC_Spot_Trlr_30_V2.mov");
    a.original = "abc spot trailer 30 v2.mov";
    a.code = "ABC";
    a.spotName = "Spot";
    a.cutType = "Trlr";
    a.timing = "30";
    a.version = "2";
    const SmartRenameRow b = row("Other");
    store->setSmartRenameRows({a, b});

    store->smartHandOff().generateEmailForRow(a.id);
    const QList<EmailFileContext> one{
        {"abc spot trailer 30 v2.mov", "ABC_Spot_Trlr_30_V2.mov", "ABC", "Spot", "Trlr", "30", "2"}};
    EXPECT_EQ(store->email().pendingEmailContexts, one);
    EXPECT_EQ(store->prefs().activeTab, 4);

    store->setActiveTab(3);
    store->smartHandOff().generateEmail();
    ASSERT_TRUE(store->email().pendingEmailContexts);
    EXPECT_EQ(store->email().pendingEmailContexts->size(), 2);
    EXPECT_EQ(store->email().pendingEmailContexts->at(1).correctedName, "Other");
    EXPECT_EQ(store->email().pendingEmailContexts->at(1).code, "");
    EXPECT_EQ(store->prefs().activeTab, 4);
}

// After an undo, Restore all or a later rename, the rows still ask for names their files no longer
// have: neither the e-mail (handed over or made in the Email tab) nor Copy All Results names them,
// and the status says how many were left out and why. A file deleted meanwhile is left out too.
TEST_F(SmartRenameHandOffTest, TextsNameOnlyFilesOnDiskUnderTheirListedNames)
{
    store->setSmartRenameKeepExt(true);
    const QStringList before{"abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov",
                             "xyz_spot_60_v2.mov"};
    QList<FileItem> items;
    for (const QString& n : before)  // each file holds its first name
        items << FileItem::file(env.makeFile("work/" + n, n.toUtf8()));
    store->setItems(items);
    store->smartRun().useLoadedFiles();
    store->smartHandOff().applyRename();
    const QStringList delivered = onDisk();
    ASSERT_EQ(delivered.size(), 3);
    ASSERT_FALSE(delivered.contains(before[0]));
    const QString allDelivered = store->smartHandOff().allResultsText();
    EXPECT_EQ(allDelivered.split('\n').size(), 3);

    const auto everyTextLeavesOut = [&](const QString& status, const QString& names) {
        store->setPendingEmailContexts(std::nullopt);
        store->smartHandOff().generateEmail();
        EXPECT_FALSE(store->email().pendingEmailContexts);
        EXPECT_EQ(store->status(), status);
        EXPECT_EQ(store->smartHandOff().allResultsText(), "");
        EXPECT_EQ(store->status(), names);
        store->setEmailTemplates({BuiltInEmail::deliveryNotice()});
        store->emailTab().clearResults();
        store->emailTab().enter();  // the tab opened directly: the loaded files
        store->emailTab().generate();
        EXPECT_EQ(store->emailTab().state().batchResult, "");
        EXPECT_EQ(store->status(), status);
    };
    const QString otherName = "3 file(s) left out of the e-mail: not on disk under the name listed.";
    const QString otherNames = "3 name(s) left out: their files are not on disk under those names.";

    store->history().undoLast();
    QStringList sortedBefore = before;
    sortedBefore.sort();
    ASSERT_EQ(onDisk(), sortedBefore);
    everyTextLeavesOut(otherName, otherNames);

    // Delivered again, then renamed by Batch Rules.
    store->smartHandOff().applyRename();
    EXPECT_EQ(onDisk(), delivered);
    EXPECT_EQ(store->smartHandOff().allResultsText(), allDelivered);
    RenamePlan later;
    for (const FileItem& f : store->items())
        later.insert(f.id, "later_" + f.name);
    store->renamer().applyRenames(later);
    EXPECT_EQ(store->status(), "Renamed 3.");
    everyTextLeavesOut(otherName, otherNames);

    // Restore all brings back the first names: still not the delivery names.
    store->history().restoreAll();
    everyTextLeavesOut(otherName, otherNames);

    // Delivered once more, and one file deleted by another program.
    store->smartHandOff().applyRename();
    ASSERT_TRUE(QFile::remove(rows().at(2).sourceItem->url));
    store->smartHandOff().generateEmail();
    ASSERT_TRUE(store->email().pendingEmailContexts);
    EXPECT_EQ(store->email().pendingEmailContexts->size(), 2);
    for (const EmailFileContext& c : *store->email().pendingEmailContexts) {
        EXPECT_TRUE(QFileInfo::exists(c.path));
        EXPECT_EQ(PathText::lastComponent(c.path), c.correctedName);
        EXPECT_EQ(readFile(c.path), c.originalName);  // each file holds its first name
    }
    EXPECT_TRUE(store->status().startsWith("1 file(s) left out of the e-mail, no longer on disk: "))
        << store->status().toStdString();
}

// A variant whose regular expression runs out of time on one name: that row keeps its name and is
// marked before Apply (as the Batch Rules preview marks it), Apply Rename leaves its file as it is
// and counts it with the reason; the other rows get the variant.
TEST_F(SmartRenameHandOffTest, ARegularExpressionTooSlowInAVariantRenamesNothingAndSaysSo)
{
    GUIPreset slowFix;
    slowFix.findEnabled = true;
    slowFix.find = "(a+)+_|V1";
    slowFix.replace = "X";
    slowFix.useRegex = true;
    const struct {
        QString file;
        bool slow;
    } cases[] = {
        {"abc_panorama_30_v1.mov", false},
        {"abc_" + QString(30, 'a') + "b_30_v1.mov", true},
        {"xyz_" + QString(32, 'a') + "c_15_v2.mov", true},
        {"xyz_spot_15_v1.mov", false},
    };
    store->setSmartRenameKeepExt(true);
    QStringList files;
    for (const auto& c : cases)
        files << c.file;
    load(files);
    const QList<SmartRenameRow> recognised = rows();
    store->variants().applyRules("SlowFix", slowFix);
    EXPECT_EQ(store->status(), "Applied “SlowFix” to 4 name(s). 2 not changed: regular expression too slow.");
    const SmartRename::ApplyCheck check(rows(), nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        EXPECT_EQ(rows().at(i).regexTooSlow, cases[i].slow);
        EXPECT_EQ(check.reason(rows().at(i).id), cases[i].slow ? "regular expression too slow" : "");
        if (cases[i].slow)
            EXPECT_EQ(rows().at(i).corrected, recognised.at(i).corrected);
        else
            EXPECT_TRUE(rows().at(i).corrected.contains('X')) << rows().at(i).corrected.toStdString();
    }

    store->smartHandOff().applyRename();
    EXPECT_EQ(store->status(), "Renamed 2, skipped 2: regular expression too slow.");
    const QStringList after = onDisk();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        EXPECT_EQ(after.contains(cases[i].file), cases[i].slow);
        EXPECT_EQ(rows().at(i).regexTooSlow, cases[i].slow);  // still marked: still not renamed
    }
    store->setLangZh(true);
    EXPECT_EQ(store->status(), QString::fromUtf8("已重命名 2 个，跳过 2 个：正则表达式太慢。"));
}

// A .pdf and a .wav of one stem, the extension not shown: the e-mail names each by its whole
// name on disk, so that no two lines read the same.
TEST_F(SmartRenameHandOffTest, FilesOfOneStemGetLinesOfTheirOwn)
{
    store->setSmartRenameKeepExt(false);
    load({"abc_spot_30_v1.pdf", "abc_spot_30_v1.wav"});
    store->smartHandOff().applyRename();
    ASSERT_EQ(rows().at(0).corrected, rows().at(1).corrected);
    store->smartHandOff().generateEmail();
    store->setEmailTemplates({BuiltInEmail::deliveryNotice()});
    store->emailTab().enter();
    const QStringList lines = store->emailTab().state().batchResult.split('\n').filter(QRegularExpression("^- "));
    ASSERT_EQ(lines.size(), 2) << store->emailTab().state().batchResult.toStdString();
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_TRUE(lines[0].contains(".pdf") != lines[1].contains(".pdf"));
}

}  // namespace
