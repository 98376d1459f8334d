/*
 * Checks the bin screen's toolbar and the labels around its table, each test on a fresh
 * BinViewFixture: which buttons are enabled with an empty or filled list, with and without undo
 * history, and while the bin is busy; the button texts and tool tips in English and Chinese; the
 * entries of the Columns and Edit menus; and the empty-state prompt, Quick Edit help and status
 * line. Within a test the steps build on one another, since each edit, selection or language
 * switch carries over to the checks after it.
 */
#include "bin/dialogs_bin_desk.h"
#include "bin_view_fixture.h"
#include "common/dialogs_panels.h"
#include "files/intake.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(BinToolbar, EnablingFollowsTheListTheHistoryAndBusy)
{
    BinViewFixture f;
    BinToolbar* t = f.toolbar();
    // With no files, Edit and Tools are off, while the other buttons below stay usable.
    EXPECT_FALSE(t->editButton()->isEnabled());
    EXPECT_FALSE(t->toolsButton()->isEnabled());
    for (QWidget* w :
         std::initializer_list<QWidget*>{t->columnsButton(), t->reloadButton(), t->mediaDriveButton(),
                                         t->quickEditButton(), t->importExportButton(), t->saveAllButton()})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(t->undoButton()->isEnabled());
    // Stop is shown only while the bin is busy.
    EXPECT_FALSE(t->stopButton()->isVisible());

    f.list({"a.jpg", "b.jpg"});
    EXPECT_TRUE(t->editButton()->isEnabled());
    EXPECT_TRUE(t->toolsButton()->isEnabled());
    EXPECT_FALSE(t->undoButton()->isEnabled());
    // Two edits give two undo steps.
    f.bin().commitFieldEdit("x", f.row(0).id, "title");
    f.bin().commitFieldEdit("y", f.row(1).id, "title");
    EXPECT_TRUE(t->undoButton()->isEnabled());
    // Undoing one step leaves the other, so Undo stays enabled.
    ui::click(t->undoButton());
    EXPECT_TRUE(t->undoButton()->isEnabled());
    // Ctrl+Shift+Z on the view undoes the remaining step, emptying the history and returning row
    // 0's title to empty.
    QTest::keyClick(f.view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(t->undoButton()->isEnabled());
    EXPECT_EQ(f.row(0).value("title"), "");

    // setBusy is called directly, without a real tool, to see the toolbar's busy state.
    f.bin().setBusy(true);
    EXPECT_FALSE(t->importExportButton()->isEnabled());
    EXPECT_FALSE(t->toolsButton()->isEnabled());
    EXPECT_FALSE(t->saveAllButton()->isEnabled());
    EXPECT_TRUE(t->stopButton()->isVisible());
    EXPECT_TRUE(t->progress()->isVisible());
    // The click records the stop request while the bin is still busy.
    ui::click(t->stopButton());
    EXPECT_TRUE(f.bin().stopRequested());
    f.bin().setBusy(false);
    EXPECT_TRUE(t->saveAllButton()->isEnabled());
}

TEST(BinToolbar, TextsInBothLanguages)
{
    BinViewFixture f;
    BinToolbar* t = f.toolbar();
    const auto texts = [t] {
        return QStringList{t->reloadButton()->text(),       t->mediaDriveButton()->text(), t->columnsButton()->text(),
                           t->editButton()->text(),         t->undoButton()->text(),       t->quickEditButton()->text(),
                           t->importExportButton()->text(), t->toolsButton()->text(),      t->stopButton()->text(),
                           t->saveAllButton()->text()};
    };
    EXPECT_EQ(texts(), QStringList({"Reload", "Media Drive", "Columns", "Edit", "Undo edit", "Quick Edit",
                                    "Import / Export", "Tools", "Stop", "Save all changes"}));
    EXPECT_EQ(t->undoButton()->toolTip(),
              QString::fromUtf8("Undo the last metadata edit — cell, batch input, fill down, paste (Ctrl+Shift+Z)."));
    // The Quick Edit tip spans six lines.
    EXPECT_EQ(t->quickEditButton()->toolTip().split('\n').size(), 6);
    f.store->setLangZh(true);
    EXPECT_EQ(texts(), QStringList({"重新读取", "媒体盘", "列", "编辑", "撤销编辑", "快捷编辑", "导入 / 导出", "工具",
                                    "停止", "保存全部更改"}));
    EXPECT_EQ(t->reloadButton()->toolTip(), QString::fromUtf8("从磁盘重新读取元数据（丢弃未保存的编辑）"));
    EXPECT_TRUE(
        t->quickEditButton()->toolTip().startsWith(QString::fromUtf8("快捷编辑模式 —— 当某个格子处于编辑状态时：\n")));

    // The Save label counts edited files and pending names.
    f.list({"a.jpg", "b.jpg"});
    // One field edit and one rename on different files make a count of 2.
    f.bin().commitFieldEdit("x", f.row(0).id, "title");
    f.bin().commitFieldEdit("new.jpg", f.row(1).id, "name");
    // Waited for, since the label may change only after events are processed.
    EXPECT_TRUE(QTest::qWaitFor([t] { return t->saveAllButton()->text() == QString::fromUtf8("保存全部更改（2）"); }));
    f.store->setLangZh(false);
    EXPECT_EQ(t->saveAllButton()->text(), "Save all changes (2)");
}

TEST(BinToolbar, ColumnsAndEditMenusOfferTheirEntries)
{
    BinViewFixture f;
    f.list({"a.jpg", "b.jpg"});
    QMenu* columns = f.toolbar()->columnsMenu();
    EXPECT_EQ(ui::menuTexts(columns),
              QStringList({"Add custom column", "Add technical columns (auto-read)",
                           "Add logging columns (Scene/Take…)", "Add all Avid bin columns", "-", "Save bin preset"}));
    ui::menuAction(columns, "Add logging columns (Scene/Take…)")->trigger();
    // The logging entry adds 15 custom columns, and the model gains one column for each.
    EXPECT_EQ(f.bin().customCols().size(), 15);
    EXPECT_EQ(f.model()->columnCount(), 4 + 10 + 15);
    f.bin().setDesk(std::make_shared<DialogsBinDesk>(f.dialogs));  // questions through the dialogs
    f.dialogs.promptAnswers.push_back(QString("Mine"));
    ui::menuAction(columns, "Save bin preset")->trigger();
    // The menu is fetched again to get a rebuilt one; with a preset saved, Load preset and Delete
    // preset follow the first six entries.
    columns = f.toolbar()->columnsMenu();
    EXPECT_EQ(ui::menuTexts(columns).mid(6), QStringList({"Load preset", "Delete preset"}));

    QMenu* edit = f.toolbar()->editMenu();
    EXPECT_EQ(ui::menuTexts(edit), QStringList({"Batch input", "Fill down", "-", "Set Clip Name formula (bulk)", "-",
                                                "Copy column", "Paste column"}));
    // Both entries start disabled with nothing selected.
    EXPECT_FALSE(ui::menuAction(edit, "Fill down")->isEnabled());
    EXPECT_FALSE(ui::menuAction(edit, "Paste column")->isEnabled());
    // Selecting both rows enables Fill down in the next rebuilt menu.
    f.select({0, 1});
    edit = f.toolbar()->editMenu();
    EXPECT_TRUE(ui::menuAction(edit, "Fill down")->isEnabled());
    f.store->setLangZh(true);
    edit = f.toolbar()->editMenu();
    EXPECT_EQ(ui::menuTexts(edit).first(), QString::fromUtf8("批量输入"));
}

TEST(BinScreen, EmptyPromptHintLinesAndStatus)
{
    BinViewFixture f;
    // Open panels go through FakeDialogs, so the Add Files panel opened by the double-click is
    // recorded in dialogs.opens.
    f.store->intake().setOpenPanels(std::make_shared<DialogsOpenPanels>(f.dialogs));
    EXPECT_FALSE(f.view->showsTable());
    EXPECT_TRUE(f.view->headerTips()->isVisible());
    EXPECT_FALSE(f.view->quickEditHelp()->isVisible());
    EXPECT_TRUE(ui::findByText<QLabel>(f.view.get(), "Drag files here to build the bin table"));
    QTest::mouseDClick(f.view->emptyState(), Qt::LeftButton);
    EXPECT_EQ(f.dialogs.opens.size(), 1);  // the Add Files panel

    // Quick Edit is turned on before any files are listed, and its help shows at once.
    ui::click(f.toolbar()->quickEditButton());
    EXPECT_TRUE(f.store->prefs().quickEditMode);
    EXPECT_TRUE(f.view->quickEditHelp()->isVisible());
    EXPECT_TRUE(f.view->quickEditHelp()->text().startsWith("Quick Edit Mode:  ← → ±1"));
    f.list({"a.jpg", "b.jpg"});
    EXPECT_TRUE(f.view->showsTable());
    QList<BinRow> rows = f.bin().rows();
    // An offline row is appended by hand, giving three clips, one of them offline.
    rows.append(offlineRow("gone.mov"));
    f.bin().setRows(rows);
    f.select({0, 1});
    EXPECT_EQ(f.view->statusLine()->text(), QString::fromUtf8("3 clips · 2 selected · 1 offline"));
    f.store->setLangZh(true);
    EXPECT_EQ(f.view->statusLine()->text(), QString::fromUtf8("3 个片段 · 已选 2 · 1 离线"));
    EXPECT_TRUE(f.view->headerTips()->text().startsWith(QString::fromUtf8("右键表头可显示/隐藏")));
    // A second click turns Quick Edit off and hides its help.
    ui::click(f.toolbar()->quickEditButton());
    EXPECT_FALSE(f.view->quickEditHelp()->isVisible());
}

}  // namespace
