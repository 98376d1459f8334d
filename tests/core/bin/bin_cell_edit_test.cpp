/*
 * Tests typed cell edits, checkbox toggles and row sorting in the bin. commitFieldEdit and
 * commitCellEdit change a row and its metadata draft together and record undo steps in
 * metaHistory; a run of text edits to one cell merges into a single step, while each toggle stands
 * alone. undoMetaEdit puts back the rows a step kept and removes the rows it added. sortBinRows
 * and binRowLess order rows by a list of column keys, and the live bin keeps its chosen order
 * through edits and newly listed items.
 */
#include "bin/bin_sort.h"
#include "bin_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Lists the named files, shows the bin and settles it, so row i is the i-th name. Judging by the
// expected values, the fixture's reader gives each image the caption "read <name>".
struct CellFixture : BinFixture {
    QList<FileItem> items;
    explicit CellFixture(const QStringList& names = {"a.jpg", "b.mov"})
    {
        items = list(names);
        bin().onAppear();
        settle();
    }
    // Gives the number of undo steps in the bin's metadata history.
    qsizetype snapshots() { return bin().metaHistory().size(); }
};

TEST(BinCellEdits, ARunOfChangesToOneCellIsOneUndoStep)
{
    CellFixture f;
    const QUuid a = f.row(0).id, b = f.row(1).id;
    QSignalSpy edited(&f.bin(), &BinController::rowEdited);
    // The three typings in a's title merge into one step, and b's Take adds a second. That makes 2
    // steps but 4 rowEdited signals.
    for (const char* text : {"S", "Sc", "Sce"})
        f.bin().commitFieldEdit(text, a, "title");
    f.bin().commitFieldEdit("1", b, "custom:Take");
    EXPECT_EQ(f.snapshots(), 2);
    EXPECT_EQ(edited.size(), 4);
    EXPECT_EQ(f.row(0).fields.caption, "Sce");  // an image's title is its caption
    EXPECT_EQ(f.draft(a), f.row(0).fields);
    EXPECT_EQ(f.draft(b).custom.value("Take"), "1");
    f.bin().commitFieldEdit("Scene", a, "title");  // back to the first cell: a new step
    EXPECT_EQ(f.snapshots(), 3);

    // The undos go newest first: the "Scene" step, then b's Take, then the run of typings. The
    // last returns a's caption to what the file read gave, in both the row and the draft.
    f.bin().undoMetaEdit();
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(0).fields.caption, "Sce");
    EXPECT_EQ(f.row(1).value("custom:Take"), "");
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(0).fields.caption, "read a.jpg");
    EXPECT_EQ(f.draft(a).caption, "read a.jpg");
}

// A step keeps the rows it touched and nothing else: a cell edit one row, a tool the rows it
// changed and the rows it put in, which its undo takes out again.
TEST(BinCellEdits, UndoStepsKeepOnlyTheRowsTheyTouched)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("c%1.jpg").arg(i);
    CellFixture f(names);
    // Both typings go into row 3's title, so they merge, and the step keeps only row 3's earlier
    // state.
    f.bin().commitFieldEdit("Typed", f.row(3).id, "title");
    f.bin().commitFieldEdit("Typed more", f.row(3).id, "title");
    ASSERT_EQ(f.snapshots(), 1);
    EXPECT_EQ(f.bin().metaHistory().last().before.size(), 1);

    f.bin().pushToolSnapshot();
    // The tool changes rows 5 and 3 and appends an offline row. Through the returned indices, the
    // step keeps two earlier states and one added row out of the 41.
    f.bin().editRows([](QList<BinRow>& rows) {
        rows[5].setValue("Filled", "city");
        rows[3].setValue("Filled", "city");
        rows.append(offlineRow("X.mov"));
        return QList<int>{3, 5, int(rows.size()) - 1};
    });
    const BinUndoStep& tool = f.bin().metaHistory().last();
    EXPECT_EQ(tool.before.size(), 2);
    EXPECT_EQ(tool.added.size(), 1);
    // Row 3's earlier state is taken at pushToolSnapshot, after the typing, so it holds "Typed
    // more".
    EXPECT_EQ(tool.before.value(f.row(3).id).fields.caption, "Typed more");

    // Undoing the tool takes out the added row, leaving 40, and clears both cities while keeping
    // row 3's typed caption. The next undo returns the caption to the file's value, leaving no
    // unsaved items.
    f.bin().undoMetaEdit();
    ASSERT_EQ(f.bin().rows().size(), 40);
    EXPECT_EQ(f.row(3).value("city"), "");
    EXPECT_EQ(f.row(5).value("city"), "");
    EXPECT_EQ(f.row(3).fields.caption, "Typed more");
    EXPECT_EQ(f.draft(f.row(5).id), f.row(5).fields);
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(3).fields.caption, "read c3.jpg");
    EXPECT_EQ(f.draft(f.row(3).id).caption, "read c3.jpg");
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

// A date or a position the file cannot hold is refused where it is typed: the cell keeps what it
// had and the status line says why, until a value that can be written is typed.
TEST(BinCellEdits, ValuesAFileCannotHoldAreRefusedWhereTyped)
{
    const QDateTime listed(QDate(2000, 1, 1), QTime(0, 0));
    // 23:30 at +09:00 is 14:30 UTC, so both the offset form and the Z form must give this instant.
    // A time written with no zone stays a plain local 23:30.
    const QDateTime tokyoNight(QDate(2024, 7, 1), QTime(14, 30), Qt::UTC);
    struct Case {
        const char* column;
        const char* text;
        const char* refusal;  // the start of the status; empty when the value is taken
        std::optional<QDateTime> date = std::nullopt;
    };
    // Latitude is taken within ±90 and longitude within ±180, bounds included. "-90, 180" is
    // therefore taken, while 91 and -180.5 are refused. An empty position is taken as it is.
    const QList<Case> cases = {
        {"date", "2024-07-01T23:30:00+09:00", "", tokyoNight},
        {"date", "2024-07-01T14:30:00Z", "", tokyoNight},
        {"date", "2024-07-01 23:30:00", "", QDateTime(QDate(2024, 7, 1), QTime(23, 30))},
        {"date", "1st of July", "Not a date: "},
        {"date", "2024-07-01T25:00:00", "Not a date: "},
        {"gps", "48.8584, 2.2945", ""},
        {"gps", "-90, 180", ""},
        {"gps", "91, 200", "GPS out of range: "},
        {"gps", "45, -180.5", "GPS out of range: "},
        {"gps", "north", "Not a GPS position: "},
        {"gps", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        CellFixture f({"a.jpg"});
        BinRow row = f.row(0);
        // The row first gets a date and a position, so a refused value can be seen to leave both
        // untouched.
        row.fields.date = listed;
        row.fields.gps = "1.5, 2.5";
        f.bin().writeRow(0, row);
        // A known status shows that an accepted value leaves the status line alone.
        f.store->setStatus("before");
        f.bin().commitFieldEdit(c.text, row.id, c.column);
        const QString refusal = QString::fromUtf8(c.refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(f.store->status(), "before");
            if (QLatin1String(c.column) == "date")
                EXPECT_EQ(f.row(0).fields.date, c.date);
            else
                EXPECT_EQ(f.row(0).fields.gps, c.text);
            continue;
        }
        EXPECT_TRUE(f.store->status().startsWith(refusal)) << f.store->status().toStdString();
        EXPECT_EQ(f.row(0).fields, row.fields);
        EXPECT_EQ(f.draft(row.id), row.fields);
        // The next value that can be written takes the message away.
        f.bin().commitFieldEdit(QLatin1String(c.column) == "date" ? "2024-07-01 23:30:00" : "10, 20", row.id, c.column);
        EXPECT_EQ(f.store->status(), "");
    }
    CellFixture f({"a.jpg"});
    // In Chinese, the range refusal gives its full message, and the date refusal starts with its
    // own prefix.
    f.store->setLangZh(true);
    f.bin().commitFieldEdit("91, 200", f.row(0).id, "gps");
    EXPECT_EQ(f.store->status(), QString::fromUtf8("GPS 超出范围：纬度须在 ±90 之内，经度须在 ±180 之内。"));
    f.bin().commitFieldEdit("tomorrow", f.row(0).id, "date");
    EXPECT_TRUE(f.store->status().startsWith(QString::fromUtf8("不是日期：")));
}

TEST(BinCellEdits, EveryCheckboxToggleIsItsOwnStep)
{
    CellFixture f;
    const QUuid a = f.row(0).id;
    // The text edit is step 1 and each of the three toggles adds its own, making 4. The last
    // toggle is off, so the value is empty; a toggle leaves no edit key for a later edit to merge
    // into, so the following toggle and text edit become steps 5 and 6.
    f.bin().commitFieldEdit("x", a, "custom:Good");
    for (bool on : {false, true, false})
        f.bin().commitCellEdit(on, a, "custom:Good");
    EXPECT_EQ(f.snapshots(), 4);
    EXPECT_FALSE(f.bin().lastEditKey());
    EXPECT_EQ(f.row(0).fields.custom.value("Good"), "");
    f.bin().commitCellEdit(true, a, "custom:Good");
    EXPECT_EQ(f.draft(a).custom.value("Good"), "1");
    f.bin().commitFieldEdit("y", a, "custom:Good");  // a text edit after a toggle starts a step
    EXPECT_EQ(f.snapshots(), 6);
}

TEST(BinCellEdits, GoneRowsAreLeftAloneAndAHalfTypedDateKeepsTheLastOne)
{
    CellFixture f;
    const QUuid a = f.row(0).id;
    // This id belongs to no row, so both edits are ignored: no step is taken and no draft is made.
    const QUuid gone = QUuid::createUuid();
    f.bin().commitFieldEdit("x", gone, "title");
    f.bin().commitCellEdit(true, gone, "custom:Good");
    EXPECT_EQ(f.snapshots(), 0);
    EXPECT_FALSE(f.store->meta().metaDraft.contains(gone));

    f.bin().commitFieldEdit("2024-05-31 09:00:00", a, "date");
    ASSERT_TRUE(f.row(0).fields.date);
    // A date that does not parse yet keeps the last parsed one in the row and the draft, and adds
    // no step beyond the first date edit.
    f.bin().commitFieldEdit("2024-05-31 09:00:0", a, "date");  // still typing: no date yet
    EXPECT_EQ(f.row(0).fields.date, QDateTime(QDate(2024, 5, 31), QTime(9, 0)));
    EXPECT_EQ(f.draft(a).date, f.row(0).fields.date);
    EXPECT_EQ(f.snapshots(), 1);
}

// Builds a row outside any bin. The kind is set on both the row and its fields, and the date and
// clip name are set through setValue as typed text.
BinRow rowWith(MetaKind kind, const QString& name, const QString& date = {}, const QString& clip = {})
{
    BinRow row;
    row.id = QUuid::createUuid();
    row.url = "/m/" + name;
    row.name = name;
    row.kind = kind;
    row.fields.kind = kind;
    row.setValue(date, "date");
    row.setValue(clip, "clipname");
    return row;
}

// Gives the row names in order, for comparing sort results.
QStringList names(const QList<BinRow>& rows)
{
    QStringList out;
    for (const BinRow& r : rows)
        out.append(r.name);
    return out;
}

TEST(BinSort, ColumnsSortByTheirStoredValues)
{
    const QList<BinRow> rows = {
        rowWith(MetaKind::unsupported, "e.txt", "2024-01-02 00:00:00", "%title"),
        rowWith(MetaKind::video, "clip10.mov", "", "b"),
        rowWith(MetaKind::pdf, "Clip9.pdf", "2023-12-31 23:59:59", "%zzz"),
        rowWith(MetaKind::image, "clip2.jpg", "2024-01-01 00:00:00", "a"),
    };
    struct Case {
        QList<BinSortKey> order;
        QStringList expected;
    };
    // Ascending kind gives image, pdf, video, unsupported. An empty date sorts before every date.
    // Names compare by digit value and ignore case, so clip2 comes before Clip9, which comes
    // before clip10.
    const QList<Case> cases = {
        {{{"kind", true}}, {"clip2.jpg", "Clip9.pdf", "clip10.mov", "e.txt"}},
        {{{"kind", false}}, {"e.txt", "clip10.mov", "Clip9.pdf", "clip2.jpg"}},
        {{{"date", true}}, {"clip10.mov", "Clip9.pdf", "clip2.jpg", "e.txt"}},
        // a formula sorts by its text ("%title" expands to nothing, "%zzz" stays as typed)
        {{{"clipname", true}}, {"e.txt", "Clip9.pdf", "clip2.jpg", "clip10.mov"}},
        {{{"name", true}}, {"clip2.jpg", "Clip9.pdf", "clip10.mov", "e.txt"}},  // digits by value, any case
    };
    // Each order is checked through sortBinRows and through std::stable_sort with binRowLess, and
    // the two must agree.
    for (const Case& c : cases) {
        QList<BinRow> sorted = rows;
        sortBinRows(sorted, c.order);
        EXPECT_EQ(names(sorted), c.expected) << c.order.first().column.toStdString();
        QList<BinRow> byLess = rows;
        std::stable_sort(byLess.begin(), byLess.end(), binRowLess(c.order));
        EXPECT_EQ(names(byLess), c.expected);
    }
}

TEST(BinSort, LaterKeysOnlyBreakTiesAndEqualRowsKeepTheirOrder)
{
    const QList<BinRow> rows = {rowWith(MetaKind::image, "b.jpg"), rowWith(MetaKind::video, "a.mov"),
                                rowWith(MetaKind::image, "a.jpg"), rowWith(MetaKind::image, "c.jpg")};
    QList<BinRow> sorted = rows;
    // Kind ascending puts the three images before the video, and the descending name then orders
    // only those images. Sorting by info, where every row is blank, keeps the input order.
    sortBinRows(sorted, {{"kind", true}, {"name", false}});
    EXPECT_EQ(names(sorted), QStringList({"c.jpg", "b.jpg", "a.jpg", "a.mov"}));
    sorted = rows;
    sortBinRows(sorted, {{"info", true}});
    EXPECT_EQ(names(sorted), names(rows));
}

TEST(BinSort, TheBinKeepsItsOrderThroughEditsAndSortsRowsASyncBringsIn)
{
    CellFixture f({"b.jpg", "c.jpg", "a.jpg"});
    // After the bin is sorted by name, a pending name edit leaves a.jpg in place. A newly listed
    // 0.jpg is sorted to the front, and only the name edit adds an undo step.
    f.bin().sortRows({{"name", true}});
    EXPECT_EQ(names(f.bin().rows()), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    f.bin().commitFieldEdit("zz.jpg", f.row(0).id, "name");  // a pending name does not move it
    EXPECT_EQ(names(f.bin().rows()), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    f.list({"0.jpg"});
    EXPECT_EQ(names(f.bin().rows()), QStringList({"0.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(f.snapshots(), 1);  // sorting takes no snapshot
}

}  // namespace
