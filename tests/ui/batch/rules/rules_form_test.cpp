/*
 * Exercises the RulesForm panel against a real Store from a TestEnv: rule cards and their editors,
 * pickers and steppers, card order by drag and drop, presets through the menu, buttons and file
 * panels, the template warning, Smart Rename styles, the regex help sheet, the AI section, the AI
 * server dialog, and editors built after the first frame. The RulesFormTest fixture shows a tall
 * form, and its helpers find widgets by placeholder, text, item data or stepper prefix. Each test
 * changes a control as a user would and then checks the Store's rules, sections, status or
 * preview. FakeDialogs records prompts, saves, opens and alerts and replays queued answers.
 */
#include "ai/ai_name.h"
#include "ai/ai_naming_runner.h"
#include "batch/rules/regex_help_view.h"
#include "batch/rules/rule_card.h"
#include "batch/rules/rules_form.h"
#include "common/ai_server_dialog.h"
#include "common/first_paint.h"
#include "common/section_box.h"
#include "dates/file_dates.h"
#include "fake_model_server.h"
#include "files/renamer.h"
#include "model/preset_bundle.h"
#include "platform/settings.h"
#include "presets/presets.h"
#include "preview/name_preview.h"
#include "smartrename/smart_rename_style_picker.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class RulesFormTest : public ::testing::Test {
protected:
    // Each test gets a new Store and form; the form is shown so isVisible checks can pass at all.
    void SetUp() override
    {
        store = env.makeStore();
        form = std::make_unique<RulesForm>(*store, dialogs);
        form->resize(520, 1400);
        form->show();
    }
    void TearDown() override
    {
        // Destroys the form first, while the Store it was built on still exists, and then puts the
        // language back to English.
        form.reset();
        store->setLangZh(false);
    }

    void addFiles(const QStringList& names)
    {
        QList<FileItem> items;
        for (const QString& n : names)
            items.append(FileItem::file(env.makeFile(n)));
        store->setItems(items);
    }
    // The preview of the first listed file.
    QString preview(int index = 0) const { return store->preview().newName(store->items().at(index), index, {}); }

    // Returns the first line edit with this placeholder. On a miss it records a failure and
    // returns nullptr, and the test then stops where it uses the field.
    QLineEdit* field(const QString& placeholder) const
    {
        for (QLineEdit* e : form->findChildren<QLineEdit*>())
            if (e->placeholderText() == placeholder)
                return e;
        ADD_FAILURE() << "no field " << placeholder.toStdString();
        return nullptr;
    }
    // A check box reacts to clicks on its indicator and text, not on the rest of a stretched row.
    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    QCheckBox* toggle(const QString& text) const
    {
        // A missing box is reported with its text, which makes failures readable.
        QCheckBox* box = ui::findByText<QCheckBox>(form.get(), text);
        EXPECT_NE(box, nullptr) << text.toStdString();
        return box;
    }
    void type(const QString& placeholder, const QString& text)
    {
        QLineEdit* e = field(placeholder);
        e->setFocus();
        ui::typeText(e, text);
    }
    // The picker of a card showing the given raw value among its items.
    QComboBox* picker(BatchRuleKind kind, const QString& itemRaw) const
    {
        // Matches on item data, the raw value, rather than on shown text, so the lookup works in
        // either language.
        for (QComboBox* c : form->card(kind)->findChildren<QComboBox*>())
            if (c->findData(itemRaw) >= 0)
                return c;
        ADD_FAILURE() << "no picker with " << itemRaw.toStdString();
        return nullptr;
    }
    static void choose(QComboBox* combo, const QString& raw)
    {
        // A missing value stops the calling test through ASSERT.
        const int i = combo->findData(raw);
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand to stand for a pick.
        emit combo->activated(i);
    }
    // Raw values, not shown texts, so the lists compare in either language.
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemData(i).toString();
        return out;
    }
    // The prefix includes its trailing space and changes with the language, as "保留 " shows later.
    QSpinBox* spin(const QString& prefix) const
    {
        for (QSpinBox* s : form->findChildren<QSpinBox*>())
            if (s->prefix() == prefix)
                return s;
        ADD_FAILURE() << "no stepper " << prefix.toStdString();
        return nullptr;
    }
    // The raw names of the kinds, in the Store's order, for comparing with QStringList literals.
    QStringList order() const
    {
        QStringList out;
        for (BatchRuleKind k : store->rules().batchRuleOrder)
            out << rawValue(k);
        return out;
    }

    TestEnv env;
    std::unique_ptr<Store> store;
    FakeDialogs dialogs;
    std::unique_ptr<RulesForm> form;
};

TEST_F(RulesFormTest, TextEditorsWriteTheStoreAndThePreviewFollowsAtOnce)
{
    addFiles({"A001_Take 01.mov"});
    struct Case {
        const char* toggle;
        QList<QPair<QString, QString>> typed;  // placeholder, text
        const char* expected;
    };
    // Every case starts from "A001_Take 01.mov". For "Remove text" with "0", each 0 goes:
    // "A001_Take 01" becomes "A1_Take 1".
    const QList<Case> cases = {
        {"Find && Replace", {{"find", "Take"}, {"replace", "T"}}, "A001_T 01.mov"},
        {"Delete before", {{"marker — everything before it is removed", "_"}}, "_Take 01.mov"},
        {"Delete after", {{"marker — everything after it is removed", "_"}}, "A001_.mov"},
        {"Remove text", {{"string to remove (all occurrences)", "0"}}, "A1_Take 1.mov"},
        {"Add prefix", {{"prefix", "X_"}}, "X_A001_Take 01.mov"},
        {"Add suffix", {{"suffix (before extension)", "_v2"}}, "A001_Take 01_v2.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        // Rules go back to their defaults while the card order is kept, so each case sees only its
        // own rule.
        store->editRules([](RuleSettings& r) {
            RuleSettings fresh;
            fresh.batchRuleOrder = r.batchRuleOrder;
            r = fresh;
        });
        // In the check box text the doubled ampersand spells a single literal &.
        QCheckBox* on = toggle(c.toggle);
        tick(on);
        EXPECT_TRUE(on->isChecked());
        for (const auto& [placeholder, text] : c.typed)
            type(placeholder, text);
        EXPECT_EQ(preview(), c.expected);
        tick(on);  // off again: the text stays, the name goes back
        EXPECT_EQ(preview(), "A001_Take 01.mov");
    }
}

TEST_F(RulesFormTest, SwitchingARuleOffHidesItsEditorAndKeepsItsText)
{
    QCheckBox* on = toggle("Add prefix");
    tick(on);
    type("prefix", "Day1_");
    QLineEdit* edit = field("prefix");
    EXPECT_TRUE(edit->isVisible());
    tick(on);
    // Unticking only clears the flag; the editor hides while the text stays in the Store.
    EXPECT_FALSE(store->rules().prefixEnabled);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(store->rules().prefixText, "Day1_");
    tick(on);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "Day1_");
}

TEST_F(RulesFormTest, IncludeTogglesRegexAndPickersFollowTheStore)
{
    addFiles({"clip 20240315 take.mov"});
    tick(toggle("Find && Replace"));
    tick(toggle("Regular expression"));
    type("find", "(\\d{4})(\\d{2})(\\d{2})");
    type("replace", "$1-$2-$3");
    EXPECT_TRUE(store->rules().useRegex);
    // The three capture groups split eight digits 4-2-2 and the replacement joins them with
    // dashes.
    EXPECT_EQ(preview(), "clip 2024-03-15 take.mov");

    choose(picker(BatchRuleKind::caseRule, "upper"), "upper");
    EXPECT_EQ(store->rules().caseMode, CaseMode::upper);
    choose(picker(BatchRuleKind::whitespace, "underscore"), "underscore");
    // Upper case and underscores apply to the name only; the extension stays ".mov".
    EXPECT_EQ(preview(), "CLIP_2024-03-15_TAKE.mov");
    choose(picker(BatchRuleKind::caseRule, "upper"), "none");
    choose(picker(BatchRuleKind::whitespace, "underscore"), "none");
    EXPECT_EQ(preview(), "clip 2024-03-15 take.mov");
    // Case mode "none" still leaves the card on screen.
    EXPECT_TRUE(form->card(BatchRuleKind::caseRule)->isVisible());

    tick(toggle("Delete before"));
    type("marker — everything before it is removed", " ");
    // With the marker included, "clip " goes as a whole and the name starts at the digits.
    tick(ui::findByText<QCheckBox>(form->card(BatchRuleKind::deleteBefore), "Also delete the marker itself"));
    EXPECT_TRUE(store->rules().delBeforeIncl);
    EXPECT_EQ(preview(), "2024-03-15 take.mov");

    // The Store changed elsewhere (a preset): the controls follow.
    store->editRules([](RuleSettings& r) {
        r.caseMode = CaseMode::lower;
        r.find = "x";
    });
    // The picker and the field follow a Store change made without them.
    EXPECT_EQ(picker(BatchRuleKind::caseRule, "upper")->currentData().toString(), "lower");
    EXPECT_EQ(field("find")->text(), "x");
}

TEST_F(RulesFormTest, SteppersStopAtTheirBoundsAndPadFollowsTheNumberFormat)
{
    addFiles({"a.mov", "b.mov"});
    tick(toggle("Truncate"));
    tick(toggle("Sequential number"));
    struct Bound {
        const char* prefix;
        int lo, hi;
        // A pointer to a RuleSettings member, so one loop can check three steppers against their
        // fields.
        int RuleSettings::*member;
    };
    for (const Bound& b :
         {Bound{"keep ", 1, 100, &RuleSettings::keepN}, Bound{"start ", 0, 100000, &RuleSettings::numStart},
          Bound{"pad ", 0, 8, &RuleSettings::numPad}}) {
        SCOPED_TRACE(b.prefix);
        QSpinBox* s = spin(b.prefix);
        // Values past a bound are clamped by the stepper, and the clamped value is what reaches
        // the Store.
        s->setValue(b.hi + 5);
        EXPECT_EQ(store->rules().*b.member, b.hi);
        s->setValue(b.lo - 5);
        EXPECT_EQ(store->rules().*b.member, b.lo);
    }
    spin("pad ")->setValue(3);
    spin("start ")->setValue(7);
    // Start 7 for the second file gives 8, padded to three digits: "b_008.mov".
    EXPECT_EQ(preview(1), "b_008.mov");

    choose(picker(BatchRuleKind::sequentialNumber, "upper"), "upper");
    // Letter numbering disables padding but keeps the stored pad value.
    EXPECT_FALSE(spin("pad ")->isEnabled());
    EXPECT_EQ(store->rules().numPad, 3);
    choose(picker(BatchRuleKind::sequentialNumber, "upper"), "digit");
    EXPECT_TRUE(spin("pad ")->isEnabled());

    // The character stepper appears with the custom position only.
    QComboBox* numPos = picker(BatchRuleKind::sequentialNumber, "renumber");
    EXPECT_EQ(items(numPos), QStringList({"suffix", "prefix", "replace", "renumber", "custom"}));
    QSpinBox* at = spin("after char ");
    EXPECT_FALSE(at->isVisible());
    choose(numPos, "custom");
    EXPECT_TRUE(at->isVisible());
    // 500 is past the stepper's top, so 200 is stored.
    at->setValue(500);
    EXPECT_EQ(store->rules().numCustomAt, 200);

    store->setLangZh(true);
    // Prefix and suffix texts follow the language; the stepper is then found by its Chinese
    // prefix.
    EXPECT_EQ(spin("保留 ")->suffix(), " 位");
    EXPECT_EQ(spin("第 ")->suffix(), " 字符后");
}

TEST_F(RulesFormTest, DateEditorOffersNoRenumberAndPresetsReplaceTheFormat)
{
    tick(toggle("Insert date"));
    QComboBox* pos = picker(BatchRuleKind::insertDate, "custom");
    // The date position picker leaves out renumber, which the number picker offers.
    EXPECT_EQ(items(pos), QStringList({"suffix", "prefix", "replace", "custom"}));

    // Found by object name, so the lookup does not depend on the language.
    auto* presets = form->findChild<QToolButton*>("dateFormatPresets");
    QAction* compact = ui::menuAction(presets->menu(), "yyyyMMdd_HHmmss");
    ASSERT_NE(compact, nullptr);
    compact->trigger();
    EXPECT_EQ(store->rules().dateFormat, "yyyyMMdd_HHmmss");
    EXPECT_EQ(field("yyyy-MM-dd")->text(), "yyyyMMdd_HHmmss");

    auto* extract = form->findChild<QPushButton*>("extractCaptureDates");
    auto* stamp = form->findChild<QPushButton*>("setFileDates");
    // With no files both date buttons are disabled; extracting is disabled again while dateBusy is
    // set.
    EXPECT_FALSE(extract->isEnabled());
    EXPECT_FALSE(stamp->isEnabled());
    addFiles({"a.jpg"});
    EXPECT_TRUE(extract->isEnabled());
    store->editActivity([](Activity& a) { a.dateBusy = true; });
    EXPECT_FALSE(extract->isEnabled());
    store->editActivity([](Activity& a) { a.dateBusy = false; });

    choose(picker(BatchRuleKind::insertDate, "modified"), "modified");
    // With the modified date as source, the extract button is hidden.
    EXPECT_FALSE(extract->isVisible());
}

TEST_F(RulesFormTest, CardsFollowTheOrderAndADropMovesTheDraggedCardToTheReceiversPlace)
{
    addFiles({"take.mov"});
    EXPECT_EQ(form->shownCardOrder(), store->rules().batchRuleOrder);
    store->editRules([](RuleSettings& r) {
        r.caseMode = CaseMode::upper;
        r.prefixEnabled = true;
        r.prefixText = "x";
    });
    // In the default order the case card comes before the prefix card, so "take" becomes "TAKE"
    // first and then gets "x".
    EXPECT_EQ(preview(), "xTAKE.mov");

    // A real drop event on the case card carrying the prefix card's payload.
    QMimeData* mime = form->card(BatchRuleKind::prefix)->handle()->makeMimeData();
    // The card's raw name travels under its own mime type.
    EXPECT_EQ(mime->data("application/x-brindlecove-rule-card"), "prefix");
    EXPECT_FALSE(mime->hasText());  // never typed into a text field
    RuleCard* caseCard = form->card(BatchRuleKind::caseRule);
    QDragEnterEvent enter(caseCard->rect().center(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caseCard, &enter);
    // A drop is only delivered after an accepted enter in a real drag, so both events are sent and
    // both must be accepted.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(caseCard->rect().center()), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caseCard, &drop);
    // The test owns the mime data and frees it once both events have been sent.
    delete mime;
    EXPECT_TRUE(drop.isAccepted());
    // The prefix card takes the case card's place and the case card moves one down, so the prefix
    // is now applied first: "XTAKE.mov".
    EXPECT_EQ(order(), QStringList({"findReplace", "deleteBefore", "deleteAfter", "remove", "prefix", "caseRule",
                                    "truncate", "whitespace", "suffix", "sequentialNumber", "insertDate"}));
    EXPECT_EQ(form->shownCardOrder(), store->rules().batchRuleOrder);
    EXPECT_EQ(preview(), "XTAKE.mov");
    // Saved for the next launch.
    EXPECT_EQ(env.settings->value("batchRuleOrder").toStringList(), order());
    auto restarted = env.makeStore();
    EXPECT_EQ(restarted->rules().batchRuleOrder, store->rules().batchRuleOrder);

    // First on last, last on first.
    EXPECT_TRUE(form->dropRule({"findReplace"}, BatchRuleKind::insertDate));
    EXPECT_EQ(order().last(), "findReplace");
    // Only the first entry counts: a valid first name with junk after it is accepted.
    EXPECT_TRUE(form->dropRule({"findReplace", "junk"}, BatchRuleKind::deleteBefore));
    EXPECT_EQ(order().first(), "findReplace");
}

TEST_F(RulesFormTest, RefusedDropsChangeNothing)
{
    const QStringList before = order();
    // Refused: an empty payload, a card dropped on itself, an unknown name, a valid name after an
    // unknown one, and a name in the wrong case. The order stays and no setting is written.
    EXPECT_FALSE(form->dropRule({}, BatchRuleKind::remove));
    EXPECT_FALSE(form->dropRule({"remove"}, BatchRuleKind::remove));
    EXPECT_FALSE(form->dropRule({"clip.mov"}, BatchRuleKind::remove));
    EXPECT_FALSE(form->dropRule({"clip.mov", "prefix"}, BatchRuleKind::remove));
    EXPECT_FALSE(form->dropRule({"FINDREPLACE"}, BatchRuleKind::remove));
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(env.settings->value("batchRuleOrder").isValid());
}

TEST_F(RulesFormTest, OnlyKindsInTheOrderGetCards)
{
    // Kinds left out of the order get no visible card.
    store->setBatchRuleOrder({BatchRuleKind::suffix, BatchRuleKind::findReplace});
    EXPECT_EQ(form->shownCardOrder(), QList<BatchRuleKind>({BatchRuleKind::suffix, BatchRuleKind::findReplace}));
    EXPECT_TRUE(form->card(BatchRuleKind::suffix)->isVisible());
    EXPECT_FALSE(form->card(BatchRuleKind::prefix)->isVisible());
}

TEST_F(RulesFormTest, PresetsSaveLoadDeleteThroughTheMenuAndButtons)
{
    QMenu* menu = form->presetsMenu();
    // "-" stands for a separator; with no presets there is no delete entry, export is disabled and
    // the button row is hidden.
    EXPECT_EQ(ui::menuTexts(menu), QStringList({"Save Preset", "-", "Import Presets…", "Export Presets…"}));
    EXPECT_FALSE(ui::menuAction(menu, "Export Presets…")->isEnabled());
    EXPECT_FALSE(form->presetButtonRow()->isVisible());

    // A cancelled prompt saves nothing.
    store->setStatus("before");
    // No answer is queued, so the prompt counts as cancelled.
    ui::menuAction(menu, "Save Preset")->trigger();
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_EQ(dialogs.prompts[0].title, "Save Preset");
    EXPECT_EQ(dialogs.prompts[0].message, "Name for this rule set:");
    EXPECT_EQ(store->status(), "before");
    EXPECT_TRUE(store->presetNames().isEmpty());

    store->editRules([](RuleSettings& r) {
        r.prefixEnabled = true;
        r.prefixText = "D1_";
    });
    // The slash cannot be part of a file name; it becomes an underscore in both the preset name
    // and its file.
    dialogs.promptAnswers.push_back(QString("Dailies/Selects"));
    ui::menuAction(menu, "Save Preset")->trigger();
    EXPECT_EQ(store->status(), "Preset saved: Dailies_Selects.");
    EXPECT_TRUE(QFile::exists(store->presets().folder() + "/Dailies_Selects.gui.json"));
    // A saved preset adds its name with a separator, and a Delete submenu.
    EXPECT_EQ(ui::menuTexts(menu), QStringList({"Save Preset", "-", "Dailies_Selects", "-", "Delete", "-",
                                                "Import Presets…", "Export Presets…"}));
    EXPECT_TRUE(form->presetButtonRow()->isVisible());

    // The button applies the rule set.
    store->editRules([](RuleSettings& r) {
        r.prefixEnabled = false;
        r.prefixText.clear();
    });
    QPushButton* button = ui::findByText<QPushButton>(form->presetButtonRow(), "Dailies_Selects");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Apply preset “Dailies_Selects”");
    // The button restores the saved prefix and shows its editor again.
    ui::click(button);
    EXPECT_EQ(store->rules().prefixText, "D1_");
    EXPECT_TRUE(field("prefix")->isVisible());
    EXPECT_EQ(store->status(), "Loaded preset: Dailies_Selects.");

    QMenu* remove = ui::menuAction(menu, "Delete")->menu();
    ui::menuAction(remove, "Dailies_Selects")->trigger();
    EXPECT_EQ(store->status(), "Deleted preset: Dailies_Selects.");
    EXPECT_FALSE(form->presetButtonRow()->isVisible());
    // With the last preset gone the menu is back to its four entries and the row hides.
    EXPECT_EQ(ui::menuTexts(menu).size(), 4);
}

TEST_F(RulesFormTest, AtMostSixPresetButtons)
{
    for (int i = 1; i <= 8; ++i)
        store->presets().save(QString("p%1").arg(i));
    const auto buttons = form->presetButtonRow()->findChildren<QPushButton*>();
    QStringList titles;
    for (QPushButton* b : buttons)
        if (!b->isHidden())
            titles << b->text();
    // Eight presets make only six buttons, the first six in name order.
    EXPECT_EQ(titles, QStringList({"p1", "p2", "p3", "p4", "p5", "p6"}));
    // Save, separator, eight names, separator, Delete, separator, Import and Export: 15 entries.
    EXPECT_EQ(ui::menuTexts(form->presetsMenu()).size(), 8 + 7);
}

TEST_F(RulesFormTest, ExportAndImportGoThroughTheFilePanels)
{
    store->presets().save("Dailies");
    const QString bundle = env.path("out/Brindlecove Presets.json");
    QDir().mkpath(env.path("out"));
    // Cancelled: nothing written.
    ui::menuAction(form->presetsMenu(), "Export Presets…")->trigger();
    // The panel offers a default file name and a JSON filter.
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves[0].fileName, "Brindlecove Presets.json");
    EXPECT_TRUE(dialogs.saves[0].nameFilters.join(' ').contains("*.json"));
    EXPECT_FALSE(QFile::exists(bundle));

    dialogs.saveAnswers.push_back(bundle);
    ui::menuAction(form->presetsMenu(), "Export Presets…")->trigger();
    EXPECT_EQ(store->status(), "Exported 1 preset(s).");
    QFile f(bundle);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exported file is JSON with a "format" field naming the preset bundle.
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).object().value("format").toString(), "BrindlecovePresets");

    dialogs.answerOpen({bundle});
    ui::menuAction(form->presetsMenu(), "Import Presets…")->trigger();
    EXPECT_FALSE(dialogs.opens.last().multiple);
    EXPECT_EQ(store->status(), "Imported 1 preset(s).");
    // Importing a name that already exists adds it as a copy with " (imported)" rather than
    // replacing it.
    EXPECT_EQ(store->presetNames(), QStringList({"Dailies", "Dailies (imported)"}));

    // Not a preset file: the fixed message, nothing added.
    store->setLangZh(true);
    dialogs.answerOpen({env.makeFile("notes.json", "hello")});
    // In Chinese the menu entries carry Chinese texts and are found by them.
    ui::menuAction(form->presetsMenu(), "导入预设…")->trigger();
    EXPECT_EQ(store->status(), "这不是 Brindlecove 预设文件。");
    EXPECT_EQ(store->presetNames().size(), 2);

    // A failed export reports the reason.
    dialogs.saveAnswers.push_back(env.path("missing/folder/x.json"));
    // The target folder does not exist, so the save fails and the status gives the reason.
    ui::menuAction(form->presetsMenu(), "导出预设…")->trigger();
    EXPECT_TRUE(store->status().startsWith("导出失败：")) << store->status().toStdString();
}

TEST_F(RulesFormTest, AnImportThatFailsSaysWhyAndWhatWasImported)
{
    PresetBundle bundle;
    for (const QString& name : {QString("A"), QString(300, u'B'), QString("C")})  // the long name cannot be written
        bundle.presets.insert(name, GUIPreset());
    const QString stopped = env.makeFile("in/bundle.json", bundle.encode());
    const struct {
        bool zh;
        QString file;
        QString statusStart;
    } cases[] = {
        {false, stopped, "Imported 1 of 3 preset(s); the others could not be saved: "},
        {true, stopped, "已导入 3 个预设中的 1 个；其余的无法保存："},
        {false, env.path("in/missing.json"), "Couldn't read the preset file: "},
        {true, env.path("in/missing.json"), "无法读取预设文件："},
    };
    // Each case expects its status beginning, a reason after it, and the language's full stop at
    // the end.
    for (const auto& c : cases) {
        store->setLangZh(c.zh);
        dialogs.answerOpen({c.file});
        ui::menuAction(form->presetsMenu(), c.zh ? "导入预设…" : "Import Presets…")->trigger();
        EXPECT_TRUE(store->status().startsWith(c.statusStart)) << store->status().toStdString();
        EXPECT_GT(store->status().size(), c.statusStart.size()) << "the reason is given";
        EXPECT_TRUE(store->status().endsWith(c.zh ? QString::fromUtf8("。") : QString(".")))
            << store->status().toStdString();
    }
}

TEST_F(RulesFormTest, ShowingThePanelRefreshesThePresetNames)
{
    form->hide();
    QDir().mkpath(store->presets().folder());
    // A preset file is written straight to the folder while the form is hidden; the Store knows
    // nothing of it yet.
    QFile f(store->presets().folder() + "/Night.gui.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(store->presets().current().toJson()).toJson());
    f.close();
    EXPECT_TRUE(store->presetNames().isEmpty());
    // Showing the form reads the preset folder again.
    form->show();
    EXPECT_EQ(store->presetNames(), QStringList({"Night"}));
}

TEST_F(RulesFormTest, TemplateWarningListsTokensTheFirstFileCannotResolve)
{
    auto* warning = form->findChild<QWidget*>("templateWarning");
    tick(toggle("Name from template"));
    type("%scene_%shot_%take", "");  // focus only
    store->editSections([](NameSections& s) { s.templateText = "%name_%xyz_%clip name_%Scene"; });
    // With no listed files there is nothing to check the tokens against, so no warning shows.
    EXPECT_FALSE(warning->isVisible()) << "no files, no warning";

    addFiles({"A001.mov", "B002.mov"});
    // Tokens are matched by case: "%scene" is known but "%Scene" is not, while "%clip name" counts
    // as known.
    EXPECT_EQ(form->unrecognizedTemplateTokens(), QStringList({"%xyz", "%Scene"}));
    ASSERT_TRUE(warning->isVisible());
    auto texts = [&] {
        QStringList out;
        for (QLabel* l : warning->findChildren<QLabel*>())
            out << l->text();
        return out.join("");
    };
    EXPECT_EQ(texts(), "Unrecognized: %xyz, %Scene (checked against the first file) — left as literal text.");
    // Unknown tokens stay as literal text, and the known "%clip name" resolves to nothing for this
    // file, which leaves the double underscore.
    EXPECT_EQ(preview(), "A001_%xyz__%Scene.mov");
    store->setLangZh(true);
    EXPECT_EQ(texts(), "无法识别：%xyz、%Scene（按第一个文件检查）—— 会按原文字显示。");
    QStringList help;
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text().startsWith(QString::fromUtf8("可用 token：")))
            help << l->text();
    ASSERT_EQ(help.size(), 1);
    EXPECT_TRUE(help[0].startsWith(QString::fromUtf8("可用 token：%scene %shot %take %title %author %keywords %city "
                                                     "%name %n %ext …（这一行的任意一列） … 以及 Bin")))
        << help[0].toStdString();

    // Only recognised tokens: no warning; section off: no warning.
    store->editSections([](NameSections& s) { s.templateText = "%name-%n"; });
    EXPECT_FALSE(warning->isVisible());
    // "%n" is the file's position counted from 1, so the second file gets "-2".
    EXPECT_EQ(preview(1), "B002-2.mov");
    store->editSections([](NameSections& s) {
        s.templateText = "%xyz";
        s.templateEnabled = false;
    });
    // With the template section off, unknown tokens give no warning.
    EXPECT_FALSE(warning->isVisible());
}

TEST_F(RulesFormTest, SectionsBindTheirFlagsAndKeepTheirTextWhileOff)
{
    addFiles({"clip.MOV"});
    tick(toggle("Change extension"));
    // The field keeps what was typed; the preview uses the extension without the space and the
    // dot.
    type("new extension, no dot", " .mp4");
    EXPECT_EQ(store->sections().extText, " .mp4");
    EXPECT_EQ(preview(), "clip.mp4");
    tick(toggle("Change extension"));
    EXPECT_FALSE(store->sections().extEnabled);
    // Switching the section off keeps its text, and the name returns to "clip.MOV".
    EXPECT_EQ(field("new extension, no dot")->text(), " .mp4");
    EXPECT_EQ(preview(), "clip.MOV");

    tick(toggle("Smart Rename (deliverable naming)"));
    EXPECT_TRUE(store->sections().smartRenameEnabled);
    auto* picker = form->findChild<SmartRenameStylePicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isEnabled());
}

TEST_F(RulesFormTest, RegexHelpOpensFromTheEditorAndClosesOnReturn)
{
    tick(toggle("Find && Replace"));
    auto* help = form->findChild<QToolButton*>("regexHelpButton");
    EXPECT_EQ(help->toolTip(), "Regex help & examples");
    ui::click(help);
    QDialog* sheet = form->regexHelp();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    QStringList pairs;
    for (QLabel* l : sheet->findChildren<QLabel*>("examplePair"))
        pairs << l->text();
    EXPECT_EQ(pairs, QStringList({"(\\d{4})(\\d{2})(\\d{2})  →  $1-$2-$3", "(\\w+)_(\\w+)  →  $2_$1",
                                  "\\d+  →  (empty)", ".*-  →  (empty)", "\\s+  →  _"}));
    const GUIPreset before = store->presets().current();
    QTest::keyClick(sheet, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Return closes the sheet, or it is gone altogether, and the preset is unchanged.
    EXPECT_TRUE(form->regexHelp() == nullptr || !form->regexHelp()->isVisible());
    EXPECT_EQ(store->presets().current().toJson(), before.toJson());

    // An empty replacement is said in the language shown.
    store->setLangZh(true);
    RegexHelpView zh;
    pairs.clear();
    for (QLabel* l : zh.findChildren<QLabel*>("examplePair"))
        pairs << l->text();
    // Two of the examples replace with nothing, and both say so in Chinese.
    EXPECT_EQ(pairs.filter(QString::fromUtf8("→  （空）")).size(), 2) << pairs.join('\n').toStdString();
}

// Every example the help sheet shows does what it says in the engine.
TEST_F(RulesFormTest, RegexHelpExamplesWorkInTheEngine)
{
    // The examples must come in the same order as the expected pairs.
    const QList<RegexHelpView::Example> examples = RegexHelpView::makeExamples();
    const QList<QPair<QString, QString>> expected = {
        {"clip_20240315.mov", "clip_2024-03-15.mov"},
        {"Scene_Take.mov", "Take_Scene.mov"},
        {"A001C002.mov", "AC.mov"},
        {"proj-reel-shot.mov", "shot.mov"},
        {"my  clip \tname.mov", "my_clip_name.mov"},
    };
    ASSERT_EQ(examples.size(), expected.size());
    for (int i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE(examples[i].description.toStdString());
        // Each example gets a fresh single file, so earlier renames do not carry over.
        addFiles({expected[i].first});
        store->editRules([&](RuleSettings& r) {
            r.findEnabled = true;
            r.useRegex = true;
            r.find = examples[i].find;
            r.replace = examples[i].replace;
        });
        EXPECT_EQ(preview(), expected[i].second);
    }
    // The token table's own example.
    EXPECT_EQ(RegexHelpView::makeTokens().size(), 12);
}

TEST_F(RulesFormTest, StylePickerSelectsAndReordersStyles)
{
    auto* picker = form->findChild<SmartRenameStylePicker*>();
    store->preview().smartFixCache().insert("x", "y");
    // Choosing the style that is already current still clears the Smart Fix memo.
    picker->selectStyle(SmartRenameStyle::finishing);  // already current: the memo still goes
    EXPECT_TRUE(store->preview().smartFixCache().isEmpty());

    // The chip at index 1 is POSTING in the starting order.
    StyleChip* posting = picker->chips().at(1);
    EXPECT_EQ(posting->text(), "POSTING");
    QTest::mouseClick(posting, Qt::LeftButton);
    EXPECT_EQ(store->sections().smartRenameStyle, SmartRenameStyle::posting);
    EXPECT_TRUE(picker->chips().at(1)->property("selected").toBool());

    auto styles = [&] {
        QStringList out;
        for (SmartRenameStyle s : store->smart().smartRenameStyleOrder)
            out << rawValue(s);
        return out;
    };
    // The dragged style takes the receiver's place: FINISHING out of [FINISHING, POSTING, EMAIL,
    // CUSTOM], then put at EMAIL's index 2, gives [POSTING, EMAIL, FINISHING, CUSTOM].
    EXPECT_TRUE(picker->moveStyle({"FINISHING"}, SmartRenameStyle::email));
    EXPECT_EQ(styles(), QStringList({"POSTING", "EMAIL", "FINISHING", "CUSTOM"}));
    // CUSTOM goes to EMAIL's index 1, which pushes EMAIL and FINISHING one down.
    EXPECT_TRUE(picker->moveStyle({"CUSTOM"}, SmartRenameStyle::email));
    EXPECT_EQ(styles(), QStringList({"POSTING", "CUSTOM", "EMAIL", "FINISHING"}));
    EXPECT_EQ(env.settings->value("smartRenameStyleOrder").toStringList(), styles());
    // The chips are rebuilt through the event loop before their texts are compared.
    QCoreApplication::processEvents();
    QStringList chipTexts;
    for (StyleChip* c : picker->chips())
        chipTexts << c->text();
    EXPECT_EQ(chipTexts, styles());

    // Refused: an empty payload, the receiver itself, and a style in the wrong case. The order and
    // the selected style stay.
    for (const QStringList& refused : {QStringList{}, QStringList{"EMAIL"}, QStringList{"finishing"}})
        EXPECT_FALSE(picker->moveStyle(refused, SmartRenameStyle::email));
    EXPECT_EQ(styles(), QStringList({"POSTING", "CUSTOM", "EMAIL", "FINISHING"}));
    EXPECT_EQ(store->sections().smartRenameStyle, SmartRenameStyle::posting);
}

TEST_F(RulesFormTest, AISectionSaysTheModelIsUnavailableAndFollowsARun)
{
    form->setAIServices({[] { return AIName::Availability::unavailable; }, {}});
    auto* message = form->findChild<QLabel*>("aiUnavailable");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "AI is currently unavailable.");
    store->setLangZh(true);
    EXPECT_EQ(message->text(), "AI 当前不可用。");
    // The section check boxes take on Chinese texts too.
    EXPECT_EQ(toggle("按模板命名")->text(), "按模板命名");

    auto* progress = form->findChild<QWidget*>("aiProgressGroup");
    EXPECT_FALSE(progress->isVisible());
    store->editActivity([](Activity& a) {
        a.aiBusy = true;
        a.aiProgress = "3/10";
    });
    // The progress group shows only while the run is busy, and it shows the progress text.
    EXPECT_TRUE(progress->isVisible());
    EXPECT_NE(ui::findByText<QLabel>(progress, "3/10"), nullptr);
    auto* stop = form->findChild<QPushButton*>("aiStop");
    EXPECT_EQ(stop->text(), "停止");
    // Stop sets the request flag and disables the button while it waits; its text follows the
    // language.
    ui::click(stop);
    EXPECT_TRUE(store->activity().aiStopRequested);
    EXPECT_EQ(stop->text(), "正在停止…");
    EXPECT_FALSE(stop->isEnabled());
    store->setLangZh(false);
    EXPECT_EQ(stop->text(), "Stopping…");
    // A new run clears the stop state, so the button is back to Stop and enabled.
    store->editActivity([](Activity& a) { a.aiBusy = false; });
    store->editActivity([](Activity& a) {
        a.aiBusy = true;
        a.aiStopRequested = false;
    });
    EXPECT_EQ(stop->text(), "Stop");
    EXPECT_TRUE(stop->isEnabled());
}

TEST_F(RulesFormTest, AISectionShowsItsControlsOnlyWhileTheModelCanAnswer)
{
    AIName::Availability state = AIName::Availability::available;
    int runs = 0;
    // The first service gives availability and the second starts a run for all files.
    form->setAIServices({[&] { return state; }, [&] { ++runs; }});
    auto* controls = form->findChild<QWidget*>("aiControls");
    EXPECT_TRUE(controls->isVisible());
    EXPECT_FALSE(form->findChild<QLabel*>("aiUnavailable")->isVisible());
    EXPECT_TRUE(form->findChild<QPushButton*>("aiServerSettings")->isVisible());  // settings stay at hand

    auto* suggest = form->findChild<QPushButton*>("aiSuggestAll");
    EXPECT_EQ(suggest->text(), "Suggest names for all");
    // Suggesting needs files and is disabled while a run is busy.
    EXPECT_FALSE(suggest->isEnabled());  // no files
    addFiles({"a.txt", "b.txt"});
    ASSERT_TRUE(suggest->isEnabled());
    ui::click(suggest);
    EXPECT_EQ(runs, 1);
    store->editActivity([](Activity& a) { a.aiBusy = true; });
    EXPECT_FALSE(suggest->isEnabled());
    store->editActivity([](Activity& a) { a.aiBusy = false; });

    QComboBox* lang = nullptr;
    // The last combo inside the AI controls is the naming language picker.
    for (QComboBox* c : controls->findChildren<QComboBox*>())
        lang = c;
    ASSERT_NE(lang, nullptr);
    QStringList expected;
    for (NameLang l : allCases<NameLang>())
        expected << rawValue(l);
    EXPECT_EQ(items(lang), expected);
    EXPECT_EQ(lang->width(), 170);
    choose(lang, rawValue(NameLang::japanese));
    EXPECT_EQ(store->sections().aiLang, NameLang::japanese);

    // The check row needs "Use AI names" on and at least one named file.
    auto* checkRow = form->findChild<QWidget*>("aiCheckRows");
    store->editItems([](QList<FileItem>& list) { list[0].aiName = QString("Invoice March"); });
    EXPECT_FALSE(checkRow->isVisible());
    tick(ui::findByText<QCheckBox>(controls, "Use AI names"));
    EXPECT_TRUE(store->sections().useAIName);
    EXPECT_TRUE(checkRow->isVisible());
    // None clears useAI only for files that have an AI name; the name itself stays.
    ui::click(ui::findByText<QPushButton>(checkRow, "None"));
    EXPECT_FALSE(store->items()[0].useAI);
    EXPECT_TRUE(store->items()[1].useAI);  // no AI name: untouched
    EXPECT_EQ(store->items()[0].aiName, QString("Invoice March"));
    ui::click(ui::findByText<QPushButton>(checkRow, "All"));
    EXPECT_TRUE(store->items()[0].useAI);
    store->editItems([](QList<FileItem>& list) { list[0].aiName.reset(); });
    // Once no file has an AI name, the check row hides again.
    EXPECT_FALSE(checkRow->isVisible());

    store->setLangZh(true);
    EXPECT_EQ(suggest->text(), "为全部生成名称");
    EXPECT_NE(ui::findByText<QCheckBox>(controls, "使用 AI 名称"), nullptr);
    EXPECT_NE(ui::findByText<QLabel>(controls, "命名语言"), nullptr);
    EXPECT_NE(ui::findByText<QLabel>(
                  controls,
                  "由 http://127.0.0.1:8080 上的模型服务根据每个文件内容生成（文本与 PDF）。下方规则仍会叠加。"),
              nullptr);
    store->editItems([](QList<FileItem>& list) { list[0].aiName = QString("Invoice March"); });
    EXPECT_NE(ui::findByText<QLabel>(checkRow, "勾选要应用的文件："), nullptr);
    EXPECT_NE(ui::findByText<QPushButton>(checkRow, "全不选"), nullptr);

    // Availability is read again on the next Store change, here the language switch, which swaps
    // the controls for the download message.
    state = AIName::Availability::notReady;
    store->setLangZh(false);
    EXPECT_FALSE(controls->isVisible());
    EXPECT_EQ(form->findChild<QLabel*>("aiUnavailable")->text(), "AI model is still downloading. Try again later.");
}

// AI names switched on keep driving the preview while the server is away: their switch stays
// within reach, and turning it off hides it again.
TEST_F(RulesFormTest, AINamesInUseKeepTheirSwitchWhileTheServerIsAway)
{
    AIName::Availability state = AIName::Availability::available;
    form->setAIServices({[&] { return state; }, {}});
    auto* inUse = form->findChild<QCheckBox*>("aiInUseWhileUnavailable");
    ASSERT_NE(inUse, nullptr);
    store->editSections([](NameSections& s) { s.useAIName = true; });
    // While the AI controls are shown they carry the use switch, so the separate one stays hidden.
    EXPECT_FALSE(inUse->isVisible());  // the naming controls hold the switch
    EXPECT_NE(ui::findByText<QLabel>(form.get(), "From the model server at http://127.0.0.1:8080, using each file's "
                                                 "content (text & PDF). Rules below still apply."),
              nullptr);

    state = AIName::Availability::notEnabled;
    // An empty edit is enough to make the form read availability again.
    store->editSections([](NameSections&) {});
    EXPECT_FALSE(form->findChild<QWidget*>("aiControls")->isVisible());
    ASSERT_TRUE(inUse->isVisible());
    EXPECT_TRUE(inUse->isChecked());
    // Unticking the separate switch turns AI names off, and with nothing in use it hides.
    tick(inUse);
    EXPECT_FALSE(store->sections().useAIName);
    EXPECT_FALSE(inUse->isVisible());
}

TEST_F(RulesFormTest, ChineseLabelsReplaceTheEnglishOnes)
{
    store->setLangZh(true);
    EXPECT_NE(ui::findByText<QCheckBox>(form.get(), "查找替换"), nullptr);
    tick(toggle("查找替换"));
    EXPECT_NE(field("查找"), nullptr);
    EXPECT_NE(field("替换为"), nullptr);
    EXPECT_EQ(ui::menuTexts(form->presetsMenu()).first(), "保存预设");
    EXPECT_EQ(form->card(BatchRuleKind::remove)->handle()->toolTip(), "拖动以调整顺序");
    EXPECT_EQ(picker(BatchRuleKind::sequentialNumber, "upper")->itemText(0), "1, 2, 3");
}

}  // namespace

TEST_F(RulesFormTest, AIServerSettingsAskBeforeFileContentsLeaveTheComputer)
{
    auto* link = form->findChild<QPushButton*>("aiServerSettings");
    ASSERT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(), "AI Server Settings…");
    ui::click(link);
    auto* dialog = form->findChild<AIServerDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->addressField()->text(), "http://127.0.0.1:8080");

    // Not a loopback address, yet one that never leaves this machine if a probe reaches it.
    dialog->addressField()->setText("http://0.0.0.0:9");
    // The queued alert answer picks the first button, Cancel, so nothing is saved.
    dialogs.answerAlert(0);  // Cancel
    EXPECT_FALSE(dialog->commit());
    ASSERT_EQ(dialogs.alerts.size(), 1);
    EXPECT_EQ(dialogs.alerts[0].message, "Send file contents to another computer?");
    EXPECT_FALSE(env.settings->stringValue("aiServerAddress"));

    dialogs.answerAlert(1);  // Use This Address
    EXPECT_TRUE(dialog->commit());
    EXPECT_EQ(env.settings->stringValue("aiServerAddress"), "http://0.0.0.0:9");
    // Confirming stores the address and marks it as confirmed for sending file contents.
    EXPECT_EQ(AIName::serverConfig().confirmedRemote, "http://0.0.0.0:9");

    // The address is trimmed, and a local address saves with no further alert.
    dialog->addressField()->setText(" http://localhost:11434 ");
    dialog->modelField()->setText("llama3.2");
    EXPECT_TRUE(dialog->commit());
    EXPECT_EQ(dialogs.alerts.size(), 2);  // a local address is not asked about
    EXPECT_EQ(ModelServerConfig::load(*env.settings).model, "llama3.2");
    EXPECT_EQ(AIName::serverConfig().address, "http://localhost:11434");
}

TEST_F(RulesFormTest, SuggestNamesForAllNamesTheFilesAndTheNamesCanBeApplied)
{
    // The fake server answers with the prompt text after its first line, trimmed and followed by "
    // Notes", in quotes; for "a.txt" the file's text "Budget" gives "Budget Notes".
    FakeModelServer server(FakeModelServer::answering([](const FakeRequest& r) {
        const QString prompt = QJsonDocument::fromJson(r.body)["messages"][1]["content"].toString();
        return "\"" + prompt.section('\n', 1).trimmed() + " Notes\"";
    }));
    ModelServerConfig config;
    config.address = server.address();
    AIName::setServerConfig(config);
    const auto available = [] { return AIName::Availability::available; };
    store->aiRunner().setServices({available, {}, {}});
    form->setAIServices({available, {}});
    store->setItems(
        {FileItem::file(env.makeFile("a.txt", "Budget")), FileItem::file(env.makeFile("b.txt", "Casting"))});

    QEventLoop loop;
    QObject::connect(&store->aiRunner(), &AINamingRunner::finished, &loop, &QEventLoop::quit);
    // The loop ends when the runner finishes, or after 20 seconds at most.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    ui::click(form->findChild<QPushButton*>("aiSuggestAll"));
    // Progress shows while the run is under way.
    EXPECT_TRUE(form->findChild<QWidget*>("aiProgressGroup")->isVisible());
    loop.exec();
    EXPECT_EQ(store->status(), "AI named 2 file(s).");
    EXPECT_TRUE(form->findChild<QWidget*>("aiCheckRows")->isVisible());
    // The quotes around the model's answer are not part of the name.
    EXPECT_EQ(preview(0), "Budget Notes.txt");

    // Applying renames both files on disk to their AI names.
    store->renamer().applyInScope({});
    EXPECT_TRUE(QFile::exists(env.path("Budget Notes.txt")));
    EXPECT_TRUE(QFile::exists(env.path("Casting Notes.txt")));
}

namespace {
// The application's start: editors of switched-off rules wait for the first frame, and are then
// built as they would have been at once, in the language and with the text of that moment.
TEST(RulesFormFirstFrame, SwitchedOffEditorsAreBuiltAfterTheFirstFrameAsTheyWouldBeAtOnce)
{
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    FakeDialogs dialogs;
    store->editRules([](RuleSettings& r) { r.prefixText = "Day1_"; });
    // Holding the first frame keeps switched-off editors from being built.
    FirstPaint::hold();
    RulesForm form(*store, dialogs);
    form.resize(520, 1400);
    form.show();
    const auto fields = [&form] { return form.findChildren<QLineEdit*>().size(); };
    // Every rule is off by default, so no line edit exists yet.
    EXPECT_EQ(fields(), 0);
    // Switched on before the frame: built at once.
    store->editRules([](RuleSettings& r) { r.suffixEnabled = true; });
    EXPECT_EQ(fields(), 1);

    // Changes made before the frame must be in the editors built afterwards.
    store->setLangZh(true);
    store->editRules([](RuleSettings& r) { r.prefixText = "Day2_"; });
    FirstPaint::painted();
    QCoreApplication::processEvents();
    EXPECT_GT(fields(), 1);
    QLineEdit* prefix = nullptr;
    for (QLineEdit* e : form.card(BatchRuleKind::prefix)->findChildren<QLineEdit*>())
        prefix = e;
    ASSERT_NE(prefix, nullptr);
    // The prefix editor carries the newest text and a Chinese placeholder, and it stays hidden
    // because its rule is off.
    EXPECT_EQ(prefix->text(), "Day2_");
    EXPECT_EQ(prefix->placeholderText(), "前缀");
    EXPECT_FALSE(prefix->isVisible());
    store->setLangZh(false);
    // Editors built late still follow later language changes.
    EXPECT_EQ(prefix->placeholderText(), "prefix");
}
}  // namespace
