#include "files_fixture.h"

#include "files/history.h"
#include "files/rename_journal_format.h"
#include "files/renamer.h"
#include "fuse_volume.h"
#include "platform/safe_move.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Six clips whose pairs trade names (n_0001 with n_0002, and so on), on a drive plugged out and
// in between a kill and the next launch. The drive is mounted over the work folder's "drive".
class DriveRemountTest : public FilesTest, public ::testing::WithParamInterface<FuseVolume::Kind> {
protected:
    static constexpr int kClips = 6;

    void SetUp() override
    {
        FilesTest::SetUp();
        // The marks made durable after each move, before the next: after a remount or a pull, only
        // the move under way is past the bound, as after a kill right after a chunk.
        qputenv("MARKS_EVERY", "1");
        if (const QString why = FuseVolume::unavailableReason(GetParam()); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QDir().mkpath(env.path("drive"));
        m_drive = std::make_unique<FuseVolume>(GetParam(), env.path("drive"));
        ASSERT_TRUE(m_drive->mounted()) << m_drive->error().toStdString();
    }
    void TearDown() override
    {
        qunsetenv("MARKS_EVERY");
        store.reset();
        m_drive.reset();
    }

    QString clips() const { return m_drive->root() + "/clips"; }
    QString clip(int i) const { return QStringLiteral("n_%1.mov").arg(i, 4, 10, QChar('0')); }
    QString support() const { return env.path("support"); }

    // The clips, each holding its own name, and no history.
    void makeClips()
    {
        store.reset();
        QDir(clips()).removeRecursively();
        QDir(support()).removeRecursively();
        QDir().mkpath(clips());
        for (int i = 1; i <= kClips; ++i) {
            QFile f(clips() + '/' + clip(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(clip(i).toUtf8());
        }
        store = newStore();
    }

    // The clip each one trades names with.
    QString partner(const QString& name) const
    {
        const int i = name.mid(2, 4).toInt();
        return clip(i % 2 ? i + 1 : i - 1);
    }

    // Every clip is under its own name or its partner's, the two of a pair alike; none is hidden.
    // The number of clips under their partner's name.
    int traded()
    {
        const QStringList now = QDir(clips()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        EXPECT_EQ(now.size(), kClips) << now.join(' ').toStdString();
        int out = 0;
        for (const QString& name : now) {
            EXPECT_FALSE(SafeMove::isTemporaryName(name)) << name.toStdString();
            const QString held = QString::fromUtf8(readFile(clips() + '/' + name));
            const QString pairHeld = QString::fromUtf8(readFile(clips() + '/' + partner(name)));
            EXPECT_TRUE(held == name || held == partner(name)) << name.toStdString() << " holds " << held.toStdString();
            EXPECT_EQ(held == name, pairHeld == partner(name)) << name.toStdString();
            out += held != name;
        }
        return out;
    }

    // Plugs the drive out and in, lets a file browser look at the clips last to first (on exFAT
    // the numbers go out in that order), then launches.
    void replugAndLaunch()
    {
        ASSERT_TRUE(m_drive->remount()) << m_drive->error().toStdString();
        QStringList seen = QDir(clips()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        std::reverse(seen.begin(), seen.end());
        for (const QString& name : seen)
            QFileInfo(clips() + '/' + name).size();
        store = newStore();
    }

    // The card pulled without an eject and plugged in again, then a launch.
    void pullAndLaunch()
    {
        ASSERT_TRUE(m_drive->pullAndPlugIn()) << m_drive->error().toStdString();
        store = newStore();
    }

    // The launch's sentence against the clips: renames counted are renames made, a parked clip
    // brought out to its new name told apart, nothing left undecided; one Undo then gives every
    // clip its own name again.
    void expectRecoveredAsOnDiskThenUndone()
    {
        const int made = traded();
        static const QRegularExpression counted(QStringLiteral("^An apply was interrupted; (\\d+) completed"));
        static const QRegularExpression broughtOut(
            QStringLiteral("(\\d+) file\\(s\\) left under a temporary name were given a visible name\\."));
        const auto match = counted.match(store->status());
        ASSERT_TRUE(match.hasMatch() || made == 0) << store->status().toStdString();
        const int count = match.hasMatch() ? match.captured(1).toInt() : 0;
        const auto brought = broughtOut.match(store->status());
        const int unhidden = brought.hasMatch() ? brought.captured(1).toInt() : 0;
        EXPECT_GE(made - count, 0) << store->status().toStdString();
        EXPECT_LE(made - count, unhidden) << store->status().toStdString();
        EXPECT_FALSE(store->status().contains("could not be decided")) << store->status().toStdString();
        if (store->historyState().undoStack.isEmpty())
            EXPECT_FALSE(store->status().contains("can be undone")) << store->status().toStdString();
        else
            store->history().undoLast();
        EXPECT_EQ(traded(), 0);
        EXPECT_EQ(store->historyState().undoStack.size(), 0);
    }

    std::unique_ptr<FuseVolume> m_drive;
};

}  // namespace

// An apply killed after each of its moves in turn: the launch recovers what was made, brings the
// parked clip back, and one Undo gives every clip its own name again.
TEST_P(DriveRemountTest, AnApplyKilledPartWayIsRecoveredAfterTheDriveIsPluggedInAgain)
{
    // Per pair: a try that finds the name taken, the park, the move, the move out of the park.
    for (int n = 0; n < kClips / 2 * 4; ++n) {
        SCOPED_TRACE(n);
        makeClips();
        store.reset();
        ASSERT_TRUE(
            runAndKillWhereItStops(APPLY_CRASH_HELPER, {QFile::encodeName(clips()), QFile::encodeName(support()),
                                                        "after", QByteArray::number(n), "pairs"}));
        replugAndLaunch();
        expectRecoveredAsOnDiskThenUndone();
    }
}

// The card pulled after a kill: what had not reached it is gone, and the marks of the record must
// not claim it. The moves past the marks written are decided by the card itself, and Undo swaps no
// clip that was never renamed.
TEST_P(DriveRemountTest, ACardPulledAfterAKillIsRecoveredAsTheCardHoldsIt)
{
    for (int n = 0; n < kClips / 2 * 4; ++n) {
        SCOPED_TRACE(n);
        makeClips();
        // What the clips were is on the card before the batch begins.
        ASSERT_TRUE(m_drive->remount()) << m_drive->error().toStdString();
        store.reset();
        ASSERT_TRUE(
            runAndKillWhereItStops(APPLY_CRASH_HELPER, {QFile::encodeName(clips()), QFile::encodeName(support()),
                                                        "after", QByteArray::number(n), "pairs"}));
        pullAndLaunch();
        expectRecoveredAsOnDiskThenUndone();
    }
}

// The undo of the trades killed after each of its moves in turn: the launch finishes it.
TEST_P(DriveRemountTest, AnUndoKilledPartWayIsFinishedAfterTheDriveIsPluggedInAgain)
{
    for (int n = 0; n < kClips / 2 * 3; ++n) {
        SCOPED_TRACE(n);
        makeClips();
        store->editItems([&](QList<FileItem>& items) {
            for (int i = 1; i <= kClips; ++i)
                items << FileItem::file(clips() + '/' + clip(i));
        });
        RenamePlan plan;
        for (const FileItem& item : store->items())
            plan.insert(item.id, partner(item.name));
        store->renamer().applyRenames(plan);
        ASSERT_EQ(traded(), kClips);
        store->history().flushPendingSaves();
        store.reset();
        ASSERT_TRUE(runAndKillWhereItStops(HISTORY_CRASH_HELPER,
                                           {"undo", QFile::encodeName(support()), "after", QByteArray::number(n)}));
        replugAndLaunch();
        EXPECT_TRUE(store->status().startsWith("An undo was interrupted; it has been finished: "))
            << store->status().toStdString();
        EXPECT_EQ(traded(), 0);
        EXPECT_EQ(store->historyState().undoStack.size(), 0);
    }
}

// Clips alike in size, time and first bytes (n_0001 to n_0004, told apart only by their last
// line) or all different, their pairs traded by an Apply; an Undo or a Restore all of the trades
// killed part way, the drive mounted again, the launch, then the same again. Nothing may put a
// clip under a name neither it nor its partner had; a clip recovery cannot place stays where it
// is, named in the sentence and in the detail and kept in the history, and the files that differ
// all come back.
TEST_P(DriveRemountTest, AKilledUndoOfSwapsOfClipsAlikeNeverTradesThemBlind)
{
    // The marks as the application makes them: after the mount, the moves past the last bound are
    // the disk's to tell.
    qunsetenv("MARKS_EVERY");
    struct Case {
        const char* action;
        bool alike;
        int n;  // the undo's moves made before the kill (per pair the park, the move, the move out)
    };
    const Case cases[] = {
        {"undo", true, 5},        {"undo", true, 1},        {"undo", false, 5},
        {"restore-all", true, 5}, {"restore-all", true, 3}, {"restore-all", false, 4},
    };
    const QByteArray common(6001, 'k');
    auto home = [&](const QString& name) { return QString::fromUtf8(readFile(clips() + '/' + name)).endsWith(name); };
    // Clips under their partner's name, each pair as one; every clip is under its own name or its
    // partner's, and none is hidden.
    auto tradedPairs = [&] {
        const QStringList now = QDir(clips()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        EXPECT_EQ(now.size(), kClips) << now.join(' ').toStdString();
        int away = 0;
        for (const QString& name : now) {
            EXPECT_FALSE(SafeMove::isTemporaryName(name)) << name.toStdString();
            const QString held = QString::fromUtf8(readFile(clips() + '/' + name));
            EXPECT_TRUE(held.endsWith(name) || held.endsWith(partner(name))) << name.toStdString();
            away += !home(name);
        }
        return away / 2;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.action, c.alike ? "alike" : "differ").arg(c.n).toStdString());
        makeClips();
        if (c.alike)
            for (int i = 1; i <= 4; ++i) {
                QFile f(clips() + '/' + clip(i));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(common + "\n" + clip(i).toUtf8());
                f.close();
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(
                    f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime));
            }
        store->editItems([&](QList<FileItem>& items) {
            for (int i = 1; i <= kClips; ++i)
                items << FileItem::file(clips() + '/' + clip(i));
        });
        RenamePlan plan;
        for (const FileItem& item : store->items())
            plan.insert(item.id, partner(item.name));
        store->renamer().applyRenames(plan);
        ASSERT_EQ(tradedPairs(), kClips / 2);
        store->history().flushPendingSaves();
        store.reset();
        ASSERT_TRUE(runAndKillWhereItStops(HISTORY_CRASH_HELPER,
                                           {c.action, QFile::encodeName(support()), "after", QByteArray::number(c.n)}));
        replugAndLaunch();
        const bool all = QByteArray(c.action) == "restore-all";
        EXPECT_TRUE(store->status().startsWith(all ? "A Restore all was interrupted; " : "An undo was interrupted; "))
            << store->status().toStdString();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "the launch" : "undone again");
            const QString status = store->status();
            const int left = tradedPairs();
            const bool undecided = status.contains("could not be decided");
            EXPECT_EQ(undecided, !store->historyState().undoStack.isEmpty()) << status.toStdString();
            if (!undecided) {
                EXPECT_EQ(left, 0) << status.toStdString();
            }
            if (undecided) {
                // The clips left are named, the first few in the sentence and all in the detail.
                for (int i = 1; i <= kClips; ++i)
                    if (!home(clip(i))) {
                        EXPECT_TRUE(store->statusDetail().contains(clip(i))) << store->statusDetail().toStdString();
                    }
                EXPECT_TRUE(status.contains(QStringLiteral("“n_"))) << status.toStdString();
            }
            if (round == 0 && !store->historyState().undoStack.isEmpty()) {
                if (all)
                    store->history().restoreAll();
                else
                    store->history().undoLast();
            }
        }
        if (!c.alike) {
            EXPECT_EQ(tradedPairs(), 0);
            EXPECT_TRUE(store->historyState().undoStack.isEmpty());
        }
    }
}

// The marks may run far ahead of an exFAT card only where what the journal keeps of the swapped
// clips tells each from the others: clips alike in size, time and first bytes keep the chunks
// short, so that a pulled card leaves few of their moves to doubt.
TEST_P(DriveRemountTest, TheMarksRunFarAheadOnlyWhereTheSwappedClipsLookApart)
{
    qunsetenv("MARKS_EVERY");
    if (GetParam() != FuseVolume::Kind::exfat)
        GTEST_SKIP() << "NTFS keeps its numbers through a mount";
    auto lagOf = [&](bool alike) -> qsizetype {
        makeClips();
        if (alike)
            for (int i = 1; i <= 2; ++i) {
                QFile f(clips() + '/' + clip(i));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("the same take");
                f.close();
                EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                EXPECT_TRUE(
                    f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime));
            }
        const QString park = clips() + "/" + SafeMove::temporaryName();
        const MoveBatch swaps{{clips() + '/' + clip(1), park},
                              {clips() + '/' + clip(2), clips() + '/' + clip(1)},
                              {park, clips() + '/' + clip(2)},
                              {clips() + '/' + clip(3), clips() + "/r_" + clip(3)}};
        const QString path = RenameJournal::newPathIn(support());
        {
            RenameJournal journal(path);
            EXPECT_TRUE(journal.begin(swaps, RenameJournal::Kind::apply));
        }
        const auto contents = JournalFormat::readJournal(path);
        EXPECT_TRUE(contents.has_value());
        return contents ? contents->marksLag : -1;
    };
    const qsizetype alike = lagOf(true);
    const qsizetype apart = lagOf(false);
    EXPECT_GT(alike, 0);
    EXPECT_LT(alike, apart);
}

namespace {

// 2,000 clips, each holding its own name, in blocks of ten: the first two trade names, the rest
// get "r_" in front (the apply crash helper's batch; 12 moves a block: a try that finds the name
// taken, the park, the move, the move out of the park, and eight renames).
class KillAnywhereTest : public DriveRemountTest {
protected:
    // How the drive comes back to the launch after the kill.
    enum class Back { sameMount, mountedAgain, pulled };
    // Runs the table of kill points, relaunching as `back` says.
    void killAtEachPoint(Back back);

    static constexpr int kMany = 2000;
    static constexpr int kMoves = kMany / 10 * 12;
    // Its undo: per block the park, the move, the move out of the park, and eight renames.
    static constexpr int kUndoMoves = kMany / 10 * 11;

    QString many(int i) const { return QStringLiteral("m_%1.mov").arg(i, 4, 10, QChar('0')); }

    void makeMany()
    {
        store.reset();
        QDir(clips()).removeRecursively();
        QDir(support()).removeRecursively();
        QDir().mkpath(clips());
        for (int i = 0; i < kMany; ++i) {
            QFile f(clips() + '/' + many(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(many(i).toUtf8());
        }
        // What the clips were is on the drive before the batch begins.
        ASSERT_TRUE(m_drive->remount()) << m_drive->error().toStdString();
        store = newStore();
    }

    // The helper's batch through the Store, saved.
    void applyAll()
    {
        store->editItems([&](QList<FileItem>& items) {
            for (int i = 0; i < kMany; ++i)
                items << FileItem::file(clips() + '/' + many(i));
        });
        RenamePlan plan;
        const QList<FileItem> items = store->items();
        for (qsizetype i = 0; i < items.size(); ++i)
            plan.insert(items[i].id, i % 10 == 0   ? items[i + 1].name
                                     : i % 10 == 1 ? items[i - 1].name
                                                   : "r_" + items[i].name);
        store->renamer().applyRenames(plan);
        store->history().flushPendingSaves();
    }

    // Every clip is there under a visible name; how many are not under their own. A name that
    // shows a file already seen under another is counted in `twice` where that is given, and
    // fails the check where not: only a card pulled mid-write shows a file under two names (its
    // folder's index written, the file's own record not).
    int awayFromHome(int* twice = nullptr)
    {
        const QStringList now = QDir(clips()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        QSet<QString> held;
        QSet<quint64> seen;
        int away = 0, extra = 0;
        for (const QString& name : now) {
            EXPECT_FALSE(SafeMove::isTemporaryName(name)) << name.toStdString();
            const quint64 inode = FileId::of(clips() + '/' + name).inode;
            if (seen.contains(inode)) {
                ++extra;
                continue;
            }
            seen.insert(inode);
            const QString content = QString::fromUtf8(readFile(clips() + '/' + name));
            held.insert(content);
            away += content != name;
        }
        EXPECT_EQ(now.size() - extra, kMany);
        EXPECT_EQ(held.size(), kMany);
        if (twice)
            *twice = extra;
        else
            EXPECT_EQ(extra, 0) << "a file under two names";
        return away;
    }

    // The count a launch's sentence gives after `lead`, -1 without one.
    static int countAfter(const QString& status, const QString& lead)
    {
        const QRegularExpression re(QRegularExpression::escape(lead) + QStringLiteral("(\\d+)"));
        const auto m = re.match(status);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

}  // namespace

// A plain kill (the marks as the application makes them) of an apply or an undo at points across
// the batch, then a launch on the same mount, after the drive is unmounted and mounted again, or
// after the card is pulled with what it had written: the launch's count is the disk's, nothing is
// left undecided (on a pulled card, nothing but files it holds in doubt; one that shows a file
// under two names only loses no clip), and Undo brings every clip back with its own content. On
// exFAT after a mount no file keeps its number: the clips of the swaps are placed by what they
// hold, each its own name. Clips that all look different let the marks run far ahead of the card
// there: a pulled card can take back many moves, which their looks and names place all the same.
void KillAnywhereTest::killAtEachPoint(Back back)
{
    qunsetenv("MARKS_EVERY");
    struct Case {
        const char* action;
        const char* point;
        int n;
    };
    const Case cases[] = {
        {"apply", "after", 0},   // the first move
        {"apply", "after", 40},  // inside the first second
        {"apply", "after", 13},  // in the second swap, a file parked
        {"apply", "after", kMoves / 2},
        {"apply", "end", 0},  // the last move made
        {"undo", "after", 0},
        {"undo", "after", 40},
        {"undo", "after", 12},
        {"undo", "after", kUndoMoves / 2},
        {"undo", "after", kUndoMoves - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3, %4")
                         .arg(c.action, c.point)
                         .arg(c.n)
                         .arg(back == Back::sameMount      ? "same mount"
                              : back == Back::mountedAgain ? "mounted again"
                                                           : "pulled")
                         .toStdString());
        makeMany();
        const bool undo = QByteArray(c.action) == "undo";
        if (undo) {
            applyAll();
        }
        store.reset();
        const QList<QByteArray> args = undo
                                         ? QList<QByteArray>{"undo", QFile::encodeName(support()), c.point,
                                                             QByteArray::number(c.n)}
                                         : QList<QByteArray>{QFile::encodeName(clips()), QFile::encodeName(support()),
                                                             c.point, QByteArray::number(c.n)};
        ASSERT_TRUE(runAndKillWhereItStops(undo ? HISTORY_CRASH_HELPER : APPLY_CRASH_HELPER, args));
        if (back == Back::mountedAgain) {
            ASSERT_TRUE(m_drive->remount()) << m_drive->error().toStdString();
        } else if (back == Back::pulled) {
            ASSERT_TRUE(m_drive->pullAndPlugIn()) << m_drive->error().toStdString();
        }
        store = newStore();
        const QString status = store->status();
        const int undecided = std::max(0, countAfter(status, "Whether "));
        // A card pulled while it was being written can hold a move half made; the launch then
        // leaves its file, names it and keeps it in the history, or finds it under both names.
        if (back != Back::pulled) {
            EXPECT_EQ(undecided, 0) << status.toStdString();
        }
        // A file under two names is left so, and with it what its undo would move onto either name:
        // of such a card only that no clip is lost or hidden is asked.
        int twice = 0;
        const int away = awayFromHome(back == Back::pulled ? &twice : nullptr);
        const bool exact = twice == 0;
        if (undo) {
            const int restored = countAfter(status, undecided > 0 ? "An undo was interrupted; "
                                                                  : "An undo was interrupted; it has been finished: ");
            EXPECT_GE(restored, 0) << status.toStdString();
            EXPECT_TRUE(away <= undecided || !exact) << status.toStdString();
        } else {
            const int recovered = countAfter(status, "An apply was interrupted; ");
            if (undecided == 0 && exact) {
                EXPECT_EQ(std::max(recovered, 0), away) << status.toStdString();
            }
            if (!store->historyState().undoStack.isEmpty())
                store->history().undoLast();
            const int left = awayFromHome(back == Back::pulled ? &twice : nullptr);
            EXPECT_TRUE(left <= undecided || !exact) << left << " away: " << store->status().toStdString();
        }
        if (undecided == 0 && exact) {
            EXPECT_EQ(store->historyState().undoStack.size(), 0);
        }
    }
}

// Apart, so that each stays well inside a run's time limit on a busy machine.
TEST_P(KillAnywhereTest, AKillAnywhereInTheBatchIsRecoveredOnTheSameMount)
{
    killAtEachPoint(Back::sameMount);
}

TEST_P(KillAnywhereTest, AKillAnywhereInTheBatchIsRecoveredAfterTheDriveIsMountedAgain)
{
    killAtEachPoint(Back::mountedAgain);
}

TEST_P(KillAnywhereTest, AKillAnywhereInTheBatchIsRecoveredFromTheCardAsPulled)
{
    killAtEachPoint(Back::pulled);
}

INSTANTIATE_TEST_SUITE_P(Drives, KillAnywhereTest, ::testing::Values(FuseVolume::Kind::exfat, FuseVolume::Kind::ntfs),
                         [](const auto& info) { return info.param == FuseVolume::Kind::exfat ? "exFAT" : "NTFS"; });

INSTANTIATE_TEST_SUITE_P(Drives, DriveRemountTest, ::testing::Values(FuseVolume::Kind::exfat, FuseVolume::Kind::ntfs),
                         [](const auto& info) { return info.param == FuseVolume::Kind::exfat ? "exFAT" : "NTFS"; });
