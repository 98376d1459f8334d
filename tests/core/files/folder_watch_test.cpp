/*
 * Tests the folder watch that auto-renames files arriving in a watched folder under the current
 * rules. Each test drives polling by hand through tick(), which starts one background listing and
 * waits for it to finish. A file is renamed only once two polls in a row see the same size. Files
 * present when watching starts, hidden entries, links, non-UTF-8 names and names the application
 * itself gave are never treated as arrivals. The tests check the resulting folder contents, status
 * text, rename log, pending sizes and the watch count.
 */
#include "files/folder_watch.h"
#include "files/history.h"
#include "files/renamer.h"
#include "files/scoped_access.h"
#include "files/watch_scan.h"
#include "files_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own store and its own folder to watch, so pending sizes and known paths never
// carry over between tests.
struct FolderWatchTest : ::testing::Test {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    QString watched = env.path("watched");

    void SetUp() override { QDir().mkpath(watched); }

    // One poll, waiting only for the background listing to come back.
    void tick()
    {
        // The scan only starts the listing; the wait on watchScanning is what lets the result be
        // applied before the test looks at the folder.
        store->watch().scanWatchFolder();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store->watch().watchScanning(); }, 30000));
    }
    // Append mode creates the file if it is missing, so one helper can both start a file and make
    // it grow.
    void append(const QString& relative, const QByteArray& bytes)
    {
        QFile f(watched + "/" + relative);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }
    QStringList files(const QString& relative = {}) const
    {
        // QDir::Name without IgnoreCase sorts capitals first, which is why the expected lists put
        // names like "X_taken.mov" and "C_01.mov" ahead of lowercase names.
        return QDir(watched + "/" + relative).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void prefix(const QString& text)
    {
        store->editRules([&](RuleSettings& r) {
            r.prefixEnabled = true;
            r.prefixText = text;
        });
    }
};

}  // namespace

TEST_F(FolderWatchTest, RenamesNewFileOnlyAfterTwoEqualSizesAndLogsAuto)
{
    env.makeFile("watched/old.mov");
    prefix("W_");
    store->watch().startWatching(watched, false);
    EXPECT_TRUE(store->watch().watchTimerActive());
    EXPECT_EQ(store->status(), "Watching “watched” — new files auto-renamed.");

    append("new.mov", "0123456789");
    tick();
    EXPECT_EQ(files(), (QStringList{"new.mov", "old.mov"}));
    // The first poll recorded 10 bytes; this one sees 10 + 13 = 23, so the file is not ready yet
    // and 23 becomes the size to match.
    append("new.mov", "still copying");  // growing: starts over with the new size
    tick();
    EXPECT_EQ(files(), (QStringList{"new.mov", "old.mov"}));
    EXPECT_EQ(store->watch().watchPending().value(watched + "/new.mov"), 23);
    // The second poll in a row to see 23 bytes makes the file ready, and it is renamed now.
    tick();
    EXPECT_EQ(files(), (QStringList{"W_new.mov", "old.mov"}));
    EXPECT_EQ(store->watchState().watchCount, 1);
    EXPECT_EQ(store->status(), "Auto-renamed new.mov → W_new.mov.");
    ASSERT_EQ(store->historyState().renameLog.size(), 1);
    EXPECT_EQ(store->historyState().renameLog[0].action, RenameLogEntry::Action::automatic);
    EXPECT_EQ(store->historyState().renameLog[0].from, watched + "/new.mov");
    EXPECT_EQ(store->historyState().renameLog[0].to, watched + "/W_new.mov");
    // An automatic rename goes to the log only: nothing is added to undo or to the list.
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    EXPECT_TRUE(store->items().isEmpty());

    tick();
    tick();  // the renamed file and the file present at the start are left alone
    EXPECT_EQ(files(), (QStringList{"W_new.mov", "old.mov"}));
    EXPECT_EQ(store->historyState().renameLog.size(), 1);
}

TEST_F(FolderWatchTest, EmptyFileCountsAsReadyAndChineseReports)
{
    store->setLangZh(true);
    prefix("P_");
    store->watch().startWatching(watched, true);
    EXPECT_EQ(store->status(), "正在监控「watched」及其子文件夹 —— 新进文件将自动重命名。");
    // A zero-byte file is held to the same rule: 0 is recorded on the first poll and matched on
    // the second.
    env.makeFile("watched/empty.txt", {});
    tick();
    tick();
    EXPECT_EQ(files(), QStringList{"P_empty.txt"});
    EXPECT_EQ(store->status(), "自动重命名 empty.txt → P_empty.txt。");
}

TEST_F(FolderWatchTest, NumberingCountsUpFromWatchCountWhateverDirectionAndRestarts)
{
    // Descending numbering is set on purpose, to show that the watch numbers in arrival order
    // regardless of direction.
    store->editRules([](RuleSettings& r) {
        r.numberEnabled = true;
        r.numDir = NumberDir::desc;
    });
    store->watch().startWatching(watched, false);
    env.makeFile("watched/a.mov");
    tick();
    env.makeFile("watched/b.mov");
    tick();  // a ready
    tick();  // b ready
    EXPECT_EQ(files(), (QStringList{"a_01.mov", "b_02.mov"}));

    // Starting the watch again resets watchCount, so the next arrival is numbered _01 again even
    // though _01 is already used.
    store->watch().startWatching(watched, false);
    EXPECT_EQ(store->watchState().watchCount, 0);
    env.makeFile("watched/c.mov");
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"a_01.mov", "b_02.mov", "c_01.mov"}));
}

TEST_F(FolderWatchTest, UnchangedInvalidOrTakenNamesAreLeftAloneForGood)
{
    store->watch().startWatching(watched, false);
    env.makeFile("watched/same.mov");
    tick();
    tick();
    EXPECT_EQ(files(), QStringList{"same.mov"});  // no rule changes it
    EXPECT_TRUE(store->historyState().renameLog.isEmpty());

    prefix("X_");
    // The occupant exists before the watch starts, so it is known and is not renamed itself.
    env.makeFile("watched/X_taken.mov", "keep");  // there before the watch: known
    store->watch().startWatching(watched, false);
    env.makeFile("watched/taken.mov", "mine");
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"X_taken.mov", "same.mov", "taken.mov"}));
    QFile occupant(watched + "/X_taken.mov");
    ASSERT_TRUE(occupant.open(QIODevice::ReadOnly));
    EXPECT_EQ(occupant.readAll(), "keep");
    EXPECT_EQ(store->status(), "Not auto-renamed: taken.mov — “X_taken.mov” already exists.");
    // A refused arrival stays known, so it is not retried after the occupant is gone, as the later
    // check shows.
    EXPECT_TRUE(store->watch().watchKnown().contains(watched + "/taken.mov"));
    QFile::remove(watched + "/X_taken.mov");
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"same.mov", "taken.mov"}));  // not tried again

    // A slash makes the new name invalid, so the file is left as it is and nothing is logged.
    prefix("bad/");
    env.makeFile("watched/slash.mov");
    tick();
    tick();
    EXPECT_TRUE(files().contains("slash.mov"));
    EXPECT_TRUE(store->historyState().renameLog.isEmpty());
}

TEST_F(FolderWatchTest, SubfoldersOnlyWhenRecursiveAndHiddenNeverPickedUp)
{
    prefix("R_");
    QDir().mkpath(watched + "/sub");
    store->watch().startWatching(watched, false);
    env.makeFile("watched/sub/deep.mov");
    // The hidden file sits right in the watched folder, so it is skipped for being hidden, not for
    // its depth.
    env.makeFile("watched/.hidden.mov");
    tick();
    tick();
    EXPECT_EQ(files("sub"), QStringList{"deep.mov"});
    EXPECT_EQ(files(), QStringList{".hidden.mov"});

    store->watch().startWatching(watched, true);
    env.makeFile("watched/sub/new.mov");
    // Even with subfolders watched, nothing inside a hidden folder is renamed.
    env.makeFile("watched/.cache/inside.mov");
    tick();
    tick();
    EXPECT_EQ(files("sub"), (QStringList{"R_new.mov", "deep.mov"}));
    EXPECT_EQ(files(".cache"), QStringList{"inside.mov"});
}

TEST_F(FolderWatchTest, StoppingWhileListingDropsTheResult)
{
    prefix("S_");
    store->watch().startWatching(watched, false);
    env.makeFile("watched/a.mov");
    tick();  // pending
    // Stopping while this listing is still running must drop its result: the pending entry from
    // the earlier poll stays and the file is not renamed.
    store->watch().scanWatchFolder();
    store->watch().stopWatching();
    EXPECT_FALSE(store->watch().watchTimerActive());
    EXPECT_FALSE(store->watchState().watchFolder.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->watch().watchScanning(); }, 30000));
    EXPECT_EQ(files(), QStringList{"a.mov"});
    EXPECT_TRUE(store->watch().watchPending().contains(watched + "/a.mov"));
    // With the watch off, a scan starts no listing at all.
    store->watch().scanWatchFolder();  // off: does nothing
    EXPECT_FALSE(store->watch().watchScanning());
}

TEST_F(FolderWatchTest, ListingSkipsLinksAndNamesThatAreNotUtf8)
{
    env.makeFile("watched/a.mov", "12345");
    ASSERT_EQ(::symlink("a.mov", QFile::encodeName(watched + "/link.mov").constData()), 0);
    const NonUtf8File bad(watched);
    // The listing pairs each path with its size; the link and the non-UTF-8 name are both left
    // out.
    const QList<WatchScanEntry> listed = listFolderFiles(watched, false);
    EXPECT_EQ(listed, (QList<WatchScanEntry>{{watched + "/a.mov", 5}}));
    // A missing folder yields an empty list.
    EXPECT_TRUE(listFolderFiles(env.path("missing"), true).isEmpty());
}

// The watch acts on what arrives from outside, never on a name the application itself gave: an
// apply (a folder among its rows), a typed rename, a move still under way on a worker (a bin save
// announces its batch only at its end), undo and Restore all. An arrival from outside is still
// renamed, logged as "auto", announced, and followed by the list.
TEST_F(FolderWatchTest, NamesTheApplicationGivesAreNeverTakenForArrivals)
{
    for (const char* name : {"a.mov", "b.mov", "c.mov", "sub/d.mov", "e.mov"})
        env.makeFile(QStringLiteral("watched/") + name);
    store->editRules([](RuleSettings& r) { r.numberEnabled = true; });
    store->watch().startWatching(watched, true);
    QList<FileItem> items;
    for (const char* name : {"a.mov", "b.mov"})
        items << FileItem::file(watched + "/" + name);
    items << FileItem::folder(watched + "/sub");
    store->setItems(items);
    QList<MoveBatch> announced;
    QObject::connect(store.get(), &Store::filesMoved, [&](const MoveBatch& m) { announced << m; });

    // The folder row is renamed too, so sub2/d.mov is found under a new path that must not count
    // as an arrival.
    store->renamer().applyRenames({{items[0].id, "A_01.mov"}, {items[1].id, "B_01.mov"}, {items[2].id, "sub2"}});
    tick();
    ASSERT_TRUE(store->renamer().renameOne(items[0].id, "A_02.mov"));
    MoveBatch onWorker;
    // The move runs on a separate thread, standing in for work done off the main thread before any
    // batch is announced.
    std::thread([&] {
        if (!store->access().coordinatedMove(watched + "/c.mov", watched + "/C_01.mov"))
            onWorker << Move{watched + "/c.mov", watched + "/C_01.mov"};
    }).join();
    ASSERT_EQ(onWorker.size(), 1);
    tick();
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"A_02.mov", "B_01.mov", "C_01.mov", "e.mov"}));
    EXPECT_EQ(files("sub2"), QStringList{"d.mov"});

    // Undo and Restore put back names the application had given away; watchCount at 0 and the
    // absence of automatic log entries show none of these moves was taken for an arrival.
    store->history().undoLast();
    tick();
    store->history().restoreAll();
    tick();
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"C_01.mov", "a.mov", "b.mov", "e.mov"}));
    EXPECT_EQ(files("sub"), QStringList{"d.mov"});
    EXPECT_EQ(store->watchState().watchCount, 0);
    for (const RenameLogEntry& e : store->historyState().renameLog)
        EXPECT_NE(e.action, RenameLogEntry::Action::automatic) << e.to.toStdString();

    env.makeFile("watched/copied.mov");
    // The outside arrival is also in the list, so its automatic rename has to update that row as
    // well as the log.
    store->editItems([&](QList<FileItem>& list) { list << FileItem::file(watched + "/copied.mov"); });
    announced.clear();
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"C_01.mov", "a.mov", "b.mov", "copied_01.mov", "e.mov"}));
    const Move autoMove{watched + "/copied.mov", watched + "/copied_01.mov"};
    // filesMoved is emitted exactly once, with a single move, for the automatic rename.
    EXPECT_EQ(announced, QList<MoveBatch>{MoveBatch{autoMove}});
    EXPECT_EQ(store->items().last().url, autoMove.to);
    EXPECT_EQ(store->items().last().name, "copied_01.mov");
    EXPECT_EQ(store->historyState().renameLog.last().action, RenameLogEntry::Action::automatic);
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());

    // The list reaches the watched folder through a link.
    const QString link = env.path("link");
    // The list reaches the watched folder through a link path; E_07.mov is left unnumbered
    // afterwards, so the name given through the link is recognised as the application's own.
    ASSERT_EQ(::symlink(QFile::encodeName(watched).constData(), QFile::encodeName(link).constData()), 0);
    const FileItem e = FileItem::file(link + "/e.mov");
    store->editItems([&](QList<FileItem>& list) { list << e; });
    ASSERT_TRUE(store->renamer().renameOne(e.id, "E_07.mov"));
    tick();
    tick();
    EXPECT_EQ(files(), (QStringList{"C_01.mov", "E_07.mov", "a.mov", "b.mov", "copied_01.mov"}));
}
