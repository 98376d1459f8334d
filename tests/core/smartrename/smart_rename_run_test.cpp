/*
 * Tests how pasted text or loaded files become Smart Rename rows, and the result helpers for
 * duplicates, reset and copy. Twenty names or fewer are recognised at once. More names go through
 * a paced run that reports progress in steps of twenty. While a paced run is going, the previous
 * rows stay and other calls are ignored. The fixture records every progress value in the order it
 * is emitted, and `waitForEnd` polls the event loop until the run stops.
 */
#include "root/store.h"
#include "smartrename/smart_rename_run.h"
#include "test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using Progress = SmartRenameRun::Progress;

// Builds n newline-joined names whose letter cycles by i % 26 and whose version is i + 1, so n = 2
// gives "ABC_SpotA_:30_V1\nABC_SpotB_:30_V2".
QString names(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("ABC_Spot%1_:30_V%2").arg(QChar(u'A' + i % 26)).arg(i + 1);
    return lines.join(u'\n');
}

class SmartRenameRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = env.makeStore();
        // Records `progress()` on every change, so tests can compare the exact sequence, including
        // the empty value that closes a paced run.
        QObject::connect(&run(), &SmartRenameRun::progressChanged, [this] { seen.push_back(run().progress()); });
    }
    SmartRenameRun& run() { return store->smartRun(); }
    const QList<SmartRenameRow>& rows() { return store->smart().smartRenameRows; }
    void waitForEnd()
    {
        // Paced runs advance only through the event loop, so this spins it for up to 20 seconds
        // until `isRunning` turns false.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run().isRunning(); }, 20000));
    }
    // Creates n real files with versions 1..n and an upper-case ".MOV" extension, which the
    // keep-extension test expects to survive.
    QList<FileItem> files(int n)
    {
        QList<FileItem> items;
        for (int i = 0; i < n; ++i)
            items << FileItem::file(env.makeFile(QStringLiteral("ABC_Spot_:30_V%1.MOV").arg(i + 1)));
        return items;
    }

    TestEnv env;
    std::unique_ptr<Store> store;
    std::vector<std::optional<Progress>> seen;
};

// Line breaks may be \n, \r\n, a lone \r, U+2028 or U+0085. Blank or whitespace-only lines are
// dropped, the rest are trimmed, and repeated lines stay in their order.
TEST(SmartRenamePastedLines, BlankLinesDroppedOthersTrimmedDuplicatesKept)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"  \n\t\n\r\n", {}},
        {" a.mov \n\nb\r\na.mov", {"a.mov", "b", "a.mov"}},
        {QString("x") + QChar(0x2028) + "y" + QChar(0x0085) + "z\rw", {"x", "y", "z", "w"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartRenameRun::pastedLines(c.text), c.lines) << c.text.toStdString();
}

// The ignore tags match without regard to case, so "_CueSheet" removes "_cuesheet".
// "clip.abcdefghijklm" is too long to split off as an extension. "clip.1mov" is not split either,
// and its trailing "mov" goes as a tag, leaving "clip.1". Control and zero-width characters vanish
// from both the original and the recognised text.
TEST(SmartRenameRowBuild, ExtensionsTagsAndControlCharacters)
{
    SmartCorrector corrector;
    corrector.ignoreTags = {"_CueSheet", "mov"};
    const struct {
        QString line;
        bool keepExt;
        QString original;
        QString recognised;  // what goes to the recogniser
        QString ext;         // appended after a dot
    } cases[] = {
        {"clip.final.mov", true, "clip.final.mov", "clip.final", "mov"},
        {"clip.final.mov", false, "clip.final.mov", "clip.final", ""},
        {"ABC_Spot_cuesheet_V1.MOV", true, "ABC_Spot_cuesheet_V1.MOV", "ABC_Spot__V1", "MOV"},
        {"clip.abcdefghijklm", true, "clip.abcdefghijklm", "clip.abcdefghijklm", ""},
        {"clip.1mov", true, "clip.1mov", "clip.1", ""},
        {QString("AB\u0007C_Spot\u200B_V2"), false, "ABC_Spot_V2", "ABC_Spot_V2", ""},
    };
    for (const auto& c : cases) {
        const SmartRenameRow row = SmartRenameRun::makeRow(c.line, corrector, c.keepExt);
        // The expected values come from the same corrector on the recognised text, so the case
        // checks only the splitting and rejoining, not the recogniser's output.
        const SmartRename::Result r = corrector.correctName(c.recognised);
        EXPECT_EQ(row.original, c.original) << c.line.toStdString();
        EXPECT_EQ(row.corrected, c.ext.isEmpty() ? r.corrected : r.corrected + "." + c.ext) << c.line.toStdString();
        EXPECT_EQ(row.missingVersion, r.missingVersion);
        EXPECT_EQ(row.version, r.version.value_or(QString()));
        // Rows built from pasted text point at no file and carry no variant fields.
        EXPECT_FALSE(row.sourceItem);
        EXPECT_FALSE(row.variantName || row.preVariantName || row.variantExt);
    }
}

// A row from a file uses the item's full name as its original and its stem for recognition. The
// file's own extension, with its case kept, is added only when keep is true. A file without an
// extension gets no suffix.
TEST(SmartRenameRowBuild, RowsFromFilesKeepTheirItemAndOwnExtension)
{
    SmartCorrector corrector;
    for (const auto& [path, keep, suffix] :
         {std::tuple{"/m/ABC_Spot_V3.MOV", true, ".MOV"}, std::tuple{"/m/ABC_Spot_V3.MOV", false, ""},
          std::tuple{"/m/ABC_Spot_V3", true, ""}}) {
        const FileItem item = FileItem::file(path);
        const SmartRenameRow row = SmartRenameRun::makeRowFromItem(item, corrector, keep);
        EXPECT_EQ(row.original, item.name);
        EXPECT_EQ(row.corrected, corrector.correctName(item.stem).corrected + suffix) << path;
        ASSERT_TRUE(row.sourceItem);
        EXPECT_EQ(row.sourceItem->id, item.id);
    }
}

TEST_F(SmartRenameRunTest, BlankInputGivesNoRowsAndNoProgress)
{
    // A placeholder row shows that blank input replaces old rows with an empty list and starts no
    // paced run.
    store->setSmartRenameRows({SmartRenameRow{}});
    store->setSmartRenameInputText(" \n\n ");
    run().recognize();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(seen.empty());
}

TEST_F(SmartRenameRunTest, TwentyNamesAtOnceTwentyOnePaced)
{
    // At 20 names the rows appear synchronously with no progress. At 21, progress goes {0,21},
    // then {20,21}, then empty once done.
    store->setSmartRenameInputText(names(20));
    run().recognize();
    EXPECT_EQ(rows().size(), 20);
    EXPECT_TRUE(seen.empty());

    store->setSmartRenameInputText(names(21));
    run().recognize();
    EXPECT_EQ(rows().size(), 20);  // the earlier list stays until the run ends
    waitForEnd();
    EXPECT_EQ(rows().size(), 21);
    const std::vector<std::optional<Progress>> expected{Progress{0, 21}, Progress{20, 21}, std::nullopt};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rows().last().original, SmartRenameRun::pastedLines(names(21)).last());
}

TEST_F(SmartRenameRunTest, SecondRunDuringAPacedRunIsIgnored)
{
    // A 45-name run is paced. The later recognize, useLoadedFiles and clear calls are all dropped,
    // so the final rows are the 45 pasted ones, and progress steps 0, 20, 40 before ending.
    store->setSmartRenameInputText(names(45));
    run().recognize();
    store->setSmartRenameInputText("XYZ_Other_V9");
    store->editItems([&](QList<FileItem>& items) { items = files(2); });
    run().recognize();
    run().useLoadedFiles();
    run().clear();
    waitForEnd();
    ASSERT_EQ(rows().size(), 45);
    EXPECT_FALSE(rows().first().sourceItem);
    const std::vector<std::optional<Progress>> expected{Progress{0, 45}, Progress{20, 45}, Progress{40, 45},
                                                        std::nullopt};
    EXPECT_EQ(seen, expected);
}

// Loaded files follow the same 20-row threshold. Rows keep the files' order and item ids, and the
// pasted input text is left alone.
TEST_F(SmartRenameRunTest, LoadedFilesTwentyAtOnceTwentyOnePaced)
{
    store->setSmartRenameKeepExt(true);
    store->setSmartRenameInputText("pasted");
    store->editItems([&](QList<FileItem>& items) { items = files(20); });
    run().useLoadedFiles();
    ASSERT_EQ(rows().size(), 20);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(rows().first().corrected.endsWith(".MOV"));

    store->editItems([&](QList<FileItem>& items) { items = files(21); });
    run().useLoadedFiles();
    waitForEnd();
    ASSERT_EQ(rows().size(), 21);
    EXPECT_EQ(seen.front(), (Progress{0, 21}));
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(rows().at(i).sourceItem->id, store->items().at(i).id);
    EXPECT_EQ(store->smart().smartRenameInputText, "pasted");
}

// Clear empties the rows and the input text but keeps the ignore text.
TEST_F(SmartRenameRunTest, ClearEmptiesTextAndRowsOnly)
{
    store->setSmartRenameInputText("ABC_Spot_V1");
    store->setSmartRenameIgnoreText("_tag");
    run().recognize();
    ASSERT_EQ(rows().size(), 1);
    run().clear();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(store->smart().smartRenameInputText, "");
    EXPECT_EQ(store->smart().smartRenameIgnoreText, "_tag");
}

// Gives each row a fresh id. When `pre` is set, the row looks like one a variant "Web" produced
// from the recognised name `pre`.
SmartRenameRow named(const QString& corrected, std::optional<QString> pre = {})
{
    SmartRenameRow row;
    row.id = QUuid::createUuid();
    row.corrected = corrected;
    row.preVariantName = pre;
    if (pre) {
        row.variantName = "Web";
        row.variantExt = "";
    }
    return row;
}

// Corrected names are compared ignoring letter case only. A trailing space or a different
// extension makes names distinct, and every row of a triple is marked.
TEST(SmartRenameResults, DuplicatesIgnoreCaseOnly)
{
    const QList<SmartRenameRow> rows{named("A_Spot_V1"), named("a_spot_v1"), named("B_V1"),
                                     named("B_V1 "),     named("C.mov"),     named("C.mxf"),
                                     named("D"),         named("D"),         named("D")};
    const QSet<QString> dup = SmartRename::duplicateNames(rows);
    const bool marked[] = {true, true, false, false, false, false, true, true, true};
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SmartRename::isDuplicate(rows.at(i), dup), marked[i]) << i;
}

// Reset puts `preVariantName` back as the corrected name and clears the variant fields. Rows
// without a variant keep hand edits. With an id, only that row changes and the others stay equal.
TEST(SmartRenameResults, ResetRestoresVariedRowsKeepsHandEdits)
{
    const QList<SmartRenameRow> rows{named("web_A", "A"), named("hand edit"), named("web_B", "B")};
    const QList<SmartRenameRow> all = SmartRename::resetToRecognized(rows);
    EXPECT_EQ(all.at(0).corrected, "A");
    EXPECT_FALSE(all.at(0).variantName || all.at(0).preVariantName || all.at(0).variantExt);
    EXPECT_EQ(all.at(1).corrected, "hand edit");
    EXPECT_EQ(all.at(2).corrected, "B");

    const QList<SmartRenameRow> one = SmartRename::resetToRecognized(rows, rows.at(2).id);
    EXPECT_EQ(one.at(0), rows.at(0));
    EXPECT_EQ(one.at(2).corrected, "B");
}

TEST(SmartRenameResults, CopyAllJoinsWithoutFinalLineFeed)
{
    // Lines are joined with "\n" and no trailing break, and an empty list gives an empty string.
    EXPECT_EQ(SmartRename::joinedResults({named("A"), named("B"), named("C")}), "A\nB\nC");
    EXPECT_EQ(SmartRename::joinedResults({}), "");
}

}  // namespace
