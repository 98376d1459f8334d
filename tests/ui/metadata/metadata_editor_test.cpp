// The Metadata tab offscreen: modes, the file list and selection, the form of each media kind,
// its rows and its actions, on files made in the test.
#include "common/dialogs_panels.h"
#include "common/segmented_control.h"
#include "files/history.h"
#include "files/intake.h"
#include "files/renamer.h"
#include "media_tools.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_editor.h"
#include "metadata/metadata_view.h"
#include "root/store.h"
#include "test_support.h"
#include "ui_events.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Holds one store and one MetadataView. The view is built only by open(), so a test can list files
// and set drafts before the editor first sees them.
struct EditorFixture {
    TestEnv env;
    std::unique_ptr<Store> store;
    FakeDialogs dialogs;
    std::unique_ptr<MetadataView> view;

    // Passes the preferred languages to makeStore; the field labels and notes the tests expect
    // follow the first entry.
    explicit EditorFixture(const QStringList& languages = {"en-US"}) : store(env.makeStore(languages)) {}
    // Shows and activates the view and waits until it is active, because the key clicks, the focus
    // checks and the shortcut sent to the window handle need an active window.
    void open()
    {
        view = std::make_unique<MetadataView>(*store, dialogs);
        view->resize(1000, 900);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    MetadataEditor& ed() { return *view->editor(); }
    // Replaces the store's items with the given paths, using a folder item for a directory and a
    // file item otherwise. Returns the items so tests can use their ids.
    QList<FileItem> list(const QStringList& paths)
    {
        QList<FileItem> items;
        for (const QString& p : paths)
            items << (QFileInfo(p).isDir() ? FileItem::folder(p) : FileItem::file(p));
        store->setItems(items);
        return items;
    }
    // Selects by index into the store's items, turned into ids, without going through the list
    // widget. An empty list clears the selection.
    void select(const QList<int>& rows)
    {
        QSet<QUuid> ids;
        for (int r : rows)
            ids.insert(store->items().at(r).id);
        ed().setSelection(ids);
    }
    // Clicks on rows of the file list, Ctrl held after the first, as a user picks them.
    void clickRows(const QList<int>& rows)
    {
        // Ctrl is held after the first click so each later row is added to the selection instead
        // of replacing it.
        QTreeView* list = ed().fileList();
        bool first = true;
        for (int r : rows) {
            // Clicks the center of the row's first-column cell.
            const QRect rect = list->visualRect(list->model()->index(r, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              rect.center());
            first = false;
        }
    }
    // Finds a field by its label in the current language and types into it. The ASSERT ends only
    // this helper, and gtest still marks the test failed.
    void type(const QString& label, const QString& text)
    {
        QLineEdit* edit = ed().field(label);
        ASSERT_TRUE(edit) << label.toStdString();
        edit->setFocus();
        ui::typeText(edit, text);
    }
    QString image(const QString& name)
    {
        const QString p = env.path(name);
        EXPECT_TRUE(makeImage(p));
        return p;
    }
    // The hand-made PDF carries the title "Call sheet", which later tests expect to read back and
    // extend.
    QString pdf(const QString& name) { return env.makeFile(name, handWrittenPdf("/Title (Call sheet)")); }
    QString movie(const QString& name)
    {
        const QString p = env.path(name);
        // The movie is written with the title "Read title", which the read tests wait for.
        EXPECT_TRUE(makeMovie(p, {"title=Read title"}));
        return p;
    }
    // Polls for up to 60 seconds until the drafts stop being busy and returns false on timeout, so
    // callers can ASSERT on it.
    bool waitIdle()
    {
        return QTest::qWaitFor([&] { return !store->metaDrafts().busy(); }, 60000);
    }
};

// Returns a message naming whichever of ffmpeg and exiftool is missing. Tests that read or write
// real metadata skip when it is not empty.
QString missingMediaTools()
{
    return missingTool({"ffmpeg", "exiftool"});
}

TEST(MetadataTab, ModesListAndPlaceholderInBothLanguages)
{
    EditorFixture f;
    // Gives intake an open panel backed by FakeDialogs, so double-clicking the empty placeholder
    // asks FakeDialogs for files.
    f.store->intake().setOpenPanels(std::make_shared<DialogsOpenPanels>(f.dialogs));
    f.open();
    SegmentedControl* picker = f.view->modePicker();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(f.ed().emptyPlaceholder()->isVisible(), true);
    const QString photo = f.env.makeFile("a.jpg");
    f.dialogs.answerOpen({photo});
    // The queued answer adds the photo, which swaps the placeholder for the file list.
    QTest::mouseDClick(f.ed().emptyPlaceholder(), Qt::LeftButton);
    ASSERT_EQ(f.dialogs.opens.size(), 1);
    ASSERT_EQ(f.store->items().size(), 1);
    EXPECT_FALSE(f.ed().emptyPlaceholder()->isVisible());
    EXPECT_TRUE(f.ed().fileList()->isVisible());

    // Creating "Reel/x" makes the Reel folder exist, so list() adds it as a folder.
    f.env.makeFile("Reel/x");
    // Five rows: image, PDF, video, folder and a text file. The text file's kind shows as "—".
    f.list({photo, f.env.makeFile("b.pdf"), f.env.makeFile("c.mov"), f.env.path("Reel"), f.env.makeFile("d.txt")});
    struct Lang {
        bool zh;
        QStringList picker;
        QStringList kinds;
    };
    for (const Lang& l : {Lang{false, {"Editor", "Bin (table)", "Log"}, {"Image", "PDF", "Video", "Folder", "—"}},
                          Lang{true, {"编辑器", "表格", "打板记录"}, {"图片", "PDF", "视频", "文件夹", "—"}}}) {
        f.store->setLangZh(l.zh);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(picker->segment(i)->text(), l.picker[i]);
        QStringList kinds;
        // Column 1 of the file list holds the kind label.
        for (int r = 0; r < 5; ++r)
            kinds << f.ed().fileList()->model()->index(r, 1).data().toString();
        EXPECT_EQ(kinds, l.kinds);
    }

    // The other modes are made anew each time; back in the editor the selection is kept.
    f.store->setLangZh(false);
    // The selection is set before leaving the editor so that the return to it can be checked.
    f.select({2});
    QTest::mouseClick(picker->segment(1), Qt::LeftButton);
    QWidget* bin = f.view->modePage();
    ASSERT_TRUE(bin);
    QTest::mouseClick(picker->segment(2), Qt::LeftButton);
    EXPECT_NE(f.view->modePage(), nullptr);
    QTest::mouseClick(picker->segment(0), Qt::LeftButton);
    // In editor mode the page for the other modes is gone, which modePage shows as null.
    EXPECT_EQ(f.view->modePage(), nullptr);
    EXPECT_EQ(f.ed().primary()->name, "c.mov");
}

// The first listed file is read and shown on open, and the primary of a multi-selection follows
// list order.
TEST(MetadataTab, FirstFileIsShownAndListOrderPicksThePrimary)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    f.list({f.image("a.jpg"), f.pdf("b.pdf"), f.image("c.jpg"), f.movie("d.mov")});
    f.open();
    EXPECT_EQ(f.ed().primary()->name, "a.jpg");
    EXPECT_TRUE(f.store->meta().metaDraft.contains(f.store->items()[0].id));  // read at once

    f.clickRows({2, 0, 1});  // rows 3 and 1, then a PDF
    // a.jpg stays primary although c.jpg was clicked first, because it comes earlier in the list.
    // The PDF is not a target, being a different kind from the primary.
    EXPECT_EQ(f.ed().primary()->name, "a.jpg");
    EXPECT_EQ(f.ed().targets().size(), 2);
    EXPECT_EQ(f.ed().findChild<QLabel*>("multiHeader")->text(),
              "Editing 2 Image files — Save applies to all selected.");
    EXPECT_EQ(f.ed().saveButton()->text(), "Save to 2 selected");
    // A multi-file selection has no name field.
    EXPECT_EQ(f.ed().nameField(), nullptr);
    f.store->setLangZh(true);
    EXPECT_EQ(f.ed().findChild<QLabel*>("multiHeader")->text(), "正在编辑 2 个图片文件 —— 保存会应用到所有所选。");
    EXPECT_EQ(f.ed().saveButton()->text(), "保存到 2 个所选");
    EXPECT_EQ(f.ed().applyButton()->text(), "应用到全部图片");

    f.store->setLangZh(false);
    f.select({0, 3});  // an image and a video: only the image is a target
    // One image with one video leaves a single target, so the form falls back to the one-file
    // labels and shows the name field again.
    EXPECT_EQ(f.ed().targets().size(), 1);
    ASSERT_TRUE(f.ed().nameField());
    EXPECT_EQ(f.ed().saveButton()->text(), "Save to file");
    EXPECT_EQ(f.ed().applyButton()->text(), "Apply to all Image");
}

// What a save to several files will change in each of them, in the form's own labels.
TEST(MetadataTab, MultiSelectionHeaderNamesTheChangedFields)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    f.list({f.image("a.jpg"), f.image("b.jpg"), f.pdf("c.pdf"), f.pdf("d.pdf")});
    f.open();
    f.select({0, 1});
    // The label is looked up anew on each call because the form can be rebuilt on selection or
    // language changes. After the one-file selection it is gone.
    auto line = [&] { return f.ed().findChild<QLabel*>("saveWritesLine"); };
    ASSERT_TRUE(line());
    EXPECT_EQ(line()->text(), "Save writes: no field changed yet");
    f.type("Copyright", "(c)");
    f.type("Description", "Pier");
    f.type("Keywords (comma-separated)", "sea");
    EXPECT_EQ(line()->text(), "Save writes: Description, Copyright, Keywords");
    // The line follows the typing without rebuilding the form under the cursor.
    EXPECT_TRUE(f.ed().field("Keywords (comma-separated)")->hasFocus());
    f.store->setLangZh(true);
    EXPECT_EQ(line()->text(), "保存将写入：描述、版权、关键词");
    f.store->setLangZh(false);
    // undoMetaEdit removes the latest step, the Keywords edit, and the line drops Keywords.
    f.ed().undoMetaEdit();
    EXPECT_EQ(line()->text(), "Save writes: Description, Copyright");

    // The clip name and logging values stay in the drafts: named apart, never promised as written.
    f.type("Clip Name (Avid/Premiere display name; never renames the file)", "A001");
    // The clip name is listed apart, as a value the save does not write into the files.
    EXPECT_EQ(line()->text(), "Save writes: Description, Copyright (not into the files: Clip Name)");
    f.ed().undoMetaEdit();
    f.ed().undoMetaEdit();
    f.ed().undoMetaEdit();
    f.type("Clip Name (Avid/Premiere display name; never renames the file)", "A001");
    f.type("Scene", "4");
    EXPECT_EQ(line()->text(), "Save writes: nothing into the files (kept for the bin and exports: Clip Name, Scene)");
    f.store->setLangZh(true);
    EXPECT_EQ(line()->text(), "保存将写入：不写入文件（仅保留在 Bin 和导出中：剪辑名、Scene）");
    f.store->setLangZh(false);

    f.select({2, 3});
    f.type("Author", "Jane");
    // For the two PDFs the line uses the PDF form's own label, Author.
    EXPECT_EQ(line()->text(), "Save writes: Author");
    f.select({2});
    EXPECT_FALSE(line());  // one file: its whole draft is saved
}

TEST(MetadataTab, EachKindShowsItsRows)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    f.env.makeFile("Reel/x");
    f.list({f.image("a.jpg"), f.pdf("b.pdf"), f.movie("c.mov"), f.env.path("Reel")});
    // Sets custom bin columns before opening. Of these, only Mood appears as an extra row after
    // the fixed logging rows in the expected list, and Scene appears once.
    f.store->editMeta([](MetaDrafts& m) { m.binCustomCols = {"Scene", "Format", "Mood"}; });
    f.open();
    const QString clip = "Clip Name (Avid/Premiere display name; never renames the file)";
    QStringList custom;
    for (const char* k : {"Tape", "Reel", "Scene", "Shot", "Take", "Camera Roll", "Sound Roll", "Lab Roll", "Slate",
                          "Log Note", "Comments", "Description", "Color", "Mood"})
        custom << k;  // Circle and Good are checkboxes
    struct Case {
        int row;
        QStringList rows;
        bool actions;
    };
    // Each case gives a row index, the kind-specific labels that come before the clip name, and
    // whether save actions exist. The folder has no kind rows and no actions.
    const QList<Case> cases{
        {0,
         {"Description", "Author (By-line)", "Copyright", "Keywords (comma-separated)", "City", "Country",
          "GPS (lat, long)"},
         true},
        {1, {"Title", "Author", "Subject", "Keywords (comma-separated)"}, true},
        {2, {"Title", "Artist", "Description", "Copyright"}, true},
        {3, {}, false},
    };
    for (const Case& c : cases) {
        f.select({c.row});
        // A selection can start a read, so the test waits until it ends before reading the labels.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ed().reading(); }, 30000));
        EXPECT_EQ(f.ed().fieldLabels(), c.rows + QStringList({clip}) + custom) << c.row;
        EXPECT_EQ(f.ed().saveButton() != nullptr, c.actions) << c.row;
        EXPECT_TRUE(f.ed().flag("Circle") && f.ed().flag("Good"));
        // Only the image and the video get a date switch.
        EXPECT_EQ(f.ed().dateSwitch() != nullptr, c.row == 0 || c.row == 2);
    }
    f.select({2});
    EXPECT_EQ(f.ed().draft().title, "Read title");
    EXPECT_TRUE(f.ed().technicalKeys().contains("Codec"));
    EXPECT_EQ(f.ed().findChildren<QLabel*>("infoLine").size(), 1);
    f.select({0});
    // The image's pixel size shows once, as a single info line.
    EXPECT_EQ(f.ed().findChildren<QLabel*>("infoLine").size(), 1);  // the pixel size once
    f.select({3});
    EXPECT_TRUE(f.ed().findChild<QLabel*>("unsupportedNote")->isVisible());
    // A stored folder draft with an empty Codec value is not listed among the technical keys after
    // reselecting, while Source Path is.
    MetaFields folder = f.ed().draft();
    folder.custom.insert("Codec", "");
    f.store->metaDrafts().storeDraft(f.store->items()[3].id, folder);
    // Clearing the selection shows the select prompt, and reselecting rebuilds the form from the
    // stored draft.
    f.select({});
    EXPECT_TRUE(f.ed().selectPrompt()->isVisible());
    f.select({3});
    EXPECT_TRUE(f.ed().technicalKeys().contains("Source Path"));
    EXPECT_FALSE(f.ed().technicalKeys().contains("Codec"));
}

TEST(MetadataTab, MovieFieldsFillWhenTheReadEndsAndCannotBeSavedBefore)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    const auto items = f.list({f.movie("a.mov"), f.image("b.jpg")});
    f.open();
    f.select({1});
    // Selecting the image first, then reverting the movie's draft, makes the next selection of the
    // movie start a fresh read.
    f.store->metaDrafts().revert({items[0].id});
    f.select({0});
    EXPECT_TRUE(f.ed().reading());
    EXPECT_EQ(f.ed().draft().kind, MetaKind::video);
    EXPECT_EQ(f.ed().field("Title")->text(), "");
    // While the movie is being read its fields are empty and the form is disabled, so nothing
    // typed can be saved over values not yet known.
    EXPECT_FALSE(f.ed().form()->isEnabled());  // nothing to save over the movie yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ed().reading(); }, 30000));
    EXPECT_EQ(f.ed().field("Title")->text(), "Read title");
    EXPECT_TRUE(f.ed().form()->isEnabled());
    // Once the read ends, the read title is in both the field and the stored draft.
    EXPECT_EQ(f.store->meta().metaDraft.value(items[0].id).title, "Read title");
}

// A cleared movie text goes in every language the movie holds it in: the form says how many
// language versions that is while a text the movie holds is cleared.
TEST(MetadataTab, ClearingAMovieTextSaysHowManyLanguageVersionsGo)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    const QList<QPair<const char*, const char*>> cases{
        {"en-US", "Saving removes each cleared field in every language the movie holds it in: Title (2 language "
                  "versions)."},
        {"zh-CN", "保存时将删除影片中已清空字段的所有语言版本：标题（2 个语言版本）。"}};
    // Each language gets its own fixture, so the form's labels and the note are in that language.
    for (const auto& [language, text] : cases) {
        SCOPED_TRACE(language);
        EditorFixture f({language});
        const QString movie = f.movie("a.mov");
        // Adds a French title next to the movie's own, so the movie holds the title in two
        // languages.
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-UserData:Title-fra=Titre", movie}).ok());
        f.list({movie});
        f.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ed().reading(); }, 30000));
        const auto note = [&] { return f.ed().form()->findChild<QLabel*>("clearNote"); };
        ASSERT_TRUE(note());
        // The clear note exists from the start but stays hidden until a text the movie holds is
        // cleared.
        EXPECT_FALSE(note()->isVisibleTo(f.ed().form()));
        const QString label = QString(language) == "zh-CN" ? QString::fromUtf8("标题") : QString("Title");
        QLineEdit* title = f.ed().field(label);
        ASSERT_TRUE(title);
        title->setFocus();
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Backspace);
        EXPECT_EQ(f.ed().draft().title, "");
        EXPECT_TRUE(note()->isVisibleTo(f.ed().form()));
        EXPECT_EQ(note()->text(), QString::fromUtf8(text));
        // Typing into the cleared title hides the note again.
        f.type(label, "New");
        EXPECT_FALSE(note()->isVisibleTo(f.ed().form()));
    }
}

// A document's title in three languages (the information's text is the default language's).
TEST(MetadataTab, ClearingAPdfTitleSaysHowManyLanguageVersionsGo)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    const QList<QPair<const char*, const char*>> cases{
        {"en-US", "Saving removes each cleared field in every language the document holds it in: Title (3 "
                  "language versions)."},
        {"zh-CN", "保存时将删除文档中已清空字段的所有语言版本：标题（3 个语言版本）。"}};
    for (const auto& [language, text] : cases) {
        SCOPED_TRACE(language);
        EditorFixture f({language});
        const QString pdf = f.pdf("a.pdf");
        // Writes the default XMP title plus German and French versions. The expected count of 3 is
        // the default plus those two.
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=Call sheet",
                                         "-XMP-dc:Title-de=Drehplan", "-XMP-dc:Title-fr=Feuille de service", pdf})
                        .ok());
        f.list({pdf});
        f.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ed().reading(); }, 30000));
        const auto note = [&] { return f.ed().form()->findChild<QLabel*>("clearNote"); };
        ASSERT_TRUE(note());
        EXPECT_FALSE(note()->isVisibleTo(f.ed().form()));
        const QString label = QString(language) == "zh-CN" ? QString::fromUtf8("标题") : QString("Title");
        QLineEdit* title = f.ed().field(label);
        ASSERT_TRUE(title);
        title->setFocus();
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Backspace);
        EXPECT_EQ(f.ed().draft().title, "");
        EXPECT_TRUE(note()->isVisibleTo(f.ed().form()));
        EXPECT_EQ(note()->text(), QString::fromUtf8(text));
        f.type(label, "New");
        EXPECT_FALSE(note()->isVisibleTo(f.ed().form()));
    }
}

TEST(MetadataTab, FieldEditsUndoStepByStep)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    const auto items = f.list({f.pdf("a.pdf"), f.pdf("b.pdf")});
    f.open();
    // Undo starts disabled, with the shortcut named in its tooltip.
    EXPECT_FALSE(f.ed().undoButton()->isEnabled());
    EXPECT_EQ(f.ed().undoButton()->toolTip(), "Undo the last metadata field edit (Ctrl+Shift+Z).");
    f.type("Title", "AB");
    f.type("Author", "C");
    // Typing "AB" in one field is a single step, so two fields give two steps.
    EXPECT_EQ(f.ed().historySize(), 2);
    EXPECT_EQ(f.store->meta().metaDraft.value(items[0].id).author, "C");
    // One edited file counts as one unsaved item.
    EXPECT_EQ(f.store->unsavedMetaItems(), 1);  // the quit question counts editor edits

    const QKeySequence undoKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // The caret still in Author: the keys are the editor's undo, not the field's redo.
    QTest::keySequence(f.view->windowHandle(), undoKeys);
    EXPECT_EQ(f.ed().historySize(), 1);
    EXPECT_EQ(f.ed().field("Author")->text(), "");
    // Only the last step, Author, is undone; the title keeps "AB" after the read "Call sheet".
    EXPECT_EQ(f.ed().draft().title, "Call sheetAB");
    EXPECT_EQ(f.ed().draft().author, "");
    EXPECT_EQ(f.store->status(), "Undid metadata edit.");
    f.type("Title", "D");  // a new step: the undo cleared the last field
    EXPECT_EQ(f.ed().historySize(), 2);
    ui::click(f.ed().undoButton());
    // Two undos remove the "D" step and the "AB" step and leave the read title, with nothing more
    // to undo.
    ui::click(f.ed().undoButton());
    EXPECT_EQ(f.ed().draft().title, "Call sheet");
    EXPECT_EQ(f.ed().field("Title")->text(), "Call sheet");
    EXPECT_FALSE(f.ed().undoButton()->isEnabled());
    // Undoing with an empty history changes only the status.
    f.ed().undoMetaEdit();
    EXPECT_EQ(f.store->status(), "No metadata edit to undo.");

    // The language is part of the key: the same row in another language starts a new step.
    f.type("Title", "x");
    f.store->setLangZh(true);
    f.type("标题", "y");
    // The same Title row typed in English and then in Chinese records two steps.
    EXPECT_EQ(f.ed().historySize(), 2);
    f.select({1});  // another file: the history starts empty
    EXPECT_EQ(f.ed().historySize(), 0);
    f.select({0});
    // Returning to the first file shows its kept draft with both edits, and the history of each
    // file starts empty on selection.
    EXPECT_EQ(f.ed().draft().title, "Call sheetxy");  // its draft, not read again

    // Back from another mode the draft is loaded anew, with what was edited there.
    f.type("标题", "z");
    // The draft is changed while the editor is in bin mode. Going back to mode 0 reloads it and
    // clears the history.
    f.view->setMode(1);
    MetaFields fromBin = f.store->meta().metaDraft.value(items[0].id);
    fromBin.title = "From the bin";
    f.store->metaDrafts().storeDraft(items[0].id, fromBin);
    f.view->setMode(0);
    EXPECT_EQ(f.ed().draft().title, "From the bin");
    EXPECT_EQ(f.ed().historySize(), 0);
}

// A position the file cannot hold never reaches the draft: leaving the field puts the last one
// back, and the status gives the bin cell's reason, in both languages.
TEST(MetadataTab, GpsTheFileCannotHoldIsRefusedAsInTheBin)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* language;
        const char* label;
        const char* typed;
        const char* kept;  // the draft's position afterwards
        const char* status;
    };
    // Each case gives a typed position, the position the draft keeps after leaving the field, and
    // the expected status. Out-of-range and non-numeric text are refused, while a valid position
    // is kept and leaves the status alone.
    const QList<Case> cases{
        {"en-US", "GPS (lat, long)", "91, 200", "",
         "GPS out of range: latitude must be within ±90 and longitude within ±180."},
        {"zh-CN", "GPS（纬度，经度）", "91, 200", "", "GPS 超出范围：纬度须在 ±90 之内，经度须在 ±180 之内。"},
        {"en-US", "GPS (lat, long)", "north", "",
         "Not a GPS position: type latitude, longitude in decimal degrees, such as 48.8584, 2.2945."},
        {"zh-CN", "GPS（纬度，经度）", "48.8584, 2.2945", "48.8584, 2.2945", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        EditorFixture f({c.language});
        f.list({f.image("a.jpg")});
        f.open();
        // A known status is set first, so a valid position can be seen to leave it unchanged.
        f.store->setStatus("before");
        const QString label = QString::fromUtf8(c.label);
        f.type(label, QString::fromUtf8(c.typed));
        QLineEdit* gps = f.ed().field(label);
        ASSERT_TRUE(gps);
        // While typed, the field tells why it is not taken.
        EXPECT_EQ(gps->toolTip(), QString::fromUtf8(c.kept).isEmpty() ? QString::fromUtf8(c.status) : QString());
        // Tab moves focus out, which is when the field is checked and either kept or put back.
        QTest::keyClick(gps, Qt::Key_Tab);  // leaves the field
        EXPECT_EQ(f.ed().draft().gps, QString::fromUtf8(c.kept));
        EXPECT_EQ(gps->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(f.store->status(), QString::fromUtf8(c.status));
        // A refused position leaves no unsaved edit.
        EXPECT_EQ(f.store->unsavedMetaItems(), QString::fromUtf8(c.kept).isEmpty() ? 0 : 1);
    }
}

TEST(MetadataTab, SwitchingTheLanguageLeavesThePaneAtTheTop)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    f.list({f.image("a.jpg")});
    f.open();
    // A 500-pixel-high view makes the form taller than its pane, and processEvents lets the layout
    // settle before the scroll range is read.
    f.view->resize(1000, 500);  // the form is taller than the pane
    QCoreApplication::processEvents();
    QScrollBar* bar = f.ed().findChild<QScrollArea*>()->verticalScrollBar();
    // Without a scroll range, a top position would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // The Description edit comes before the language switches, so the check covers a form that
    // holds edits.
    f.type("Description", "x");
    for (bool zh : {true, false}) {
        f.store->setLangZh(zh);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), 0) << zh;
    }
}

TEST(MetadataTab, DateSwitchAndCheckboxFieldsRecordSteps)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    const auto items = f.list({f.image("a.jpg")});
    f.open();
    QCheckBox* date = f.ed().dateSwitch();
    EXPECT_FALSE(date->isChecked());
    EXPECT_FALSE(f.ed().datePicker()->isVisible());
    // Ticking the switch sets the date to about now, checked to within 60 seconds, and shows the
    // picker.
    ui::click(date);
    ASSERT_TRUE(f.ed().draft().date.has_value());
    EXPECT_LT(qAbs(f.ed().draft().date->secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(f.ed().datePicker()->isVisible());
    f.ed().datePicker()->setDateTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    EXPECT_EQ(f.ed().draft().date, QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    // The picker writes the draft directly, so only the switch's tick is a step.
    EXPECT_EQ(f.ed().historySize(), 1);  // the picker records no step of its own
    // A wheel turn passing over the picker changes nothing unless it was clicked into.
    f.ed().datePicker()->clearFocus();
    ui::wheel(f.ed().datePicker(), 1);
    EXPECT_EQ(f.ed().draft().date, QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    ui::click(f.ed().dateSwitch());
    EXPECT_FALSE(f.ed().draft().date);
    EXPECT_FALSE(f.ed().datePicker()->isVisible());
    // Undoing the untick brings back the date that was picked, not the time of the tick.
    ui::click(f.ed().undoButton());
    EXPECT_EQ(f.ed().draft().date, QDateTime(QDate(2020, 5, 6), QTime(7, 8)));

    struct Case {
        const char* stored;
        bool ticked;
    };
    // Stored texts "yes" and "x" show Circle ticked; "0", "false", "off" and "" show it unticked.
    for (const Case& c : {Case{"yes", true}, Case{"x", true}, Case{"0", false}, Case{"false", false},
                          Case{"off", false}, Case{"", false}}) {
        f.store->metaDrafts().storeDraft(items[0].id, [&] {
            MetaFields d = f.ed().draft();
            d.custom.insert("Circle", c.stored);
            return d;
        }());
        // Clearing and restoring the selection rebuilds the form from the stored draft, so the
        // checkbox shows the stored value.
        f.select({});
        f.select({0});
        EXPECT_EQ(f.ed().flag("Circle")->isChecked(), c.ticked) << c.stored;
    }
    ui::click(f.ed().flag("Good"));
    // Ticking stores "1". Unticking keeps the key with an empty value rather than removing it.
    EXPECT_EQ(f.ed().draft().custom.value("Good"), "1");
    ui::click(f.ed().flag("Good"));
    EXPECT_TRUE(f.ed().draft().custom.contains("Good"));
    EXPECT_EQ(f.ed().draft().custom.value("Good"), "");
    // The two Good clicks are the only steps since the reselect cleared the history.
    EXPECT_EQ(f.ed().historySize(), 2);
    f.type("Scene", "4");
    // The second typing appends to the first, so the draft holds "42". Scene and Good each appear
    // once among the bin columns however often they are edited.
    f.type("Scene", "2");
    EXPECT_EQ(f.store->meta().binCustomCols.count("Scene"), 1);
    EXPECT_EQ(f.store->meta().binCustomCols.count("Good"), 1);
    EXPECT_EQ(f.store->meta().metaDraft.value(items[0].id).custom.value("Scene"), "42");
}

TEST(MetadataTab, RenameRowAsksAndRenamesOnDisk)
{
    // Uses a Chinese store, so the confirmation and its buttons are in Chinese.
    EditorFixture f({"zh-CN"});
    const auto items = f.list({f.env.makeFile("a.txt"), f.env.makeFile("taken.txt")});
    f.open();
    QLineEdit* name = f.ed().nameField();
    EXPECT_EQ(name->text(), "a.txt");
    // Rename is disabled while the name equals the current one or is blank.
    EXPECT_FALSE(f.ed().renameButton()->isEnabled());
    name->setFocus();
    name->selectAll();
    ui::typeText(name, "   ");
    EXPECT_FALSE(f.ed().renameButton()->isEnabled());
    name->selectAll();
    // Surrounding spaces enable the button, but the trimmed name equals the current one, so the
    // click asks nothing.
    ui::typeText(name, " a.txt ");
    EXPECT_TRUE(f.ed().renameButton()->isEnabled());
    ui::click(f.ed().renameButton());
    EXPECT_TRUE(f.dialogs.alerts.isEmpty());  // the trimmed name is the current one

    name->selectAll();
    ui::typeText(name, "taken.txt");
    // Answer 0 is the first button, "重命名", so the rename is confirmed and then refused because
    // taken.txt exists. The typed name stays in the field and a.txt stays on disk.
    f.dialogs.answerAlert(0);
    ui::click(f.ed().renameButton());
    ASSERT_EQ(f.dialogs.alerts.size(), 1);
    EXPECT_EQ(f.dialogs.alerts[0].message, "要在磁盘上重命名这个文件吗？");
    EXPECT_EQ(f.dialogs.alerts[0].informative,
              "「a.txt」→「taken.txt」\n\n这会更改磁盘上的实际文件名，不只是本 app 里的显示。可以用 Ctrl+Z 撤销。");
    EXPECT_EQ(f.dialogs.alerts[0].buttons, (QStringList{"重命名", "取消"}));
    EXPECT_EQ(f.ed().nameDraft(), "taken.txt");  // refused: the Store says why
    EXPECT_TRUE(f.store->status().contains("taken.txt"));
    EXPECT_TRUE(QFile::exists(f.env.path("a.txt")));

    f.store->setLangZh(false);
    name = f.ed().nameField();
    name->setFocus();
    name->selectAll();
    ui::typeText(name, "b.txt");
    // Without a queued answer FakeDialogs cancels the alert, and the file keeps its name.
    ui::click(f.ed().renameButton());  // cancelled
    EXPECT_TRUE(QFile::exists(f.env.path("a.txt")));
    f.dialogs.answerAlert(0);
    ui::click(f.ed().renameButton());
    EXPECT_EQ(f.dialogs.alerts.last().informative,
              "“a.txt” → “b.txt”\n\nThis changes the actual file name on disk, not just this app's display. "
              "This can be undone with Ctrl+Z.");
    // A confirmed rename changes the file on disk and the store item, and leaves the button
    // disabled since the field now matches.
    EXPECT_TRUE(QFile::exists(f.env.path("b.txt")));
    EXPECT_EQ(f.store->items()[0].name, "b.txt");
    EXPECT_EQ(f.ed().nameField()->text(), "b.txt");
    EXPECT_FALSE(f.ed().renameButton()->isEnabled());
}

// The shown file renamed in Batch Rules and the rename undone: the name field and the technical
// paths follow; a field edit and its undo keep the file where it is.
TEST(MetadataTab, TheShownFileFollowsMovesMadeElsewhere)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    const auto items = f.list({f.pdf("a.pdf")});
    f.open();
    ASSERT_EQ(f.ed().draft().custom.value("Source Path"), f.env.path("a.pdf"));
    const QString title = f.ed().draft().title;
    f.type("Title", " Sunset");
    // A rename made in Batch Rules updates the shown name and the Source Path and Folder Path in
    // the draft, and keeps the typed title.
    f.store->renamer().applyRenames({{items[0].id, "X_a.pdf"}});
    EXPECT_EQ(f.ed().nameField()->text(), "X_a.pdf");
    EXPECT_EQ(f.ed().draft().custom.value("Source Path"), f.env.path("X_a.pdf"));
    EXPECT_EQ(f.ed().draft().custom.value("Folder Path"), PathText::parent(f.env.path("X_a.pdf")));
    EXPECT_EQ(f.ed().draft().title, title + " Sunset");

    // Undoing the title edit leaves the draft's paths at the renamed file.
    f.ed().undoMetaEdit();
    EXPECT_EQ(f.ed().draft().title, title);
    EXPECT_EQ(f.store->meta().metaDraft.value(items[0].id).custom.value("Source Path"), f.env.path("X_a.pdf"));

    // Undoing the rename through the history brings the name and the paths back. With the title
    // edit already undone, nothing is unsaved.
    f.store->history().undoLast();
    EXPECT_EQ(f.ed().nameField()->text(), "a.pdf");
    EXPECT_EQ(f.ed().draft().custom.value("Source Path"), f.env.path("a.pdf"));
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
}

TEST(MetadataTab, SaveApplyAndRevertFromTheActionBar)
{
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    // c.jpg holds the text "broken" instead of an image, so writing metadata to it fails.
    const auto items = f.list({f.image("a.jpg"), f.image("b.jpg"), f.env.makeFile("c.jpg", "broken")});
    f.open();
    f.select({0, 1, 2});
    f.type("Description", "Pier");
    // While saving, Save and Revert are disabled and the progress bar is shown, but Undo stays
    // enabled.
    ui::click(f.ed().saveButton());
    EXPECT_FALSE(f.ed().saveButton()->isEnabled());
    EXPECT_FALSE(f.ed().revertButton()->isEnabled());
    EXPECT_TRUE(f.ed().progress()->isVisible());
    EXPECT_TRUE(f.ed().undoButton()->isEnabled());
    ASSERT_TRUE(f.waitIdle());
    // The status counts the files written out of those selected and names the one that failed.
    EXPECT_TRUE(f.store->status().startsWith(
        "Saved metadata to 2/3 selected file(s). 1 file(s) could not be written. Metadata not written to c.jpg"))
        << f.store->status().toStdString();
    EXPECT_TRUE(f.ed().saveButton()->isEnabled());
    EXPECT_FALSE(f.ed().progress()->isVisible());
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);

    f.type("Description", " at dusk");
    f.select({0, 1});
    f.type("Copyright", "©");
    EXPECT_EQ(f.store->unsavedMetaItems(), 1);
    ui::click(f.ed().revertButton());
    EXPECT_EQ(f.ed().draft().caption, "Pier");  // read anew from the file
    EXPECT_EQ(f.ed().draft().copyright, "");
    EXPECT_EQ(f.ed().historySize(), 0);
    EXPECT_FALSE(f.ed().undoButton()->isEnabled());
    EXPECT_FALSE(f.store->meta().metaDraft.contains(items[1].id));

    f.store->setLangZh(true);
    f.type("版权", "Brindle");
    ui::click(f.ed().applyButton());
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(f.store->status().startsWith(
        QString::fromUtf8("元数据已应用到 2 个文件。1 个文件未能写入。元数据未写入 c.jpg")))
        << f.store->status().toStdString();
    for (int i : {0, 1})
        EXPECT_EQ(exiftool(items[i].url, {"-IPTC:CopyrightNotice"}).value("CopyrightNotice").toString(), "Brindle");
}

TEST(MetadataTab, Screenshots)
{
    // Writes pictures only when BRINDLECOVE_SCREENSHOTS names a folder; otherwise the test is
    // skipped.
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    if (const QString m = missingMediaTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    EditorFixture f;
    f.list({f.image("harbour.jpg"), f.image("pier.jpg"), f.pdf("call sheet.pdf"), f.movie("A001_C002.mov")});
    // The movie's metadata is read before the view opens, so the video picture shows its read
    // values.
    f.store->metaDrafts().load(f.store->items()[3]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.store->metaDrafts().isReading(f.store->items()[3].id); }, 30000));
    f.open();
    QDir().mkpath(dir);
    // Each shot names a picture and the rows it selects: the image, the PDF, the movie, and two
    // images for the multi-file form.
    const QList<QPair<QString, QList<int>>> shots{{"image", {0}}, {"pdf", {2}}, {"video", {3}}, {"multi", {0, 1}}};
    for (bool zh : {false, true}) {
        f.store->setLangZh(zh);
        for (const auto& [name, rows] : shots) {
            f.select(rows);
            // Waits for the view to settle so the picture shows the finished form.
            EXPECT_TRUE(ui::settled(f.view.get()));
            const QString lang = zh ? QStringLiteral("zh") : QStringLiteral("en");
            EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath(QStringLiteral("metadata_%1_%2.png").arg(name, lang))));
            // The whole form, its action bar included.
            EXPECT_TRUE(f.ed().form()->grab().save(
                QDir(dir).filePath(QStringLiteral("metadata_%1_%2_form.png").arg(name, lang))));
        }
    }
}

}  // namespace
