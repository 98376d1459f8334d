// The tab's actions on the results: variants (manager, toolbar and row menus), Apply Rename,
// and the hand-off to the Email tab; and pictures of the whole tab.
#include "common/disclosure_group.h"
#include "common/icons.h"
#include "files/history.h"
#include "platform/settings.h"
#include "presets/presets.h"
#include "root/store.h"
#include "smartrename/naming_layout_editor.h"
#include "smartrename/smart_rename_editors.h"
#include "smartrename/smart_rename_results_model.h"
#include "smartrename/smart_rename_style_picker.h"
#include "smartrename/smart_rename_toolbar.h"
#include "smartrename/smart_rename_view.h"
#include "smartrename/smart_variants.h"
#include "smartrename/teach_word_popup.h"
#include "smartrename/variants_section.h"
#include "test_support.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the store exists before the view that takes it and
// the dialogs by reference, and on teardown the view goes first. The screenshot test swaps in a
// new view over the same store and dialogs.
struct ActionsFixture {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    FakeDialogs dialogs;
    std::unique_ptr<SmartRenameView> view = std::make_unique<SmartRenameView>(*store, dialogs);
    SmartRenameToolbar& bar() { return *view->toolbar(); }
    VariantsSection& variants() { return *view->variantsSection(); }
    // Reads the rows the store holds, not the model's copy, so assertions see what the store
    // keeps.
    const QList<SmartRenameRow>& rows() const { return store->smart().smartRenameRows; }
    // Rows come from the view's own path: the text goes into the input editor and the toolbar's
    // Recognize button is clicked. The tests give one name per line.
    void pasteAndRecognize(const QString& text)
    {
        view->inputEditor()->setPlainText(text);
        ui::click(bar().recognizeButton());
    }
    // Clicks the centre of the cell's rectangle on the viewport, so the view's own mouse handling
    // runs rather than a direct model call.
    void clickCell(int row, int column)
    {
        QTableView* table = view->resultsView();
        const QRect cell = table->visualRect(view->resultsModel()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Turns the suffix rule on with the given text. The tests use this to give Batch Rules
    // something switched on before saving or applying a variant.
    void suffixRule(const QString& text)
    {
        store->editRules([&](RuleSettings& r) {
            r.suffixEnabled = true;
            r.suffixText = text;
        });
    }
};

TEST(SmartRenameVariantsView, ManagerSavesRenamesAppliesAndDeletes)
{
    ActionsFixture f;
    f.view->show();
    f.view->variantsGroup()->setExpanded(true);
    ui::click(f.variants().saveButton());
    // With nothing switched on, Save stops at this status before asking for a name, so no prompt
    // is recorded.
    EXPECT_EQ(f.store->status(), "Batch Rules has nothing switched on — turn some rules on first.");
    EXPECT_TRUE(f.dialogs.prompts.isEmpty());

    f.suffixRule("_Web");
    // The queued answer has spaces on both sides; the row below shows "Web", so the saved name is
    // trimmed.
    f.dialogs.promptAnswers.push_back(QString(" Web "));
    ui::click(f.variants().saveButton());
    ASSERT_EQ(f.dialogs.prompts.size(), 1);
    EXPECT_EQ(f.dialogs.prompts.first().title, "Save variant");
    EXPECT_EQ(f.dialogs.prompts.first().message, "Name this variant:");
    ASSERT_EQ(f.variants().rows().size(), 1);
    const VariantsSection::Row row = f.variants().rows().first();
    EXPECT_EQ(row.name->text(), "Web");
    EXPECT_EQ(row.summary->text(), "suffix _Web");
    // Apply stays off while there are no results to apply it to.
    EXPECT_FALSE(row.apply->isEnabled());

    // Typing keeps the name in memory; finishing the edit writes it.
    row.name->setFocus();
    row.name->selectAll();
    ui::typeText(row.name, "Online");
    // While typing, the store already holds "Online" but the settings still hold "Web"; only
    // Return writes the new name.
    EXPECT_EQ(f.store->smart().smartVariants.first().name, "Online");
    EXPECT_EQ(decodeSmartVariants(*f.env.settings->dataValue("smartVariants"))->first().name, "Web");
    QTest::keyClick(row.name, Qt::Key_Return);
    EXPECT_EQ(decodeSmartVariants(*f.env.settings->dataValue("smartVariants"))->first().name, "Online");
    EXPECT_EQ(f.variants().rows().first().name, row.name);  // the row was not rebuilt under the cursor

    f.pasteAndRecognize("ABC_Spot_:30_V1\nXYZ_Other_:15_V2");
    // Recognizing two names gives rows, and Apply turns on.
    EXPECT_TRUE(row.apply->isEnabled());
    ui::click(row.apply);
    // Although the variant was renamed to "Online", it still carries the "_Web" suffix rule. The
    // status counts both rows.
    EXPECT_TRUE(f.rows().at(1).corrected.endsWith("_Web"));
    EXPECT_EQ(f.store->status(), "Applied “Online” to 2 name(s).");
    EXPECT_TRUE(f.view->resultsModel()->marks(0).contains("Online"));

    ui::click(row.remove);
    // Pending events are run before checking, so the section is looked at only after the removal
    // has been handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.variants().rows().isEmpty());
    EXPECT_TRUE(f.store->smart().smartVariants.isEmpty());
}

TEST(SmartRenameVariantsView, MenusOfferVariantsAndPresetsToAllOrOneRow)
{
    ActionsFixture f;
    f.view->show();
    f.pasteAndRecognize("ABC_Spot_:30_V1\nXYZ_Other_:15_V2");
    // With rows but no variants or presets, the Variants button stays hidden, while Copy All and
    // Generate Email show.
    EXPECT_TRUE(f.bar().variantsButton()->isHidden());
    EXPECT_FALSE(f.bar().copyAllButton()->isHidden());
    EXPECT_FALSE(f.bar().generateEmailButton()->isHidden());
    EXPECT_FALSE(f.view->resultsModel()
                     ->data(f.view->resultsModel()->index(0, SmartRenameResultsModel::Variant), Qt::ToolTipRole)
                     .isValid());

    f.suffixRule("_TV");
    ASSERT_TRUE(f.store->presets().save("Broadcast"));
    f.store->setSmartVariants({{QUuid::createUuid(), "Web", GUIPreset{}}});
    EXPECT_FALSE(f.bar().variantsButton()->isHidden());
    QMenu* all = f.bar().variantsButton()->menu();
    // Emitting aboutToShow fills the menu without opening it. In menuTexts a separator reads "-".
    // Reset is off because no row carries a variant yet.
    emit all->aboutToShow();
    EXPECT_EQ(ui::menuTexts(all), QStringList({"Apply to all names", "Web", "-", "Batch Rules presets", "Broadcast",
                                               "-", "Reset all to recognized names"}));
    EXPECT_FALSE(ui::menuAction(all, "Reset all to recognized names")->isEnabled());

    // The caller owns the menu that rowVariantMenu returns, hence the unique_ptr. This per-row
    // menu has no "Apply to all names" entry and no reset while the row has no variant.
    std::unique_ptr<QMenu> one(f.view->rowVariantMenu(1));
    EXPECT_EQ(ui::menuTexts(one.get()), QStringList({"Web", "-", "Batch Rules presets", "Broadcast"}));
    ui::menuAction(one.get(), "Broadcast")->trigger();
    EXPECT_TRUE(f.rows().at(1).corrected.endsWith("_TV"));
    // Only row 1 was targeted, so row 0 still has no variant name. The status names the preset
    // without a count.
    EXPECT_FALSE(f.rows().at(0).variantName);
    EXPECT_EQ(f.store->status(), "Applied “Broadcast”.");
    one.reset(f.view->rowVariantMenu(1));
    // The rebuilt menu for row 1 gains a reset after its first four entries: Web, "-", the presets
    // heading and Broadcast.
    EXPECT_EQ(ui::menuTexts(one.get()).mid(4), QStringList({"-", "Reset to recognized name"}));
    emit all->aboutToShow();
    // The shared menu is refilled, and reset turns on now that one row carries a variant.
    EXPECT_TRUE(ui::menuAction(all, "Reset all to recognized names")->isEnabled());
    ui::menuAction(one.get(), "Reset to recognized name")->trigger();
    EXPECT_FALSE(f.rows().at(1).variantName);

    f.store->setLangZh(true);
    // After the language switch, refilling the menu gives Chinese texts, and the button's own
    // label changes too.
    emit all->aboutToShow();
    EXPECT_EQ(ui::menuTexts(all).first(), "套用到全部名字");
    EXPECT_EQ(ui::menuTexts(all).last(), "全部还原为识别结果");
    EXPECT_EQ(f.bar().variantsButton()->text(), "变体");
}

TEST(SmartRenameHandOffView, ApplyRenameRenamesLoadedFilesAndEmailTakesOneRow)
{
    ActionsFixture f;
    f.view->show();
    f.pasteAndRecognize("ABC_Spot_:30_V1");
    // Rows from pasted text have no file behind them, so Apply Rename stays hidden until Use
    // Loaded Files builds rows from real files.
    EXPECT_TRUE(f.bar().applyRenameButton()->isHidden());

    const QString path = f.env.makeFile("abc_spot_30_v1.mov");
    f.store->setItems({FileItem::file(path)});
    ui::click(f.view->useLoadedButton());
    EXPECT_FALSE(f.bar().applyRenameButton()->isHidden());
    EXPECT_EQ(f.bar().applyRenameButton()->toolTip(),
              "Renames the real files on disk for every row loaded from Use Loaded Files.");
    const QString corrected = f.rows().first().corrected;
    ui::click(f.bar().applyRenameButton());
    // The file now sits under the corrected name plus its extension. The row keeps the old name in
    // original and the given name in corrected.
    EXPECT_TRUE(QFileInfo::exists(f.env.path(corrected + ".mov")));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(f.rows().first().original, "abc_spot_30_v1.mov");  // the name before
    EXPECT_EQ(f.rows().first().corrected, corrected);            // the name given
    // A second click finds every file already under its corrected name, so nothing is renamed.
    ui::click(f.bar().applyRenameButton());
    EXPECT_EQ(f.store->status(), "No changes to apply.");

    f.clickCell(0, SmartRenameResultsModel::Email);
    // The hand-off waits until the click is over, so the contexts appear only once pending events
    // run. The email tab then holds just this row's corrected name.
    EXPECT_FALSE(f.store->email().pendingEmailContexts);  // handed over once the click is done
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.store->email().pendingEmailContexts);
    ASSERT_EQ(f.store->email().pendingEmailContexts->size(), 1);
    EXPECT_EQ(f.store->email().pendingEmailContexts->first().correctedName, corrected);
    EXPECT_EQ(f.store->prefs().activeTab, 4);
    EXPECT_EQ(f.view->resultsModel()->data(f.view->resultsModel()->index(0, SmartRenameResultsModel::Email),
                                           Qt::ToolTipRole),
              "Generate an email for just this file");
}

// A row's Copy gives the name its file bears on disk, and says why, once the row's name is not
// that: after Apply Rename left the file as it was (a pattern too slow for its name) and after an
// undo took the new name back. A row whose file bears its name copies it as shown.
TEST(SmartRenameHandOffView, ARowsCopyGivesTheNameOnDiskAfterASkipAndAfterUndo)
{
    ActionsFixture f;
    f.view->show();
    // With Keep Extension on, corrected names carry the extension, as the edited "PROMO_rev2.mov"
    // does.
    f.view->keepExtBox()->setChecked(true);
    // A long run of 'a' before a 'b', used with the nested-quantifier pattern below, is what the
    // test expects to be flagged regexTooSlow.
    const QString slowName = "abc_" + QString(30, 'a') + "b_30_v1.mov";
    f.store->setItems({FileItem::file(f.env.makeFile("PROMO_V2.mov")), FileItem::file(f.env.makeFile(slowName))});
    ui::click(f.view->useLoadedButton());
    ASSERT_EQ(f.rows().size(), 2);
    SmartRenameResultsModel& model = *f.view->resultsModel();
    ASSERT_TRUE(model.setData(model.index(0, SmartRenameResultsModel::Corrected), "PROMO_rev2.mov", Qt::EditRole));
    GUIPreset slowFix;
    slowFix.findEnabled = true;
    slowFix.find = "(a+)+_|V1";
    slowFix.replace = "X";
    slowFix.useRegex = true;
    // The rules go to row 1 alone, by its id.
    f.store->variants().applyRules("SlowFix", slowFix, f.rows().at(1).id);
    ASSERT_TRUE(f.rows().at(1).regexTooSlow);
    // The corrected name still differs from the file's name, yet the file survives under slowName
    // after Apply Rename, so that row was skipped while row 0 was renamed.
    ASSERT_NE(f.rows().at(1).corrected, slowName);

    ui::click(f.bar().applyRenameButton());
    ASSERT_TRUE(QFileInfo::exists(f.env.path("PROMO_rev2.mov")));
    ASSERT_TRUE(QFileInfo::exists(f.env.path(slowName)));
    // The clipboard is seeded with "before" so that a click which copies nothing shows up as the
    // old text.
    const auto copied = [&](int row) {
        QGuiApplication::clipboard()->setText("before");
        f.clickCell(row, SmartRenameResultsModel::Copy);
        return QGuiApplication::clipboard()->text();
    };
    // The status is cleared so it can be seen that copying a row whose file bears its name sets no
    // message.
    f.store->setStatus(QString());
    EXPECT_EQ(copied(0), "PROMO_rev2.mov");
    EXPECT_EQ(f.store->status(), "");
    EXPECT_EQ(copied(1), slowName);
    EXPECT_EQ(f.store->status(), "Copied “" + slowName + "”, the name on disk: Apply Rename did not rename this file.");
    // The status follows the language switch, so the message is kept in a form that is re-rendered
    // rather than as fixed text.
    f.store->setLangZh(true);
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已复制磁盘上的名字「") + slowName
                                     + QString::fromUtf8("」：「应用重命名」没有重命名这个文件。"));

    // Undo puts PROMO_V2.mov back on disk while the row still lists PROMO_rev2.mov, so Copy gives
    // the disk name with a different reason.
    f.store->history().undoLast();
    ASSERT_TRUE(QFileInfo::exists(f.env.path("PROMO_V2.mov")));
    ASSERT_EQ(f.rows().at(0).corrected, "PROMO_rev2.mov");
    EXPECT_EQ(copied(0), "PROMO_V2.mov");
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已复制磁盘上的名字「PROMO_V2.mov」：磁盘上的文件不叫所列的名字。"));
    f.store->setLangZh(false);
    EXPECT_EQ(f.store->status(),
              "Copied “PROMO_V2.mov”, the name on disk: the file is not on disk under the name listed.");
}

TEST(SmartRenameWalkthrough, PastedNamesTaughtSplitCustomLayoutVariantAndFilesRenamedAsShown)
{
    ActionsFixture f;
    f.view->show();
    QStringList pasted;
    for (int i = 1; i <= 10; ++i)
        pasted << QStringLiteral("abc_zorblax_trailer_30_v%1.mov").arg(i);
    f.pasteAndRecognize(pasted.join('\n'));
    ASSERT_EQ(f.rows().size(), 10);

    ui::click(f.bar().teachButton());
    TeachWordPopup& teach = *f.view->teachPopup();
    ui::typeText(teach.wordField(), "zorblax");
    ui::typeText(teach.splitField(), "Zor Blax");
    ui::click(teach.saveButton());
    teach.hide();
    // Saving the taught word re-runs recognition: "zorblax" now comes out split as "ZorBlax".
    EXPECT_TRUE(f.rows().first().corrected.contains("ZorBlax"));

    f.view->findChild<SmartRenameStylePicker*>()->selectStyle(SmartRenameStyle::custom);
    f.view->customRulesGroup()->setExpanded(true);
    QLineEdit* separator = f.view->namingEditor()->separatorField();
    separator->selectAll();
    // Select-all first, so typing replaces the separator instead of adding to it.
    ui::typeText(separator, "-");

    QList<FileItem> items;
    // Three files in a "work" subfolder, one with an upper-case ".MOV", so the renamed names can
    // be checked against that folder alone.
    for (const char* name : {"abc_zorblax_trailer_30_v1.mov", "abc_zorblax_teaser_15_v2.mov", "xyz_promo_60_v3.MOV"})
        items << FileItem::file(f.env.makeFile(QStringLiteral("work/") + name));
    f.store->setItems(items);
    ui::click(f.view->useLoadedButton());
    ASSERT_EQ(f.rows().size(), 3);
    // Rows rebuilt from the loaded files use the custom separator around the taught word.
    EXPECT_TRUE(f.rows().first().corrected.contains("-ZorBlax-"));

    f.suffixRule("-Web");
    f.dialogs.promptAnswers.push_back(QString("Web"));
    ui::click(f.variants().saveButton());
    ASSERT_EQ(f.variants().rows().size(), 1);
    ui::click(f.variants().rows().first().apply);
    QStringList shown;
    // The expected names are built as corrected name, a dot and the source extension, which is
    // what Apply Rename must leave on disk.
    for (const SmartRenameRow& row : f.rows())
        shown << row.corrected + "." + row.sourceItem->ext;
    EXPECT_TRUE(shown.first().endsWith("-Web.mov"));

    ui::click(f.bar().applyRenameButton());
    QStringList onDisk = QDir(f.env.path("work")).entryList(QDir::Files);
    // Both lists are sorted so the comparison does not depend on row order or directory order.
    onDisk.sort();
    shown.sort();
    EXPECT_EQ(onDisk, shown);
    EXPECT_EQ(f.store->status(), "Renamed 3.");
}

TEST(SmartRenameScreenshot, WholeTabInBothLanguages)
{
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    // Writes pictures only when the variable names a folder; otherwise the test is skipped.
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    useInstalledIconTheme();
    ActionsFixture f;
    f.suffixRule("_Web");
    f.store->setSmartVariants({{QUuid::createUuid(), "Web", f.store->presets().current()}});
    f.store->smartEditors().teachWord("zorblax", "Zor Blax");
    f.store->setItems({FileItem::file(f.env.makeFile("abc_zorblax_trailer_30_v2.mov"))});
    // A fresh view is built after the variant, the taught word and the files are in the store, so
    // it starts from that state.
    f.view = std::make_unique<SmartRenameView>(*f.store, f.dialogs);
    f.view->findChild<SmartRenameStylePicker*>()->selectStyle(SmartRenameStyle::custom);
    f.view->customRulesGroup()->setExpanded(true);
    f.view->variantsGroup()->setExpanded(true);
    f.pasteAndRecognize("ABC_HolidayPromo_:30_V2.mov\nXYZ Brand Anthem 60 final\n\"Summer Sale\" :15 V.3");
    ui::click(f.view->useLoadedButton());
    // The saved variant's rules are applied to the first row only, so the picture shows one row
    // with a variant.
    f.store->variants().applyRules("Web", f.store->smart().smartVariants.first().rules, f.rows().first().id);
    f.view->resize(1100, 1500);
    f.view->show();
    QDir().mkpath(dir);
    // Each pass switches the language and waits for the view and the popup to settle before
    // grabbing, writing one tab picture and one teach picture per language.
    for (const auto& [zh, name] : {std::pair{false, "en"}, std::pair{true, "zh"}}) {
        f.store->setLangZh(zh);
        EXPECT_TRUE(ui::settled(f.view.get()));
        EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath(QStringLiteral("smart_tab_%1.png").arg(name))));
        f.view->openTeachWordSplit();
        EXPECT_TRUE(ui::settled(f.view->teachPopup()));
        EXPECT_TRUE(
            f.view->teachPopup()->grab().save(QDir(dir).filePath(QStringLiteral("smart_teach_%1.png").arg(name))));
        f.view->teachPopup()->hide();
    }
}

}  // namespace
