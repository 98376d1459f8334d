// What passes over the rules panel must not change a rule: wheel turns, card drags, files.
#include "../../app/shell_fixture.h"
#include "batch/rules/rule_card.h"
#include "batch/rules/rules_form.h"
#include "presets/presets.h"
#include "smartrename/smart_rename_style_picker.h"
#include "ui_events.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {
// Fixture for the rules panel tests. It turns on every rule card and every name section so that
// all of their menus and steppers are laid out. It then shows the window at 1200 by 760, and the
// wheel test needs the scroll area to be able to scroll at that size.
struct RulesPanel : ShellFixture {
    RulesForm* form = nullptr;
    QScrollArea* area = nullptr;

    RulesPanel()
    {
        // Enabling every rule keeps its card's controls visible. The wheel test skips hidden
        // controls and still has to reach at least eight visible ones.
        store->editRules([](RuleSettings& r) {
            r.findEnabled = r.delBeforeEnabled = r.delAfterEnabled = r.removeEnabled = r.truncEnabled = true;
            r.prefixEnabled = r.suffixEnabled = r.numberEnabled = r.dateEnabled = true;
        });
        store->editSections([](NameSections& s) { s.templateEnabled = s.smartRenameEnabled = s.extEnabled = true; });
        window->resize(1200, 760);
        showActive();
        form = window->findChild<RulesForm*>();
        // Found by object name. If no widget matches, area stays null, and the wheel test asserts
        // it before use.
        area = window->findChild<QScrollArea*>("rulesArea");
    }
    // Serialises the current preset to JSON bytes. Any change to any rule setting then shows up as
    // a byte difference between two snapshots.
    QByteArray rules() const { return QJsonDocument(store->presets().current().toJson()).toJson(); }
    // The first line edit under the Find/Replace card's box. The drop tests use it as a text
    // target and expect it to stay empty.
    QLineEdit* findField() const { return form->card(BatchRuleKind::findReplace)->box()->findChild<QLineEdit*>(); }
};
}  // namespace

TEST(RulesPanelWheel, TurnsOverMenusAndSteppersScrollThePanelAndChangeNoRule)
{
    RulesPanel p;
    ASSERT_TRUE(p.form && p.area);
    QScrollBar* bar = p.area->verticalScrollBar();
    // Fails early if the panel cannot scroll, because the scroll check in the loop would then
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // Every combo box and spin box in the form. Each of them would change a value if it took a
    // wheel turn.
    QList<QWidget*> controls;
    for (QComboBox* c : p.form->findChildren<QComboBox*>())
        controls << c;
    for (QSpinBox* s : p.form->findChildren<QSpinBox*>())
        controls << s;
    const QByteArray before = p.rules();
    int tried = 0;
    for (QWidget* c : controls) {
        if (!c->isVisible())
            continue;
        ++tried;
        // Parks the bar in mid-range before each control. A turn in either direction can then move
        // it, which it might not do at the top or bottom.
        bar->setValue(bar->maximum() / 2);
        // The three turns add up to one notch. The panel therefore ends away from the parked value
        // even if it scrolls for each of them.
        for (int notches : {1, -1, -1})
            ui::wheel(c, notches);
        // On failure, the message names the control's class and object name, so the control that
        // changed a rule can be told apart.
        EXPECT_EQ(p.rules(), before) << c->metaObject()->className() << " " << c->objectName().toStdString();
        EXPECT_NE(bar->value(), bar->maximum() / 2) << "the panel did not scroll";
    }
    // Keeps the test from passing by skipping every control as invisible.
    EXPECT_GE(tried, 8);

    // A control the user has clicked into still takes the wheel.
    QComboBox* caseMenu = p.form->card(BatchRuleKind::caseRule)->findChild<QComboBox*>();
    // Once focused, the Case menu takes the turn itself, so this time the rule snapshot must
    // differ.
    caseMenu->setFocus();
    ui::wheel(caseMenu, -1);
    EXPECT_NE(p.rules(), before);
}

TEST(RulesPanelDrops, FilesDroppedAnywhereInTheRulesColumnAreListed)
{
    RulesPanel p;
    // Five drop targets: a text field inside a card, a whole card, a card's drag handle, a
    // stepper, and the form itself.
    QWidget* targets[] = {p.findField(), p.form->card(BatchRuleKind::prefix),
                          p.form->card(BatchRuleKind::prefix)->handle(),
                          p.form->card(BatchRuleKind::truncate)->findChild<QSpinBox*>(), p.form};
    int n = 0;
    for (QWidget* target : targets) {
        // Each target gets its own new file, numbered from 1. After the nth drop, exactly n items
        // are listed.
        const QString file = p.env.makeFile(QStringLiteral("in/clip%1.mov").arg(++n));
        EXPECT_TRUE(ui::dropUrls(target, {QUrl::fromLocalFile(file)})) << target->metaObject()->className();
        (void)QTest::qWaitFor([&] { return p.store->items().size() == n; }, 30000);
        ASSERT_EQ(p.store->items().size(), n) << target->metaObject()->className();
        EXPECT_EQ(p.store->items().last().url, file);
    }
    // A file dropped on the text field must not be typed into it as a path.
    EXPECT_EQ(p.findField()->text(), "");
    EXPECT_EQ(p.store->rules().find, "");
}

TEST(RulesPanelDrops, ACardDraggedOverATextFieldMovesTheCardAndTypesNothing)
{
    RulesPanel p;
    QLineEdit* find = p.findField();
    // The payload comes from the prefix card's handle. The test deletes it itself once both events
    // have been sent.
    QMimeData* mime = p.form->card(BatchRuleKind::prefix)->handle()->makeMimeData();
    QDragEnterEvent enter(find->rect().center(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(find, &enter);
    EXPECT_TRUE(enter.isAccepted());  // by the card around the field
    QDropEvent drop(QPointF(find->rect().center()), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(find, &drop);
    delete mime;
    EXPECT_EQ(find->text(), "");
    EXPECT_EQ(p.store->rules().find, "");
    // The drop moved the prefix card to the front of the rule order instead of listing a file or
    // typing into the field.
    EXPECT_EQ(p.store->rules().batchRuleOrder.first(), BatchRuleKind::prefix);
    EXPECT_TRUE(p.store->items().isEmpty());
}

TEST(RulesPanelDrops, CardsAndChipsTakeOnlyTheirOwnDrags)
{
    RulesPanel p;
    RuleCard* card = p.form->card(BatchRuleKind::caseRule);
    auto* picker = p.form->findChild<SmartRenameStylePicker*>();
    ASSERT_TRUE(picker);
    // The target chip is the last one, while the chip drag below carries the first chip's style. A
    // chip therefore accepts a chip drag that did not come from itself.
    StyleChip* chip = picker->chips().last();
    QMimeData text;
    text.setText(QStringLiteral("prefix"));
    QMimeData chipDrag;
    chipDrag.setData("application/x-brindlecove-style-chip", rawValue(picker->chips().first()->style()).toUtf8());
    QMimeData* cardDrag = p.form->card(BatchRuleKind::prefix)->handle()->makeMimeData();
    // Each row holds a target, a payload and whether that target should accept it. A card takes
    // only card drags, a chip takes only chip drags, and both refuse plain text.
    const struct {
        QWidget* target;
        const QMimeData* mime;
        bool accepted;
    } cases[] = {
        {card, &text, false}, {card, &chipDrag, false}, {card, cardDrag, true},
        {chip, &text, false}, {chip, cardDrag, false},  {chip, &chipDrag, true},
    };
    for (const auto& c : cases) {
        QDragEnterEvent enter(c.target->rect().center(), Qt::MoveAction, c.mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c.target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted)
            << c.target->metaObject()->className() << " " << c.mime->formats().join(',').toStdString();
    }
    delete cardDrag;
}

TEST(RulesPanelPresets, ANameIsTrimmedAndABlankNameSavesNothing)
{
    RulesPanel p;
    // Switches to Chinese so the status text and the prompt's button texts can be checked in that
    // language.
    p.store->setLangZh(true);
    p.dialogs.promptAnswers.push_back(QString("  Trips  "));
    p.form->savePreset();
    EXPECT_EQ(p.store->presetNames(), QStringList{"Trips"});
    EXPECT_EQ(p.store->status(), "已保存预设：Trips。");
    ASSERT_EQ(p.dialogs.prompts.size(), 1);
    EXPECT_EQ(p.dialogs.prompts[0].okText, "好");
    EXPECT_EQ(p.dialogs.prompts[0].cancelText, "取消");

    // A whitespace-only answer saves nothing. The list stays as it was, and so does the status
    // from the first save.
    p.dialogs.promptAnswers.push_back(QString(" \t\n "));
    p.form->savePreset();
    EXPECT_EQ(p.store->presetNames(), QStringList{"Trips"});
    EXPECT_EQ(p.store->status(), "已保存预设：Trips。");
}
