/*
 * Drives the one-by-one rename view, which shows one file card at a time with a name field, an
 * optional own-extension field, a preview label, Smart Fix and AI buttons. The Fixture makes real
 * files under "shots/", puts them in a Store, and gives OneByOneView a Services set whose
 * callbacks record renames, folder switches, add-files requests and AI callbacks instead of acting
 * on them. When realModel is asked for, renameItem and setRenameFolders are left unassigned and
 * the renames reach the disk. Tests press keys on the focused widget, click controls, and then
 * check the card index, draft, labels, the Store's status and the recorded calls.
 */
#include "batch/one_by_one_view.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One recorded renameItem call. ext holds a value only when the card's own extension was switched
// on and typed.
struct RenameCall {
    QUuid id;
    QString stem;
    std::optional<QString> ext;
};

// A view over three files, with the model operations it calls recorded.
struct Fixture {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    // Appended in call order, so a test can check the nth rename.
    QList<RenameCall> renames;
    // Decides what the recording rename returns; success by default, and tests swap it to stand
    // for a refusal.
    std::function<bool(const RenameCall&)> renameAnswer = [](const RenameCall&) { return true; };
    QList<bool> folderSwitches;
    int addFilesCalls = 0;
    // Returned by the aiAvailability service; it starts unavailable, so the AI button stays hidden
    // until a test changes it and the view reads it again.
    AIName::Availability ai = AIName::Availability::unavailable;
    // AI callbacks kept until a test calls them, so a test decides when the model "answers" and
    // with what. A text request comes first, then a name request.
    QList<std::function<void(std::optional<QString>)>> pendingText, pendingName;
    std::unique_ptr<OneByOneView> view;

    explicit Fixture(const QStringList& names = {"alpha.txt", "beta.mov", "gamma"}, bool realModel = false)
    {
        QList<FileItem> items;
        for (const QString& n : names)
            items << FileItem::file(env.makeFile("shots/" + n));
        store->setItems(items);
        OneByOneView::Services s;
        if (!realModel) {
            // Records the call first, then lets renameAnswer decide the outcome on the recorded
            // copy.
            s.renameItem = [this](const QUuid& id, const QString& stem, const std::optional<QString>& ext) {
                renames.append({id, stem, ext});
                return renameAnswer(renames.last());
            };
            s.setRenameFolders = [this](bool on) { folderSwitches << on; };
        }
        s.addFiles = [this] { ++addFilesCalls; };
        s.aiAvailability = [this] { return ai; };
        // The callbacks take auto parameters, so whatever callback type the Services declare is
        // stored in the pending lists.
        s.aiContentText = [this](const QString&, QObject*, auto done) { pendingText << done; };
        s.aiSuggestName = [this](const QString&, const QString&, QObject*, auto done) { pendingName << done; };
        view = std::make_unique<OneByOneView>(*store, s);
        view->resize(700, 640);
        view->show();
        // Keys reach the focused widget only in the active window, so the test waits for
        // activation before pressing anything.
        QApplication::setActiveWindow(view.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }
    const FileItem& item(int i) const { return store->items()[i]; }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Sends to whatever has focus, falling back to the view, so the view's key handling is met
        // as a user's keystroke would meet it.
        ui::key(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), k, m);
        settle();
    }
    void type(const QString& text)
    {
        // Selects the draft first so the typed text replaces it rather than being inserted into
        // it.
        view->nameField()->selectAll();
        ui::typeText(view->nameField(), text);
    }
};

}  // namespace

TEST(OneByOne, KeysMoveThroughTheListFromTheNameField)
{
    Fixture f;
    EXPECT_EQ(QApplication::focusWidget(), f.view->nameField());
    EXPECT_EQ(f.view->counterLabel()->text(), "1 / 3");
    EXPECT_EQ(f.view->draft(), "alpha");
    EXPECT_FALSE(f.view->prevButton()->isEnabled());
    // On the first file there is no earlier card; the index stays 0.
    f.key(Qt::Key_Left, Qt::ControlModifier);  // at the first file: nothing
    EXPECT_EQ(f.view->index(), 0);

    f.type("typed");
    // Escape skips to the next file without calling rename, and the typed text is dropped.
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.view->index(), 1);
    EXPECT_EQ(f.view->draft(), "beta");
    EXPECT_EQ(f.view->nameLabel()->text(), "beta.mov");
    EXPECT_TRUE(f.renames.isEmpty());

    // Ctrl+Left must beat the field's own word-left.
    f.view->nameField()->setCursorPosition(4);
    f.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(f.view->index(), 0);
    EXPECT_EQ(f.view->draft(), "alpha");  // typed text of a file left behind is gone

    f.key(Qt::Key_Escape);
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.view->counterLabel()->text(), "3 / 3");
    // A status set just before shows that Escape on the last file overwrites it with the end
    // message while the index stays on the last file.
    f.store->setStatus("before");
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.view->index(), 2);
    EXPECT_EQ(f.store->status(), "Reached the end.");
}

TEST(OneByOne, ReturnRenamesAndMovesOnWhateverTheOutcome)
{
    Fixture f;
    f.type("Opening");
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.renames.size(), 1);
    EXPECT_EQ(f.renames[0].id, f.item(0).id);
    EXPECT_EQ(f.renames[0].stem, "Opening");
    EXPECT_EQ(f.renames[0].ext, std::nullopt);  // the file keeps its extension
    // The card moves on after a rename.
    EXPECT_EQ(f.view->index(), 1);

    // An own extension for this file only, typed in its field; Return there renames too.
    f.view->editExtBox()->click();
    f.settle();
    // Ticking the extension switch gives focus back to the name field, so the test puts focus on
    // the extension field itself.
    EXPECT_EQ(QApplication::focusWidget(), f.view->nameField());  // typing goes back to the name
    f.view->extField()->setFocus();
    f.view->extField()->selectAll();
    ui::typeText(f.view->extField(), "mp4");
    // Sets a status as a real refusal would, then reports failure.
    f.renameAnswer = [&](const RenameCall&) {
        f.store->setStatus("Skipped: refused");
        return false;
    };
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.renames.size(), 2);
    EXPECT_EQ(f.renames[1].stem, "beta");
    EXPECT_EQ(f.renames[1].ext, std::optional<QString>("mp4"));
    // A refused rename still moves on, and the own-extension switch is cleared on the move.
    EXPECT_EQ(f.view->index(), 2);
    EXPECT_FALSE(f.view->editExt());  // reset on the move
    EXPECT_EQ(f.store->status(), "Skipped: refused");

    // On the last file a refusal keeps its message…
    f.view->renameButton()->click();
    // On the last card there is nowhere to move, so the index and the refusal message stay.
    EXPECT_EQ(f.view->index(), 2);
    EXPECT_EQ(f.store->status(), "Skipped: refused");
    // …while a rename that went through (or an empty name, which posts nothing) ends the list.
    f.renameAnswer = [](const RenameCall&) { return true; };
    f.view->renameButton()->click();
    EXPECT_EQ(f.store->status(), "Reached the end.");
    f.store->setStatus("x");
    f.renameAnswer = [](const RenameCall&) { return false; };
    // If this blank name were posted, the refusal would leave "x" in place; the end message shows
    // it was not.
    f.type("   ");
    f.view->renameButton()->click();
    EXPECT_EQ(f.store->status(), "Reached the end.");
}

TEST(OneByOne, PreviewShowsTheNameTheFileWillGet)
{
    Fixture f({"clip.mov", "noext"});
    struct Case {
        int file;
        QString draft;
        bool editExt;
        QString ext;
        QString preview;
    };
    // With the switch on, an empty extension gives "A" and ".mxf" gives "A..mxf", since a dot is
    // always put in front of the typed text. An empty draft gives a single space, and the file
    // without extension gives "B".
    const Case cases[] = {
        {0, "A", false, "", "A.mov"},   {0, "", false, "", " "},          {0, "A", true, "", "A"},
        {0, "A", true, "mxf", "A.mxf"}, {0, "A", true, ".mxf", "A..mxf"}, {1, "B", false, "", "B"},
    };
    for (const Case& c : cases) {
        // advance takes a step and the current index, so stepping by the difference lands on the
        // case's file.
        f.view->advance(c.file - f.view->index(), f.view->index());
        f.view->editExtBox()->setChecked(c.editExt);
        f.view->nameField()->setText(c.draft);
        f.view->extField()->setText(c.ext);
        EXPECT_EQ(f.view->previewLabel()->text(), c.preview) << c.draft.toStdString() << c.ext.toStdString();
    }
}

TEST(OneByOne, FieldsFollowTheFileThatComesToStandAtTheCard)
{
    Fixture f({"a.txt", "b.txt", "c.txt", "d.txt"});
    f.view->advance(+1, 0);
    f.view->advance(+1, 1);
    f.type("typed for c");
    // A file before the card goes: d now stands at the card's place and must not get c's name.
    f.store->editItems([](QList<FileItem>& items) { items.removeAt(0); });
    EXPECT_EQ(f.view->nameLabel()->text(), "d.txt");
    EXPECT_EQ(f.view->draft(), "d");
    // Removing the file shown at the end moves the card to the new last file.
    f.store->editItems([](QList<FileItem>& items) { items.removeLast(); });
    // With the last file gone, index 2 is past the end and the card falls back to index 1, the new
    // last file.
    EXPECT_EQ(f.view->index(), 1);
    EXPECT_EQ(f.view->draft(), "c");
    EXPECT_EQ(f.view->counterLabel()->text(), "2 / 2");
    f.store->setItems({});
    // An empty list puts the index at 0, shows the drop zone and hides the card.
    EXPECT_EQ(f.view->index(), 0);
    EXPECT_TRUE(f.view->dropZone()->isVisible());
    EXPECT_FALSE(f.view->card()->isVisible());
    QTest::mouseDClick(f.view->dropZone(), Qt::LeftButton, {}, QPoint(5, 5));  // anywhere in the zone
    EXPECT_EQ(f.addFilesCalls, 1);
    // The first click switches folder renaming on, so the recorded value is true.
    f.view->renameFoldersBox()->click();
    EXPECT_EQ(f.folderSwitches, QList<bool>{true});
}

TEST(OneByOne, FolderCardHasABadgeAndNoExtensionSwitch)
{
    Fixture f;
    QDir().mkpath(f.env.path("shots/Reel.01"));
    f.store->setItems({FileItem::folder(f.env.path("shots/Reel.01"))});
    // Folders have no extension switch.
    EXPECT_TRUE(f.view->editExtBox()->isHidden());
    EXPECT_EQ(f.view->nameLabel()->text(), "Reel.01");
    bool badge = false;
    // The badge text is looked up among every label and must be on a visible one.
    for (QLabel* l : f.view->findChildren<QLabel*>())
        badge = badge || (l->text() == "Folder" && l->isVisible());
    EXPECT_TRUE(badge);
    EXPECT_TRUE(f.view->folderBadgeIcon()->isVisible());
    // A file card hides both badge parts again.
    f.store->setItems({FileItem::file(f.env.makeFile("shots/clip.mov"))});
    EXPECT_FALSE(f.view->folderBadge()->isVisible());
    EXPECT_FALSE(f.view->folderBadgeIcon()->isVisible());
}

TEST(OneByOne, EditorBlockTakesTheCardWidthUpTo520)
{
    Fixture f({"A001_C002_20240315_Take 1.mov"});
    QWidget* editor = f.view->nameField()->parentWidget();
    // At a 700-wide view the editor block stops at 520; at 480 it shrinks but keeps at least 360.
    EXPECT_EQ(editor->width(), 520);
    EXPECT_GT(f.view->nameField()->width(), 400);
    f.view->resize(480, 640);
    Fixture::settle();
    EXPECT_LT(editor->width(), 520);
    EXPECT_GE(editor->width(), 360);
}

TEST(OneByOne, SmartFixWorksOnTheFileNameNotOnWhatWasTyped)
{
    Fixture f({"ABC_welcomeback_trailer_30_v02.mov", "\"Spot\" Trailer :30 V.3.mov"});
    EXPECT_EQ(f.view->smartFixButton()->text(), "Smart Fix (FINISHING)");
    // Typed text is ignored: Smart Fix starts from the file's name, here
    // "ABC_welcomeback_trailer_30_v02", and gives "ABC_WelcomeBack_Trlr_30_V2" for the finishing
    // style.
    f.type("something else");
    f.view->smartFixButton()->click();
    EXPECT_EQ(f.view->draft(), "ABC_WelcomeBack_Trlr_30_V2");
    EXPECT_EQ(f.view->previewLabel()->text(), "ABC_WelcomeBack_Trlr_30_V2.mov");
    // The e-mail form finds no version as it stands; its underscore form does.
    f.view->advance(+1, 0);
    f.view->smartFixButton()->click();
    EXPECT_EQ(f.view->draft(), "Spot_Trlr_30_V3");

    // The button texts and the key hint follow both the language and the chosen style, without
    // reloading the card.
    f.store->setLangZh(true);
    f.store->editSections([](NameSections& s) { s.smartRenameStyle = SmartRenameStyle::posting; });
    EXPECT_EQ(f.view->smartFixButton()->text(), "智能修正（POSTING）");
    EXPECT_EQ(f.view->renameButton()->text(), "重命名并下一个");
    EXPECT_EQ(f.view->findChildren<QLabel*>().last()->text(), "回车 = 重命名并下一个 · Esc = 跳过 · Ctrl+← 上一个");
}

TEST(OneByOne, AISuggestionIsDroppedWhenTheCardHasMovedOn)
{
    Fixture f;
    EXPECT_TRUE(f.view->aiButton()->isHidden());  // left out while the model can't answer
    f.ai = AIName::Availability::available;
    // reloadCurrent reads availability again, which shows the button.
    f.view->reloadCurrent();
    ASSERT_FALSE(f.view->aiButton()->isHidden());
    EXPECT_EQ(f.view->aiButton()->text(), "AI suggest");

    // The button first asks for the file's text, then for a name built from that text; it stays
    // disabled meanwhile.
    f.view->aiButton()->click();
    EXPECT_EQ(f.view->aiButton()->text(), "Thinking…");
    EXPECT_FALSE(f.view->aiButton()->isEnabled());
    ASSERT_EQ(f.pendingText.size(), 1);
    f.pendingText.takeFirst()(QString("shot notes"));
    ASSERT_EQ(f.pendingName.size(), 1);
    // The card moves on before the name arrives; the late answer must not become beta's draft, and
    // the button is enabled again.
    f.key(Qt::Key_Escape);  // the user moves on before the model answers
    f.pendingName.takeFirst()(QString("Harbour At Dawn"));
    EXPECT_EQ(f.view->draft(), "beta");
    EXPECT_TRUE(f.view->aiButton()->isEnabled());

    f.view->aiButton()->click();
    f.pendingText.takeFirst()(QString("notes"));
    f.pendingName.takeFirst()(QString("Harbour At Dawn"));
    EXPECT_EQ(f.view->draft(), "Harbour At Dawn");
    EXPECT_EQ(f.view->aiButton()->text(), "AI suggest");

    f.view->aiButton()->click();
    // The name requests are cleared first, so an empty list afterwards shows that a failed text
    // read asks for no name.
    f.pendingName.clear();
    f.pendingText.takeFirst()(std::nullopt);
    EXPECT_EQ(f.store->status(), "Can't read this file's text for AI.");
    EXPECT_TRUE(f.pendingName.isEmpty());
    EXPECT_EQ(f.view->draft(), "Harbour At Dawn");
}

TEST(OneByOne, RenamesTheFileOnDiskAsItsOwnUndoStep)
{
    // realModel is true, so renames go to the disk and through the Store's history.
    Fixture f({"A001_C001.mov", "A001_C002.mov", "taken.mov"}, true);
    f.type("Opening");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(f.env.path("shots/Opening.mov")));
    EXPECT_FALSE(QFile::exists(f.env.path("shots/A001_C001.mov")));
    EXPECT_EQ(f.item(0).name, "Opening.mov");
    // One successful rename makes one undo step.
    EXPECT_EQ(f.store->historyState().undoStack.size(), 1);
    EXPECT_EQ(f.view->index(), 1);

    // A refused name: the file stays, the message stays readable, and the next file comes up.
    f.type("taken");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(f.env.path("shots/A001_C002.mov")));
    EXPECT_EQ(f.store->status(), "Skipped: \"taken.mov\" already exists.");
    EXPECT_EQ(f.view->index(), 2);
    EXPECT_EQ(f.store->historyState().undoStack.size(), 1);

    // On the last file a refusal is not replaced by "Reached the end.".
    f.type("a/b");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.store->status().startsWith("Skipped: ")) << f.store->status().toStdString();
    EXPECT_EQ(f.view->index(), 2);

    // "Edit extension" with an empty field gives a name without extension, as the preview says.
    f.view->editExtBox()->click();
    f.view->extField()->clear();
    f.type("Final");
    EXPECT_EQ(f.view->previewLabel()->text(), "Final");
    f.key(Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(f.env.path("shots/Final")));
    EXPECT_EQ(f.store->status(), "Reached the end.");
}

TEST(OneByOne, TheAIButtonAppearsWhenAProbeFindsTheModel)
{
    Fixture f;
    EXPECT_TRUE(f.view->aiButton()->isHidden());
    f.ai = AIName::Availability::available;
    // The view listens to the shared notifier and reads availability again when it emits.
    emit AIName::AvailabilityNotifier::instance().availabilityChanged();
    EXPECT_FALSE(f.view->aiButton()->isHidden());
}
