/*
 * Tests the bin's column tools: batch input, fill down, copying and pasting a column, the Clip
 * Name formula, the undo history cap, the tools on an empty table and the kind label. Each test
 * builds a ToolsFixture, whose constructor lists the files and lets the bin read them before any
 * check. The desk's queued answers are what each prompt returns, and its recorded prompts and
 * clipboard show what a tool asked and copied. Results are read back from the bin's rows, from the
 * per-item drafts and from the store's status in English and Chinese.
 */
#include "bin_support.h"
#include "platform/lang.h"

#include <gtest/gtest.h>

namespace {

// A bin of read rows: images, a video and a PDF, in that order.
struct ToolsFixture : BinFixture {
    // The listed items in order; tests use their ids to look up the draft each edit writes.
    QList<FileItem> items;
    // The default list gives two images, a video and a PDF, so kind-specific keys such as city
    // land on only the first two rows.
    explicit ToolsFixture(const QStringList& names = {"a.jpg", "b.jpg", "c.mov", "d.pdf"})
    {
        items = list(names);
        // onAppear and then settle, so every row has been read before a test inspects or edits it.
        bin().onAppear();
        settle();
    }
    // Collects the key's value from every row in table order, so one comparison covers the whole
    // column.
    QStringList column(const QString& key)
    {
        QStringList out;
        for (const BinRow& r : bin().rows())
            out.append(r.value(key));
        return out;
    }
    // Maps row indices to their ids and replaces the bin's selection with that set; a repeated
    // index collapses in the QSet.
    void select(const QList<int>& indices)
    {
        QSet<QUuid> ids;
        for (int i : indices)
            ids.insert(row(i).id);
        bin().setSelection(ids);
    }
};

// With nothing selected the prompt offers all 4 rows, but only rows whose kind holds the key are
// written: city reaches the two images, so the status counts 2.
TEST(BinBatchInput, WritesTheEditableTargetRowsAndReports)
{
    ToolsFixture f;
    f.desk->answers = {QString("Berlin")};
    f.bin().columnTools().batchInput("city", "City");
    EXPECT_EQ(f.column("city"), (QStringList{"Berlin", "Berlin", "", ""}));  // city is for images only
    EXPECT_EQ(f.store->status(), QString::fromUtf8("Batch set “City” on 2 row(s)."));
    EXPECT_EQ(f.desk->prompts.last(), QString::fromUtf8("Batch input|Set “City” on 4 row(s) to:|"));
    EXPECT_EQ(f.draft(f.items[1].id).city, "Berlin");

    // With rows 1 and 2 selected the prompt counts 2 rows, and an empty answer is still written:
    // selected row 2 gains an empty Scene entry while unselected row 0 gets none.
    f.select({1, 2});
    f.store->setLangZh(true);
    f.desk->answers = {QString("")};
    f.bin().columnTools().batchInput("custom:Scene", "Scene");
    EXPECT_EQ(f.column("custom:Scene"), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(f.row(0).fields.custom.contains("Scene"));
    EXPECT_TRUE(f.row(2).fields.custom.contains("Scene"));
    EXPECT_EQ(f.desk->prompts.last(), QString::fromUtf8("批量输入|把「Scene」批量设为（2 行）：|"));
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已批量设置「Scene」到 2 行。"));
    f.store->setLangZh(false);

    // Cancel leaves no trace.
    const int snapshots = int(f.bin().metaHistory().size());
    // A nullopt answer cancels: no snapshot is pushed and the status keeps the previous batch
    // message rather than one about Title.
    f.desk->answers = {std::nullopt};
    f.bin().columnTools().batchInput("title", "Title");
    EXPECT_EQ(f.bin().metaHistory().size(), snapshots);
    EXPECT_EQ(f.store->status(), QString::fromUtf8("Batch set “Scene” on 2 row(s)."));  // said again in English
}

// Row 0 is the source. Rows 2 and 3 receive only the keys their kind holds, plus the date.
TEST(BinFillDown, CopiesTheFirstSelectedRowsEditableCellsAndDate)
{
    ToolsFixture f({"a.jpg", "b.jpg", "c.mov", "d.jpg"});
    BinRow source = f.row(0);
    // Each value carries "%n" so it is a formula, checked below to be copied as text and not as
    // its evaluated result.
    for (const char* key : {"clipname", "title", "author", "extra", "city", "country", "gps", "keywords"})
        source.setValue(QString(key) + " %n", key);
    source.setValue("1", "custom:Take");
    source.setValue("2024-05-01 09:30:00", "date");
    f.bin().writeRow(0, source);
    // Take is made a custom column so the custom:Take cell is among those filled down.
    f.bin().setCustomCols({"Take"});
    f.select({0, 2, 3});
    f.bin().columnTools().fillDown();

    const BinRow& video = f.row(2);
    EXPECT_EQ(video.value("clipname"), "clipname %n");  // formulas travel as formulas
    EXPECT_EQ(video.value("title"), "title %n");
    EXPECT_EQ(video.value("extra"), "");
    EXPECT_EQ(video.value("city"), "");
    EXPECT_EQ(video.value("custom:Take"), "1");
    EXPECT_EQ(video.value("date"), "2024-05-01 09:30:00");
    EXPECT_EQ(f.row(3).fields.city, "city %n");
    EXPECT_EQ(f.row(3).fields.copyright, "extra %n");
    EXPECT_EQ(f.row(1).fields.city, "");  // not selected
    // The video's draft equals its row's fields, so fill down writes the drafts too.
    EXPECT_EQ(f.draft(f.items[2].id), video.fields);
}

TEST(BinColumnClipboard, CopyThenPasteOntoMoreOrFewerTargets)
{
    ToolsFixture f({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"});
    // Rows 0 to 4 get v0..v4; row 0 is then overwritten with a formula so the copy can be seen to
    // keep it unevaluated.
    for (int i = 0; i < 5; ++i) {
        BinRow r = f.row(i);
        r.setValue(QString("v%1").arg(i), "custom:Take");
        f.bin().writeRow(i, r);
    }
    BinRow r = f.row(0);
    r.setValue("%name!", "custom:Take");
    f.bin().writeRow(0, r);
    f.select({0, 1, 2, 3, 4});
    f.bin().columnTools().copyColumn("custom:Take");
    // Copy joins the selected rows' stored values with newlines, in row order.
    EXPECT_EQ(f.desk->clipboard, "%name!\nv1\nv2\nv3\nv4");
    EXPECT_EQ(f.store->status(), "Copied column (5 rows).");

    // An empty selection targets all 8 rows, but the clipboard holds 5 lines, so rows 5 to 7 stay
    // empty and the status counts 5.
    f.bin().setSelection({});
    f.bin().columnTools().pasteColumn("clipname");
    EXPECT_EQ(f.column("clipname"), (QStringList{"%name!", "v1", "v2", "v3", "v4", "", "", ""}));
    // The stored value stays a formula; displayValue evaluates it, %name giving the file's base
    // name "1".
    EXPECT_EQ(f.row(0).displayValue("clipname"), "1!");
    EXPECT_EQ(f.store->status(), "Pasted column into 5 rows.");

    // Three targets take the first three clipboard lines; the rest are unused.
    f.select({5, 6, 7});
    f.store->setLangZh(true);
    f.bin().columnTools().pasteColumn("title");
    EXPECT_EQ(f.column("title").mid(5), (QStringList{"%name!", "v1", "v2"}));
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已粘贴列到 3 行。"));
    f.store->setLangZh(false);

    // Undo brings back every row of the snapshot and rewrites the drafts.
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.column("title").mid(5), (QStringList{"read 6.jpg", "read 7.jpg", "read 8.jpg"}));
    EXPECT_EQ(f.draft(f.items[5].id).caption, "read 6.jpg");
    EXPECT_EQ(f.store->status(), "Undid metadata edit.");
}

TEST(BinClipNameFormula, StartsFromTheTemplateAndWritesEveryTarget)
{
    ToolsFixture f({"A.jpg", "B.mov"});
    // The template becomes the default text of the prompt, its third field.
    f.store->editSections([](NameSections& s) { s.templateText = "%scene_%take"; });
    f.desk->answers = {QString("%name-%custom")};
    f.bin().columnTools().setClipNameFormula();
    EXPECT_EQ(f.desk->prompts.last(),
              "Set Clip Name formula|Formula for 2 row(s), e.g. %scene_%shot_%take:|%scene_%take");
    EXPECT_EQ(f.column("clipname"), (QStringList{"%name-%custom", "%name-%custom"}));
    // %name resolves to B while the unknown %custom stays literal and is reported by
    // formulaDiagnostics.
    EXPECT_EQ(f.row(1).displayValue("clipname"), "B-%custom");
    EXPECT_EQ(f.row(1).formulaDiagnostics("clipname"), QStringList{"%custom"});
    EXPECT_EQ(f.store->status(),
              QString::fromUtf8("Applied the formula to 2 row(s) — Clip Name updates live as fields change."));

    const int snapshots = int(f.bin().metaHistory().size());
    // An empty answer applies nothing and pushes no snapshot.
    f.desk->answers = {QString("")};
    f.bin().columnTools().setClipNameFormula();
    EXPECT_EQ(f.bin().metaHistory().size(), snapshots);
}

TEST(BinUndo, KeepsTheNewest100Snapshots)
{
    ToolsFixture f({"a.jpg"});
    // 150 edits push 150 snapshots and only the newest 100 are kept: those taken before edits
    // 50..149. Undoing all 100 therefore restores the value set by edit 49.
    for (int i = 0; i < 150; ++i) {
        f.desk->answers = {QString::number(i)};
        f.bin().columnTools().batchInput("title", "Title");
    }
    EXPECT_EQ(f.bin().metaHistory().size(), 100);
    for (int i = 0; i < 100; ++i)
        f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(0).value("title"), "49");
    EXPECT_EQ(f.draft(f.items[0].id).caption, "49");
    // With the history spent, undo only reports and the title stays "49".
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.store->status(), "No metadata edit to undo.");
    EXPECT_EQ(f.row(0).value("title"), "49");
    f.store->setLangZh(true);
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.store->status(), QString::fromUtf8("无元数据编辑可撤销。"));
    f.store->setLangZh(false);
}

// A bin with no rows at all.
TEST(BinEmptyTable, ToolsOnNoRows)
{
    BinFixture f;
    f.bin().onAppear();
    f.desk->answers = {QString("x"), QString("y")};
    f.bin().columnTools().batchInput("title", "Title");
    f.bin().columnTools().setClipNameFormula();
    // batchInput and setClipNameFormula prompt for nothing when there are no rows.
    EXPECT_TRUE(f.desk->prompts.isEmpty());
    f.bin().columnTools().copyColumn("title");
    EXPECT_EQ(f.store->status(), "Copied column (0 rows).");
    f.bin().columnTools().pasteColumn("title");
    EXPECT_EQ(f.store->status(), "Pasted column into 0 rows.");
    // After these calls on the empty table, one snapshot is in the history.
    EXPECT_EQ(f.bin().metaHistory().size(), 1);
}

// A folder is labelled Folder whatever its extension; an unknown extension gives a dash, and PDF
// reads the same in both languages.
TEST(BinKindLabel, FolderFirstThenKind)
{
    BinRow row = offlineRow("x.mov");
    EXPECT_EQ(BinController::kindLabel(row), "Video");
    row.isDir = true;
    EXPECT_EQ(BinController::kindLabel(row), "Folder");
    // Lang::setZh is global, so it is switched back at the end to keep later tests in English.
    Lang::setZh(true);
    EXPECT_EQ(BinController::kindLabel(row), QString::fromUtf8("文件夹"));
    EXPECT_EQ(BinController::kindLabel(offlineRow("x.jpg")), QString::fromUtf8("图片"));
    EXPECT_EQ(BinController::kindLabel(offlineRow("x.pdf")), "PDF");
    EXPECT_EQ(BinController::kindLabel(offlineRow("x.txt")), QString::fromUtf8("—"));
    Lang::setZh(false);
}

}  // namespace
