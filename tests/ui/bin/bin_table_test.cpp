/*
 * Exercises the bin's table view through a shared fixture and covers several areas: which columns
 * show, and how header-menu toggles and column moves are kept in the bin's layout. What each kind
 * of cell reports through the model's roles, how typed and clicked edits commit and land in the
 * undo history, and the quick-edit keys and Escape. Keys and mouse clicks on the selection, asking
 * before opening many files, and sorting by header clicks. Each test lists files into its own
 * fixture, drives the table with keys and clicks, and reads the results back from the bin, the
 * store and the desk object, which records previews, opened files, the clipboard and
 * confirmations.
 */
#include "bin/bin_duplicates.h"
#include "bin/quick_edit.h"
#include "bin_view_fixture.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Keys of the shown columns in visual order, so a moved column appears where the user sees it.
// Hidden sections are left out.
QStringList visibleKeys(BinViewFixture& f)
{
    QStringList keys;
    QHeaderView* header = f.table()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            keys.append(f.model()->columnKey(logical));
    }
    return keys;
}

// Titles of every model column in logical order, hidden ones included, which is why the list is
// longer than the visible keys.
QStringList titles(BinViewFixture& f)
{
    QStringList out;
    for (int i = 0; i < f.model()->columnCount(); ++i)
        out.append(f.model()->headerData(i, Qt::Horizontal).toString());
    return out;
}

TEST(BinTableColumns, DefaultLayoutHidesTheRarelyUsedFieldsAndShowsCustomColumns)
{
    BinViewFixture f;
    f.list({"a.jpg"});
    f.bin().setCustomCols({"Scene", "Good"});
    // Status, City, Country, GPS and Keywords are built but hidden by default. They still appear
    // among the titles below. Custom columns follow ext.
    EXPECT_EQ(visibleKeys(f), QStringList({"name", "kind", "info", "date", "clipname", "title", "author", "extra",
                                           "ext", "custom:Scene", "custom:Good"}));
    EXPECT_EQ(titles(f), QStringList({"Name", "Kind", "Info", "Date", "Clip Name", "Status", "Title", "Author", "Extra",
                                      "Ext", "City", "Country", "GPS", "Keywords", "Scene", "Good"}));
    f.store->setLangZh(true);
    // Only the first ten built-in titles are compared in Chinese.
    EXPECT_EQ(titles(f).mid(0, 10),
              QStringList({"名称", "类型", "信息", "日期", "剪辑名", "在线状态", "标题", "作者", "附加", "后缀"}));
    // The Kind column opens at a width of 56.
    EXPECT_EQ(f.table()->horizontalHeader()->sectionSize(f.model()->columnOf("kind")), 56);
}

TEST(BinTableColumns, HeaderMenuShowsHidesAndTheLayoutTravelsWithPresets)
{
    BinViewFixture f;
    f.list({"a.jpg"});
    // The header menu has an entry per column whose check mark shows visibility. Triggering an
    // entry flips it, so City appears and Title disappears.
    QMenu* menu = f.table()->headerMenu(f.view.get());
    QAction* city = ui::menuAction(menu, "City");
    ASSERT_TRUE(city);
    EXPECT_FALSE(city->isChecked());
    city->trigger();
    ui::menuAction(menu, "Title")->trigger();
    EXPECT_TRUE(visibleKeys(f).contains("city"));
    EXPECT_FALSE(visibleKeys(f).contains("title"));
    // The bin keeps the layout per column key, with a visible flag and, once moved, an order.
    const QJsonObject layout = f.bin().columnCustomization();
    EXPECT_EQ(layout.value("title").toObject().value("visible"), false);
    EXPECT_EQ(layout.value("city").toObject().value("visible"), true);

    // Moving a column is kept too, and a preset's layout is laid out again when it loads.
    QHeaderView* header = f.table()->horizontalHeader();
    // Moves ext to visual position 0. Its saved order becomes 0 and it is the first visible key.
    header->moveSection(header->visualIndex(f.model()->columnOf("ext")), 0);
    EXPECT_EQ(visibleKeys(f).first(), "ext");
    EXPECT_EQ(f.bin().columnCustomization().value("ext").toObject().value("order"), 0);
    f.bin().setColumnCustomization({});
    f.bin().setCustomCols({"Take"});  // the columns are built anew: the layout follows the bin's
    EXPECT_EQ(visibleKeys(f).first(), "name");
    EXPECT_TRUE(visibleKeys(f).contains("title"));
    EXPECT_TRUE(visibleKeys(f).contains("custom:Take"));
}

TEST(BinTableCells, KindsOfCellsFollowTheRowAndTheColumn)
{
    BinViewFixture f;
    f.list({"doc.pdf", "a.jpg"});
    f.bin().setCustomCols({"Circle", "Scene"});
    // A local copy of the rows with the offline row appended at index 2. Row 1 of the same copy is
    // edited and set again.
    QList<BinRow> rows = f.bin().rows();
    BinRow offline = offlineRow("gone.mov");
    offline.setValue("yes", "custom:Circle");
    rows.append(offline);
    f.bin().setRows(rows);
    // The clip name names two tokens the bin does not know, so the cell is flagged with a warning.
    // The title uses %scene, which with Scene S1 gives S1-A.
    rows[1].setValue("%scene_%zork_%quux", "clipname");
    rows[1].setValue("S1", "custom:Scene");
    rows[1].setValue("%scene-A", "title");
    f.bin().setRows(rows);
    using Kind = BinTableModel::CellKind;
    // Reads the model's cell kind role as an int and converts it to the enum.
    const auto kind = [&f](int r, const QString& key) {
        return Kind(f.data(r, key, BinTableModel::CellKindRole).toInt());
    };

    // A PDF offers the Date field, but no City, Country or GPS.
    EXPECT_EQ(kind(0, "date"), Kind::Text);
    for (const char* key : {"city", "country", "gps"}) {
        EXPECT_EQ(kind(0, key), Kind::NotEditable);
        // A cell the row cannot have shows an em dash and has no editable flag.
        EXPECT_EQ(f.data(0, key).toString(), QString::fromUtf8("—"));
        EXPECT_FALSE(f.cell(0, key).flags() & Qt::ItemIsEditable);
    }
    // The offline row: relink symbol, read-only name, "offline" info, orange status.
    EXPECT_EQ(kind(2, "name"), Kind::ReadOnly);
    EXPECT_FALSE(f.cell(2, "name").flags() & Qt::ItemIsEditable);
    EXPECT_EQ(f.data(2, "name").toString(), "gone.mov");
    EXPECT_FALSE(f.data(2, "name", Qt::DecorationRole).isNull());
    EXPECT_EQ(f.data(2, "name", Qt::ToolTipRole).toString(), QString::fromUtf8("Offline — use Relink"));
    EXPECT_EQ(f.data(2, "info").toString(), "offline");
    EXPECT_EQ(f.data(2, "online", Qt::ForegroundRole).value<QBrush>().color(), QColor(0xE6, 0x7E, 0x22));
    EXPECT_NE(f.data(0, "online", Qt::ForegroundRole).value<QBrush>().color(), QColor(0xE6, 0x7E, 0x22));
    EXPECT_EQ(kind(0, "name"), Kind::Text);
    EXPECT_EQ(f.data(0, "name", Qt::ToolTipRole).toString(), "Renames the actual file on disk when you Save.");
    // Checkbox cells read any yes-like text as ticked.
    EXPECT_EQ(kind(2, "custom:Circle"), Kind::Checkbox);
    EXPECT_EQ(f.data(2, "custom:Circle", Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(f.data(0, "custom:Circle", Qt::CheckStateRole), Qt::Unchecked);

    // Formula cells show their text; the accessory and the tooltip tell what it gives.
    EXPECT_EQ(f.data(1, "clipname").toString(), "%scene_%zork_%quux");
    EXPECT_TRUE(f.data(1, "clipname", BinTableModel::WarningRole).toBool());
    EXPECT_EQ(f.data(1, "clipname", Qt::ToolTipRole).toString(),
              QString::fromUtf8("Unrecognized token(s): %zork, %quux — left as literal text."));
    EXPECT_EQ(f.data(1, "title", BinTableModel::AccessoryRole).toString(), QString::fromUtf8("→ S1-A"));
    EXPECT_EQ(f.data(1, "title", Qt::ToolTipRole).toString(), QString::fromUtf8("Formula → S1-A"));
    // An empty text cell's tooltip gives the formula hint instead of a result.
    EXPECT_EQ(f.data(1, "author", Qt::ToolTipRole).toString(),
              "Type a formula like %scene_%shot_%take to reference other fields on this row.");
    // After the switch to Chinese, tooltips, the offline info and the kind text all follow the
    // language.
    f.store->setLangZh(true);
    EXPECT_EQ(f.data(1, "clipname", Qt::ToolTipRole).toString(),
              QString::fromUtf8("无法识别的 token：%zork、%quux —— 已按原文字显示。"));
    EXPECT_EQ(f.data(1, "title", Qt::ToolTipRole).toString(), QString::fromUtf8("公式 → S1-A"));
    EXPECT_EQ(f.data(2, "info").toString(), QString::fromUtf8("离线"));
    EXPECT_EQ(f.data(1, "kind").toString(), QString::fromUtf8("图片"));
}

TEST(BinTableEdits, TypedCellsCommitAsTheyChangeAndCoalescePerCell)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.jpg"});
    f.bin().setCustomCols({"Good"});
    QLineEdit* editor = f.focus(0, "title");
    ASSERT_TRUE(editor);
    // Each key commits at once. The value shows in the row and in the store's draft, where the
    // title column is held as the caption.
    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(f.row(0).value("title"), "abc");
    EXPECT_EQ(f.store->meta().metaDraft.value(f.row(0).id).caption, "abc");
    // Fails because the bin has only the Good custom column, not Scene.
    EXPECT_FALSE(f.table()->focusCell(f.row(1).id, "custom:Scene"));  // no such column
    editor = f.focus(1, "author");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Z);
    // The three keys in row 0's title merge into one history step, and the Z in row 1's author
    // makes a second.
    EXPECT_EQ(f.bin().metaHistory().size(), 2);

    // Each click on a checkbox is a step of its own.
    const QModelIndex good = f.cell(0, "custom:Good");
    f.table()->scrollTo(good);
    QStyleOptionViewItem option;
    option.initFrom(f.table());
    option.rect = f.table()->visualRect(good);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // Asks the table's style where it draws the check indicator inside the cell's rectangle, so
    // the clicks land on the box rather than elsewhere in the cell.
    const QPoint box =
        f.table()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, f.table()).center();
    // Three clicks tick, untick and tick again. Each is its own step, so history grows from 2 to 5
    // and the cell ends at "1".
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.bin().metaHistory().size(), 5);
    EXPECT_EQ(f.row(0).value("custom:Good"), "1");
    EXPECT_TRUE(f.toolbar()->undoButton()->isEnabled());
}

TEST(BinTableQuickEdit, KeysInTheCellEditorStepMoveAndCarry)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.mov", "c.jpg"});
    f.bin().setCustomCols({"Take"});
    // Take is set to 7 before quick edit mode is turned on.
    f.bin().commitFieldEdit("7", f.row(0).id, "custom:Take");
    f.store->setQuickEditMode(true);
    QLineEdit* editor = f.focus(0, "custom:Take");
    ASSERT_TRUE(editor);
    // Right steps the number up, from 7 to 8, and commits it to the row.
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(editor->text(), "8");
    EXPECT_EQ(f.row(0).value("custom:Take"), "8");
    // Moves the fixture's clock on by 0.1 between keys. The test expects Left then to leave 1 in
    // the cell.
    f.now += 0.1;
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(editor->text(), "1");

    QTest::keyClick(editor, Qt::Key_Down);  // carried into the empty cell below, which gets the focus
    editor = f.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(f.table()->currentIndex(), f.cell(1, "custom:Take"));
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(f.row(1).value("custom:Take"), "1");

    // Tab runs along the video's columns; Return comes back to where the run started.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(f.table()->currentIndex(), f.cell(1, "custom:Take"));  // the last of its Tab order
    QTest::keyClick(f.editor(), Qt::Key_Backtab);
    // Backtab moves from the video row's last Tab stop back to ext.
    EXPECT_EQ(f.table()->currentIndex(), f.cell(1, "ext"));
    QTest::keyClick(f.editor(), Qt::Key_Return);
    // Return goes down to the next row, in the Take column where the Tab run began.
    EXPECT_EQ(f.table()->currentIndex(), f.cell(2, "custom:Take"));
    ASSERT_TRUE(f.editor());

    // With the mode off the keys are the editor's own.
    f.store->setQuickEditMode(false);
    editor = f.focus(0, "custom:Take");
    editor->setCursorPosition(1);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(editor->cursorPosition(), 0);
}

TEST(BinTableEdits, EscapeTakesBackWhatWasTypedInTheCell)
{
    BinViewFixture f;
    f.list({"fake.pdf", "b.jpg"});
    f.bin().setCustomCols({"Scene"});
    f.bin().commitFieldEdit("Old", f.row(1).id, "title");
    // The history size after setup. Every Escape below must bring it back to this count.
    const int steps = int(f.bin().metaHistory().size());
    struct Case {
        int row;
        const char* column;
        const char* typed;
    };
    // The cases cover the name and the extension, which both rename the file, a custom column, a
    // title that already held "Old", and the date.
    for (const Case& c : {Case{0, "ext", "txt"}, Case{0, "name", "x.pdf"}, Case{1, "custom:Scene", "12"},
                          Case{1, "title", "New"}, Case{1, "date", "2024-01-02 03:04:05"}}) {
        SCOPED_TRACE(c.column);
        const BinRow before = f.row(c.row);
        const MetaFields draftBefore = f.store->meta().metaDraft.value(before.id);
        QLineEdit* editor = f.focus(c.row, c.column);
        ASSERT_TRUE(editor);
        // Selects the old text so that typing replaces it.
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(f.row(c.row).value(c.column), c.typed);  // committed as typed
        // Escape must put back the row, the store's draft and the history exactly as they were
        // before the editor opened.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(f.table()->isEditingCell());
        EXPECT_EQ(f.row(c.row), before);  // no pending name or extension left behind either
        EXPECT_EQ(f.store->meta().metaDraft.value(before.id), draftBefore);
        EXPECT_EQ(f.bin().metaHistory().size(), steps);  // nothing remains changed: no undo step
    }

    // Return keeps what was typed; Escape in a later editor of that cell goes back to it, and the
    // step of the first edit stays the one undo step.
    QLineEdit* editor = f.focus(0, "title");
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor closes once the key is handled
    ASSERT_FALSE(f.table()->isEditingCell());
    EXPECT_EQ(f.row(0).value("title"), "abc");
    // In a new editor, Escape undoes only the "d" and goes back to the committed "abc", not to the
    // empty value from before Return.
    editor = f.focus(0, "title");
    QTest::keyClicks(editor, "d");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(f.row(0).value("title"), "abc");
    EXPECT_EQ(f.bin().metaHistory().size(), steps + 1);
    // That single step is the first edit's, so undoing it clears the title.
    f.bin().undoMetaEdit();
    EXPECT_EQ(f.row(0).value("title"), "");
}

TEST(BinTableInteractions, DeleteAndSpaceActOnTheSelectionOnlyWhileNoCellIsEdited)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.jpg", "c.jpg"});
    f.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    QWindow* window = f.view->windowHandle();  // keys go where the focus is, as the user's do
    f.select({1});
    f.table()->setFocus();
    // With the table focused, Space previews the selected row 1.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(f.desk->previewed, QStringList{*f.row(1).url});

    QLineEdit* editor = f.focus(0, "title");
    ASSERT_TRUE(editor);
    editor->setFocus();
    // With the editor focused, Space, Delete and Backspace go to the editor. No second preview is
    // made and no item is removed.
    f.select({0});
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Delete);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(f.desk->previews, 1);
    EXPECT_EQ(f.store->items().size(), 3);
    EXPECT_EQ(f.row(0).value("title"), "");  // typed a blank and took it back

    // Escape closes the editor. Delete then acts on the table and removes both selected rows,
    // leaving one row and an empty selection.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_FALSE(f.table()->isEditingCell());
    f.select({0, 2});
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(f.store->items().size(), 1);
    ASSERT_EQ(f.bin().rows().size(), 1);
    EXPECT_TRUE(f.bin().selection().isEmpty());
}

TEST(BinTableInteractions, DeleteRemovesTheDuplicatesFoundWhileACellWasBeingTyped)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.jpg", "c.jpg"});
    f.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    // Runs once with the editor still open and once after Escape has closed it.
    for (bool escapeFirst : {false, true}) {
        SCOPED_TRACE(escapeFirst);
        // The first round leaves one row, so two more files are listed to get three rows again.
        if (f.bin().rows().size() < 3)
            f.list({"d.jpg", "e.jpg"});
        QLineEdit* editor = f.focus(0, "title");
        ASSERT_TRUE(editor);
        editor->setFocus();
        QTest::keyClicks(editor, "x");
        if (escapeFirst)
            QTest::keyClick(f.view->windowHandle(), Qt::Key_Escape);
        // The tool adds its column, which rebuilds the table under the editor.
        f.bin().duplicates().findDuplicates();
        // The search runs in the background, so this waits up to ten seconds. It is then expected
        // to have selected two rows, which Delete removes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bin().duplicates().running(); }, 10000));
        ASSERT_EQ(f.bin().selection().size(), 2);
        QTest::keyClick(f.view->windowHandle(), Qt::Key_Delete);
        EXPECT_EQ(f.bin().rows().size(), 1);
    }
}

TEST(BinTableInteractions, RowMenuActsOnTheSelectionOrTheClickedRow)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.jpg", "c.jpg"});
    f.select({0, 1});
    EXPECT_EQ(f.table()->selectionModel()->selectedRows().size(), 2);  // the table shows the bin's selection
    // On a selected row, idsForRow returns the whole selection. On an unselected row it returns
    // only that row.
    EXPECT_EQ(f.table()->idsForRow(1), (QSet<QUuid>{f.row(0).id, f.row(1).id}));
    EXPECT_EQ(f.table()->idsForRow(2), QSet<QUuid>{f.row(2).id});
    QMenu* menu = f.table()->rowMenu(f.table()->idsForRow(2), f.view.get());
    EXPECT_EQ(ui::menuTexts(menu),
              QStringList({"Open", "Quick Look", "Show in File Manager", "Copy Path", "-", "Remove from list"}));
    // The menu was built for row 2 alone, so Copy Path, Open and Remove act on it and not on the
    // selection.
    ui::menuAction(menu, "Copy Path")->trigger();
    EXPECT_EQ(f.desk->clipboard, *f.row(2).url);
    ui::menuAction(menu, "Open")->trigger();
    EXPECT_EQ(f.desk->opened, QStringList{*f.row(2).url});
    ui::menuAction(menu, "Remove from list")->trigger();
    EXPECT_EQ(f.bin().rows().size(), 2);

    // A right click leaves the selection alone; the menu follows the row under it.
    const QRect second = f.table()->visualRect(f.cell(1, "kind"));
    // Right-clicking row 1, which is already selected, keeps both rows selected.
    QTest::mouseClick(f.table()->viewport(), Qt::RightButton, {}, second.center());
    EXPECT_EQ(f.bin().selection(), (QSet<QUuid>{f.row(0).id, f.row(1).id}));
    // A double click opens the row's file (its first click selected it alone).
    f.desk->opened.clear();
    // The first click selects row 1 alone, and the double click then opens only its file.
    QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(f.table()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(f.desk->opened, QStringList{*f.row(1).url});
    f.store->setLangZh(true);
    // With an empty id set the menu still lists its entries, here in Chinese.
    menu = f.table()->rowMenu({}, f.view.get());
    EXPECT_EQ(ui::menuTexts(menu),
              QStringList({"打开", "快速查看", "在文件管理器中显示", "复制路径", "-", "从列表移除"}));
}

// With every row selected, a double click opens the clicked row's file alone; Open from the row
// menu opens the selection, asking first when it holds more than ten files.
TEST(BinTableInteractions, ADoubleClickOpensOneFileAndOpenAsksBeforeMany)
{
    BinViewFixture f;
    QStringList names;
    // Twelve names, clip00 to clip11, zero-padded to two digits.
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("clip%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    f.list(names);
    f.table()->setFocus();
    // Ctrl+A selects all twelve rows.
    QTest::keyClick(f.table(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(f.bin().selection().size(), 12);
    const QRect third = f.table()->visualRect(f.cell(2, "name"));
    // Through the window, as the platform delivers it: the press on a selected row keeps the
    // selection.
    QTest::mouseDClick(f.view->windowHandle(), Qt::LeftButton, {},
                       f.table()->viewport()->mapTo(f.view.get(), third.center()));
    ASSERT_EQ(f.bin().selection().size(), 12);
    EXPECT_EQ(f.desk->opened, QStringList{*f.row(2).url});
    EXPECT_TRUE(f.desk->confirmations.isEmpty());

    const QSet<QUuid> all = f.bin().selection();
    // In both languages, declining the question opens nothing. The recorded confirmation joins the
    // title, the detail and the two button texts with "|".
    for (const bool zh : {false, true}) {
        f.store->setLangZh(zh);
        f.desk->opened.clear();
        f.desk->confirmAnswer = false;
        ui::menuAction(f.table()->rowMenu(all, f.view.get()), zh ? "打开" : "Open")->trigger();
        EXPECT_TRUE(f.desk->opened.isEmpty());
        EXPECT_EQ(f.desk->confirmations.last(),
                  zh ? QString::fromUtf8("要打开 12 个文件吗？|每个文件都会在各自的应用程序窗口中打开。|打开|取消")
                     : QString("Open 12 files?|Each file opens in its own application window.|Open|Cancel"));
    }
    f.store->setLangZh(false);
    // Accepting opens all twelve files, starting with row 0's.
    f.desk->confirmAnswer = true;
    ui::menuAction(f.table()->rowMenu(all, f.view.get()), "Open")->trigger();
    EXPECT_EQ(f.desk->opened.size(), 12);
    EXPECT_EQ(f.desk->opened.first(), *f.row(0).url);

    // Ten files open without a question.
    f.desk->opened.clear();
    f.desk->confirmations.clear();
    QSet<QUuid> ten;
    for (int i = 0; i < 10; ++i)
        ten.insert(f.row(i).id);
    ui::menuAction(f.table()->rowMenu(ten, f.view.get()), "Open")->trigger();
    EXPECT_EQ(f.desk->opened.size(), 10);
    EXPECT_TRUE(f.desk->confirmations.isEmpty());
}

TEST(BinTableInteractions, HeaderClicksSortAndLaterEditsStayPut)
{
    BinViewFixture f;
    f.list({"c.mov", "b.pdf", "a.jpg", "d.txt"});
    const auto names = [&f] {
        QStringList out;
        for (const BinRow& r : f.bin().rows())
            out.append(r.name);
        return out;
    };
    EXPECT_EQ(names(), QStringList({"c.mov", "b.pdf", "a.jpg", "d.txt"}));  // not sorted when first shown
    QHeaderView* header = f.table()->horizontalHeader();
    const int kind = f.model()->columnOf("kind");
    // Clicks 10 pixels inside the Kind header. The test expects ascending order by kind, with the
    // indicator on that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(kind) + 10, header->height() / 2));
    EXPECT_EQ(names(), QStringList({"a.jpg", "b.pdf", "c.mov", "d.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), kind);
    // A second click on the same header reverses the order to descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(kind) + 10, header->height() / 2));
    EXPECT_EQ(names(), QStringList({"d.txt", "c.mov", "b.pdf", "a.jpg"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorts by name ascending, then renames row 3, d.txt, to 0.jpg. The rows keep their places, so
    // the new name still shows in row 3.
    f.table()->sortByColumn("name", true);
    f.bin().commitFieldEdit("0.jpg", f.row(3).id, "name");
    EXPECT_EQ(names(), QStringList({"a.jpg", "b.pdf", "c.mov", "d.txt"}));
    EXPECT_EQ(f.data(3, "name").toString(), "0.jpg");
}

}  // namespace
