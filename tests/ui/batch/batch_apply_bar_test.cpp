/*
 * Tests the batch rename screen. BatchFixture lists files in a temporary folder, rules are edited
 * through the store, and BatchView's conflict check yields the per-row conflicts, the count of
 * names that change, the status label and the state of the Apply button. Apply renames on disk,
 * skips rows whose target is taken or whose pattern ran too slow, records undo history, and then
 * checks the rows again against the disk. Batches of 100 or more ask for confirmation, and the
 * don't-ask-again setting is kept only when Rename is chosen.
 */
#include "batch_fixture.h"
#include "files/open_panels.h"
#include "platform/settings.h"

#include "test_support.h"
#include <QDir>
#include <QFile>
#include <functional>

#include "batch/batch_list_view.h"
#include "files/history.h"
#include "files/intake.h"
#include "files/list_operations.h"
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

// Nothing listed: the count reads zero, the status label is hidden and Apply is off. Switching the
// store to Chinese relabels the same widgets without rebuilding the view, and the empty state
// offers a sample-files button.
TEST(BatchApplyBar, EmptyListShowsTheEmptyStateAndADisabledButton)
{
    BatchFixture f;
    EXPECT_EQ(f.view->totalLabel()->text(), "0 file(s)");
    EXPECT_TRUE(f.view->statusLabel()->isHidden());
    EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename");
    EXPECT_FALSE(f.view->applyButton()->isEnabled());
    f.view->show();
    EXPECT_TRUE(f.view->emptyState()->isVisible());
    f.store->setLangZh(true);
    EXPECT_EQ(f.view->totalLabel()->text(), "共 0 个文件");
    EXPECT_EQ(f.view->applyButton()->text(), "应用重命名");
    EXPECT_NE(ui::findByText<QPushButton>(f.view.get(), "用示例文件试一下"), nullptr);
}

TEST(BatchApplyBar, CountsAndTitlesFollowTheChangingNames)
{
    BatchFixture f;
    f.list({"a.txt", "b.txt", "c.txt"});
    f.view->show();
    EXPECT_FALSE(f.view->emptyState()->isVisible());
    // Listing files brings the list into view, which checks at once.
    EXPECT_EQ(f.view->changing(), 0);
    // Three files and no rule yet: the check finds zero changing, so the button is off although
    // the list is not empty.
    EXPECT_EQ(f.view->totalLabel()->text(), "3 file(s)");
    EXPECT_EQ(f.view->statusLabel()->text(), "No names change yet");
    EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename");
    EXPECT_FALSE(f.view->applyButton()->isEnabled());

    // The prefix makes every name change; refreshConflicts runs the check at once instead of
    // waiting for the typing to settle.
    f.prefix("x_");
    f.view->refreshConflicts();
    EXPECT_EQ(f.view->statusLabel()->text(), "3 will be renamed");
    EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename (3)");
    EXPECT_TRUE(f.view->applyButton()->isEnabled());
    f.store->setLangZh(true);
    EXPECT_EQ(f.view->totalLabel()->text(), "共 3 个文件");
    EXPECT_EQ(f.view->statusLabel()->text(), "将重命名 3 个");
    EXPECT_EQ(f.view->applyButton()->text(), "应用重命名（3）");
}

TEST(BatchApplyBar, ScreenBuiltWithFilesListedStartsWithTheCountUnknown)
{
    TestEnv env;
    auto store = env.makeStore();
    store->setItems({FileItem::file(env.makeFile("a.txt"))});
    FakeDialogs dialogs;
    BatchView view(*store, dialogs);
    // A view built over an already populated store has not run its check yet, so changing() is
    // empty and Apply stays enabled instead of claiming that nothing changes. Processing events
    // puts the view on screen, which starts the check; after it, zero names change and the button
    // turns off.
    EXPECT_FALSE(view.changing().has_value());
    EXPECT_EQ(view.applyButton()->text(), "Apply Rename");
    EXPECT_TRUE(view.applyButton()->isEnabled());
    EXPECT_TRUE(view.statusLabel()->isHidden());
    QCoreApplication::processEvents();  // on screen: checked
    ASSERT_TRUE(waitForConflictCheck(view));
    EXPECT_EQ(view.changing(), 0);
    EXPECT_FALSE(view.applyButton()->isEnabled());
}

// The threshold is 100 files: 99 prefixed names apply with no alert. With 102 listed and two
// targets already taken, the alert asks about 100 files, 102 minus the 2 skipped, and names the 2
// in its informative text.
TEST(BatchLargeRename, NinetyNineFilesNeverAskAHundredDo)
{
    BatchFixture f;
    f.list(f.numbered(99));
    f.prefix("x_");
    f.view->applyAction();
    EXPECT_TRUE(f.dialogs.alerts.isEmpty());

    BatchFixture g;
    g.list(g.numbered(102));
    g.env.makeFile("x_IMG_0001.JPG");
    g.env.makeFile("x_IMG_0002.JPG");
    g.prefix("x_");
    // Cancel is queued, so the alert appears but IMG_0003.JPG keeps its name.
    g.dialogs.answerAlert(1);  // Cancel
    g.view->applyAction();
    ASSERT_EQ(g.dialogs.alerts.size(), 1);
    const Dialogs::Alert& a = g.dialogs.alerts.first();
    EXPECT_EQ(a.message, "Rename 100 files?");
    EXPECT_EQ(a.informative,
              "2 file(s) will be skipped (shown in red). You can undo this with Ctrl+Z, even after quitting.");
    EXPECT_EQ(a.buttons, (QStringList{"Rename", "Cancel"}));
    EXPECT_EQ(a.defaultButton, 0);
    EXPECT_EQ(a.suppressionText, "Don't ask again");
    EXPECT_TRUE(QFile::exists(g.env.path("IMG_0003.JPG")));  // Cancel renames nothing

    // Asking again after the language switch shows the same numbers in Chinese.
    g.store->setLangZh(true);
    g.dialogs.answerAlert(1);
    g.view->applyAction();
    ASSERT_EQ(g.dialogs.alerts.size(), 2);
    EXPECT_EQ(g.dialogs.alerts[1].message, "要重命名 100 个文件吗？");
    EXPECT_EQ(g.dialogs.alerts[1].informative, "2 个文件会被跳过（红色显示）。可以用 Ctrl+Z 撤销，退出 app 后也可以。");
    EXPECT_EQ(g.dialogs.alerts[1].buttons, (QStringList{"重命名", "取消"}));
    EXPECT_EQ(g.dialogs.alerts[1].suppressionText, "不再询问");
}

TEST(BatchLargeRename, DontAskAgainCountsOnlyWithRename)
{
    BatchFixture f;
    f.list(f.numbered(100));
    f.prefix("x_");
    f.view->refreshConflicts();
    // The ticked box is ignored with Cancel and with Escape (-1). Only Rename with the box ticked
    // stores skipLargeRenameConfirm, after which confirmLargeRename returns true without a fourth
    // alert.
    f.dialogs.answerAlert(1, /*suppressed=*/true);  // Cancel with the box ticked
    EXPECT_FALSE(f.view->confirmLargeRename());
    EXPECT_FALSE(f.env.settings->contains("skipLargeRenameConfirm"));
    f.dialogs.answerAlert(-1, true);  // Escape
    EXPECT_FALSE(f.view->confirmLargeRename());
    f.dialogs.answerAlert(0, true);  // Rename with the box ticked
    EXPECT_TRUE(f.view->confirmLargeRename());
    EXPECT_EQ(f.env.settings->boolValue("skipLargeRenameConfirm"), true);
    EXPECT_TRUE(f.view->confirmLargeRename());
    EXPECT_EQ(f.dialogs.alerts.size(), 3);  // the last call asked nothing
}

TEST(BatchApplyBar, CtrlReturnAppliesOnlyWhileTheButtonIsEnabled)
{
    BatchFixture f;
    f.list(f.numbered(100));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->list()->setFocus();
    // With no rule set nothing changes, so Ctrl+Return does nothing. After the prefix the same
    // keys reach the large-rename confirmation for the 100 files.
    ui::key(f.view->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.dialogs.alerts.isEmpty());  // nothing changes: the button is disabled
    f.prefix("x_");
    f.view->refreshConflicts();
    ui::key(f.view->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.dialogs.alerts.size(), 1);
}

TEST(BatchApply, ApplyRenamesOnDiskSkipsConflictsAndUndoBringsNamesBack)
{
    BatchFixture f;
    auto items = f.list({"a.txt", "b.txt", "c.txt"});
    // x_c.txt already exists, so c.txt's rename is a conflict; three files stay under the
    // confirmation threshold, so the click applies at once.
    f.env.makeFile("x_c.txt", "taken");
    f.view->show();
    f.prefix("x_");
    // The button follows the check that runs once the typing settles.
    EXPECT_FALSE(f.view->applyButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->applyButton()->isEnabled(); }, 30000));
    ui::click(f.view->applyButton());
    EXPECT_TRUE(f.dialogs.alerts.isEmpty());
    EXPECT_TRUE(QFile::exists(f.env.path("x_a.txt")));
    EXPECT_TRUE(QFile::exists(f.env.path("x_b.txt")));
    EXPECT_FALSE(QFile::exists(f.env.path("a.txt")));
    EXPECT_TRUE(QFile::exists(f.env.path("c.txt")));  // its name is taken: skipped, nothing overwritten
    QFile taken(f.env.path("x_c.txt"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "taken");
    // The rows describe the renamed files at once.
    EXPECT_EQ(f.rowText(0, BatchListModel::OldNameRole), "x_a.txt");
    EXPECT_EQ(f.rowText(0, BatchListModel::NewNameRole), "x_x_a.txt");
    EXPECT_EQ(f.view->changing(), 2);  // c.txt still can't take x_c.txt

    // Undo restores a.txt and b.txt both on disk and in the rows.
    f.store->history().undoLast();
    EXPECT_TRUE(QFile::exists(f.env.path("a.txt")));
    EXPECT_TRUE(QFile::exists(f.env.path("b.txt")));
    EXPECT_FALSE(QFile::exists(f.env.path("x_a.txt")));
    EXPECT_EQ(f.rowText(0, BatchListModel::OldNameRole), "a.txt");
}

// The names were free when the preview was checked; another program takes them before Apply.
// Apply refuses every row, and the screen then shows them as the disk has them: red, nothing to
// rename, the button off. Enough files for their folder to be read whole rather than asked per name.
TEST(BatchApply, ARefusedApplyChecksTheRowsAgain)
{
    BatchFixture f;
    const QStringList names = f.numbered(80, QStringLiteral("clip_%1.mov"));
    f.list(names);
    f.view->show();
    f.prefix("x_");
    // Waits until the check has caught up with the prefix and all 80 names change; only then are
    // the 80 targets created, so Apply meets conflicts the preview did not show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->conflictsCurrent() && f.view->changing() == 80; }, 30000));
    EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename (80)");
    for (const QString& n : names)
        f.env.makeFile("x_" + n, "another program's");

    ui::click(f.view->applyButton());
    EXPECT_EQ(f.store->status(), "Nothing renamed. 80 skipped: a file with this name already exists in the folder.");
    EXPECT_TRUE(QFile::exists(f.env.path(names.first())));
    // After the refused Apply the rows are checked again: all 80 are conflicts, nothing changes,
    // and the skip warning shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->conflictsCurrent() && f.view->changing() == 0; }, 30000));
    EXPECT_EQ(f.view->conflicts().size(), 80);
    EXPECT_EQ(f.view->statusLabel()->text(), "No names change yet");
    EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename");
    EXPECT_FALSE(f.view->applyButton()->isEnabled());
    EXPECT_TRUE(f.view->skipWarning()->isVisibleTo(f.view.get()));
}

// Another program takes two of the names before Apply and later gives one back: the row it
// blocked turns back by itself, and the button and Ctrl+Return rename that file, with no rule edited.
TEST(BatchApply, ARowTurnsBackWhenTheFileThatBlockedItIsGone)
{
    BatchFixture f;
    f.list(f.numbered(20, QStringLiteral("clip_%1.mov")));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    // Replaces clip with shot; two shot_ names are taken after the check, so Apply renames 18 of
    // the 20 and skips 2.
    f.store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.find = "clip";
        r.replace = "shot";
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->conflictsCurrent() && f.view->changing() == 20; }, 30000));
    const QString blocker = f.env.makeFile("shot_0005.mov", "another program's");
    f.env.makeFile("shot_0012.mov", "another program's");
    ui::click(f.view->applyButton());
    EXPECT_EQ(f.store->status(), "Renamed 18, skipped 2: a file with this name already exists in the folder.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->conflictsCurrent() && f.view->changing() == 0; }, 30000));
    EXPECT_EQ(f.view->conflicts().size(), 2);
    EXPECT_FALSE(f.view->applyButton()->isEnabled());

    // Removing one blocker, with no rule edited, must be noticed by the view on its own: 1 row
    // changes again and 1 conflict remains.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->conflictsCurrent() && f.view->changing() == 1; }, 30000));
    EXPECT_EQ(f.view->conflicts().size(), 1);
    EXPECT_TRUE(f.view->applyButton()->isEnabled());
    f.view->list()->setFocus();
    ui::key(f.view->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.store->status(), "Renamed 1, skipped 1: a file with this name already exists in the folder.");
    EXPECT_TRUE(QFile::exists(blocker));
    EXPECT_FALSE(QFile::exists(f.env.path("clip_0005.mov")));
    // The second Apply moves clip_0005 onto the freed name and skips shot_0012 again, leaving that
    // file's contents as they were.
    EXPECT_EQ(readFile(f.env.path("shot_0012.mov")), "another program's");
}

TEST(BatchApply, NamesThatDifferOnlyInCaseAreSeparateFilesHere)
{
    // On a case-sensitive file system "a.txt" upper-cased meets "A.txt", another file, whether
    // that one is listed too or not.
    for (const bool upperListed : {true, false}) {
        SCOPED_TRACE(upperListed ? "A.txt listed" : "A.txt only on disk");
        BatchFixture f;
        // Upper case turns a.txt into A.txt, an existing separate file, so row 0 conflicts whether
        // A.txt is listed or only on disk, while b.txt becomes B.txt. A listed A.txt maps to its
        // own name and so does not count as changing.
        f.env.makeFile("A.txt", "upper");
        f.list({"a.txt", "b.txt"});
        if (upperListed)
            f.store->editItems([&](QList<FileItem>& list) { list.append(FileItem::file(f.env.path("A.txt"))); });
        f.store->editRules([](RuleSettings& r) { r.caseMode = CaseMode::upper; });
        f.view->refreshConflicts();
        ASSERT_EQ(f.view->conflicts().size(), 1);
        EXPECT_EQ(f.view->conflicts().begin().key(), f.store->items().at(0).id);
        EXPECT_EQ(f.view->changing(), 1);  // only b.txt
        EXPECT_EQ(f.view->applyButton()->text(), "Apply Rename (1)");

        ui::click(f.view->applyButton());
        EXPECT_TRUE(QFile::exists(f.env.path("a.txt")));
        EXPECT_TRUE(QFile::exists(f.env.path("B.txt")));
        QFile upper(f.env.path("A.txt"));
        ASSERT_TRUE(upper.open(QIODevice::ReadOnly));
        EXPECT_EQ(upper.readAll(), "upper");
    }
}

TEST(BatchApply, ConfirmedLargeBatchIsRenamedAndSelectedScopeOnlyTouchesTheSelection)
{
    BatchFixture f;
    auto items = f.list(f.numbered(100));
    f.prefix("x_");
    f.dialogs.answerAlert(0);  // Rename
    f.view->applyAction();
    EXPECT_EQ(f.dialogs.alerts.size(), 1);
    EXPECT_TRUE(QFile::exists(f.env.path("x_IMG_0100.JPG")));
    EXPECT_FALSE(QFile::exists(f.env.path("IMG_0001.JPG")));

    BatchFixture g;
    auto few = g.list({"a.txt", "b.txt"});
    g.prefix("y_");
    // With the scope set to selected files, only the selected b.txt gets the prefix.
    g.store->editSections([](NameSections& s) { s.scopeAllFiles = false; });
    g.view->setSelection({few[1].id});
    g.view->applyAction();
    EXPECT_TRUE(QFile::exists(g.env.path("a.txt")));
    EXPECT_TRUE(QFile::exists(g.env.path("y_b.txt")));
}

namespace {
// Stands in for the file panels: chooseFiles counts each call and returns the scripted files, and
// choosing folders returns nothing.
struct ScriptedPanels : OpenPanels {
    QStringList files;
    int asked = 0;
    QStringList chooseFiles() override
    {
        ++asked;
        return files;
    }
    QStringList chooseFolders(const QString&) override { return {}; }
};
}  // namespace

TEST(BatchEmptyState, DoubleClickOpensTheFilePanelAndSamplesFillTheList)
{
    BatchFixture f;
    auto panels = std::make_shared<ScriptedPanels>();
    panels->files = {f.env.makeFile("picked.mov")};
    f.store->intake().setOpenPanels(panels);
    f.view->show();
    // Double-clicking the empty state asks the panels once and adds the picked file, which hides
    // the empty state; clearing the items brings it back.
    QTest::mouseDClick(f.view->emptyState(), Qt::LeftButton);
    EXPECT_EQ(panels->asked, 1);
    ASSERT_EQ(f.store->items().size(), 1);
    EXPECT_FALSE(f.view->emptyState()->isVisible());

    f.store->setItems({});
    EXPECT_TRUE(f.view->emptyState()->isVisible());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", f.env.path().toUtf8());  // the samples' folder lands in the test's own
    ui::click(f.view->sampleButton());
    qputenv("TMPDIR", oldTmp);
    // The sample button fills the list with six files.
    EXPECT_EQ(f.store->items().size(), 6);
}

// A pattern too slow for the whole list: Apply renames exactly the rows the screen shows a new
// name for, and skips every row it shows as too slow, with that reason.
TEST(BatchApplyBar, ApplyRenamesWhatTheScreenShowsOfASlowPattern)
{
    BatchFixture f;
    QStringList names;
    // 10000 names, each with a long run of a's and no b, so the backtracking branch a*a*a*a*a*b
    // can run too long. Each index is padded to five digits, so every name contains _0 and would
    // change if its match finished in time.
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa_%1.txt").arg(i, 5, 10, QChar('0'));
    const QList<FileItem> items = f.list(names);
    f.store->editRules([](RuleSettings& r) {
        r.findEnabled = true;
        r.useRegex = true;
        r.find = QStringLiteral("a*a*a*a*a*b|_0");
        r.replace = "-";
    });
    f.view->refreshConflicts();
    const QString why = QStringLiteral("regular expression too slow");
    const QHash<QUuid, QString> shown = f.view->conflicts();
    // How many rows are too slow depends on the machine, so the test only requires at least one
    // slow row and that every reported conflict is a slow one.
    const qsizetype slow = shown.values().count(why);
    ASSERT_GT(slow, 0) << "the pattern is not slow enough here to test this";
    ASSERT_EQ(slow, shown.size());

    f.dialogs.answerAlert(0);  // "Rename"
    f.view->applyAction();

    // Each row shown as slow keeps its old name; every other row has _0 replaced by -, and the
    // status counts both groups.
    for (int i = 0; i < items.size(); ++i) {
        const QString now = f.store->items().at(i).name;
        if (shown.contains(items[i].id))
            ASSERT_EQ(now, names[i]) << i;
        else
            ASSERT_EQ(now, QString(names[i]).replace("_0", "-")) << i;
    }
    EXPECT_EQ(f.store->status(), QStringLiteral("Renamed %1, skipped %2: %3.").arg(10000 - slow).arg(slow).arg(why));
}

// A pattern that runs away on one name gives up that name alone: the row says why and keeps its
// name, every other row gets its new name, in the preview and on Apply. Removing the slow name or
// changing the pattern and back asks every name again.
TEST(BatchApplyBar, APatternTooSlowForOneNameSkipsThatNameAlone)
{
    // The find works on the name without its extension. The two outer stems end in a's, which
    // (a+)+$ replaces by X, while the middle stem has 30 a's followed by b, so its match fails
    // only after heavy backtracking.
    const QString slowName = "clip_0001_" + QString(30, u'a') + "b.txt";
    const QStringList names = {"clip_0000_aaaaaaaaaaaa.txt", slowName, "clip_0002_aaaaaaaaaaaa.txt"};
    const QString why = QStringLiteral("regular expression too slow");
    struct Case {
        const char* what;
        std::function<void(BatchFixture&, const QList<FileItem>&)> between;
        bool slowListed;
    };
    // The same final check is reached three ways: directly, after removing the slow row, and after
    // switching the pattern away and back, which must not leave a stale too-slow result behind.
    const QList<Case> cases = {
        {"the three names", [](BatchFixture&, const QList<FileItem>&) {}, true},
        {"the slow name removed",
         [](BatchFixture& f, const QList<FileItem>& items) { f.store->list().removeItems({items[1].id}); }, false},
        {"the pattern changed and back",
         [](BatchFixture& f, const QList<FileItem>&) {
             f.store->editRules([](RuleSettings& r) { r.find = "(b+)+$"; });
             f.view->refreshConflicts();
             f.store->editRules([](RuleSettings& r) { r.find = "(a+)+$"; });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchFixture f;
        const QList<FileItem> items = f.list(names);
        f.store->editRules([](RuleSettings& r) {
            r.findEnabled = true;
            r.useRegex = true;
            r.find = "(a+)+$";
            r.replace = "X";
        });
        f.view->refreshConflicts();
        c.between(f, items);
        // refreshConflicts runs both before and after the step, so the final check follows
        // whatever the step changed.
        f.view->refreshConflicts();

        const QHash<QUuid, QString> expectedReasons = c.slowListed ? QHash<QUuid, QString>{{items[1].id, why}}
                                                                   : QHash<QUuid, QString>{};
        EXPECT_EQ(f.view->conflicts(), expectedReasons);
        EXPECT_EQ(f.view->changing(), 2);
        EXPECT_EQ(f.view->statusLabel()->text(), "2 will be renamed");
        QStringList shown;
        for (int row = 0; row < f.view->model()->rowCount(); ++row)
            shown << f.rowText(row, BatchListModel::NewNameRole);
        const QStringList expectedShown = c.slowListed ? QStringList{"clip_0000_X.txt", slowName, "clip_0002_X.txt"}
                                                       : QStringList{"clip_0000_X.txt", "clip_0002_X.txt"};
        EXPECT_EQ(shown, expectedShown);

        f.view->applyAction();
        // On disk the slow name keeps its name in every case, whether it is still listed or was
        // removed.
        EXPECT_EQ(QDir(f.env.path()).entryList({"clip_*"}, QDir::Files, QDir::Name),
                  (QStringList{"clip_0000_X.txt", slowName, "clip_0002_X.txt"}));
        EXPECT_EQ(f.store->status(),
                  c.slowListed ? "Renamed 2, skipped 1: " + why + "." : QStringLiteral("Renamed 2."));
        // statusDetail names the skipped file with its reason and is empty when nothing was
        // skipped.
        EXPECT_EQ(f.store->statusDetail(), c.slowListed ? slowName + ": " + why : QString());
    }
}
