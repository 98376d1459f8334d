/*
 * Tests EmailTab, the Store's e-mail panel state. It covers which template is selected, edits
 * through a template binding, per-file or batch rendering, and contexts handed over from Smart
 * Rename or built from loaded files. It also covers template management in both languages, JSON
 * import and export, and custom fields. Helpers make contexts and templates with known text, so
 * expected output can be written out. stored reads back what was saved to settings, so each change
 * can be checked as both in memory and persisted. Tests that need one clean Store per case make
 * their own TestEnv inside the loop, apart from the fixture's.
 */
#include "email/email_builtins.h"
#include "email/email_tab.h"
#include "model/file_item.h"
#include "platform/settings.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

EmailFileContext ctx(const QString& name)
{
    // The path is left at its default; the corrected name adds "_V1", so "A" renders as
    // "A_V1.mov".
    return {name + ".mov", name + "_V1.mov", "ABC", name, "Trlr", "30", "V1"};
}

EmailTemplate perFile(const QString& name = "One")
{
    // The body uses the custom field recipient, so a per-file render of ctx("A") with recipient
    // Ann gives "Hi Ann, A_V1.mov".
    return {
        QUuid::createUuid(), name, EmailTemplate::Mode::perFile, "- %corrected_name", "Hi %recipient, %corrected_name",
        {"recipient"}};
}

EmailTemplate batch(const QString& name = "All")
{
    // Two contexts render as "2:" then one "- corrected name" line each.
    return {QUuid::createUuid(), name, EmailTemplate::Mode::batch, "- %corrected_name", "%count:\n%filelist", {}};
}

QList<EmailTemplate> stored(const TestEnv& env)
{
    // A missing or undecodable saved value gives an empty list.
    return decodeEmailTemplates(env.settings->dataValue("emailTemplates").value_or(""))
        .value_or(QList<EmailTemplate>{});
}

QStringList names(const QList<EmailTemplate>& list)
{
    QStringList out;
    for (const EmailTemplate& t : list)
        out << t.name;
    return out;
}

struct EmailTabFixture : ::testing::Test {
    TestEnv env;
    // Members initialize in order: env before the Store made from it, and the Store before the tab
    // reference into it.
    std::unique_ptr<Store> store = env.makeStore();
    EmailTab& tab = store->emailTab();
    const EmailTabState& state() const { return tab.state(); }
};

}  // namespace

TEST_F(EmailTabFixture, SelectionFallsBackToTheFirstTemplate)
{
    const EmailTemplate a = batch("A"), b = perFile("B");
    store->setEmailTemplates({a, b});
    // With no selection made, the first template is used.
    EXPECT_EQ(tab.selectedTemplate(), a);
    tab.select(b.id);
    EXPECT_EQ(tab.selectedTemplate(), b);
    // An unknown id falls back to the first template again.
    tab.select(QUuid::createUuid());
    EXPECT_EQ(tab.selectedTemplate(), a);
    store->setEmailTemplates({});
    EXPECT_FALSE(tab.selectedTemplate());
    // With no templates there is no selection and no binding.
    EXPECT_FALSE(tab.templateBinding());
}

TEST_F(EmailTabFixture, EditsThroughTheAccessAreSavedAtOnceAndStopWhenTheTemplateIsGone)
{
    const EmailTemplate a = batch("A"), b = perFile("B");
    store->setEmailTemplates({a, b});
    tab.select(b.id);
    const auto access = tab.templateBinding();
    ASSERT_TRUE(access);
    EmailTemplate renamed = access->get();
    renamed.name = "Renamed";
    // A set through the binding replaces the template in place, keeping its position, and is saved
    // at once.
    access->set(renamed);
    EXPECT_EQ(names(store->email().emailTemplates), (QStringList{"A", "Renamed"}));
    EXPECT_EQ(stored(env), store->email().emailTemplates);

    tab.deleteTemplate(b.id);
    EXPECT_EQ(access->get(), b);  // the copy made with the access
    renamed.name = "Again";
    // After the template is deleted, a set neither restores it nor changes the rest.
    access->set(renamed);
    EXPECT_EQ(names(store->email().emailTemplates), QStringList{"A"});
}

TEST_F(EmailTabFixture, GenerateRendersPerFileOrBatchAndClearKeepsTheSelection)
{
    const EmailTemplate one = perFile(), all = batch();
    store->setEmailTemplates({one, all});
    tab.select(one.id);
    tab.generate();  // no files: nothing changes
    EmailTabState untouched;
    untouched.selectedTemplateID = one.id;
    // Generating with no contexts leaves the state at its defaults, except for the selection.
    EXPECT_EQ(state(), untouched);
    EXPECT_FALSE(tab.canGenerate());
    EXPECT_FALSE(tab.canClear());

    store->setPendingEmailContexts(QList<EmailFileContext>{ctx("A"), ctx("B")});
    // With more than one file handed over, the batch template is selected and rendered.
    tab.takePendingContexts();  // two files: the batch template is picked and rendered
    EXPECT_EQ(tab.selectedTemplate(), all);
    EXPECT_EQ(state().batchResult, "2:\n- A_V1.mov\n- B_V1.mov");

    tab.select(one.id);
    tab.setCustomValue("recipient", "Ann");
    tab.generate();
    // A per-file render clears the batch result.
    EXPECT_TRUE(state().batchResult.isEmpty());
    ASSERT_EQ(state().perFileResults.size(), 2);
    EXPECT_EQ(state().perFileResults[0].title, "A_V1.mov");
    EXPECT_EQ(state().perFileResults[1].text, "Hi Ann, B_V1.mov");
    const QUuid firstId = state().perFileResults[0].id;
    tab.generate();
    // Each generate gives its results new ids.
    EXPECT_NE(state().perFileResults[0].id, firstId);

    tab.select(all.id);  // switching template resets nothing
    EXPECT_EQ(state().perFileResults.size(), 2);
    tab.setShowEditor(true);
    tab.setNewFieldName("x");
    // Clearing removes contexts and results but keeps the selection, the editor flag and the typed
    // field name.
    tab.clearResults();
    EmailTabState expected;
    expected.selectedTemplateID = all.id;
    expected.showEditor = true;
    expected.newFieldName = "x";
    EXPECT_EQ(state(), expected);
}

TEST_F(EmailTabFixture, HandOverPicksTheModeByCountAndIsTakenOnce)
{
    struct Case {
        const char* what;
        QList<EmailTemplate> list;
        int selectedBefore;  // index into list, -1 for none
        int files;
        int selectedAfter;
        qsizetype perFileResults;
        bool batchResult;
    };
    const EmailTemplate b1 = batch("B1"), p1 = perFile("P1"), p2 = perFile("P2");
    // One file selects the first per-file template unless a per-file one is already picked.
    // Several files select a batch template if there is one, else the per-file selection stays and
    // one result is made per file.
    const Case cases[] = {
        {"one file, per-file template exists", {b1, p1, p2}, 0, 1, 1, 1, false},
        {"one file, per-file template already picked", {b1, p1, p2}, 2, 1, 2, 1, false},
        {"three files, no batch template", {p1, p2}, 1, 3, 1, 3, false},
        {"three files, batch template picked", {p1, b1}, 0, 3, 1, 0, true},
        {"no templates", {}, -1, 2, -1, 0, false},
    };
    for (const Case& c : cases) {
        TestEnv env2;
        auto s = env2.makeStore();
        s->setEmailTemplates(c.list);
        s->emailTab().enter();
        if (c.selectedBefore >= 0)
            s->emailTab().select(c.list[c.selectedBefore].id);
        QList<EmailFileContext> files;
        for (int i = 0; i < c.files; ++i)
            files << ctx(QString::number(i));
        s->setPendingEmailContexts(files);
        s->emailTab().takePendingContexts();
        const EmailTabState& st = s->emailTab().state();
        // The pending contexts are taken away, so a second take finds none.
        EXPECT_FALSE(s->email().pendingEmailContexts) << c.what;
        EXPECT_EQ(st.contexts, files) << c.what;
        // The label counts the files handed over.
        EXPECT_EQ(s->emailTab().sourceLabel(), QString("Using %1 file(s) from Smart Rename").arg(c.files)) << c.what;
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(s->emailTab().selectedTemplate()->id, c.list[c.selectedAfter].id) << c.what;
        }
        EXPECT_EQ(st.perFileResults.size(), c.perFileResults) << c.what;
        EXPECT_EQ(!st.batchResult.isEmpty(), c.batchResult) << c.what;
    }

    store->setLangZh(true);
    store->setPendingEmailContexts(QList<EmailFileContext>{ctx("A")});
    tab.enter();
    EXPECT_EQ(tab.sourceLabel(), QString::fromUtf8("使用来自智能改名的 1 个文件"));
    // The fixture's Store starts with the built-in templates; one file handed over selects the
    // single-file notice.
    EXPECT_EQ(tab.selectedTemplate(), BuiltInEmail::singleFileNotice());
}

TEST_F(EmailTabFixture, LoadedFilesBecomeContextsWhenNothingIsHandedOver)
{
    tab.enter();
    EXPECT_EQ(tab.sourceLabel(), "No files loaded.");
    // With no files, entering still selects the built-in delivery notice.
    EXPECT_EQ(state().selectedTemplateID, BuiltInEmail::deliveryNotice().id);

    store->setItems({FileItem::file(env.makeFile("ABC_Spot_Trlr_30_V1.mov")), FileItem::file(env.makeFile("b.txt")),
                     FileItem::file(env.makeFile("c"))});
    tab.setCustomValue("recipient", "Ann");
    // Every loaded item becomes a context, including names with no recognisable parts or no
    // extension; custom values typed before are kept.
    tab.useLoadedFiles();
    EXPECT_EQ(state().contexts.size(), 3);
    EXPECT_EQ(state().contexts[0].originalName, "ABC_Spot_Trlr_30_V1.mov");
    EXPECT_EQ(tab.sourceLabel(), "Using 3 loaded file(s)");
    EXPECT_EQ(state().customValues.value("recipient"), "Ann");
    store->setLangZh(true);
    tab.useLoadedFiles();
    // Calling again after a language change redoes the label in Chinese.
    EXPECT_EQ(tab.sourceLabel(), QString::fromUtf8("使用 3 个已加载文件"));

    tab.clearResults();
    tab.takePendingContexts();  // nothing handed over, no files held: the loaded list again
    EXPECT_EQ(state().contexts.size(), 3);

    store->setPendingEmailContexts(QList<EmailFileContext>{ctx("A")});
    tab.takePendingContexts();
    store->setItems({});
    store->setLangZh(false);
    tab.useLoadedFiles();  // replaces files from Smart Rename too
    EXPECT_TRUE(state().contexts.isEmpty());
    EXPECT_EQ(tab.sourceLabel(), "No files loaded.");
}

// A loaded file not (or no longer) under the name an e-mail would give it is left out too, and
// counted apart.
TEST_F(EmailTabFixture, GenerateLeavesOutFilesNotUnderTheNameListed)
{
    // The lowercase file is not on disk under the corrected name the e-mail would give it, so only
    // the second file is listed.
    store->setItems({FileItem::file(env.makeFile("abc_darkwaters_trailer_30_v1.mov")),
                     FileItem::file(env.makeFile("ABC_DarkWaters_Tsr_15_V1.mov"))});
    store->setEmailTemplates({batch()});
    tab.enter();
    tab.generate();
    EXPECT_EQ(state().batchResult, "1:\n- ABC_DarkWaters_Tsr_15_V1.mov");
    EXPECT_EQ(store->status(), "1 file(s) left out of the e-mail: not on disk under the name listed.");
    store->setLangZh(true);
    // The status is redone in the new language without generating again.
    EXPECT_EQ(store->status(), QString::fromUtf8("1 个文件未写入邮件：磁盘上的文件不叫所列的名字。"));
}

// A file moved away by another program (no announced move to follow) is left out of the e-mail
// and named in the status, in either language; the e-mail names only what is there.
TEST_F(EmailTabFixture, GenerateLeavesOutFilesThatAreGoneAndSaysWhich)
{
    store->setItems(
        {FileItem::file(env.makeFile("ABC_DarkWaters_Trlr_30_V1.mov")), FileItem::file(env.makeFile("abc_spot_v2"))});
    store->setEmailTemplates({batch()});
    tab.enter();
    ASSERT_EQ(state().contexts.size(), 2);
    // The file is renamed behind the Store's back, so its context still holds the old path.
    ASSERT_TRUE(QFile::rename(env.path("abc_spot_v2"), env.path("abc_spot_v3_moved")));
    // This context has no path, and it is still kept in the e-mail.
    const EmailFileContext pasted{"pasted_v1", "Pasted_V1", "", "Pasted", "", "", "1"};
    store->setPendingEmailContexts(state().contexts + QList{pasted});
    tab.takePendingContexts();
    EXPECT_FALSE(state().batchResult.contains("abc_spot") || state().batchResult.contains("Abc_Spot")
                 || state().batchResult.contains("ABC_Spot"))
        << state().batchResult.toStdString();
    EXPECT_TRUE(state().batchResult.startsWith("2:")) << state().batchResult.toStdString();
    EXPECT_TRUE(state().batchResult.contains("Pasted_V1"));
    EXPECT_EQ(store->status(), "1 file(s) left out of the e-mail, no longer on disk: abc_spot_v2.");
    // The detail gives the full old path of the file left out.
    EXPECT_EQ(store->statusDetail(), env.path("abc_spot_v2"));
    // The label counts what the e-mail lists, and follows the language like the status.
    EXPECT_EQ(tab.sourceLabel(), "Using 2 file(s) from Smart Rename");
    store->setLangZh(true);
    EXPECT_EQ(store->status(), QString::fromUtf8("1 个文件已不在磁盘上，未写入邮件：abc_spot_v2。"));
    EXPECT_EQ(tab.sourceLabel(), QString::fromUtf8("使用来自智能改名的 2 个文件"));

    store->setEmailTemplates({perFile()});
    tab.generate();
    // A per-file render also leaves the missing file out, making two results, with the pasted
    // context second.
    ASSERT_EQ(state().perFileResults.size(), 2);
    EXPECT_EQ(state().perFileResults[1].title, "Pasted_V1");
}

TEST_F(EmailTabFixture, NewDuplicateDeleteAndResetInBothLanguages)
{
    for (const bool zh : {false, true}) {
        TestEnv env2;
        auto s = env2.makeStore();
        s->setLangZh(zh);
        EmailTab& t = s->emailTab();
        t.enter();
        t.newTemplate();
        const EmailTemplate created = s->email().emailTemplates.last();
        EXPECT_EQ(created.name, zh ? QString::fromUtf8("新模板") : "New Template");
        EXPECT_EQ(created.mode, EmailTemplate::Mode::batch);
        // A new template is a batch template whose line gives the corrected name and the original
        // name.
        EXPECT_EQ(created.lineTemplate, "- %corrected_name (was %original_name)");
        EXPECT_TRUE(created.body.isEmpty() && created.customFields.isEmpty());
        EXPECT_EQ(t.state().selectedTemplateID, created.id);
        EXPECT_TRUE(t.state().showEditor);

        t.setShowEditor(false);
        t.duplicateTemplate(BuiltInEmail::deliveryNotice());
        // Duplicating a copy adds the suffix again: "Delivery Notice Copy Copy".
        t.duplicateTemplate(s->email().emailTemplates.last());
        const QString copy = zh ? QString::fromUtf8(" 副本") : " Copy";
        const QStringList expected{"Delivery Notice", "Single File Notice", created.name, "Delivery Notice" + copy,
                                   "Delivery Notice" + copy + copy};
        EXPECT_EQ(names(s->email().emailTemplates), expected);
        EXPECT_EQ(stored(env2), s->email().emailTemplates);
        const EmailTemplate dup = s->email().emailTemplates.last();
        EXPECT_EQ(t.state().selectedTemplateID, dup.id);
        EXPECT_EQ(dup.body, BuiltInEmail::deliveryNotice().body);
        EXPECT_EQ(dup.customFields, BuiltInEmail::deliveryNotice().customFields);
        // Duplicating selects the copy but does not open the editor.
        EXPECT_FALSE(t.state().showEditor);

        s->setLangZh(!zh);  // names once given stay
        EXPECT_EQ(s->email().emailTemplates.last().name, "Delivery Notice" + copy + copy);

        t.deleteTemplate(dup.id);  // the first remaining is picked, not the neighbour
        EXPECT_EQ(t.state().selectedTemplateID, BuiltInEmail::deliveryNotice().id);
        const QList<EmailTemplate> all = s->email().emailTemplates;
        for (const EmailTemplate& e : all)
            t.deleteTemplate(e.id);
        EXPECT_TRUE(s->email().emailTemplates.isEmpty());
        EXPECT_FALSE(t.state().selectedTemplateID);
        // Deleting every template is saved as an empty list, not as the built-ins.
        EXPECT_EQ(stored(env2), QList<EmailTemplate>{});

        t.resetAllTemplates();
        EXPECT_EQ(s->email().emailTemplates, BuiltInEmail::all());
        EXPECT_EQ(t.state().selectedTemplateID, BuiltInEmail::deliveryNotice().id);
        EXPECT_EQ(stored(env2), BuiltInEmail::all());
    }
}

TEST_F(EmailTabFixture, ExportThenImportAppendsFreshCopiesAndFailuresChangeNothing)
{
    tab.enter();
    const QString path = env.path("EmailTemplates.json");
    tab.exportTemplates(path);
    EXPECT_EQ(store->status(), "Exported EmailTemplates.json.");
    // The exported file holds exactly the encoded built-in list.
    EXPECT_EQ(readFile(path), encodeEmailTemplates(BuiltInEmail::all()));

    tab.importTemplates(path);
    // Importing appends, so the two built-ins now appear twice.
    EXPECT_EQ(store->status(), "Imported 2 template(s).");
    const QList<EmailTemplate> list = store->email().emailTemplates;
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(names(list),
              (QStringList{"Delivery Notice", "Single File Notice", "Delivery Notice", "Single File Notice"}));
    // Imported templates get new ids, so they never clash with the ones already listed.
    EXPECT_NE(list[2].id, list[0].id);
    // The first imported template is selected.
    EXPECT_EQ(tab.state().selectedTemplateID, list[2].id);
    EXPECT_EQ(stored(env), list);

    QJsonObject lacking = BuiltInEmail::deliveryNotice().toJson();
    lacking.remove("customFields");
    const std::pair<const char*, QByteArray> bad[] = {
        {"empty.json", "[]"},
        {"lacking.json", QJsonDocument(QJsonArray{BuiltInEmail::singleFileNotice().toJson(), lacking}).toJson()},
        {"text.json", "not json"},
    };
    for (const bool zh : {false, true}) {
        store->setLangZh(zh);
        for (const auto& [name, data] : bad) {
            tab.importTemplates(env.makeFile(name, data));
            EXPECT_EQ(store->status(), zh ? QString::fromUtf8("导入失败 —— 不是有效的模板文件。")
                                          : "Import failed — not a valid template file.")
                << name;
        }
        // A file that does not exist changes neither the list nor the selection.
        tab.importTemplates(env.path("missing.json"));
        EXPECT_EQ(store->email().emailTemplates, list);
        EXPECT_EQ(tab.state().selectedTemplateID, list[2].id);

        const QByteArray before = readFile(path);
        tab.exportTemplates(env.path("no/such/folder/x.json"));
        EXPECT_EQ(store->status(), zh ? QString::fromUtf8("导出失败。") : "Export failed.");
        // A failed export leaves the earlier export file unchanged.
        EXPECT_EQ(readFile(path), before);
    }
    tab.exportTemplates(env.path("mine.json"));
    // The loop ends with Chinese on, so these statuses are in Chinese; importing the four-template
    // export appends four more.
    EXPECT_EQ(store->status(), QString::fromUtf8("已导出 mine.json。"));
    tab.importTemplates(env.path("mine.json"));
    EXPECT_EQ(store->status(), QString::fromUtf8("已导入 4 个模板。"));
}

TEST_F(EmailTabFixture, ImportedFieldNamesCanBeFilled)
{
    EmailTemplate t = perFile();
    t.body = "Hi %recipient and %project_lead";
    t.customFields = {"Recipient", " Project Lead", "  "};
    tab.importTemplates(env.makeFile("in.json", encodeEmailTemplates({t})));
    const EmailTemplate imported = *tab.selectedTemplate();
    // Imported field names are trimmed, lowercased and spaces turned to "_": "Recipient" and "
    // Project Lead" become "recipient" and "project_lead"; the blank name is dropped.
    EXPECT_EQ(imported.customFields, (QStringList{"recipient", "project_lead"}));
    const QMap<QString, QString> values{{imported.customFields[0], "Ann"}, {imported.customFields[1], "Bo"}};
    EXPECT_EQ(imported.renderPerFile(ctx("A"), values, "D"), "Hi Ann and Bo");
}

TEST_F(EmailTabFixture, CustomFieldsAreAddedInTheirStoredFormAndRemovedEverywhere)
{
    EmailTemplate t = perFile();
    t.customFields = {"recipient", "Dup", "Dup"};
    store->setEmailTemplates({t});
    tab.enter();
    const auto access = *tab.templateBinding();
    struct Step {
        QString typed;
        QStringList fields;
        QString entryAfter;
    };
    const Step steps[] = {
        {"  Project Lead  ", {"recipient", "Dup", "Dup", "project_lead"}, ""},
        {"recipient", {"recipient", "Dup", "Dup", "project_lead"}, "recipient"},
        {"   ", {"recipient", "Dup", "Dup", "project_lead"}, "   "},
        {"DUP", {"recipient", "Dup", "Dup", "project_lead", "dup"}, ""},
    };
    for (const Step& s : steps) {
        tab.setNewFieldName(s.typed);
        tab.addCustomField(access);
        EXPECT_EQ(access.get().customFields, s.fields) << s.typed.toStdString();
        EXPECT_EQ(tab.state().newFieldName, s.entryAfter) << s.typed.toStdString();
    }
    // Removing "Dup" removes both copies of it, and the change is saved.
    tab.removeCustomField(access, "Dup");
    EXPECT_EQ(access.get().customFields, (QStringList{"recipient", "project_lead", "dup"}));
    EXPECT_EQ(stored(env).first().customFields, access.get().customFields);
}

TEST(EmailTabText, TokenHelpAndJoinedCopies)
{
    EmailTemplate t = BuiltInEmail::deliveryNotice();
    // A batch template lists %filelist, %count, %date, then its custom fields.
    EXPECT_EQ(EmailTab::tokenHelp(t), "%filelist  %count  %date  %recipient  %sender");
    t.mode = EmailTemplate::Mode::perFile;
    // Per-file mode lists the file tokens before %date and the custom fields.
    EXPECT_EQ(EmailTab::tokenHelp(t), "%original_name  %corrected_name  %code  %spotname  %cuttype  %timing  %version  "
                                      "%date  %recipient  %sender");
    t.customFields.clear();
    EXPECT_EQ(EmailTab::tokenHelp(t),
              "%original_name  %corrected_name  %code  %spotname  %cuttype  %timing  %version  %date");

    EXPECT_EQ(EmailTab::joinedTexts({}), "");
    EXPECT_EQ(EmailTab::joinedTexts({{QUuid::createUuid(), "a", "one"}}), "one");
    // Texts are joined with a blank line, a dashed line and another blank line; one text stands
    // alone and none gives empty text.
    EXPECT_EQ(EmailTab::joinedTexts({{QUuid::createUuid(), "a", "one"}, {QUuid::createUuid(), "b", "two"}}),
              "one\n\n----------\n\ntwo");
}
