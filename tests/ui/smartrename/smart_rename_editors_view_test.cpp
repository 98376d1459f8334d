// The Custom rules group (naming layout and cut types) and the Teach Word Split popup, driven
// through their widgets.
#include "common/disclosure_group.h"
#include "common/drag_chip.h"
#include "common/segmented_control.h"
#include "platform/settings.h"
#include "root/store.h"
#include "smartrename/cut_type_editor.h"
#include "smartrename/naming_layout_editor.h"
#include "smartrename/smart_rename_editors.h"
#include "smartrename/smart_rename_style_picker.h"
#include "smartrename/smart_rename_toolbar.h"
#include "smartrename/smart_rename_view.h"
#include "smartrename/teach_word_popup.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Kind = SmartRename::CustomNamingConfig::SectionKind;

// Members are initialised in declaration order: env first, then the store made from it, then the
// dialogs, then a view bound to both. Destruction runs in reverse, so the view goes before the
// store and dialogs it refers to.
struct EditorsFixture {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    FakeDialogs dialogs;
    std::unique_ptr<SmartRenameView> view = std::make_unique<SmartRenameView>(*store, dialogs);
    // Dereferences the view's naming editor without a null check, so every test that uses naming()
    // or cutTypes() relies on the view having built both editors in its constructor.
    NamingLayoutEditor& naming() { return *view->namingEditor(); }
    CutTypeEditor& cutTypes() { return *naming().cutTypeEditor(); }
    const SmartSettings& smart() { return store->smart(); }
    // The style is chosen before the group is expanded, because the group is shown only while the
    // custom style is selected.
    void chooseCustom()
    {
        view->findChild<SmartRenameStylePicker*>()->selectStyle(SmartRenameStyle::custom);
        view->customRulesGroup()->setExpanded(true);
    }
    // Reads the chip labels in their on-screen order, so one list comparison checks both the order
    // and the language of the labels.
    QStringList chipTexts()
    {
        QStringList out;
        for (DragChip* c : naming().sectionChips())
            out << c->text();
        return out;
    }
    // Simulates a drop without a real drag: a MIME payload is sent to the chip at index onto as a
    // drag-enter and then a drop. The result is whether the drop was accepted. The tests expect
    // "code" dropped on the Code chip and the label "Version" to be refused, while "cutType"
    // dropped on slot 0 moves Type to the front.
    bool dropChip(const QString& payload, int onto)
    {
        QMimeData mime;
        mime.setData("application/x-brindlecove-section-chip", payload.toUtf8());
        DragChip* target = naming().sectionChips().at(onto);
        QDragEnterEvent enter(target->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event synchronously, so the acceptance flag can be read as soon
        // as the call returns. processEvents then lets any queued relayout run before the chips
        // are read again.
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(target->rect().center()), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }
};

// The group stays hidden until the custom style is picked. After another style and then custom
// again, it comes back collapsed but keeps edits made earlier.
TEST(SmartRenameCustomRules, ShownOnlyForCustomAndCollapsedWhenItComesBack)
{
    EditorsFixture f;
    f.view->show();
    EXPECT_FALSE(f.view->customRulesGroup()->isVisible());
    f.chooseCustom();
    EXPECT_TRUE(f.view->customRulesGroup()->isVisible());
    // A chip that was selected reads in the normal text colour again once another is picked.
    StyleChip* finishing = f.view->findChild<SmartRenameStylePicker*>()->chips().first();
    EXPECT_FALSE(finishing->property("selected").toBool());
    EXPECT_TRUE(
        finishing->styleSheet().contains("color: " + QApplication::palette().color(QPalette::WindowText).name()))
        << finishing->styleSheet().toStdString();
    EXPECT_TRUE(f.naming().isVisible());
    // Typing appends to the existing separator: with "_" already in the field, typing "-" leaves
    // "_-", which is still there after the style round trip.
    ui::typeText(f.naming().separatorField(), "-");
    f.view->findChild<SmartRenameStylePicker*>()->selectStyle(SmartRenameStyle::posting);
    EXPECT_FALSE(f.view->customRulesGroup()->isVisible());
    f.view->findChild<SmartRenameStylePicker*>()->selectStyle(SmartRenameStyle::custom);
    EXPECT_TRUE(f.view->customRulesGroup()->isVisible());
    EXPECT_FALSE(f.view->customRulesGroup()->isExpanded());
    EXPECT_EQ(f.naming().separatorField()->text(), "_-");
}

TEST(SmartRenameCustomRules, LayoutControlsWriteAtOnceAndChipsMove)
{
    EditorsFixture f;
    f.chooseCustom();
    f.view->show();
    NamingLayoutEditor& n = f.naming();
    // Select-all followed by Backspace empties the field first, so the separator ends up exactly "
    // - " rather than "_ - ".
    n.separatorField()->selectAll();
    QTest::keyClick(n.separatorField(), Qt::Key_Backspace);
    ui::typeText(n.separatorField(), " - ");
    // The prefix is cleared, then Backspace is pressed on the empty field, then "v" is typed and
    // deleted. The field must end empty and the empty value must still be written.
    n.versionPrefixField()->clear();
    n.versionPrefixField()->setFocus();
    QTest::keyClick(n.versionPrefixField(), Qt::Key_Backspace);
    ui::typeText(n.versionPrefixField(), "v");
    QTest::keyClick(n.versionPrefixField(), Qt::Key_Backspace);
    // In the case picker, segment 1 maps to upperCase. includeCodeBox starts checked and
    // spaceSpotBox unchecked, so one click on each gives false and true.
    ui::click(n.casePicker()->segment(1));
    ui::click(n.includeCodeBox());
    ui::click(n.spaceSpotBox());
    SmartRename::CustomNamingConfig expected;
    expected.separator = " - ";
    expected.versionPrefix = "";
    expected.caseStyle = SmartRename::CustomNamingConfig::CaseStyle::upperCase;
    expected.includeProductionCode = false;
    expected.spotNameSpaced = true;
    EXPECT_EQ(f.smart().customNamingConfig, expected);
    // The same value must reach both the store and the encoded settings entry, which shows each
    // control writes immediately with no separate save step.
    EXPECT_EQ(SmartRename::CustomNamingConfig::decode(*f.env.settings->dataValue("customNamingConfig")), expected);

    EXPECT_EQ(f.chipTexts(), QStringList({"Code", "Spot Name", "Type", "Timing", "Version"}));
    EXPECT_FALSE(f.dropChip("code", 0));
    EXPECT_FALSE(f.dropChip("Version", 0));
    EXPECT_TRUE(f.dropChip("cutType", 0));
    EXPECT_EQ(f.chipTexts(), QStringList({"Type", "Code", "Spot Name", "Timing", "Version"}));
    // Switching language relabels the chips but keeps the order produced by the drop.
    f.store->setLangZh(true);
    EXPECT_EQ(f.chipTexts(), QStringList({"片型", "代码", "片名", "时长", "版本号"}));
    ui::click(n.resetOrderButton());
    EXPECT_EQ(f.chipTexts(), QStringList({"代码", "片名", "片型", "时长", "版本号"}));
    // After the order is reset, the store's order must equal allSections(), so the expectation now
    // sets that order explicitly.
    expected.sectionOrder = SmartRename::CustomNamingConfig::allSections();
    EXPECT_EQ(f.smart().customNamingConfig, expected);
}

TEST(SmartRenameCustomRules, VariantsFieldKeepsWhatIsTypedUntilEditingFinishes)
{
    EditorsFixture f;
    f.chooseCustom();
    f.view->show();
    CutTypeEditor& c = f.cutTypes();
    // The editor starts with 11 rows. The add button appends a twelfth row, and the test edits
    // that last row.
    ASSERT_EQ(c.rows().size(), 11);
    ui::click(c.addButton());
    ASSERT_EQ(c.rows().size(), 12);
    const CutTypeEditor::Row row = c.rows().last();
    // The trailing space in "Lift " is kept in the stored canonical name, unlike the spaces in the
    // variants.
    ui::typeText(row.name, "Lift ");
    row.variants->setFocus();
    // While typing, the field keeps the raw text. The store, though, already holds the parsed
    // list: "sizzle ,  szl, " is split on commas, trimmed and upper-cased, and the empty final
    // item is dropped, giving SIZZLE and SZL.
    ui::typeText(row.variants, "sizzle ,  szl, ");
    EXPECT_EQ(row.variants->text(), "sizzle ,  szl, ");  // nothing eaten while typing
    EXPECT_EQ(f.smart().customCutTypes.last().variants, QStringList({"SIZZLE", "SZL"}));
    EXPECT_EQ(f.smart().customCutTypes.last().canonical, "Lift ");
    ui::typeText(row.variants, "lift");
    EXPECT_EQ(f.smart().customCutTypes.last().variants, QStringList({"SIZZLE", "SZL", "LIFT"}));
    // Return ends the edit and rewrites the field in its normalised form, comma plus one space
    // between upper-case variants.
    QTest::keyClick(row.variants, Qt::Key_Return);
    EXPECT_EQ(row.variants->text(), "SIZZLE, SZL, LIFT");
    const auto stored = SmartRename::decodeCutTypes(*f.env.settings->dataValue("customCutTypes"));
    EXPECT_EQ(stored, f.smart().customCutTypes);

    // Removing the first row makes "Tsr" the first stored cut type. Events are processed before
    // the rows are counted again.
    ui::click(c.rows().first().remove);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.rows().size(), 11);
    EXPECT_EQ(f.smart().customCutTypes.first().canonical, "Tsr");
    // Reset brings back the 11 built-in rows, with "Trlr" first and the digital trailer variants
    // last.
    ui::click(c.resetButton());
    EXPECT_EQ(c.rows().size(), 11);
    EXPECT_EQ(c.rows().first().name->text(), "Trlr");
    EXPECT_EQ(c.rows().last().variants->text(), "DIGITALTRAILER, DIGITALTRLR, DIGTRLR, DTRLR");
}

TEST(SmartRenameTeach, PopupSavesForgetsAndRecognisesAgain)
{
    EditorsFixture f;
    f.view->show();
    // The pasted name holds the unknown word, so saving a split for it must change the recognised
    // spot name.
    f.view->inputEditor()->setPlainText("ABC_zorblax_V1");
    ui::click(f.view->toolbar()->teachButton());
    TeachWordPopup& p = *f.view->teachPopup();
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.saveButton()->isEnabled());
    // The taught-words list is hidden while nothing has been taught.
    EXPECT_FALSE(p.taughtList()->isVisibleTo(&p));
    ui::typeText(p.wordField(), " zorblax ");
    // A split field holding only blanks keeps Save disabled, and Return there stores nothing.
    ui::typeText(p.splitField(), "   ");
    EXPECT_FALSE(p.saveButton()->isEnabled());
    QTest::keyClick(p.splitField(), Qt::Key_Return);
    EXPECT_TRUE(f.smart().learnedWordSplits.isEmpty());
    ui::typeText(p.splitField(), "Zor  Blax");
    EXPECT_TRUE(p.saveButton()->isEnabled());
    QTest::keyClick(p.splitField(), Qt::Key_Return);  // Return only ends the edit
    EXPECT_TRUE(f.smart().learnedWordSplits.isEmpty());
    ui::click(p.saveButton());
    // The saved key is the word trimmed and upper-cased ("ZORBLAX"). The split "Zor  Blax" is
    // stored as two words with the double space dropped.
    EXPECT_EQ(f.smart().learnedWordSplits.value("ZORBLAX"), QStringList({"Zor", "Blax"}));
    EXPECT_TRUE(p.wordField()->text().isEmpty());
    EXPECT_TRUE(p.splitField()->text().isEmpty());
    ASSERT_EQ(f.smart().smartRenameRows.size(), 1);
    // Saving re-runs recognition on the pasted text, so the one row's spot name becomes the joined
    // split "ZorBlax".
    EXPECT_EQ(f.smart().smartRenameRows.first().spotName, "ZorBlax");

    f.store->smartEditors().teachWord("1up", "One Up");
    f.store->smartEditors().teachWord("Alpha", "Al Pha");
    // Words taught through the store also appear in the open popup. The keys are listed in sorted
    // order, not in the order they were taught.
    EXPECT_EQ(p.listedKeys(), QStringList({"1UP", "ALPHA", "ZORBLAX"}));
    EXPECT_TRUE(p.taughtList()->isVisibleTo(&p));
    for (const char* key : {"1UP", "ALPHA", "ZORBLAX"}) {
        // Each removal is followed by processEvents so the list is rebuilt before the next key's
        // button is looked up.
        ui::click(p.removeButton(key));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(f.smart().learnedWordSplits.isEmpty());
    EXPECT_FALSE(p.taughtList()->isVisibleTo(&p));
    // Once every split is forgotten, the row is recognised again without the taught split.
    EXPECT_NE(f.smart().smartRenameRows.first().spotName, "ZorBlax");

    // Opening again starts with empty fields.
    ui::typeText(p.wordField(), "x");
    // The popup is hidden with text still in the word field, so reopening it from the toolbar must
    // clear that field.
    p.hide();
    ui::click(f.view->toolbar()->teachButton());
    EXPECT_TRUE(p.wordField()->text().isEmpty());
}

}  // namespace
