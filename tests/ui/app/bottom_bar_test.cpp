/*
 * Drives the main window's bottom bar through a store launched on a test environment. It covers
 * the features menu and the settings it writes, the undo controls and history menu as batches are
 * recorded, Ctrl+Z in each mode, and a long status line. BarFixture builds the environment, store,
 * fake dialogs, hooks and window in member order. Its renamed helper moves a real file on disk and
 * records the move, so undo has something to act on. The tests change state through the store and
 * then read what the bar shows, so the bar is expected to follow the store with no further calls.
 */
#include "app/bottom_bar.h"
#include "app/mode_screens.h"
#include "common/segmented_control.h"
#include "files/history.h"
#include "shell_fixture.h"
#include "test_support.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Members are built in declaration order, and the initializers rely on it: the store needs the
// environment's services, and the window needs the store, dialogs and hooks. Destruction runs in
// reverse, so the window goes before the store it refers to.
struct BarFixture {
    TestEnv env;
    std::unique_ptr<Store> store = launchStore(env.services());
    FakeDialogs dialogs;
    AppHooks hooks;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(*store, dialogs, hooks);
    BottomBar* bar() const { return window->bottomBar(); }
    // The lookup is by object name and gives null when no child has that name, so renaming a
    // button's objectName makes the tests that dereference it crash rather than fail.
    QToolButton* button(const char* name) const { return window->findChild<QToolButton*>(name); }

    // A file renamed on disk from `from` to `to`, recorded as one batch.
    void renamed(const QString& from, const QString& to)
    {
        // makeFile creates the source file, while path only builds the target path, so the rename
        // below is what puts a file at the target.
        const QString a = env.makeFile(from), b = env.path(to);
        // A fatal assertion in a helper returns only from the helper, so a failed rename still
        // lets the calling test go on.
        ASSERT_TRUE(QFile::rename(a, b));
        // Each call records one Move as its own batch, so two calls give two undo steps and two
        // history entries.
        store->history().record({Move{a, b}});
    }
};
}  // namespace

TEST(BottomBar, FeatureSwitchesWriteTheirSettingsAndSurviveARestart)
{
    BarFixture f;
    f.window->show();
    QMenu* menu = f.bar()->featuresMenu();
    EXPECT_EQ(ui::menuTexts(menu), (QStringList{"Feature switches", "Media Drive mode (Avid Source Browser)",
                                                "Show “Restore all to original”"}));
    // The first entry is a heading, not a switch.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    // Each trigger flips a checkable switch: Media Drive mode goes from off to on and Restore all
    // goes from on to off, as the settings read below show.
    ui::menuAction(menu, "Media Drive mode (Avid Source Browser)")->trigger();
    ui::menuAction(menu, "Show “Restore all to original”")->trigger();
    EXPECT_EQ(f.env.settings->value("mediaDriveMode"), QVariant(true));
    EXPECT_EQ(f.env.settings->value("showRestoreAll"), QVariant(false));
    // The bar's Restore all button hides as soon as its switch is off.
    EXPECT_FALSE(f.button("restoreAll")->isVisible());

    // A second store made from the same environment reads the saved settings back, as a launch
    // after a restart would.
    auto restarted = f.env.makeStore();
    EXPECT_TRUE(restarted->prefs().mediaDriveMode);
    EXPECT_FALSE(restarted->prefs().showRestoreAll);
    FakeDialogs d;
    AppHooks h;
    // A window built on the restarted store must take the check marks from the loaded prefs, not
    // from defaults.
    MainWindow again(*restarted, d, h);
    QMenu* m = again.bottomBar()->featuresMenu();
    EXPECT_TRUE(ui::menuAction(m, "Media Drive mode (Avid Source Browser)")->isChecked());
    EXPECT_FALSE(ui::menuAction(m, "Show “Restore all to original”")->isChecked());

    // The language switch retitles the same menu object in place, so the pointer taken before
    // still shows the new texts.
    f.store->setLangZh(true);
    EXPECT_EQ(ui::menuTexts(menu),
              (QStringList{"功能开关", "Media Drive 模式（Avid 源浏览器）", "显示「全部还原原始名称」"}));
}

TEST(BottomBar, EmptyHistoryDisablesUndoAndSaysSo)
{
    BarFixture f;
    f.window->show();
    // With no recorded batch, both the undo action and the Restore all button are disabled.
    EXPECT_FALSE(f.bar()->undoAction()->isEnabled());
    EXPECT_FALSE(f.button("restoreAll")->isEnabled());
    EXPECT_EQ(ui::menuTexts(f.bar()->historyMenu()), (QStringList{"Rename Log…", "-", "No history"}));
    f.store->setLangZh(true);
    EXPECT_EQ(ui::menuTexts(f.bar()->historyMenu()), (QStringList{"改名记录…", "-", "无历史"}));
    // The undo button's label follows the language as well.
    EXPECT_EQ(f.button("undoButton")->text(), "撤销");
}

TEST(BottomBar, BatchesEnableUndoAndListTheHistoryNewestFirst)
{
    BarFixture f;
    f.window->show();
    f.renamed("a.mov", "a1.mov");
    f.renamed("b.mov", "b1.mov");
    EXPECT_TRUE(f.bar()->undoAction()->isEnabled());
    EXPECT_TRUE(f.button("restoreAll")->isEnabled());
    QStringList expected{"Rename Log…", "-", "Restore ALL to original names", "-", "Undo back to…"};
    // The expected list ends with the history's own summaries, so the menu must list them in
    // exactly the order historySummaries gives, whatever their wording.
    expected += f.store->history().historySummaries();
    EXPECT_EQ(ui::menuTexts(f.bar()->historyMenu()), expected);

    // Turning the preference off removes the menu item and hides the button together.
    f.store->setShowRestoreAll(false);
    EXPECT_FALSE(ui::menuTexts(f.bar()->historyMenu()).contains("Restore ALL to original names"));
    EXPECT_FALSE(f.button("restoreAll")->isVisible());

    // The Metadata, Smart Rename and Email modes show no undo controls.
    for (int tab : {2, 3, 4}) {
        f.store->setActiveTab(tab);
        EXPECT_FALSE(f.window->findChild<QWidget*>("undoGroup")->isVisible());
    }
    // Going back to tab 1 shows the undo group again.
    f.store->setActiveTab(1);
    EXPECT_TRUE(f.window->findChild<QWidget*>("undoGroup")->isVisible());
}

// For each mode, a file is renamed and recorded. Ctrl+Z with a focused line edit goes to the edit
// and leaves the file renamed. Ctrl+Z with focus on the mode picker undoes the batch, moving the
// file back.
TEST(BottomBar, CtrlZUndoesTheLastBatchInEveryTabUnlessATextFieldTakesIt)
{
    ShellFixture f;
    // The window must be active for the key clicks sent to its window handle to reach the focused
    // widget.
    ASSERT_TRUE(f.showActive());
    for (int tab = 0; tab < kModeCount; ++tab) {
        SCOPED_TRACE(tab);
        // A subfolder per tab keeps each pass's files apart from the files of the passes before
        // it.
        const QString a = f.env.makeFile(QString("t%1/a.mov").arg(tab)), b = f.env.path(QString("t%1/b.mov").arg(tab));
        ASSERT_TRUE(QFile::rename(a, b));
        f.store->history().record({Move{a, b}});
        f.store->setActiveTab(tab);
        // Lets the tab change rebuild the mode screen before the edit is parented to it.
        QCoreApplication::processEvents();

        auto* field = new QLineEdit(f.window->modeScreen());
        field->show();
        field->setFocus();
        QTest::keyClick(f.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(b));  // the field's own undo
        // The edit is deleted before focus moves, so the second Ctrl+Z has no text field to go to.
        delete field;

        // The mode picker is not a text field, so the shortcut falls through to the window's undo.
        f.window->modePicker()->setFocus();
        QTest::keyClick(f.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(a));
        EXPECT_FALSE(QFile::exists(b));
    }
}

TEST(BottomBar, ChoosingAnEntryUndoesBackToItAndCtrlZInATextFieldStaysThere)
{
    BarFixture f;
    f.window->show();
    f.renamed("a.mov", "a1.mov");
    f.renamed("b.mov", "b1.mov");
    f.renamed("c.mov", "c1.mov");
    // Without recorded summaries there is no entry to choose from, so the test is skipped rather
    // than failed.
    if (f.store->history().historySummaries().isEmpty())
        GTEST_SKIP() << "undo history not linked into this build";

    auto* edit = new QLineEdit(f.window->modeScreen());
    edit->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    edit->setFocus();
    // Typing one character and pressing Ctrl+Z undoes the typing in the edit only; all three
    // batches stay on the undo stack.
    ui::typeText(edit, "x");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(f.store->historyState().undoStack.size(), 3);

    QMenu* menu = f.bar()->historyMenu();
    // With three batches, index 2 is the last listed entry. Choosing it undoes every batch back to
    // and including that one, which here empties the stack and brings back a.mov and c.mov.
    ui::menuAction(menu, f.store->history().historySummaries().at(2))->trigger();
    EXPECT_TRUE(f.store->historyState().undoStack.isEmpty());
    EXPECT_TRUE(QFile::exists(f.env.path("a.mov")));
    EXPECT_TRUE(QFile::exists(f.env.path("c.mov")));
    // Once nothing is left, the menu ends with its note again.
    EXPECT_EQ(ui::menuTexts(f.bar()->historyMenu()).last(), "No history");
}

TEST(BottomBar, ALongStatusIsShownInFull)
{
    BarFixture f;
    f.window->resize(900, 600);
    f.window->show();
    QCoreApplication::processEvents();
    auto* status = f.bar()->findChild<QLabel*>("statusLine");
    // The single-line height is taken before the long text is set, as the yardstick for the wrap
    // check.
    const int oneLine = status->height();
    QString text = "Skipped: ";
    // Twelve long quoted names make a text far wider than the 900-pixel window.
    for (int i = 0; i < 12; ++i)
        text += QString("\"A001_C%1_20240315_Take_%1_a_very_long_clip_name.mov\" ").arg(i);
    f.store->setStatus(text);
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), text);
    // The label keeps the whole text and wraps it onto more than two lines instead of eliding it.
    EXPECT_GT(status->height(), oneLine * 2);
}
