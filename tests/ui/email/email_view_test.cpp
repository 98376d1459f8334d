/*
 * Drives the Email tab's view offscreen and checks what a user sees and what the store keeps. Each
 * test builds an EmailViewFixture, which makes a Store from TestEnv, sets its language and an
 * optional Smart Rename hand-over, then builds and shows an EmailView over fake dialogs and a fake
 * clipboard. The tests click buttons, type into fields and emit picker signals on the template
 * row, editor, sources and results panels. They then compare widget text and visibility with the
 * store's email state and persisted settings. The hand-over has to be set on the store before the
 * view is built for the view to generate on construction.
 */
#include "../app/shell_fixture.h"
#include "app/main_window.h"
#include "common/clipboard.h"
#include "common/segmented_control.h"
#include "email/email_builtins.h"
#include "email/email_results_view.h"
#include "email/email_tab.h"
#include "email/email_template_editor.h"
#include "email/email_template_row.h"
#include "email/email_view.h"
#include "platform/settings.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Keeps the copied text in memory so copy buttons can be checked without the system clipboard.
class FakeClipboard : public Clipboard {
public:
    void setText(const QString& text) override
    {
        m_text = text;
        // Counts every setText call, including one that writes the same text again.
        ++writes;
    }
    QString text() const override { return m_text; }
    int writes = 0;

private:
    QString m_text;
};

EmailFileContext ctx(const QString& spot)
{
    return {spot + ".mov", "ABC_" + spot + "_Trlr_30_V1.mov", "ABC", spot, "Trlr", "30", "V1"};
}

struct EmailViewFixture {
    TestEnv env;
    std::unique_ptr<Store> store;
    FakeDialogs dialogs;
    FakeClipboard clipboard;
    std::unique_ptr<EmailView> view;

    // The language and the pending contexts go into the store before the view is constructed, so
    // the view already sees them when it is built. An empty optional means no hand-over.
    explicit EmailViewFixture(bool zh = false, std::optional<QList<EmailFileContext>> handOver = {})
    {
        store = env.makeStore();
        store->setLangZh(zh);
        store->setPendingEmailContexts(std::move(handOver));
        view = std::make_unique<EmailView>(*store, dialogs, clipboard);
        // The view is resized and shown because Qt's isVisible is false for any widget whose
        // window has not been shown, and the visibility checks below rely on it.
        view->resize(900, 900);
        view->show();
    }
    EmailTab& tab() const { return store->emailTab(); }
    EmailTemplateRow* row() const { return view->templateRow(); }
    // Returns the combo's item labels in list order, each built as the template name, " — " and
    // the mode label.
    QStringList pickerTexts() const
    {
        QStringList out;
        for (int i = 0; i < row()->picker()->count(); ++i)
            out << row()->picker()->itemText(i);
        return out;
    }
};

}  // namespace

// Checks both languages, then that the picker and button states follow the template list through
// New, Duplicate and deleting every template.
TEST(EmailView, TemplateRowSpeaksBothLanguagesAndFollowsTheList)
{
    struct Case {
        bool zh;
        QStringList buttons;  // New, Duplicate, Delete, Import, Export, Edit, Generate, Clear
        const char* newName;
        QStringList picker;
        QStringList modes;  // the editor's mode buttons
        const char* pluralHint;
    };
    // Each case lists the eight button labels in the order of the buttons list below, the new
    // template's name, the picker items, the mode labels and the plural hint.
    const Case cases[] = {
        {false,
         {"New", "Duplicate", "Delete", "Import", "Export", "Edit", "Generate", "Clear"},
         "New Template",
         {"Delivery Notice — Batch (one email, all files)", "Single File Notice — Per File (one email each)"},
         {"Batch (one email, all files)", "Per File (one email each)"},
         "Write \"file[s]\" or \"box[es]\" to get the plural in Batch (\"files\"/\"boxes\") and the singular in Per "
         "File (\"file\"/\"box\")."},
        {true,
         {"新建", "复制", "删除", "导入", "导出", "编辑", "生成", "清空"},
         "新模板",
         {"Delivery Notice — 批量（一封邮件，全部文件）", "Single File Notice — 逐个文件（每个文件一封）"},
         {"批量（一封邮件，全部文件）", "逐个文件（每个文件一封）"},
         "写「file[s]」或「box[es]」：「批量」下自动变复数（files/boxes），「逐个文件」下自动变单数（file/box）。"},
    };
    for (const Case& c : cases) {
        EmailViewFixture f(c.zh);
        EmailTemplateRow* r = f.row();
        const QList<QPushButton*> buttons{r->newButton(),           r->duplicateButton(), r->deleteButton(),
                                          r->importButton(),        r->exportButton(),    r->editButton(),
                                          f.view->generateButton(), f.view->clearButton()};
        for (int i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->text(), c.buttons[i]);
        EXPECT_EQ(f.pickerTexts(), c.picker);
        QStringList modes;
        // The editor's mode buttons are found through the object name "templateModePicker", and
        // findChildren returns them in creation order.
        for (QToolButton* b : f.view->editor()->findChild<QWidget*>("templateModePicker")->findChildren<QToolButton*>())
            modes << b->text();
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(f.view->editor()->findChild<QLabel*>("pluralHint")->text(), QString::fromUtf8(c.pluralHint));
        // Generate and Clear start disabled because the fixture loads no files.
        EXPECT_FALSE(f.view->generateButton()->isEnabled());  // no files loaded
        EXPECT_FALSE(f.view->clearButton()->isEnabled());

        // New appends after the two built-ins, so the new template sits at index 2 and opens in
        // the editor with Edit checked. The duplicate then lands at index 3.
        ui::click(r->newButton());
        EXPECT_EQ(f.store->email().emailTemplates.last().name, QString::fromUtf8(c.newName));
        EXPECT_EQ(r->picker()->currentIndex(), 2);
        EXPECT_TRUE(f.view->editor()->isVisible());
        EXPECT_TRUE(r->editButton()->isChecked());
        ui::click(r->duplicateButton());
        EXPECT_EQ(r->picker()->currentIndex(), 3);
        EXPECT_TRUE(f.view->editor()->isVisible());

        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to act
        // as a user's choice.
        r->picker()->setCurrentIndex(0);
        emit r->picker()->activated(0);
        EXPECT_EQ(f.tab().state().selectedTemplateID, BuiltInEmail::deliveryNotice().id);
        // Four deletes remove the two built-ins, the new template and its duplicate, which empties
        // the list.
        for (int i = 0; i < 4; ++i)
            ui::click(r->deleteButton());
        EXPECT_TRUE(f.store->email().emailTemplates.isEmpty());
        // With no template left, Duplicate and Delete are hidden, Export is disabled and only New
        // and Import stay usable.
        EXPECT_FALSE(r->duplicateButton()->isVisible());
        EXPECT_FALSE(r->deleteButton()->isVisible());
        EXPECT_FALSE(r->exportButton()->isEnabled());
        EXPECT_FALSE(f.view->editor()->isVisible());
        EXPECT_TRUE(r->newButton()->isEnabled() && r->importButton()->isEnabled());
    }
}

// Export and import go through FakeDialogs. When no answer is queued, the panel counts as
// cancelled and leaves the status as it was.
TEST(EmailView, ImportAndExportGoThroughThePanels)
{
    EmailViewFixture f;
    const QString path = f.env.path("picked name.json");
    ui::click(f.row()->exportButton());  // cancelled: no message
    EXPECT_EQ(f.dialogs.saves.size(), 1);
    // The save panel suggests "EmailTemplates.json".
    EXPECT_EQ(f.dialogs.saves[0].fileName, "EmailTemplates.json");
    const QString before = f.store->status();
    f.dialogs.saveAnswers.push_back(path);
    ui::click(f.row()->exportButton());
    // The status names only the picked file, not its folder.
    EXPECT_EQ(f.store->status(), "Exported picked name.json.");
    EXPECT_NE(before, f.store->status());

    ui::click(f.row()->importButton());  // cancelled
    EXPECT_EQ(f.store->email().emailTemplates.size(), 2);
    // The first open request asks for a single file, not several.
    EXPECT_FALSE(f.dialogs.opens[0].multiple);
    // Importing the file just exported adds its two templates after the two already there, giving
    // four picker items. The picker then selects index 2, the first imported template.
    f.dialogs.answerOpen({path});
    ui::click(f.row()->importButton());
    EXPECT_EQ(f.store->status(), "Imported 2 template(s).");
    EXPECT_EQ(f.pickerTexts().size(), 4);
    EXPECT_EQ(f.row()->picker()->currentIndex(), 2);
}

// Each change in the editor reaches the picker and the settings at once, without a save step.
TEST(EmailView, EditorChangesAreSavedWithEveryKeystroke)
{
    EmailViewFixture f;
    ui::click(f.row()->editButton());
    EmailTemplateEditor* e = f.view->editor();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->nameField()->text(), "Delivery Notice");
    EXPECT_EQ(e->tokenHelpLabel()->text(), "%filelist  %count  %date  %recipient  %sender");
    EXPECT_TRUE(e->lineTemplateField()->isVisible());

    e->nameField()->setFocus();
    // end(false) moves the caret to the end without selecting, so the typed "!" is appended to the
    // name.
    e->nameField()->end(false);
    ui::typeText(e->nameField(), "!");
    EXPECT_EQ(f.pickerTexts().first(), "Delivery Notice! — Batch (one email, all files)");
    // Reads the persisted "emailTemplates" value back to show that the keystroke was already
    // written to settings.
    const auto saved = decodeEmailTemplates(*f.env.settings->dataValue("emailTemplates"));
    EXPECT_EQ(saved->first().name, "Delivery Notice!");

    // In Per File mode the line template is hidden and the token help lists the per-file tokens.
    ui::click(e->modePicker()->segment(1));  // Per File: no line template, per-file tokens
    EXPECT_FALSE(e->lineTemplateField()->isVisible());
    EXPECT_EQ(e->tokenHelpLabel()->text(), "%original_name  %corrected_name  %code  %spotname  %cuttype  %timing  "
                                           "%version  %date  %recipient  %sender");
    ui::click(e->modePicker()->segment(0));
    // Switching back to Batch shows the built-in line template again.
    EXPECT_EQ(e->lineTemplateField()->text(), "- %corrected_name (was %original_name)");

    e->newFieldEntry()->setFocus();
    // The typed " Project Lead " is stored as "project_lead", trimmed, lower-cased and joined with
    // an underscore, as the expected list shows.
    ui::typeText(e->newFieldEntry(), " Project Lead ");
    ui::key(e->newFieldEntry(), Qt::Key_Return);
    EXPECT_EQ(f.tab().selectedTemplate()->customFields, (QStringList{"recipient", "sender", "project_lead"}));
    EXPECT_TRUE(e->newFieldEntry()->text().isEmpty());
    ASSERT_TRUE(e->removeButton("sender"));
    EXPECT_EQ(e->removeButton("sender")->accessibleName(), "Remove");
    ui::click(e->removeButton("sender"));
    EXPECT_EQ(f.tab().selectedTemplate()->customFields, (QStringList{"recipient", "project_lead"}));
    // Adding a custom field also gives the sources panel a value field for it.
    EXPECT_TRUE(f.view->sources()->customValueField("project_lead"));

    e->bodyEditor()->setPlainText("Hi %project_lead");
    EXPECT_EQ(f.tab().selectedTemplate()->body, "Hi %project_lead");
    // Reset All brings the template list back to BuiltInEmail::all() and reloads the editor with
    // the first built-in.
    ui::click(e->resetAllButton());
    EXPECT_EQ(f.store->email().emailTemplates, BuiltInEmail::all());
    EXPECT_EQ(e->nameField()->text(), "Delivery Notice");
    EXPECT_EQ(e->bodyEditor()->toPlainText(), BuiltInEmail::deliveryNotice().body);
}

// A hand-over picks the template by file count: one file selects the per-file notice and three
// files select the batch notice. Both are generated without a click.
TEST(EmailView, SmartRenameHandOverGeneratesAtOnce)
{
    {
        // The inner block destroys the one-file fixture before the three-file one is built.
        EmailViewFixture one(false, QList<EmailFileContext>{ctx("Spot")});
        EXPECT_EQ(one.tab().selectedTemplate(), BuiltInEmail::singleFileNotice());
        EXPECT_EQ(one.view->sources()->sourceLabel()->text(), "Using 1 file(s) from Smart Rename");
        EmailResultsView* r = one.view->results();
        EXPECT_TRUE(r->perFileView()->isVisible());
        EXPECT_FALSE(r->batchView()->isVisible());
        EXPECT_EQ(r->resultsHeader()->text(), "Results (1)");
        ASSERT_EQ(r->cardEditors().size(), 1);
        EXPECT_TRUE(r->cardEditors()[0]->toPlainText().contains("\"ABC_Spot_Trlr_30_V1.mov\" is ready (was Spot.mov)"));
    }
    EmailViewFixture all(true, QList<EmailFileContext>{ctx("A"), ctx("B"), ctx("C")});
    EXPECT_EQ(all.tab().selectedTemplate(), BuiltInEmail::deliveryNotice());
    EXPECT_EQ(all.view->sources()->sourceLabel()->text(), QString::fromUtf8("使用来自智能改名的 3 个文件"));
    EmailResultsView* r = all.view->results();
    EXPECT_TRUE(r->batchView()->isVisible());
    EXPECT_TRUE(r->batchEditor()->toPlainText().contains("following 3 files ready"));
    EXPECT_EQ(r->copyButton()->text(), QString::fromUtf8("复制"));

    // A hand-over while the tab is shown is taken at once.
    all.store->setPendingEmailContexts(QList<EmailFileContext>{ctx("D")});
    // The pending contexts are consumed as soon as they are set while the tab is shown, so the
    // store holds none afterwards.
    EXPECT_FALSE(all.store->email().pendingEmailContexts);
    EXPECT_EQ(r->resultsHeader()->text(), QString::fromUtf8("结果（1）"));
    EXPECT_EQ(r->cardCopyButtons()[0]->accessibleName(), QString::fromUtf8("复制"));
}

// However little room the tab has, a card is as tall as a card may be, and the tab scrolls.
TEST(EmailView, CardsKeepTheirHeightInASmallWindow)
{
    // With two files, each in its own per-file card, the view is shrunk to 700 by 300 after
    // generating. processEvents lets the layout run before the heights are read.
    EmailViewFixture f(false, QList<EmailFileContext>{ctx("A"), ctx("B")});
    f.tab().select(BuiltInEmail::singleFileNotice().id);
    f.tab().generate();
    f.view->resize(700, 300);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.view->results()->cardEditors().size(), 2);
    for (QPlainTextEdit* card : f.view->results()->cardEditors()) {
        // Each card keeps a fixed height of 160 pixels. QTRY_VERIFY polls until the card's own
        // scroll bar is hidden, so the tab scrolls instead of the card.
        EXPECT_EQ(card->height(), 160);
        QTRY_VERIFY(!card->verticalScrollBar()->isVisible());
    }
}

// Loaded files, custom values, per-file and batch results, copying and clearing.
TEST(EmailView, LoadedFilesCustomValuesAndCopies)
{
    EmailViewFixture f;
    f.store->setItems({FileItem::file(f.env.makeFile("ABC_Spot_Trlr_30_V1.mov")),
                       FileItem::file(f.env.makeFile("XYZ_Other_Trlr_15_V2.mov"))});
    // Loading items into the store does not switch the email source by itself; the source changes
    // only when Use Loaded is clicked.
    EXPECT_EQ(f.view->sources()->sourceLabel()->text(), "No files loaded.");
    ui::click(f.view->sources()->useLoadedButton());
    EXPECT_EQ(f.view->sources()->sourceLabel()->text(), "Using 2 loaded file(s)");
    EXPECT_TRUE(f.view->generateButton()->isEnabled());

    // Index 1 is the per-file notice, whose fields include recipient.
    f.row()->picker()->setCurrentIndex(1);
    emit f.row()->picker()->activated(1);
    QLineEdit* recipient = f.view->sources()->customValueField("recipient");
    ASSERT_TRUE(recipient);
    recipient->setFocus();
    ui::typeText(recipient, "Ann");
    // The typed value is stored in the tab state on each keystroke.
    EXPECT_EQ(f.tab().state().customValues.value("recipient"), "Ann");
    ui::click(f.view->generateButton());

    EmailResultsView* r = f.view->results();
    ASSERT_EQ(r->cardEditors().size(), 2);
    EXPECT_TRUE(r->cardEditors()[0]->toPlainText().startsWith("Hi Ann,"));
    // No value was given for sender, so the %sender token stays in the text as written.
    EXPECT_TRUE(r->cardEditors()[1]->toPlainText().endsWith("%sender"));  // left untouched
    r->cardEditors()[1]->setPlainText("edited");
    ui::click(r->cardCopyButtons()[1]);
    EXPECT_EQ(f.clipboard.text(), "edited");
    ui::click(r->copyAllButton());
    // Copy All joins the cards' current texts, edits included, with a blank line, a row of ten
    // dashes and a blank line.
    EXPECT_EQ(f.clipboard.text(), r->cardEditors()[0]->toPlainText() + "\n\n----------\n\nedited");

    // Picking a batch template does not regenerate, so the per-file results stay until Generate is
    // clicked.
    f.row()->picker()->setCurrentIndex(0);  // batch template: the per-file results stay shown
    emit f.row()->picker()->activated(0);
    EXPECT_TRUE(r->perFileView()->isVisible());
    ui::click(f.view->generateButton());
    EXPECT_TRUE(r->batchView()->isVisible());
    r->batchEditor()->setPlainText("batch edited");
    ui::click(r->copyButton());
    EXPECT_EQ(f.clipboard.text(), "batch edited");

    // Clear hides the results, unloads the files, which disables Generate, and empties the custom
    // values.
    ui::click(f.view->clearButton());
    EXPECT_FALSE(r->batchView()->isVisible());
    EXPECT_FALSE(f.view->generateButton()->isEnabled());
    EXPECT_TRUE(recipient->text().isEmpty());
}
