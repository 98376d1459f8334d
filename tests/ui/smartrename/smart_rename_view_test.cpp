/*
 * Drives the Smart Rename screen through its toolbar, editors and results table against a Store
 * built from a test environment. SmartViewFixture pastes text, starts recognition, or loads real
 * files as rows, and reads the results back from the store. The tests check button and progress
 * state during asynchronous runs, duplicate and name-taken marks, edits written back to the store,
 * language switching, and the store keeping text and results when the view is replaced. One test
 * saves screenshots only when an environment variable names a folder.
 */
#include "root/store.h"
#include "smartrename/smart_rename_results_model.h"
#include "smartrename/smart_rename_run.h"
#include "smartrename/smart_rename_toolbar.h"
#include "smartrename/smart_rename_view.h"
#include "test_support.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are initialised in declaration order, so the view is built after the store and dialogs
// it refers to. Tests may assign a new view to replace the old one while the store lives on.
struct SmartViewFixture {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    FakeDialogs dialogs;
    std::unique_ptr<SmartRenameView> view = std::make_unique<SmartRenameView>(*store, dialogs);
    SmartRenameToolbar& bar() { return *view->toolbar(); }
    void paste(const QString& text) { view->inputEditor()->setPlainText(text); }
    void recognize() { QTest::mouseClick(bar().recognizeButton(), Qt::LeftButton); }
    // Rows are read from the store, not from the view's model, so the checks hold even after the
    // view is replaced.
    const QList<SmartRenameRow>& rows() const { return store->smart().smartRenameRows; }
    // Rows of files made under these names, taken with their extensions through Use Loaded Files.
    SmartRenameResultsModel& useLoaded(const QStringList& names)
    {
        QList<FileItem> items;
        for (const QString& name : names)
            items << FileItem::file(env.makeFile(name));
        store->setItems(items);
        view->keepExtBox()->setChecked(true);
        QTest::mouseClick(view->useLoadedButton(), Qt::LeftButton);
        return *view->resultsModel();
    }
};

TEST(SmartRenameView, ToolbarFollowsTextRowsAndRun)
{
    SmartViewFixture f;
    EXPECT_TRUE(f.bar().recognizeButton()->isEnabled());
    EXPECT_FALSE(f.bar().clearButton()->isEnabled());
    EXPECT_TRUE(f.bar().copyAllButton()->isHidden());
    EXPECT_FALSE(f.view->placeholder()->isHidden());

    f.paste(" ");
    // A paste of one space already enables Clear, but recognising it yields no rows and the
    // placeholder stays.
    EXPECT_TRUE(f.bar().clearButton()->isEnabled());  // blanks count as text
    f.recognize();
    EXPECT_TRUE(f.rows().isEmpty());
    EXPECT_FALSE(f.view->placeholder()->isHidden());

    QStringList lines;
    // 45 numbered lines make a run long enough to observe while it is in progress.
    for (int i = 1; i <= 45; ++i)
        lines << QStringLiteral("ABC_Spot_:30_V%1").arg(i);
    f.paste(lines.join('\n'));
    f.recognize();
    EXPECT_FALSE(f.bar().recognizeButton()->isEnabled());
    EXPECT_FALSE(f.bar().clearButton()->isEnabled());
    EXPECT_FALSE(f.bar().progressLabel()->isHidden());
    // The label must already read 20 of 45 when the click returns, before any waiting.
    EXPECT_EQ(f.bar().progressLabel()->text(), "Recognizing 20 / 45");
    // Waits up to 20 seconds for all 45 rows. Recognize is enabled again and the progress label is
    // hidden once the run has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.rows().size() == 45; }, 20000));
    EXPECT_TRUE(f.bar().recognizeButton()->isEnabled());
    EXPECT_TRUE(f.bar().progressLabel()->isHidden());
    EXPECT_FALSE(f.bar().copyAllButton()->isHidden());
    EXPECT_EQ(f.view->resultsModel()->rowCount(), 45);
    EXPECT_TRUE(f.view->placeholder()->isHidden());

    QTest::mouseClick(f.bar().clearButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->inputEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(f.rows().isEmpty());
    EXPECT_FALSE(f.bar().clearButton()->isEnabled());
}

TEST(SmartRenameView, DuplicatesMarkedAndEditsWrittenBack)
{
    SmartViewFixture f;
    f.paste("ABC_Spot_:30_V1\nabc_spot_:30_v1\nXYZ_Other_:15_V2");
    f.recognize();
    SmartRenameResultsModel& model = *f.view->resultsModel();
    ASSERT_EQ(model.rowCount(), 3);
    // The two names differ only in case. The marks show that duplicates are detected by comparing
    // names case-insensitively.
    ASSERT_EQ(f.rows().at(0).corrected.toLower(), f.rows().at(1).corrected.toLower());
    EXPECT_FALSE(f.view->duplicateWarning()->isHidden());
    EXPECT_TRUE(model.marks(0).contains("duplicate"));
    EXPECT_TRUE(model.marks(1).contains("duplicate"));
    EXPECT_FALSE(model.marks(2).contains("duplicate"));

    // An edit through the model is written back to the store's row. Because the edited name no
    // longer clashes, the mark on row 0 and the warning both go, and no row is added or removed.
    EXPECT_TRUE(model.setData(model.index(1, SmartRenameResultsModel::Corrected), "Hand_Edit", Qt::EditRole));
    EXPECT_EQ(f.rows().at(1).corrected, "Hand_Edit");
    EXPECT_FALSE(model.marks(0).contains("duplicate"));
    EXPECT_TRUE(f.view->duplicateWarning()->isHidden());
    EXPECT_EQ(model.rowCount(), 3);

    QTest::mouseClick(f.bar().copyAllButton(), Qt::LeftButton);
    // Copy All must put exactly the text of joinedResults() for the store's rows on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), SmartRename::joinedResults(f.rows()));
}

// Each mark keeps its own colour: a variant's name on a duplicate row without a version is drawn
// blue, not in the warning colours beside it.
TEST(SmartRenameView, AVariantNameKeepsItsColourBesideWarnings)
{
    SmartViewFixture f;
    f.view->resize(900, 400);
    f.view->show();
    // Two identical names without a version give row 0 a duplicate mark and a warning sign. A
    // variant name set on that row then adds a third mark.
    f.paste("ABC_Spot_:30\nabc_spot_:30");
    f.recognize();
    ASSERT_EQ(f.rows().size(), 2);
    QList<SmartRenameRow> rows = f.rows();
    rows[0].variantName = "Web";
    f.store->setSmartRenameRows(rows);
    SmartRenameResultsModel& model = *f.view->resultsModel();
    const QList<SmartRenameResultsModel::Mark> marks = model.markList(0);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks.at(0).text, "duplicate");
    EXPECT_EQ(marks.at(1).text, QString::fromUtf8("⚠"));
    EXPECT_EQ(marks.at(2).text, "Web");
    EXPECT_NE(marks.at(2).colour, marks.at(0).colour);
    EXPECT_NE(marks.at(2).colour, marks.at(1).colour);
    // The model gives no foreground colour for the cell, so the colours tested above must come
    // from how the cell is painted.
    EXPECT_FALSE(model.index(0, SmartRenameResultsModel::Marks).data(Qt::ForegroundRole).isValid());

    // What is drawn: the variant's own colour at the right of the cell.
    QTableView* table = f.view->resultsView();
    const QRect cell = table->visualRect(model.index(0, SmartRenameResultsModel::Marks));
    const QImage shot = table->viewport()->grab(cell).toImage();
    // Counts strongly blue pixels (blue above 200, red below 100, green below 170) in the right
    // half of the grabbed cell, where the variant's mark is drawn.
    int blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100 && c.green() < 170;
        }
    EXPECT_GT(blue, 0);
}

TEST(SmartRenameView, LoadedFilesRowAndOptions)
{
    SmartViewFixture f;
    EXPECT_EQ(f.view->loadedCount()->text(), "No files loaded.");
    EXPECT_FALSE(f.view->useLoadedButton()->isEnabled());
    f.store->editItems([&](QList<FileItem>& items) { items << FileItem::file(f.env.makeFile("ABC_Spot_V1.MOV")); });
    // The loaded-file count follows store edits at once, and later follows a language switch as
    // well.
    EXPECT_EQ(f.view->loadedCount()->text(), "1 file(s) loaded.");
    f.store->setLangZh(true);
    EXPECT_EQ(f.view->loadedCount()->text(), "已加载 1 个文件。");
    EXPECT_EQ(f.bar().recognizeButton()->text(), "识别");

    f.view->keepExtBox()->setChecked(true);
    // The ignore text is saved exactly as typed, with spaces and empty items, and so is Keep
    // Extension, with no Apply step.
    QTest::keyClicks(f.view->ignoreField(), "_x , ,_y");
    EXPECT_TRUE(f.env.settings->boolValue("smartRenameKeepExt").value_or(false));
    EXPECT_EQ(f.env.settings->stringValue("smartRenameIgnoreText").value_or(""), "_x , ,_y");
    QTest::mouseClick(f.view->useLoadedButton(), Qt::LeftButton);
    ASSERT_EQ(f.rows().size(), 1);
    EXPECT_TRUE(f.rows().at(0).corrected.endsWith(".MOV"));
    // With Keep Extension on, the row keeps ".MOV" and remembers the loaded item it came from.
    EXPECT_TRUE(f.rows().at(0).sourceItem);
}

// A row whose name another file holds says so before Apply Rename, as the Batch preview does, and
// after it says that its file was not renamed; Copy All Results leaves that name out.
TEST(SmartRenameView, ARowWhoseNameIsTakenSaysSoBeforeAndAfterApply)
{
    SmartViewFixture f;
    // A file already sits under the name that row 0 will be corrected to ("trailer" becomes
    // "Trlr"). Row 1's name is still free.
    f.env.makeFile("ABC_DarkWaters_Trlr_30_V1.mov", "unrelated");
    SmartRenameResultsModel& model = f.useLoaded(
        {"abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov"});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.marks(0).contains("won't be renamed"));
    EXPECT_FALSE(model.marks(1).contains("won't be renamed"));
    const QModelIndex marks0 = model.index(0, SmartRenameResultsModel::Marks);
    EXPECT_EQ(marks0.data(Qt::ToolTipRole), "Will be skipped: a file with this name already exists in the folder");

    // An edit that frees the row takes the mark away; taking the name back brings it again.
    EXPECT_TRUE(model.setData(model.index(0, SmartRenameResultsModel::Corrected), "Free_V1.mov", Qt::EditRole));
    EXPECT_TRUE(model.marks(0).isEmpty());
    EXPECT_TRUE(model.setData(model.index(0, SmartRenameResultsModel::Corrected), "ABC_DarkWaters_Trlr_30_V1.mov",
                              Qt::EditRole));
    EXPECT_TRUE(model.marks(0).contains("won't be renamed"));

    // Apply skips row 0, whose mark becomes "not renamed" alone, and renames row 1, which is left
    // with no mark.
    QTest::mouseClick(f.bar().applyRenameButton(), Qt::LeftButton);
    EXPECT_EQ(model.marks(0), QStringList{"not renamed"});
    EXPECT_TRUE(model.marks(1).isEmpty());
    f.store->setLangZh(true);
    EXPECT_EQ(model.marks(0), QStringList{QString::fromUtf8("未重命名")});
    // In Chinese, the tooltip puts the Apply outcome on the first line and the skip reason on the
    // second.
    EXPECT_EQ(model.index(0, SmartRenameResultsModel::Marks).data(Qt::ToolTipRole),
              QString::fromUtf8(
                  "「应用重命名」没有重命名这个文件：文件夹里已有同名文件\n将被跳过：文件夹里已有同名文件"));
    QTest::mouseClick(f.bar().copyAllButton(), Qt::LeftButton);
    // Only row 1's name, with "teaser" corrected to "Tsr", is copied, because row 0 was not
    // renamed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ABC_DarkWaters_Tsr_15_V1.mov");
}

// The rows' folders are watched while the rows are shown: a file another program puts under a
// row's name marks the row at once, and the mark goes when that file leaves.
TEST(SmartRenameView, ARowsMarkFollowsAFileTakingOrFreeingItsNameOnDisk)
{
    SmartViewFixture f;
    SmartRenameResultsModel& model = f.useLoaded(
        {"abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov"});
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(f.rows().at(0).corrected, "ABC_DarkWaters_Trlr_30_V1.mov");
    EXPECT_TRUE(model.marks(0).isEmpty());

    // The file is created after the rows exist, so only a watch on the folder can add the mark.
    // Both waits allow up to 10 seconds.
    const QString taking = f.env.makeFile("ABC_DarkWaters_Trlr_30_V1.mov", "another program's file");
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.marks(0).contains("won't be renamed"); }, 10000));
    EXPECT_EQ(model.index(0, SmartRenameResultsModel::Marks).data(Qt::ToolTipRole),
              "Will be skipped: a file with this name already exists in the folder");
    EXPECT_TRUE(model.marks(1).isEmpty());

    ASSERT_TRUE(QFile::remove(taking));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.marks(0).isEmpty(); }, 10000));
    // Once the mark is gone, the cell has no tooltip value at all.
    EXPECT_FALSE(model.index(0, SmartRenameResultsModel::Marks).data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.marks(1).isEmpty());
}

TEST(SmartRenameView, TextAndResultsOutliveTheScreen)
{
    SmartViewFixture f;
    f.paste("ABC_Spot_:30_V1");
    f.recognize();
    // The first view is destroyed here. The new view must take both the pasted text and the
    // results from the store.
    f.view = std::make_unique<SmartRenameView>(*f.store, f.dialogs);
    EXPECT_EQ(f.view->inputEditor()->toPlainText(), "ABC_Spot_:30_V1");
    EXPECT_EQ(f.view->resultsModel()->rowCount(), 1);

    // A long run goes on while the screen is gone; the new screen shows its progress.
    f.store->setLangZh(true);
    f.paste(QStringList(45, "ABC_Spot_:30_V1").join('\n'));
    f.recognize();
    // The run started from the old view goes on while that view is destroyed and replaced. The new
    // view shows the run's progress in the current language and keeps both Recognize and Use
    // Loaded disabled.
    f.view = std::make_unique<SmartRenameView>(*f.store, f.dialogs);
    EXPECT_EQ(f.bar().progressLabel()->text(), "识别中 20 / 45");
    EXPECT_FALSE(f.bar().recognizeButton()->isEnabled());
    EXPECT_FALSE(f.view->useLoadedButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.rows().size() == 45; }, 20000));
    EXPECT_EQ(f.view->resultsModel()->rowCount(), 45);
    EXPECT_TRUE(f.bar().progressLabel()->isHidden());
}

TEST(SmartRenameScreenshot, ResultsInBothLanguages)
{
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    // Skipped unless the environment variable names a folder to write into.
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    SmartViewFixture f;
    f.store->editItems([&](QList<FileItem>& items) { items << FileItem::file(f.env.makeFile("a.mov")); });
    // The five lines mix a duplicate pair, a name with no separators, a quoted name and a teaser,
    // so the screenshot shows several kinds of marks.
    f.paste("ABC_HolidayPromo_:30_V2.mov\nabc_holidaypromo_:30_v2.mov\nXYZ Brand Anthem 60 final\n"
            "\"Summer Sale\" :15 V.3\nDEF_Launch_Teaser_:06_V1");
    f.recognize();
    f.view->resize(1100, 640);
    f.view->show();
    // The view is allowed to settle before each grab, first in English and again after switching
    // to Chinese.
    EXPECT_TRUE(ui::settled(f.view.get()));
    QDir().mkpath(dir);
    EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath("smart_rename_en.png")));
    f.store->setLangZh(true);
    EXPECT_TRUE(ui::settled(f.view.get()));
    EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath("smart_rename_zh.png")));
}

}  // namespace
