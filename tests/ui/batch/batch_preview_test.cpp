/*
 * Checks the Batch Rules preview: the highlighted span of a new name, the old and new names,
 * tooltips and skip warning a row shows, the timed conflict check that runs on a worker, click
 * targets inside a row, and names painted under a time budget. Most tests build a BatchFixture,
 * list real files, change rules through the Store and read row data back through the view's model
 * roles. Because the conflict check reports later, tests call refreshConflicts, poll with
 * qWaitFor, or wait through the fixture before reading conflicts.
 */
#include "batch/batch_row_delegate.h"
#include "batch/highlighted_name.h"
#include "batch_fixture.h"
#include "test_support.h"

#include "batch/batch_list_view.h"
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(HighlightedName, CoversReplacedOrInsertedCharactersOnly)
{
    // One row of the table: a rename and the part of the new name expected to be marked as
    // changed.
    struct Case {
        const char* oldName;
        const char* newName;
        const char* highlighted;  // "" for none
    } cases[] = {
        {"IMG_0001.JPG", "Trip_0001.JPG", "Trip"},
        {"abc", "abXc", "X"},
        {"aaa", "aaaa", "a"},
        {"abc", "ac", ""},  // a pure deletion
        {"same.txt", "same.txt", ""},
        {"e\u0301.txt", "\u00e9.txt", ""},                               // canonically equal
        {"x\U0001F44D\U0001F3FD.mov", "x\U0001F44D.mov", "\U0001F44D"},  // a whole emoji cluster, never half
        {"clip.mov", "CLIP.mov", "CLIP"},
    };
    // For "abc" to "abXc" the span is start 2, length 1, so mid gives "X". A pure deletion or an
    // equal pair has length zero, and mid then gives the empty expected string.
    for (const Case& c : cases) {
        const HighlightedName h = highlightedName(QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName));
        // The highlight always carries the whole new name; only start and length pick the marked
        // part.
        EXPECT_EQ(h.text, QString::fromUtf8(c.newName));
        EXPECT_EQ(h.text.mid(h.start, h.length), QString::fromUtf8(c.highlighted)) << c.oldName << " -> " << c.newName;
    }
}

TEST(BatchPreview, RowsShowOldAndNewNamesAndWhyAConflictIsSkipped)
{
    BatchFixture f;
    f.list({"IMG_0001.JPG", "IMG_0002.JPG"});
    // Made after listing, so it is not a listed item, but it occupies the name the second file
    // would take.
    f.env.makeFile("Trip_IMG_0002.JPG");  // the second file's new name is taken on disk
    f.prefix("Trip_");
    // The assertions below read conflicts without waiting, so this call must leave the result for
    // the "Trip_" names in place when it returns.
    f.view->refreshConflicts();

    EXPECT_EQ(f.rowText(0, BatchListModel::OldNameRole), "IMG_0001.JPG");
    EXPECT_EQ(f.rowText(0, BatchListModel::NewNameRole), "Trip_IMG_0001.JPG");
    EXPECT_TRUE(f.rowText(0, BatchListModel::ConflictRole).isEmpty());
    // A row with no conflict shows two tooltip lines, the old name and then an arrow with the new
    // name.
    EXPECT_EQ(f.rowText(0, Qt::ToolTipRole), "IMG_0001.JPG\n→ Trip_IMG_0001.JPG");

    const QString reason = "a file with this name already exists in the folder";
    EXPECT_EQ(f.rowText(1, BatchListModel::ConflictRole), reason);
    // A conflicting row adds a third line: a warning sign in text presentation, the skip notice
    // and the reason, the same text ConflictRole gives.
    EXPECT_EQ(f.rowText(1, Qt::ToolTipRole),
              QString("IMG_0002.JPG\n→ Trip_IMG_0002.JPG\n\u26A0\uFE0E Will be skipped: ") + reason);
    // The warning label under the list shows once at least one row will be skipped, and its text
    // carries that count.
    EXPECT_FALSE(f.view->skipWarning()->isHidden());
    EXPECT_TRUE(f.view->skipWarning()->text().endsWith(
        "1 file(s) can't take their new name and will be skipped — hover a red name for why."));

    f.store->setLangZh(true);
    f.view->refreshConflicts();  // reasons are composed in the language of the check
    EXPECT_EQ(f.rowText(1, Qt::ToolTipRole),
              QString("IMG_0002.JPG\n→ Trip_IMG_0002.JPG\n\u26A0\uFE0E 将被跳过：文件夹里已有同名文件"));
    EXPECT_TRUE(
        f.view->skipWarning()->text().endsWith("1 个文件无法使用新名称，应用时会跳过 —— 鼠标停在红色名称上查看原因。"));
}

TEST(BatchPreview, ConflictsFollowARuleChangeOnlyAfterTheBurstSettles)
{
    BatchFixture f;
    f.list({"a.txt", "b.txt"});
    f.env.makeFile("x_a.txt");
    f.view->refreshConflicts();
    // Two rule edits in a row stand for typing; each one restarts the wait before the check.
    f.prefix("x");
    f.prefix("x_");                                                   // a burst of typing
    EXPECT_EQ(f.rowText(0, BatchListModel::NewNameRole), "x_a.txt");  // the preview is live
    // Right after the burst no result exists yet, although the new names are already shown.
    EXPECT_TRUE(f.view->conflicts().isEmpty());                       // the check waits
    EXPECT_TRUE(f.view->conflictTimer()->isActive());
    // Polls for up to 30 seconds until the timer fires and the worker reports.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.view->conflicts().isEmpty(); }, 30000));
    EXPECT_EQ(f.view->conflicts().size(), 1);
    // Two names change and one of them conflicts, so one rename is counted as going through.
    EXPECT_EQ(f.view->changing(), 1);
}

TEST(BatchPreview, RowPartsReactToClicks)
{
    BatchFixture f;
    auto items = f.list({"a.txt", "b.txt"});
    // Only the second file gets an AI name, so only its row has the AI check box.
    f.store->editItems([](QList<FileItem>& list) { list[1].aiName = "Sunset"; });
    f.store->editSections([](NameSections& s) { s.useAIName = true; });
    f.view->resize(900, 500);
    f.view->show();
    // visualRect gives usable row geometry only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    QTreeView* list = f.view->list();
    EXPECT_FALSE(f.view->model()->index(0).data(BatchListModel::ShowAIRole).toBool());
    ASSERT_TRUE(f.view->model()->index(1).data(BatchListModel::ShowAIRole).toBool());
    EXPECT_EQ(f.rowText(1, BatchListModel::NewNameRole), "Sunset.txt");

    const QRect row1 = list->visualRect(f.view->model()->index(1));
    const QModelIndex second = f.view->model()->index(1);
    // geometry works out the delegate's sub-rectangles from the row rectangle and whether the row
    // has an AI check, so the test can aim at the same spots the painter uses.
    const QPoint onCheck = BatchRowDelegate::geometry(row1, true).aiCheck.center();
    EXPECT_EQ(BatchRowDelegate::toolTipAt(row1, second, onCheck), "Apply this file's AI name");
    EXPECT_EQ(BatchRowDelegate::toolTipAt(row1, second, BatchRowDelegate::geometry(row1, true).names.center()),
              "b.txt\n→ Sunset.txt");
    // The tooltip text is composed at the time of asking, so switching the language changes it at
    // once.
    f.store->setLangZh(true);
    EXPECT_EQ(BatchRowDelegate::toolTipAt(row1, second, onCheck), "对此文件应用 AI 名称");
    f.store->setLangZh(false);
    // Clicking the check clears the file's useAI, and the new name falls back to the old "b.txt".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BatchRowDelegate::geometry(row1, true).aiCheck.center());
    EXPECT_FALSE(f.store->items().at(1).useAI);
    EXPECT_EQ(f.rowText(1, BatchListModel::NewNameRole), "b.txt");

    const QRect row0 = list->visualRect(f.view->model()->index(0));
    // Row 0 has no AI name, so its geometry is taken without the check; clicking its remove part
    // drops that file, and the id shows the survivor is the second file.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BatchRowDelegate::geometry(row0, false).remove.center());
    ASSERT_EQ(f.store->items().size(), 1);
    EXPECT_EQ(f.store->items().at(0).id, items.at(1).id);
}

TEST(BatchPreview, ACheckOfNamesThatChangedMeanwhileIsNeverShown)
{
    BatchFixture f;
    f.list({"a.txt", "b.txt"});
    f.env.makeFile("x_a.txt");
    f.prefix("x_");
    // Starts a worker check for the "x_" names, which would report one conflict.
    f.view->startConflictCheck();  // on the worker, for "x_"
    // Changed before the worker reports, so the coming result belongs to names that no longer
    // show.
    f.prefix("y_");                // typed before it reports
    EXPECT_FALSE(f.view->conflictsCurrent());
    bool staleShown = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A result for "x_" would hold one conflict, while "y_" has none; any non-empty list
            // seen during the wait would therefore be the outdated one.
            staleShown = staleShown || !f.view->conflicts().isEmpty();
            return f.view->conflictsCurrent();
        },
        30000));
    EXPECT_FALSE(staleShown);
    EXPECT_TRUE(f.view->conflicts().isEmpty());
    // Both names change to "y_" and neither conflicts, so two renames are counted.
    EXPECT_EQ(f.view->changing(), 2);

    // Back to "x_": the shown result follows once the check catches up.
    f.prefix("x_");
    // Back on "x_", a new check has to run and catch up before its one conflict shows.
    ASSERT_TRUE(f.waitForCheck());
    EXPECT_EQ(f.view->conflicts().size(), 1);
    EXPECT_EQ(f.view->changing(), 1);
}

TEST(BatchPreview, SlowNamesArePaintedOverSeveralRoundsNeverHoldingAKeystroke)
{
    BatchFixture f;
    f.list(f.numbered(6));
    f.view->resize(900, 600);
    f.view->show();
    BatchListModel* model = f.view->model();
    // NewNameRole answers differently while painting is flagged, so each read here is wrapped in
    // setPainting(true/false).
    const auto painted = [&](int row) {
        model->setPainting(true);
        const QString name = f.rowText(row, BatchListModel::NewNameRole);
        model->setPainting(false);
        return name;
    };
    // Expects, for example, row 0 to paint "a_IMG_0001.JPG": the prefix plus the same four-digit
    // zero-padded number the fixture used.
    const auto allPainted = [&](const QString& prefix) {
        for (int row = 0; row < 6; ++row)
            if (painted(row) != prefix + QStringLiteral("IMG_%1.JPG").arg(row + 1, 4, 10, QChar('0')))
                return false;
        return true;
    };
    // On a busy machine one paint may not reach every name within the budget.
    f.prefix("a_");
    // Waits until every row has painted the "a_" names, so the next step starts from a known
    // state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allPainted("a_"); }, 30000));
    model->setNameBudget(0);  // as if every name took longer than the budget

    f.prefix("b_");
    EXPECT_EQ(painted(0), "b_IMG_0001.JPG");                                 // one name a round at least
    EXPECT_EQ(painted(1), "a_IMG_0002.JPG");                                 // meanwhile the name it had
    EXPECT_EQ(f.rowText(2, BatchListModel::NewNameRole), "b_IMG_0003.JPG");  // not painting: computed
    // Later rounds bring the remaining rows to the "b_" names one by one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return allPainted("b_"); }, 30000));
}
