// Every clickable cell of the tables whose clicks change the screen (the Smart Rename results,
// the bin, the Email tab's results), clicked through the viewport as the mouse does, in the main
// window. A click whose handler rebuilds or deletes the view still delivering it must wait until
// the click is over; under the sanitizers a use after free fails the test.
#include "../bin/bin_view_fixture.h"
#include "bin/bin_table.h"
#include "bin/bin_table_model.h"
#include "bin/bin_view.h"
#include "email/email_results_view.h"
#include "email/email_tab.h"
#include "email/email_view.h"
#include "metadata/metadata_view.h"
#include "root/store.h"
#include "shell_fixture.h"
#include "smartrename/smart_rename_results_model.h"
#include "smartrename/smart_rename_toolbar.h"
#include "smartrename/smart_rename_view.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The view scrolls first, because an index off screen has a rect outside the viewport and the
// click would miss. The click goes to the viewport, which is where a real mouse press lands.
void clickAt(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Closes whatever popup a click opened, one at a time until none is active, so the next click is
// not captured by a leftover menu.
void closePopups()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QCoreApplication::processEvents();
}

// Switches to tab 3 before casting. The cast gives null when the current screen is of another
// type, and callers assert on that.
SmartRenameView* smartRenameScreen(ShellFixture& f)
{
    f.store->setActiveTab(3);
    return qobject_cast<SmartRenameView*>(f.window->modeScreen());
}

// Does not change tab; it only casts whatever screen is current.
EmailView* emailScreen(ShellFixture& f)
{
    return qobject_cast<EmailView*>(f.window->modeScreen());
}

}  // namespace

TEST(ClickableCells, SmartRenameRowsTakeEveryClickAndTheRowEmailLandsInTheEmailTab)
{
    ShellFixture f;
    f.window->resize(1200, 800);
    f.window->show();
    f.store->setSmartVariants({{QUuid::createUuid(), "Web", GUIPreset{}}});
    SmartRenameView* view = smartRenameScreen(f);
    ASSERT_TRUE(view);
    // Two pasted lines are recognized into two result rows.
    view->inputEditor()->setPlainText("ABC_Spot_:30_V1\nXYZ_Other_:15_V2");
    ui::click(view->toolbar()->recognizeButton());
    ASSERT_EQ(f.store->smart().smartRenameRows.size(), 2);

    QTableView* table = view->resultsView();
    SmartRenameResultsModel* model = view->resultsModel();
    // Every column before Email is clicked. The Email column is left out here because its click
    // leaves this screen, and the assert checks that no other click replaced the screen.
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < SmartRenameResultsModel::Email; ++column) {
            clickAt(table, model->index(row, column));
            closePopups();
            ASSERT_EQ(f.window->modeScreen(), view);
        }
    // After the loop the clipboard holds the second row's corrected name, so a cell click on that
    // row copied it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.store->smart().smartRenameRows.at(1).corrected);

    const SmartRenameRow second = f.store->smart().smartRenameRows.at(1);
    // The QPointer turns null when the view is deleted, which shows that the click which hands off
    // to the email tab tore the view down.
    QPointer<SmartRenameView> left = view;
    clickAt(table, model->index(1, SmartRenameResultsModel::Email));
    // Polls while processing events, so the deletion may happen after the click has finished.
    QTRY_VERIFY(left.isNull());
    EXPECT_EQ(f.store->prefs().activeTab, 4);
    EmailView* email = emailScreen(f);
    ASSERT_TRUE(email);
    // The pending contexts are taken up by the email tab and no longer held by the store.
    EXPECT_FALSE(f.store->email().pendingEmailContexts);
    ASSERT_EQ(f.store->emailTab().state().contexts.size(), 1);
    EXPECT_EQ(f.store->emailTab().state().contexts.first().correctedName, second.corrected);
    // The email screen shows one card for the handed-over row.
    EXPECT_EQ(email->results()->cardEditors().size(), 1);
    // The pasted names and their results are still there to go back to.
    EXPECT_EQ(f.store->smart().smartRenameRows.size(), 2);

    // The toolbar's hand-off of every row goes the same way.
    view = smartRenameScreen(f);
    ASSERT_TRUE(view);
    left = view;
    QTest::mouseClick(view->toolbar()->generateEmailButton(), Qt::LeftButton);
    QTRY_VERIFY(left.isNull());
    // After the toolbar's hand-off, the email tab holds two contexts.
    EXPECT_EQ(f.store->emailTab().state().contexts.size(), 2);
}

TEST(ClickableCells, BinCellsTakeClicksDoubleClicksAndHeaderClicks)
{
    ShellFixture f;
    f.window->resize(1400, 800);
    f.window->show();
    TestEnv& env = f.env;
    f.store->setItems({FileItem::file(env.makeFile("a.jpg")), FileItem::file(env.makeFile("b.mov"))});
    f.store->setActiveTab(2);
    auto* metadata = qobject_cast<MetadataView*>(f.window->modeScreen());
    ASSERT_TRUE(metadata);
    // Mode 1 of the metadata screen is the one that holds the bin view looked up next.
    metadata->setMode(1);
    BinView* bin = f.window->modeScreen()->findChild<BinView*>();
    ASSERT_TRUE(bin);
    // The recording desk notes what a double click opens, which the last check reads.
    auto desk = std::make_shared<RecordingDesk>();
    f.store->bin().setDesk(desk);
    f.store->bin().setCustomCols({"Good"});
    BinTable* table = bin->table();
    BinTableModel* model = table->binModel();
    // The bin takes its rows after the items are set, so the count is waited for rather than read
    // at once.
    QTRY_COMPARE(model->rowCount(), 2);

    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A hidden column has no place on screen, so it is skipped.
            if (table->isColumnHidden(column))
                continue;
            clickAt(table, index);
            clickAt(table, index);  // a second click on a selected cell opens its editor
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
            closePopups();
        }
    const QHeaderView* header = table->horizontalHeader();
    // Each visible header section is clicked 10 pixels in from its left side, clear of the border
    // between sections.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!table->isColumnHidden(column))
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    QCoreApplication::processEvents();
    // Header clicks may reorder the rows, but both must still be there.
    EXPECT_EQ(model->rowCount(), 2);
    // At least one double click opened something through the desk.
    EXPECT_FALSE(desk->opened.isEmpty());
}

TEST(ClickableCells, EmailResultButtonsTakeClicks)
{
    ShellFixture f;
    f.window->resize(1200, 800);
    f.window->show();
    // One pending context is set before the tab opens, so the email screen starts with one result
    // card.
    f.store->setPendingEmailContexts(
        QList<EmailFileContext>{{"abc_spot_30_v1.mov", "ABC_Spot_30_V1", "ABC", "Spot", "", ":30", "V1"}});
    f.store->setActiveTab(4);
    EmailView* email = emailScreen(f);
    ASSERT_TRUE(email);
    EmailResultsView* results = email->results();
    ASSERT_EQ(results->cardCopyButtons().size(), 1);
    // The sequence is copy one card, copy all, generate again, copy again, then clear. Each step
    // can rebuild the cards, so the buttons are fetched again before each click.
    QTest::mouseClick(results->cardCopyButtons().first(), Qt::LeftButton);
    QTest::mouseClick(results->copyAllButton(), Qt::LeftButton);
    QTest::mouseClick(email->generateButton(), Qt::LeftButton);
    QTest::mouseClick(results->cardCopyButtons().first(), Qt::LeftButton);
    QTest::mouseClick(email->clearButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Clear removes every card and its copy button.
    EXPECT_TRUE(results->cardCopyButtons().isEmpty());
}
