/*
 * Exercises UI-facing pieces around file intake and undo. Open panels go through a FakeDialogs
 * that records each request and replays scripted answers, and the tests then check the items and
 * status in the store. FocusedTextUndo decides whether an undo or redo goes to the focused text
 * field, both directly and through the store's list. DialogsAccessPrompter turns its question and
 * folder choice into Dialogs calls. UndoWindow gives a real, shown window with a line edit and a
 * button, so focus and typing are real.
 */
#include "common/dialogs_panels.h"
#include "common/focused_text_undo.h"
#include "files/intake.h"
#include "files/list_operations.h"
#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The layout reparents field and button to window, so the window owns and deletes them.
struct UndoWindow {
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QPushButton* button = new QPushButton("Undo");
    UndoWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        // Only asks for activation; tests still wait with qWaitForWindowActive before typing.
        window.activateWindow();
    }
};

}  // namespace

TEST(OpenPanelsUi, PanelsAskForFilesOrFoldersAndAddTheAnswerThroughStore)
{
    TestEnv env;
    const QString loose = env.makeFile("clip.mov");
    env.makeFile("Card/a.mov");
    auto store = env.makeStore();
    FakeDialogs dialogs;
    store->intake().setOpenPanels(std::make_shared<DialogsOpenPanels>(dialogs));

    store->intake().addFilesPanel();  // unscripted: cancelled
    ASSERT_EQ(dialogs.opens.size(), 1);
    EXPECT_TRUE(dialogs.opens[0].chooseFiles);
    EXPECT_FALSE(dialogs.opens[0].chooseDirectories);
    EXPECT_TRUE(dialogs.opens[0].multiple);
    EXPECT_TRUE(dialogs.opens[0].prompt.isEmpty());
    EXPECT_TRUE(store->items().isEmpty());

    // Scripts the next panel's answer; the loose file becomes the single item.
    dialogs.answerOpen({loose});
    store->intake().addFilesPanel();
    EXPECT_EQ(store->status(), "1 file(s).");

    // Chinese is set before the folder panel, so its prompt and the status come out in Chinese.
    store->setLangZh(true);
    dialogs.answerOpen({env.path("Card")});
    store->intake().addFoldersPanel();
    // Three requests so far: the cancelled one, the files panel and the folder panel.
    ASSERT_EQ(dialogs.opens.size(), 3);
    EXPECT_FALSE(dialogs.opens[2].chooseFiles);
    EXPECT_TRUE(dialogs.opens[2].chooseDirectories);
    EXPECT_TRUE(dialogs.opens[2].multiple);
    EXPECT_EQ(dialogs.opens[2].prompt, "添加文件夹");
    // The loose file plus the card's one file.
    EXPECT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->status(), "共 2 个文件。");
}

TEST(FocusedTextUndoUi, KeyboardUndoGoesToEditableFieldAndClickDoesNot)
{
    FocusedTextUndo router;
    UndoWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    QTest::keyClicks(w.field, "abc");
    ASSERT_EQ(w.field->text(), "abc");

    // false undoes the typing and true redoes it, as the text going to empty and back to "abc"
    // shows.
    EXPECT_TRUE(router.undoInFocusedTextView(false));
    EXPECT_EQ(w.field->text(), "");
    EXPECT_TRUE(router.undoInFocusedTextView(true));
    EXPECT_EQ(w.field->text(), "abc");

    // A click on the Undo button keeps the field's focus policy out of it.
    w.button->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(w.button, Qt::LeftButton);
    // After a mouse click the router declines even though the field still holds focus, and the
    // text stays as it is.
    EXPECT_FALSE(router.undoInFocusedTextView(false));
    EXPECT_EQ(w.field->text(), "abc");

    // A read-only field is not an editable target, so undo is declined.
    w.field->setReadOnly(true);
    QTest::keyClick(w.field, Qt::Key_Left);
    EXPECT_FALSE(router.undoInFocusedTextView(false));
}

TEST(FocusedTextUndoUi, StoreRoutesUndoButtonThroughRouter)
{
    TestEnv env;
    auto store = env.makeStore();
    auto router = std::make_shared<FocusedTextUndo>();
    // From here the list's Undo button goes through this router.
    store->list().setTextUndoRouter(router);
    UndoWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    QTest::keyClicks(w.field, "xy");
    store->list().undoFromButton();  // keyboard: the field's typing is undone
    EXPECT_EQ(w.field->text(), "");
    EXPECT_TRUE(store->list().undoInFocusedTextView(true));
    EXPECT_EQ(w.field->text(), "xy");
}

// The access question goes through Dialogs: Continue is the second button, and the folder panel
// answers one folder or nothing.
TEST(AccessPrompterUi, ContinueThenFolderPanel)
{
    FakeDialogs dialogs;
    DialogsAccessPrompter prompter(dialogs);
    // 1 picks the second button. The record below shows the buttons are laid out as Cancel,
    // Continue, so Continue is index 1.
    dialogs.answerAlert(1);
    EXPECT_TRUE(prompter.confirm({"Allow access?", "why", "Continue", "Cancel"}));
    EXPECT_EQ(dialogs.alerts.last().buttons, (QStringList{"Cancel", "Continue"}));
    dialogs.answerAlert(0);
    EXPECT_FALSE(prompter.confirm({"Allow access?", "why", "Continue", "Cancel"}));

    dialogs.answerOpen({"/tmp/shoot"});
    // The scripted folder comes back. A second call with nothing scripted gives nullopt.
    EXPECT_EQ(prompter.chooseFolder({"/tmp", "Grant", "Open"}), QString("/tmp/shoot"));
    EXPECT_TRUE(dialogs.opens.last().chooseDirectories);
    EXPECT_EQ(prompter.chooseFolder({"/tmp", "Grant", "Open"}), std::nullopt);
}

TEST(OpenPanelsUi, AFoldersFilesComeInByNameInNaturalOrderFolderAfterFolder)
{
    TestEnv env;
    // Made out of order, so the folder's own listing order is not the expected one.
    for (const char* name : {"D1_3190.mov", "D1_2690.mov", "d1_10.mov", "D1_4404.mov", "D1_9.mov"})
        env.makeFile(QStringLiteral("B/") + name);
    for (const char* name : {"z.mov", "a.mov"})
        env.makeFile(QStringLiteral("A/") + name);
    auto store = env.makeStore();
    FakeDialogs dialogs;
    store->intake().setOpenPanels(std::make_shared<DialogsOpenPanels>(dialogs));
    // B is answered before A, and the expected list keeps that order of folders. Within a folder,
    // files sort naturally and regardless of case: 9, then 10, then 2690.
    dialogs.answerOpen({env.path("B"), env.path("A")});
    store->intake().addFoldersPanel();
    QStringList names;
    for (const FileItem& item : store->items())
        names << item.name;
    EXPECT_EQ(names,
              QStringList({"D1_9.mov", "d1_10.mov", "D1_2690.mov", "D1_3190.mov", "D1_4404.mov", "a.mov", "z.mov"}));
}
