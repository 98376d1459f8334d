#include "files_fixture.h"

#include "../metadata/media_tools.h"
#include "files/history.h"
#include "files/history_file.h"
#include "files/rename_journal.h"
#include "files/rename_journal_format.h"
#include "files/renamer.h"
#include "model/name_validation.h"
#include "platform/json_util.h"
#include "platform/volume_ids.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a crash helper and kills it where it stops; false when it never stopped.
bool runAndKill(const char* helper, const QList<QByteArray>& args)
{
    return runAndKillWhereItStops(helper, args);
}

// Runs the apply crash helper over `folder` and kills it where it stops.
bool applyAndKill(const QString& folder, const QString& support, const char* point, int n)
{
    return runAndKill(APPLY_CRASH_HELPER,
                      {QFile::encodeName(folder), QFile::encodeName(support), point, QByteArray::number(n)});
}

// A real disk that refuses to move the listed files.
class RefusingDisk : public BatchDisk {
public:
    QSet<QString> refused;
    bool exists(const QString& path) const override { return SafeMove::exists(path); }
    bool sameFile(const QString& a, const QString& b) const override { return isSameFile(a, b); }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        if (refused.contains(from))
            return MoveError{EACCES, from, to};
        return SafeMove::move(from, to);
    }
    bool retryWithAccess(const QString&, const QString&, const std::optional<MoveError>&) override { return false; }
    QString temporaryName() override { return SafeMove::temporaryName(); }
};

// A process killed part-way: thrown out of the batch, nothing after the throw made.
struct Killed {};

// A disk that ignores letter case as far as a change of it goes: such a move announces a
// temporary name to park the file under and is killed, with the file parked there or just before.
// `onRetry`: the move is first refused, and its retry once access is granted parks.
class CaseParkingDisk : public BatchDisk {
public:
    explicit CaseParkingDisk(bool parks, bool onRetry = false) : m_parks(parks), m_onRetry(onRetry) {}
    bool exists(const QString& path) const override { return SafeMove::exists(path); }
    bool sameFile(const QString& a, const QString& b) const override { return isSameFile(a, b); }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        return moveAnnouncingPark(from, to, {});
    }
    std::optional<MoveError> moveAnnouncingPark(const QString& from, const QString& to,
                                                const SafeMove::OnPark& onPark) override
    {
        if (!SafeMove::isCaseOnlyChange(from, to))
            return SafeMove::move(from, to);
        if (m_onRetry)
            return MoveError{EACCES, from, to};
        parkAndDie(from, onPark);
    }
    bool retryWithAccess(const QString& from, const QString& to, const std::optional<MoveError>& error) override
    {
        return retryAnnouncingPark(from, to, error, {});
    }
    bool retryAnnouncingPark(const QString& from, const QString&, const std::optional<MoveError>&,
                             const SafeMove::OnPark& onPark) override
    {
        if (!m_onRetry)
            return false;
        parkAndDie(from, onPark);
    }
    QString temporaryName() override { return SafeMove::temporaryName(); }

private:
    [[noreturn]] void parkAndDie(const QString& from, const SafeMove::OnPark& onPark)
    {
        const QString parked = PathText::parent(from) + '/' + SafeMove::temporaryName();
        if (onPark)
            onPark(parked);
        if (m_parks) {
            EXPECT_FALSE(SafeMove::move(from, parked));
        }
        throw Killed{};
    }

    bool m_parks;
    bool m_onRetry;
};

}  // namespace

class RenameJournalTest : public FilesTest {
protected:
    QString support() const { return env.path("support"); }
    QStringList journals() const { return RenameJournal::pathsIn(support()); }

    // Files "a" and "b" alone in the work folder, no journal: as a plan to swap them finds them.
    void makeSwapPair()
    {
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        file("a");
        file("b");
    }

    // "a" and "b" swapped on disk, and a journal of that swap through a park with `head`'s keys and
    // no move marked, as a batch from another boot left it: what its recovery settles.
    RenameJournal::Recovery recoverSwap(QJsonObject head)
    {
        const QString park = ".rntmp_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
        head.insert("date", 0);
        head.insert("moves", QJsonArray{QJsonArray{work() + '/', "a", park, "b", "a", park, "b"}});
        head.insert("boot", "a boot before");
        head.insert("marksLag", 8);
        head.insert("version", 2);
        for (const char* name : {"a", "b"})
            EXPECT_TRUE(QFile::rename(work(name), work(name) + ".was"));
        EXPECT_TRUE(QFile::rename(work("a.was"), work("b")));
        EXPECT_TRUE(QFile::rename(work("b.was"), work("a")));
        const QString path = RenameJournal::newPathIn(support());
        env.makeFile("support/" + PathText::lastComponent(path),
                     QJsonDocument(head).toJson(QJsonDocument::Compact) + "\n...\n");
        return RenameJournal::recover(path);
    }
};

// The helper's batch over 2000 files: blocks of ten where the first two swap names (a failed
// try, a park, the move, the move out of the park: twelve moves a block) and the rest get "r_".
TEST_F(RenameJournalTest, AKilledApplyIsRecoveredAtLaunchAndUndoable)
{
    constexpr int kFiles = 2000;
    struct Case {
        const char* point;
        int n;
        bool anyDone;
        bool fileParked;  // one file under a temporary name when killed
    };
    const Case cases[] = {
        {"before", 0, false, false},         // the plan is written, nothing moved
        {"after", 1000, true, false},        // mid-way, the last move made but not yet marked
        {"after", 12 * 50 + 1, true, true},  // a park made but not yet marked
        {"parked", 50, true, true},          // between a park and the move it made room for
        {"end", 0, true, false},             // every move made, nothing saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.point).arg(c.n).toStdString());
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        QStringList original;
        for (int i = 0; i < kFiles; ++i)
            original << file(QStringLiteral("f%1.txt").arg(i, 5, 10, QChar('0')));
        ASSERT_TRUE(applyAndKill(work(), support(), c.point, c.n));
        ASSERT_EQ(journals().size(), 1);

        store = newStore();
        // Every file is under a visible name, none lost.
        const QStringList now = names();
        ASSERT_EQ(now.size(), kFiles);
        int moved = 0;
        QSet<QString> contents;
        for (const QString& name : now) {
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
            contents.insert(content(name));
            moved += content(name) != name;
        }
        EXPECT_EQ(contents.size(), kFiles);
        EXPECT_EQ(c.anyDone, moved > 0);
        if (c.point == QLatin1String("end")) {
            EXPECT_EQ(moved, kFiles);
        }
        const QString n = QString::number(moved);
        EXPECT_EQ(store->status(),
                  moved == 0 ? QStringLiteral("Drag files here to begin.")
                             : QStringLiteral("An apply was interrupted; %1 completed rename(s) were recovered and can "
                                              "be undone.")
                                       .arg(n)
                                   + (c.fileParked ? " 1 file(s) left under a temporary name were given a visible name."
                                                   : ""));
        ASSERT_EQ(store->historyState().undoStack.size(), moved > 0 ? 1 : 0);
        EXPECT_EQ(store->historyState().renameLog.size(), moved);  // files, not their parking moves

        // The recovered batch survives another restart, and the journal is gone.
        store->history().flushPendingSaves();
        EXPECT_TRUE(journals().isEmpty());
        store.reset();
        store = newStore();
        ASSERT_EQ(store->historyState().undoStack.size(), moved > 0 ? 1 : 0);
        if (moved > 0)
            store->history().undoLast();
        for (const QString& name : names())
            EXPECT_EQ(content(name), name);
        EXPECT_EQ(names().size(), kFiles);
    }
}

TEST_F(RenameJournalTest, AnApplyIsSavedAtOnceAndItsJournalRemoved)
{
    StoreServices s = env.services();
    s.saveDelayMs = 600000;
    store.reset();  // one Store at a time holds the support folder, as one process does
    store = launchStore(std::move(s));
    file("a");
    file("b");
    const QUuid a = add("a");
    const QUuid b = add("b");
    store->renamer().applyRenames({{a, "b"}, {b, "a"}});
    EXPECT_EQ(store->status(), "Renamed 2.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return journals().isEmpty(); }, 30000));
    EXPECT_TRUE(QFile::exists(store->history().historyFilePath()));
    EXPECT_TRUE(QFile::exists(store->history().renameLogFilePath()));
    store.reset();
    store = newStore();
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    EXPECT_EQ(store->historyState().undoStack.first().size(), 3);
    EXPECT_EQ(store->historyState().renameLog.size(), 2);
}

// A move refused part-way puts the parked file back, a move the plan didn't foresee; the
// journal records it before it is made, so what it recovers still undoes cleanly.
// A plan longer than the pieces its text is made in reads back move for move, with the list
// going from folder to folder every few files and names that need escaping: whether it is the
// batch as guessed before the disk was asked (written while the decision went on), the moves
// worked out with a file parked, or a batch the disk took a row from.
TEST_F(RenameJournalTest, ALongPlanReadsBackMoveForMove)
{
    constexpr int kFiles = 40000;
    QList<FileItem> items;
    QSet<QString> existing;
    for (int i = 0; i < kFiles; ++i) {
        items << FileItem::file(work(QStringLiteral("%1/f%2").arg(i / 4 % 2 ? "b" : "a \"").arg(i)));
        existing.insert(items.last().url);
    }
    enum class Batch { straight, swap, heldOnDisk };
    for (const Batch batch : {Batch::straight, Batch::swap, Batch::heldOnDisk}) {
        SCOPED_TRACE(int(batch));
        RenamePlan plan;
        for (int i = 0; i < kFiles; ++i)
            plan.insert(items[i].id, QStringLiteral("g\"%1 名").arg(i));
        if (batch == Batch::swap) {  // two files of one folder
            plan.insert(items[kFiles - 2].id, QStringLiteral("f%1").arg(kFiles - 1));
            plan.insert(items[kFiles - 1].id, QStringLiteral("f%1").arg(kFiles - 2));
        }
        QSet<QString> onDisk = existing;
        if (batch == Batch::heldOnDisk)
            onDisk.insert(work("b/g\"5 名"));  // the sixth file's target
        SimulatedDisk disk(onDisk);
        RenameJournal journal(RenameJournal::newPathIn(support()));
        const RenameBatchResult r = journal.run(items, plan, disk);
        ASSERT_TRUE(journal.written());
        const int held = batch == Batch::heldOnDisk ? 1 : 0;
        EXPECT_EQ(r.renamed, kFiles - held);
        EXPECT_EQ(r.moves.size(), kFiles - held + (batch == Batch::swap ? 1 : 0));  // the swap parks one file
        const auto planned = RenameJournal::plannedMoves(journal.path());
        ASSERT_TRUE(planned.has_value());
        EXPECT_EQ(*planned, r.moves);
        EXPECT_EQ(QDir(support()).entryList(QDir::Files).size(), 1);  // no plan left half-way
        RenameJournal::discard(journal.path());
    }
}

// What the plan records of each file is what the disk says of it, a time before 1970 and a size
// past four gigabytes included, whether the files were asked while the batch was decided (a
// batch of straight moves, sorted deepest first) or as the plan is written (a file the plan parks
// and moves on keeps its stamp); a file the batch leaves as it is gets none.
TEST_F(RenameJournalTest, ThePlanRecordsEachFilesStampAsTheDiskGivesIt)
{
    QList<FileItem> items;
    QSet<QString> existing;
    for (const char* name : {"a", "b", "deep/old", "big", "same"}) {
        items << FileItem::file(file(name));
        existing.insert(items.last().url);
    }
    // A link is a file of its own: its stamp is the link's, not its target's.
    ASSERT_EQ(::symlink("a", QFile::encodeName(work("link")).constData()), 0);
    items << FileItem::file(work("link"));
    existing.insert(items.last().url);
    const struct timespec before1970[2] = {{0, UTIME_OMIT}, {-1000, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(work("deep/old")).constData(), before1970, 0), 0);
    ASSERT_TRUE(QFile::resize(work("big"), (qint64(5) << 30) + 3));  // sparse
    QHash<QString, FileStamp> onDisk;
    for (const FileItem& f : items)
        onDisk.insert(f.url, FileStamp::of(f.url));
    EXPECT_EQ(onDisk.value(work("deep/old")).modified, -1000 * qint64(1000000000) + 250);
    const RenamePlan straight{{items[0].id, "a2"},
                              {items[2].id, "old2"},
                              {items[3].id, "big2"},
                              {items[4].id, "same"},
                              {items[5].id, "link2"}};
    RenamePlan swap = straight;
    swap.insert(items[0].id, "b");
    swap.insert(items[1].id, "a");
    for (const RenamePlan& plan : {straight, swap}) {
        SCOPED_TRACE(plan.size());
        SimulatedDisk disk(existing);
        RenameJournal journal(RenameJournal::newPathIn(support()));
        journal.run(items, plan, disk);
        ASSERT_TRUE(journal.written());
        const auto contents = JournalFormat::readJournal(journal.path());
        ASSERT_TRUE(contents.has_value());
        ASSERT_EQ(contents->files.size(), contents->plan.size());
        EXPECT_EQ(contents->plan.size(), plan.size() == straight.size() ? 4 : 6);  // the swap parks one
        QHash<QString, QString> parked;                                            // park -> where its file came from
        for (qsizetype i = 0; i < contents->plan.size(); ++i) {
            const Move& m = contents->plan[i];
            SCOPED_TRACE(m.from.toStdString());
            if (isTemporaryPath(m.to))
                parked.insert(m.to, m.from);
            const FileStamp expected = onDisk.value(parked.value(m.from, m.from));
            ASSERT_TRUE(expected.hasContent());
            EXPECT_EQ(contents->files[i].id.inode, expected.id.inode);
            EXPECT_EQ(contents->files[i].size, expected.size);
            EXPECT_EQ(contents->files[i].modified, expected.modified);
        }
        RenameJournal::discard(journal.path());
    }
}

namespace {

// As the journal records a file: its number, size and modification time.
bool recordedAs(const FileStamp& recorded, const FileStamp& onDisk)
{
    return onDisk.hasContent() && recorded.id.inode == onDisk.id.inode && recorded.size == onDisk.size
        && recorded.modified == onDisk.modified;
}

// A real disk that, at the moves it is told to watch, reads the journal and keeps whether it held
// the stamp of the file about to move.
class StampWatchingDisk : public RefusingDisk {
public:
    StampWatchingDisk(QString journal, QSet<int> watched) : m_journal(std::move(journal)), m_watched(std::move(watched))
    {}
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        if (m_watched.contains(m_moves++)) {
            const auto c = JournalFormat::readJournal(m_journal);
            const qsizetype i = c ? c->plan.indexOf(Move{from, to}) : -1;
            if (i < 0 || !recordedAs(c->files.value(i), FileStamp::of(from)))
                missing << from;
        }
        return RefusingDisk::move(from, to);
    }
    QStringList missing;

private:
    QString m_journal;
    QSet<int> m_watched;
    int m_moves = 0;
};

}  // namespace

// A batch long enough that most of its files are stamped while its first moves are made: every
// move finds its file's stamp in the journal before it is made, the first and last of each run of
// stamps included, and the journal ends with each file's stamp as the disk gives it.
TEST_F(RenameJournalTest, EachFilesStampIsRecordedBeforeItsMove)
{
    // The plan carries 1,024 stamps; the records that follow cover 4,096 moves, then 16,384.
    constexpr int kFiles = 1024 + 4096 + 16384 + 100;
    QDir().mkpath(work());
    QList<FileItem> items;
    RenamePlan plan;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = work(QStringLiteral("c%1.mov").arg(i, 5, 10, QChar('0')));
        ::close(::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644));
        items << FileItem::file(path);
        plan.insert(items.last().id, QStringLiteral("r%1.mov").arg(i, 5, 10, QChar('0')));
    }
    RenameJournal journal(RenameJournal::newPathIn(support()));
    StampWatchingDisk disk(journal.path(), {0, 1023, 1024, 1025, 5119, 5120, 5120 + 16383, 5120 + 16384, kFiles - 1});
    ASSERT_EQ(journal.run(items, plan, disk).renamed, kFiles);
    EXPECT_TRUE(disk.missing.isEmpty()) << disk.missing.join(' ').toStdString();
    const auto contents = JournalFormat::readJournal(journal.path());
    ASSERT_TRUE(contents.has_value());
    ASSERT_EQ(contents->files.size(), kFiles);
    int wrong = 0;
    for (qsizetype i = 0; i < kFiles; ++i)
        wrong += !recordedAs(contents->files[i], FileStamp::of(contents->plan[i].to));
    EXPECT_EQ(wrong, 0);
}

// A journal an earlier version left behind, its moves as pairs of whole paths.
TEST_F(RenameJournalTest, AnEarlierVersionsJournalIsRecovered)
{
    file("b");
    file("c");
    QJsonArray moves;
    for (const char* name : {"a", "b", "c", "d"})
        moves << work(name);
    const QString path = RenameJournal::newPathIn(support());
    env.makeFile(
        "support/" + PathText::lastComponent(path),
        QJsonDocument(QJsonObject{{"date", 0}, {"moves", moves}, {"version", 1}}).toJson(QJsonDocument::Compact)
            + "\nx.\n");
    const RenameJournal::Recovery rec = RenameJournal::recover(path);
    EXPECT_FALSE(rec.damaged);
    EXPECT_EQ(rec.completed, 1);
    EXPECT_EQ(rec.moves, MoveBatch{(Move{work("a"), work("b")})});
}

// A swap with no mark past its bound, read after the drive was mounted again (another mount, no
// stamp to trust): the looks the record keeps place both files, and the launch recovers the swap.
// A record without them (an earlier version's) still reads, its swap left undecided; looks that
// can't be read only take away what they would add.
TEST_F(RenameJournalTest, TheLooksARecordKeepsPlaceSwappedFilesAfterAMount)
{
    for (const char* looks : {"kept", "none", "damaged"}) {
        SCOPED_TRACE(looks);
        makeSwapPair();
        QJsonObject head{{"mounts", QJsonArray{}}};
        const QString a = QString::fromLatin1(FileLook::of(work("a")).text());
        const QString b = QString::fromLatin1(FileLook::of(work("b")).text());
        if (QByteArray(looks) == "kept")
            head.insert("looks", QJsonArray{QJsonArray{0, a, b, a}});
        else if (QByteArray(looks) == "damaged")
            head.insert("looks", QJsonArray{QJsonArray{0, a, "b", a}});
        const RenameJournal::Recovery rec = recoverSwap(head);
        EXPECT_FALSE(rec.damaged);
        EXPECT_FALSE(rec.foreign);
        EXPECT_EQ(rec.completed, QByteArray(looks) == "kept" ? 2 : 0);
        EXPECT_EQ(rec.undecided, QByteArray(looks) == "kept" ? 0 : 2);
    }
}

// A swap read after its drive came back under another device number, while another drive has the
// number it had: the record's stamps still find both files by their numbers on a mount the batch
// did not run on. On the mount it ran on, another device is another volume and finds nothing.
TEST_F(RenameJournalTest, StampsFindTheirFilesWhenAnotherDriveHasTheirOldDeviceNumber)
{
    const quint64 takenBy = FileId::of(QStringLiteral("/proc")).device;
    ASSERT_NE(takenBy, FileId::of(work()).device);
    for (const bool mountedAgain : {true, false}) {
        SCOPED_TRACE(mountedAgain ? "mounted again" : "the same mount");
        makeSwapPair();
        const QString mount = QString::fromLatin1(VolumeIds::mountId(work()));
        if (mount.isEmpty())
            GTEST_SKIP() << "the kernel gives no mount ids (before 6.8)";
        auto stamp = [&](const char* name) {
            const FileStamp s = FileStamp::of(work(name));
            return QStringLiteral("%1:%2:%3").arg(s.id.inode, 0, 16).arg(s.size, 0, 16).arg(s.modified, 0, 16);
        };
        const QString a = stamp("a"), b = stamp("b");
        const RenameJournal::Recovery rec = recoverSwap(
            {{"files", QJsonArray{QJsonArray{QString::number(takenBy, 16), a, b, a}}},
             {"mounts", QJsonArray{mountedAgain ? QStringLiteral("a mount gone") : mount}}});
        EXPECT_FALSE(rec.damaged);
        EXPECT_EQ(rec.completed, mountedAgain ? 2 : 0);
        EXPECT_EQ(rec.undecided, mountedAgain ? 0 : 2);
    }
}

// A move an Undo left as it was, nothing telling where its file was, is marked so in its record:
// killed after it, the launch leaves it too, names it and keeps it in the history, where the next
// Undo makes it once the names show the file still at the batch's name.
TEST_F(RenameJournalTest, AMoveAnUndoLeftUndecidedIsNotTriedWhenTheUndoIsTakenUp)
{
    file("a");
    file("b");
    const QUuid a = add("a");
    const QUuid b = add("b");
    store->renamer().applyRenames({{a, "x"}, {b, "y"}});
    const MoveBatch batch = store->historyState().undoStack.value(0);
    ASSERT_EQ(batch.size(), 2);
    store->history().flushPendingSaves();
    store.reset();
    const Move left = batch[1];  // the undo's first move
    {
        RenameJournal journal(RenameJournal::newPathIn(support()));
        ASSERT_TRUE(journal.beginUndo({{QUuid::createUuid(), batch, {}, {}, false, {}, {}}}));
        journal.leaveUndecided(0);
        journal.beginPlanned(1);
        ASSERT_FALSE(SafeMove::move(batch[0].to, batch[0].from));
        journal.endPlanned(1, true);
    }  // killed
    store = newStore();
    const QString name = PathText::lastComponent(left.to);
    EXPECT_EQ(store->status(), "An undo was interrupted; 1 file(s) were restored. Whether 1 file(s) were restored "
                               "could not be decided; they were left as they are and stay in the undo history: “"
                                   + name + "”.");
    EXPECT_EQ(store->statusDetail(), left.to);
    EXPECT_TRUE(SafeMove::exists(left.to));
    ASSERT_EQ(store->historyState().undoStack.value(0), MoveBatch{left});
    store->history().undoLast();
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
}

TEST_F(RenameJournalTest, MovesOffThePlanAreRecoveredInOrder)
{
    file("a");
    file("b");
    file("c");
    const QUuid a = add("a");
    const QUuid b = add("b");
    const QUuid c = add("c");
    RefusingDisk disk;
    disk.refused << work("a");  // a -> b fails after b was parked
    const QString path = RenameJournal::newPathIn(support());
    RenameBatchResult r;
    {
        RenameJournal journal(path);
        r = journal.run(store->items(), {{a, "b"}, {b, "a"}, {c, "d"}}, disk);
        ASSERT_TRUE(journal.written());
    }
    const RenameJournal::Recovery rec = RenameJournal::recover(path);
    EXPECT_FALSE(rec.damaged);
    EXPECT_EQ(rec.stillHidden, QStringList());
    EXPECT_EQ(rec.unhidden, 0);
    // The park and its return, then c -> d: the same moves the run reported, plus the pair.
    ASSERT_EQ(rec.moves.size(), 3);
    EXPECT_EQ(rec.moves.first().from, work("b"));
    EXPECT_EQ(rec.moves.at(1).to, work("b"));
    EXPECT_EQ(rec.moves.last(), (Move{work("c"), work("d")}));
    EXPECT_EQ(r.moves, MoveBatch{rec.moves.last()});
    EXPECT_EQ(names(), (QStringList{"a", "b", "d"}));
}

// A change of letter case that parks its file is killed before the park and between its two
// renames: the launch leaves the file under its old name, not hidden, and the rest of the batch is
// recovered and undone as usual.
TEST_F(RenameJournalTest, AFileParkedForAChangeOfLetterCaseIsBroughtBackAfterAKill)
{
    const struct {
        bool parked;
        bool onRetry;  // parked by the move's retry once access was granted
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto [parked, onRetry] : cases) {
        SCOPED_TRACE(onRetry ? "parked on the retry" : parked ? "parked" : "about to park");
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        const QList<FileItem> items{FileItem::file(file("a.txt")), FileItem::file(file("b.mov"))};
        {
            CaseParkingDisk disk(parked, onRetry);
            RenameJournal journal(RenameJournal::newPathIn(support()));
            EXPECT_THROW(journal.run(items, {{items[0].id, "r_a.txt"}, {items[1].id, "B.MOV"}}, disk), Killed);
        }
        store = newStore();
        EXPECT_EQ(names(), (QStringList{"b.mov", "r_a.txt"}));
        EXPECT_EQ(content("b.mov"), "b.mov");
        EXPECT_EQ(store->status(),
                  QStringLiteral("An apply was interrupted; 1 completed rename(s) were recovered and can be undone.")
                      + (parked ? " 1 file(s) left under a temporary name were given a visible name." : ""));
        store->history().undoLast();
        EXPECT_EQ(names(), (QStringList{"a.txt", "b.mov"}));
    }
}

// An undo killed between the two renames of a change of letter case, the file parked as a volume
// that ignores case parks it and the park recorded as the undo records it: the launch brings the
// file back to the name it had and finishes the undo. Where another file took that name before the
// launch, the file is brought out beside it, the newcomer keeps its name, and the history keeps
// the move to where the file is, for a later Undo.
TEST_F(RenameJournalTest, AFileAnUndoParkedForAChangeOfLetterCaseIsBroughtBackAndTheUndoFinished)
{
    for (const bool newcomer : {false, true}) {
        SCOPED_TRACE(newcomer ? "a newcomer under the name" : "the name free");
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        store = newStore();
        file("a.txt");
        file("b.mov");
        const QUuid a = add("a.txt");
        const QUuid b = add("b.mov");
        store->renamer().applyRenames({{a, "r_a.txt"}, {b, "B.MOV"}});
        ASSERT_EQ(names(), (QStringList{"B.MOV", "r_a.txt"}));
        const MoveBatch batch = store->historyState().undoStack.last();
        store->history().flushPendingSaves();
        store.reset();
        {
            RenameJournal journal(RenameJournal::newPathIn(support()));
            ASSERT_TRUE(journal.beginUndo({{QUuid::createUuid(), batch, {}, {}, false, {}, {}}}));
            for (qsizetype k = 0; k < batch.size(); ++k) {
                const Move& m = batch[batch.size() - 1 - k];
                journal.beginPlanned(k);
                if (SafeMove::isCaseOnlyChange(m.to, m.from)) {
                    const QString parked = work(SafeMove::temporaryName());
                    journal.recordPark(k, m.to, parked);
                    ASSERT_FALSE(SafeMove::move(m.to, parked));
                    break;  // killed
                }
                ASSERT_FALSE(SafeMove::move(m.to, m.from));
                journal.endPlanned(k, true);
            }
        }
        if (newcomer)
            env.makeFile("w/B.MOV", "newcomer");
        store = newStore();
        const QString brought = " 1 file(s) left under a temporary name were given a visible name.";
        if (newcomer) {
            EXPECT_EQ(names(), (QStringList{"B (1).MOV", "B.MOV", "a.txt"}));
            EXPECT_EQ(content("B (1).MOV"), "b.mov");
            EXPECT_EQ(content("B.MOV"), "newcomer");
            EXPECT_EQ(store->status(), "An undo was interrupted; it has been finished: 1 rename(s) undone. 1 couldn't "
                                       "be restored and stay in the undo history."
                                           + brought
                                           + " 1 of them took a new name, as other files hold theirs: “B (1).MOV”.");
            ASSERT_EQ(store->historyState().undoStack.size(), 1);
            store->history().undoLast();
            EXPECT_EQ(names(), (QStringList{"B.MOV", "a.txt", "b.mov"}));
            EXPECT_EQ(content("B.MOV"), "newcomer");
        } else {
            EXPECT_EQ(store->status(), "An undo was interrupted; it has been finished: 2 rename(s) undone." + brought);
        }
        EXPECT_EQ(content("b.mov"), "b.mov");
        EXPECT_TRUE(store->historyState().undoStack.isEmpty());
    }
}

TEST_F(RenameJournalTest, ADamagedJournalIsSetAsideAndReported)
{
    struct Case {
        QByteArray data;
        QStringList languages;
        QString status;
    };
    const QString stamp = "rename-journal-20260101-000000-000-ABCDEF01.json";
    const QList<Case> cases = {
        {"not json\n", {"en-US"}, "The record of an interrupted apply could not be read; the file was kept as “%1”."},
        {"{\"version\":1,\"date\":0,\"moves\":[\"/a\",\"/b\"]}\nq\n",
         {"zh-Hans"},
         "无法读取被中断的应用记录；该文件已保留为「%1」。"},
        {"{\"version\":2,\"date\":0,\"moves\":[[\"/\",\"a\"]]}\n.\n",
         {"en-US"},
         "The record of an interrupted apply could not be read; the file was kept as “%1”."},
    };
    for (const Case& c : cases) {
        store.reset();
        QDir(support()).removeRecursively();
        env.makeFile("support/" + stamp, c.data);
        env.makeFile("support/" + stamp + ".part", c.data);  // cut off before any move: dropped quietly
        store = launchStore(env.services(c.languages));
        const QStringList kept = QDir(support()).entryList({stamp + ".damaged-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(support() + '/' + kept.first()), c.data);
        EXPECT_FALSE(QFile::exists(support() + '/' + stamp + ".part"));
        EXPECT_EQ(store->status(), c.status.arg(kept.first()));
        EXPECT_TRUE(journals().isEmpty());
    }
}

namespace {

// A kill of a helper at one point: the apply helper's batch, or an undo, a Restore all or a bare
// launch (whose moves are those of recovery) by the history helper.
struct Kill {
    const char* action;  // "apply", "undo", "restore-all", "launch"
    const char* point;
    int n;
};

}  // namespace

class CrashRecoveryTest : public RenameJournalTest {
protected:
    static constexpr int kFiles = 20;

    // Files f00..f19; with `batches`, two applies through the Store before any kill, each
    // swapping the first two names of every ten (a park each) and prefixing the others.
    void setUpFiles(bool batches)
    {
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        m_original.clear();
        for (int i = 0; i < kFiles; ++i)
            m_original << PathText::lastComponent(file(QStringLiteral("f%1").arg(i, 2, 10, QChar('0'))));
        store = newStore();
        if (!batches)
            return;
        for (const char* prefix : {"r_", "s_"}) {
            if (store->items().isEmpty())
                for (const QString& name : m_original)
                    add(name);
            const QList<FileItem> items = store->items();
            RenamePlan plan;
            for (qsizetype i = 0; i < items.size(); ++i)
                plan.insert(items[i].id, i % 10 == 0   ? items[i + 1].name
                                         : i % 10 == 1 ? items[i - 1].name
                                                       : prefix + items[i].name);
            store->renamer().applyRenames(plan);
        }
        ASSERT_EQ(store->historyState().undoStack.size(), 2);
        store->history().flushPendingSaves();
    }

    bool kill(const Kill& k)
    {
        store.reset();  // the helper takes the support folder
        if (QByteArray(k.action) == "apply")
            return applyAndKill(work(), support(), k.point, k.n);
        return runAndKill(HISTORY_CRASH_HELPER,
                          {k.action, QFile::encodeName(support()), k.point, QByteArray::number(k.n)});
    }

    // What a launch leaves, in terms that don't depend on the temporary names drawn.
    struct Outcome {
        QStringList files;  // name=content
        QString status;
        qsizetype batches = 0;
        qsizetype renameEntries = 0;
        qsizetype undoEntries = 0;
        bool operator==(const Outcome&) const = default;
    };

    Outcome relaunch()
    {
        store.reset();
        store = newStore();
        Outcome o;
        for (const QString& name : names())
            o.files << name + '=' + content(name);
        o.status = store->status();
        const HistoryState& h = store->historyState();
        o.batches = h.undoStack.size();
        for (const RenameLogEntry& e : h.renameLog)
            ++(e.action == RenameLogEntry::Action::undo ? o.undoEntries : o.renameEntries);
        return o;
    }

    // Every file is where the stored batches, made one after another from the original names,
    // put it; nothing is hidden; the log holds each batch once.
    void expectAccountedFor()
    {
        QHash<QString, QString> at;  // path -> the original name of the file there
        for (const QString& name : m_original)
            at.insert(work(name), name);
        const HistoryState& h = store->historyState();
        qsizetype stored = 0;
        for (const MoveBatch& batch : h.undoStack) {
            for (const Move& m : batch) {
                ASSERT_TRUE(at.contains(m.from) && !at.contains(m.to)) << m.from.toStdString();
                at.insert(m.to, at.take(m.from));
            }
            stored += renamedFiles(batch).size();  // the log names files, not parking moves
        }
        const QStringList now = names();
        EXPECT_EQ(now.size(), kFiles);
        for (const QString& name : now) {
            EXPECT_FALSE(SafeMove::isTemporaryName(name)) << name.toStdString();
            EXPECT_EQ(at.value(work(name)), content(name)) << name.toStdString();
        }
        // A file may be renamed the same way by two batches (a swap done twice): a batch logged
        // twice shows in the counts. No entry names a hidden temporary name.
        qsizetype renames = 0, undos = 0;
        for (const RenameLogEntry& e : h.renameLog) {
            EXPECT_FALSE(SafeMove::isTemporaryName(PathText::lastComponent(e.from))) << e.from.toStdString();
            EXPECT_FALSE(SafeMove::isTemporaryName(PathText::lastComponent(e.to))) << e.to.toStdString();
            ++(e.action == RenameLogEntry::Action::undo ? undos : renames);
        }
        // Undos here restore every move, so what the log holds as renamed and not undone is
        // what the history still holds.
        EXPECT_EQ(renames - undos, stored);
    }

    QStringList m_original;
};

// A kill at exact points of an undo, a Restore all or the recovery that follows a kill, then
// launches: recovery finishes what was cut off, and a recovery cut off ends as one that was not.
TEST_F(CrashRecoveryTest, AKilledUndoRestoreAllOrRecoveryIsFinishedAtTheNextLaunch)
{
    struct Case {
        QList<Kill> kills;  // in order; a last "launch" kill is the recovery cut off
        bool undo;          // what the launch reports: an undo finished, or an apply recovered
        qsizetype batches;  // left in the history
    };
    // Each apply of the fixture is 22 moves of 20 files: per ten files a park, the move into its
    // place, the move out of the park, and eight prefixes. Undoing one parks in turn. The
    // statuses count files: both batches rename the same 20.
    const Case cases[] = {
        {{{"undo", "before", 0}}, true, 1},
        {{{"undo", "after", 3}}, true, 1},
        {{{"undo", "parked", 1}}, true, 1},
        {{{"restore-all", "before", 22}}, true, 0},  // the first move of the older batch
        {{{"restore-all", "after", 25}}, true, 0},
        {{{"restore-all", "parked", 3}}, true, 0},
        {{{"undo", "parked", 1}, {"launch", "after", 0}}, true, 1},
        {{{"restore-all", "after", 10}, {"launch", "before", 5}}, true, 0},
        {{{"restore-all", "after", 10}, {"launch", "after", 5}, {"launch", "parked", 1}}, true, 0},
        {{{"apply", "parked", 2}, {"launch", "before", 1}}, false, 1},  // putting the parked file back
        {{{"apply", "parked", 2}, {"launch", "after", 1}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 (%4 kills)")
                         .arg(c.kills[0].action, c.kills[0].point)
                         .arg(c.kills[0].n)
                         .arg(c.kills.size())
                         .toStdString());
        const bool batches = QByteArray(c.kills[0].action) != "apply";
        // The same run without the recoveries that were cut off.
        setUpFiles(batches);
        ASSERT_TRUE(kill(c.kills[0]));
        const Outcome uninterrupted = relaunch();

        setUpFiles(batches);
        for (const Kill& k : c.kills)
            ASSERT_TRUE(kill(k));
        const Outcome o = relaunch();
        EXPECT_EQ(o, uninterrupted);
        EXPECT_EQ(o.batches, c.batches);
        if (c.undo)
            EXPECT_EQ(o.status, QByteArray(c.kills[0].action) == "restore-all"
                                    ? "A Restore all was interrupted; it has been finished: 20 rename(s) undone."
                                    : "An undo was interrupted; it has been finished: 20 rename(s) undone.");
        else
            EXPECT_TRUE(o.status.startsWith("An apply was interrupted; ")) << o.status.toStdString();
        expectAccountedFor();

        // Nothing is recovered twice, and what the history holds still undoes cleanly.
        store->history().flushPendingSaves();
        EXPECT_TRUE(journals().isEmpty());
        const Outcome again = relaunch();
        EXPECT_EQ(again.files, o.files);
        EXPECT_EQ(again.batches, o.batches);
        EXPECT_EQ(again.status, "Drag files here to begin.");
        store->history().restoreAll();
        for (const QString& name : names())
            EXPECT_EQ(content(name), name);
        EXPECT_EQ(names(), m_original);
    }
}

// A crash between the two saves that follow a recovery (or an apply, or an undo): one file holds
// the batch, the other not yet, and the journal is still there. The next launch completes the
// other file and adds nothing to the one that has it.
TEST_F(CrashRecoveryTest, ABatchStoredInOnlyOneOfTheTwoFilesIsRecordedOnceInEach)
{
    struct Case {
        Kill kill;
        bool historyLost;  // else the log's save is the one lost
    };
    const Case cases[] = {
        {{"apply", "end", 0}, true},
        {{"apply", "end", 0}, false},
        {{"undo", "before", 0}, true},
        {{"restore-all", "before", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 lost").arg(c.kill.action, c.historyLost ? "history" : "log").toStdString());
        setUpFiles(QByteArray(c.kill.action) != "apply");
        ASSERT_TRUE(kill(c.kill));
        ASSERT_EQ(journals().size(), 1);
        const QString journal = journals().first();
        // The journal as it stands once every move is made and marked.
        QByteArray record = readFile(journal);
        const qsizetype marks = record.indexOf('\n') + 1;
        for (qsizetype i = marks; record.at(i) != '\n'; ++i)
            record[i] = 'x';
        const QString lostPath = c.historyLost ? env.path("support/undo-history.json")
                                               : env.path("support/rename-log.json");
        const std::optional<QByteArray> before = QFile::exists(lostPath) ? std::optional(readFile(lostPath))
                                                                         : std::nullopt;

        const Outcome recovered = relaunch();
        store->history().flushPendingSaves();
        ASSERT_TRUE(journals().isEmpty());
        store.reset();
        env.makeFile("support/" + PathText::lastComponent(journal), record);
        QFile::remove(lostPath);
        if (before)
            env.makeFile("support/" + PathText::lastComponent(lostPath), *before);

        EXPECT_EQ(relaunch(), recovered);
        expectAccountedFor();
    }
}

// A kill at exact points of a bin save (every file renamed, stills given a caption) or of a move
// into category folders, then a launch: every file is under a name the recovered batch accounts
// for, the launch says what it recovered, and one Restore all brings back every original name
// and removes the folders the move made.
class BinMovesCrashTest : public RenameJournalTest {
protected:
    // Every file below the work folder (relative paths, hidden ones included), sorted.
    QStringList filesBelow() const
    {
        QStringList out;
        QDirIterator it(work(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(work()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    QStringList foldersBelow() const
    {
        return QDir(work()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Files f0000.txt and on, the first `stills` of them stills p0000.jpg and on; their names, sorted.
    // The stills are copies of one ffmpeg made: a start of ffmpeg for each is most of the test's
    // time on a loaded machine.
    QStringList makeFiles(int count, int stills = 0)
    {
        QStringList names;
        const QString still = env.path("still.jpg");
        if (stills > 0 && !QFileInfo::exists(still)) {
            EXPECT_TRUE(makeImage(still));
        }
        for (int i = 0; i < count; ++i) {
            if (i < stills) {
                names << QStringLiteral("p%1.jpg").arg(i, 4, 10, QChar('0'));
                QDir().mkpath(work());
                EXPECT_TRUE(QFile::copy(still, work(names.last())));
            } else {
                names << PathText::lastComponent(file(QStringLiteral("f%1.txt").arg(i, 4, 10, QChar('0'))));
            }
        }
        names.sort();
        return names;
    }

    // An apply (swaps), a bin save or a move into category folders over the work folder, in a helper
    // killed where it stops.
    bool killPartWay(const char* action, const char* point, int n)
    {
        if (QByteArray(action) == "apply")
            return applyAndKill(work(), support(), point, n);
        return runAndKill(HISTORY_CRASH_HELPER, {action, QFile::encodeName(support()), point, QByteArray::number(n),
                                                 QFile::encodeName(work())});
    }

    // The files on disk are the originals moved by the stored batch, none hidden, none lost.
    void expectAccountedFor(const QStringList& original)
    {
        QHash<QString, QString> at;  // path -> the original name of the file there
        for (const QString& name : original)
            at.insert(work(name), name);
        for (const MoveBatch& batch : store->historyState().undoStack)
            for (const Move& m : batch) {
                ASSERT_TRUE(at.contains(m.from) && !at.contains(m.to)) << m.from.toStdString();
                at.insert(m.to, at.take(m.from));
            }
        const QStringList now = filesBelow();
        EXPECT_EQ(now.size(), original.size());
        for (const QString& rel : now) {
            EXPECT_FALSE(SafeMove::isTemporaryName(PathText::lastComponent(rel))) << rel.toStdString();
            const QString was = at.value(work(rel));
            EXPECT_FALSE(was.isEmpty()) << rel.toStdString();
            if (was.endsWith(".txt")) {
                EXPECT_EQ(content(rel), was) << rel.toStdString();
            }
        }
    }
};

TEST_F(BinMovesCrashTest, AKilledBinSaveOrCategoryMoveIsRecoveredAtLaunch)
{
    struct Case {
        const char* action;
        const char* point;
        int n;
        int moved;  // moves made when killed
    };
    constexpr int kSaved = 200, kStills = 20, kSorted = 500;
    const Case cases[] = {
        {"bin-save", "before", 0, 0},  // the plan is written, nothing moved
        {"bin-save", "after", 0, 1},   // the first move made, not yet marked
        {"bin-save", "after", 120, 121},
        {"bin-save", "after", kSaved - 1, kSaved},
        {"bin-save", "recorded", 0, kSaved},  // every move recorded for undo, nothing stored
        {"categories", "after", 0, 1},
        {"categories", "after", 100, 101},
        {"categories", "after", 250, 251},
        {"categories", "after", kSorted - 1, kSorted},
        {"categories", "recorded", 0, kSorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.action, c.point).arg(c.n).toStdString());
        const bool save = QByteArray(c.action) == "bin-save";
        store.reset();  // the helper takes the support folder
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        const QStringList original = save ? makeFiles(kSaved, kStills) : makeFiles(kSorted);
        ASSERT_TRUE(killPartWay(c.action, c.point, c.n));
        ASSERT_EQ(journals().size(), 1);

        store = newStore();
        const QString n = QString::number(c.moved);
        EXPECT_EQ(store->status(),
                  c.moved == 0 ? QStringLiteral("Drag files here to begin.")
                  : save ? QStringLiteral("A save was interrupted; %1 completed rename(s) were recovered and can be "
                                          "undone.")
                               .arg(n)
                         : QStringLiteral("A move into category folders was interrupted; %1 completed move(s) were "
                                          "recovered and can be undone.")
                               .arg(n));
        ASSERT_EQ(store->historyState().undoStack.size(), c.moved > 0 ? 1 : 0);
        EXPECT_EQ(store->historyState().undoStack.value(0).size(), c.moved);
        expectAccountedFor(original);

        // The recovered batch survives another restart, and the journal is gone.
        store->history().flushPendingSaves();
        EXPECT_TRUE(journals().isEmpty());
        store.reset();
        store = newStore();
        EXPECT_EQ(store->status(), "Drag files here to begin.");
        store->history().restoreAll();
        EXPECT_EQ(filesBelow(), original);
        EXPECT_TRUE(foldersBelow().isEmpty()) << foldersBelow().join(' ').toStdString();
    }
}

namespace {

// What a power cut can leave of a journal: the plan (synced before the first move) with none of
// the marks that were not synced yet, here none at all, read in the boot after it.
void dropMarks(const QString& journal)
{
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray record = f.readAll();
    for (qsizetype i = record.indexOf('\n') + 1; i < record.size() && record.at(i) != '\n'; ++i)
        record[i] = '.';
    const QByteArray boot = VolumeIds::bootId();
    ASSERT_FALSE(boot.isEmpty());
    const qsizetype at = record.indexOf("\"boot\":\"" + boot + '"');
    ASSERT_GE(at, 0);
    record.replace(at + 8, boot.size(), QByteArray(boot.size(), '0'));
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(record), record.size());
}

}  // namespace

// The moves reached the disk, their marks did not: each planned move is decided by where its file
// is now, every move made is recovered and undoable, and the launch says so.
TEST_F(BinMovesCrashTest, MovesWhoseMarksAPowerCutTookAreFoundOnTheDisk)
{
    struct Case {
        const char* action;
        const char* point;
        int n;
        const char* status;  // the start of what the launch says
    };
    constexpr int kFiles = 300;
    const Case cases[] = {
        {"apply", "after", 200, "An apply was interrupted; "},  // swaps: parks and moves out of them
        {"apply", "parked", 12, "An apply was interrupted; "},  // a file under a temporary name
        {"apply", "end", 0, "An apply was interrupted; "},
        {"bin-save", "after", 120, "A save was interrupted; 121 completed rename(s)"},
        {"categories", "after", 250, "A move into category folders was interrupted; 251 completed move(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.action, c.point).arg(c.n).toStdString());
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        const QStringList original = makeFiles(kFiles);
        ASSERT_TRUE(killPartWay(c.action, c.point, c.n));
        ASSERT_EQ(journals().size(), 1);
        dropMarks(journals().first());

        store = newStore();
        EXPECT_TRUE(store->status().startsWith(c.status)) << store->status().toStdString();
        ASSERT_EQ(store->historyState().undoStack.size(), 1);
        expectAccountedFor(original);
        store->history().flushPendingSaves();
        store->history().restoreAll();
        EXPECT_EQ(filesBelow(), original);
        EXPECT_TRUE(foldersBelow().isEmpty()) << foldersBelow().join(' ').toStdString();
    }
}

namespace {

QString runCommand(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return program + QStringLiteral(" did not run");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// An ext4 volume in an image file, loop-mounted over a folder. Its journal commits every second,
// so the renames a test makes reach the image soon, while the pages of a file written through a
// mapping wait for the usual writeback, as the marks of a journal do on a laptop.
class LoopVolume {
public:
    LoopVolume(QString image, QString at) : m_image(std::move(image)), m_at(std::move(at))
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a loop device needs root");
            return;
        }
        QFile file(m_image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(96 * 1024 * 1024)) {
            m_reason = QStringLiteral("no room for the image");
            return;
        }
        file.close();
        m_reason = runCommand("mkfs.ext4", {"-q", "-F", m_image});
        if (m_reason.isEmpty())
            m_reason = mount(m_image);
    }
    ~LoopVolume()
    {
        if (m_mounted && !runCommand("umount", {m_at}).isEmpty())
            runCommand("umount", {"-l", m_at});
    }

    // Empty when mounted; else why not.
    const QString& reason() const { return m_reason; }

    // Returns once the volume's journal has committed every change made on it before the call
    // (the renames of a process just killed), false when that does not come within the deadline.
    // The transaction open at the call is committed at the latest by the second commit that ends
    // after it; a change of the volume's own folder times gives each next one something to commit.
    bool waitForCommit() const
    {
        const QString info = journalInfo();
        const qint64 before = commits(info);
        const QByteArray root = QFile::encodeName(m_at);
        for (QDeadlineTimer deadline(60000); before >= 0 && !deadline.hasExpired(); QThread::msleep(20)) {
            if (commits(info) >= before + 2)
                return true;
            ::utimensat(AT_FDCWD, root.constData(), nullptr, 0);
        }
        return false;
    }

    // The image as the device holds it at this moment (what a power cut leaves), mounted in
    // place of the volume; false when that fails.
    bool cutPower()
    {
        const QString copy = m_image + ".cut";
        if (!runCommand("cp", {"--sparse=always", m_image, copy}).isEmpty() || !runCommand("umount", {m_at}).isEmpty())
            return false;
        m_mounted = false;
        // A volume cut off mid-write is checked as a start after a power cut would check it.
        runCommand("e2fsck", {"-p", copy});
        return mount(copy).isEmpty();
    }

private:
    // The kernel's account of the volume's journal: "/proc/fs/jbd2/<device>-8/info".
    QString journalInfo() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(m_at).constData(), &st) != 0)
            return {};
        const QString block = QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
        const QString device = PathText::lastComponent(QFileInfo(block).canonicalFilePath());
        return QStringLiteral("/proc/fs/jbd2/%1-8/info").arg(device);
    }
    // How many transactions the journal has committed since the mount ("N transactions (M
    // requested), ..."); -1 when that can't be read.
    static qint64 commits(const QString& info)
    {
        QFile f(info);
        bool ok = false;
        const qint64 n = f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toLongLong(&ok) : -1;
        return ok ? n : -1;
    }

    QString mount(const QString& image)
    {
        QString error = runCommand("mount", {"-o", "loop,commit=1", image, m_at});
        m_mounted = error.isEmpty();
        return error;
    }

    QString m_image;
    QString m_at;
    QString m_reason;
    bool m_mounted = false;
};

}  // namespace

// An Apply with swaps, a bin save and a move into category folders on an ext4 volume, each stopped
// part-way; the volume as the device held it then is mounted and the application launched on it:
// every file is under a name the history accounts for, Restore all brings back every original
// name, and the launch says what it recovered.
TEST_F(BinMovesCrashTest, APowerCutOnAnExt4VolumeLosesNoMoveFromUndo)
{
    struct Case {
        const char* action;
        const char* point;
        int n;
        const char* status;
    };
    constexpr int kFiles = 1000;
    const Case cases[] = {
        {"apply", "after", 700, "An apply was interrupted; "},
        {"bin-save", "after", 600, "A save was interrupted; "},
        {"categories", "after", 600, "A move into category folders was interrupted; "},
    };
    QTemporaryDir images;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        store.reset();
        LoopVolume volume(images.filePath(QString::fromLatin1(c.action)), env.path());
        if (!volume.reason().isEmpty())
            GTEST_SKIP() << "no loop-mounted volume: " << volume.reason().toStdString();
        const QStringList original = makeFiles(kFiles, QByteArray(c.action) == "bin-save" ? 20 : 0);
        ::sync();
        ASSERT_TRUE(killPartWay(c.action, c.point, c.n));
        ASSERT_TRUE(volume.waitForCommit());  // the renames' commit, not the marks' writeback
        ASSERT_TRUE(volume.cutPower());

        store = newStore();
        const QStringList now = filesBelow();
        const bool anyMoved = now != original;
        if (anyMoved) {
            EXPECT_TRUE(store->status().startsWith(c.status)) << store->status().toStdString();
            ASSERT_EQ(store->historyState().undoStack.size(), 1);
        }
        expectAccountedFor(original);
        store->history().restoreAll();
        EXPECT_EQ(filesBelow(), original);
        EXPECT_TRUE(foldersBelow().isEmpty()) << foldersBelow().join(' ').toStdString();
        store.reset();
    }
}

// A move into category folders killed after its first move; before the relaunch the user makes
// the empty folders it had not got to. Undoing the recovered batch removes only the folder it made.
TEST_F(BinMovesCrashTest, UndoLeavesTheEmptyFoldersTheUserMade)
{
    store.reset();
    const QStringList original = makeFiles(6);
    ASSERT_TRUE(killPartWay("categories", "after", 0));
    for (const char* folder : {"cat1", "cat2"})
        ASSERT_TRUE(QDir().mkdir(work(folder)));
    store = newStore();
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    store->history().restoreAll();
    EXPECT_EQ(filesBelow(), original);
    EXPECT_EQ(foldersBelow(), (QStringList{"cat1", "cat2"}));
}

// A journal this build does not write as it reads them (another version, an unknown kind, a plan
// that can't be read): the moves it can read are recovered as any journal's, every file it parked
// is given a visible name (its own where free) and named at launch, and the journal is kept aside.
TEST_F(RenameJournalTest, AJournalOfAnotherVersionOrKindGivesBackItsParkedFiles)
{
    const QString temp = ".rntmp_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    // a and b were swapping names: a was parked, b took its name, then the kill.
    const QByteArray plan = "[["
                          + QJsonDocument(QJsonArray{work() + '/', "a", temp, "b", "a", temp, "b"})
                                .toJson(QJsonDocument::Compact)
                                .mid(1)
                                .chopped(1)
                          + "]]";
    struct Case {
        QByteArray data;
        QStringList files;  // name=content once launched
        QString status;     // its start, then the file named
        bool undoable;
    };
    // Both files have new names: the one recovery brought out of hiding is a completed rename too.
    const QString batch = "A%1 was interrupted; 2 completed rename(s) were recovered and can be undone. "
                          "File(s) left under a temporary name were given a visible name: “b”.";
    const QString damaged = "The record of an interrupted apply could not be read; the file was kept as “%2”. "
                            "File(s) left under a temporary name were given a visible name: “%1”.";
    const Case cases[] = {
        {"{\"date\":0,\"moves\":" + plan + ",\"version\":3}\nxx.\n", {"a=b", "b=a"}, batch.arg("n apply"), true},
        {"{\"date\":0,\"kind\":\"relabel\",\"moves\":" + plan + ",\"version\":2}\nxx.\nQ\n",
         {"a=b", "b=a"},
         batch.arg(" batch of renames"),
         true},
        {"{\"version\":9,\"moves\":{\"runs\":" + plan + "}}\n", {"a=b", "a (1)=a"}, damaged.arg("a (1)"), false},
        {"not a journal \"" + QFile::encodeName(work(temp)) + "\"",
         {"a=b", temp.mid(1) + "=a"},
         damaged.arg(temp.mid(1)),
         false},
        // an undo: its batch stays in the history, nothing is recorded again
        {"{\"date\":0,\"moves\":" + plan + ",\"undo\":[{\"moves\":3}],\"version\":3}\nxx.\n",
         {"a=b", "b=a"},
         "An undo was interrupted. Its record is not one this version writes; it was kept as “%2”. "
         "File(s) left under a temporary name were given a visible name: “b”.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.left(60).toStdString());
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        env.makeFile("w/" + temp, "a");
        env.makeFile("w/a", "b");
        const QString path = RenameJournal::newPathIn(support());
        env.makeFile("support/" + PathText::lastComponent(path), c.data);

        store = newStore();
        QStringList files;
        for (const QString& name : names())
            files << name + '=' + content(name);
        EXPECT_EQ(files, c.files);
        const QStringList kept = QDir(support()).entryList({PathText::lastComponent(path) + ".damaged-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(support() + '/' + kept.first()), c.data);
        EXPECT_TRUE(journals().isEmpty());
        const QString status = c.undoable ? c.status + " Its record is not one this version writes; it was kept as “"
                                                + kept.first() + "”."
                                          : c.status.arg(kept.first());
        EXPECT_EQ(store->status(), status);
        ASSERT_EQ(store->historyState().undoStack.size(), c.undoable ? 1 : 0);
        if (c.undoable) {
            store->history().undoLast();
            EXPECT_EQ(content("a"), "a");
            EXPECT_EQ(content("b"), "b");
        }
    }
}

// A power cut, every mark lost, on a volume whose journal holds no stamps: a swap found whole can't
// be told from one never begun, so the launch renames nothing and says how many renames it could
// not decide and which, in either language.
TEST_F(RenameJournalTest, ALaunchSaysHowManyRenamesItCouldNotDecide)
{
    store.reset();
    const QString temp = ".rntmp_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const QByteArray plan = QJsonDocument(QJsonArray{QJsonArray{work() + '/', "a", temp, "b", "a", temp, "b"}})
                                .toJson(QJsonDocument::Compact);
    env.makeFile("w/a", "b");
    env.makeFile("w/b", "a");
    // No boot recorded: the marks are not trusted to have reached the disk.
    env.makeFile("support/" + PathText::lastComponent(RenameJournal::newPathIn(support())),
                 "{\"date\":0,\"moves\":" + plan + ",\"version\":2}\n...\n");

    store = newStore();
    // Nothing went into the history: nothing is offered to undo.
    EXPECT_EQ(store->status(), "An apply was interrupted. Whether 2 file(s) were renamed could not be decided; they "
                               "were left as they are: “b”, “a”.");
    EXPECT_EQ(store->statusDetail(), work("b") + '\n' + work("a"));
    store->setLangZh(true);
    EXPECT_EQ(store->status(), QStringLiteral("上次应用被中断。"
                                              "有 2 个文件无法判定是否已重命名，已保持原样：「b」、「a」。"));
    EXPECT_EQ(content("a"), "b");
    EXPECT_EQ(content("b"), "a");
    EXPECT_EQ(names(), QStringList({"a", "b"}));
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_TRUE(store->historyState().undoStack.isEmpty());
}

// The marks are made durable after their moves and before the bound that says they are. A power
// cut between the two leaves marks no bound covers: in the boot after it they are not taken, and
// renames the drive lost are neither counted nor undone; on the mount they were made on, the
// disk contradicts them the same way.
TEST_F(RenameJournalTest, MarksTheBoundDoesNotCoverAreDecidedByTheDisk)
{
    constexpr int kFiles = 6;
    for (const bool nextBoot : {false, true}) {
        SCOPED_TRACE(nextBoot ? "the boot after" : "the same boot");
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        QList<FileItem> items;
        RenamePlan plan;
        for (int i = 0; i < kFiles; ++i) {
            items << FileItem::file(file(QStringLiteral("f%1").arg(i)));
            plan.insert(items.last().id, "r_" + items.last().name);
        }
        RenameJournal::writeMarksEvery(kFiles + 2);  // one chunk, at the end
        RenameJournal::stopBeforeBound(true);
        QString path;
        {
            RenameJournal journal(RenameJournal::newPathIn(support()));
            RefusingDisk disk;
            journal.run(items, plan, disk);
            path = journal.path();
        }
        RenameJournal::stopBeforeBound(false);
        RenameJournal::writeMarksEvery(0);
        const auto written = JournalFormat::readJournal(path);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->marks, QByteArray(kFiles, 'x'));
        EXPECT_EQ(written->writtenThrough, 0);

        // The drive lost the last two renames.
        for (int i = kFiles - 2; i < kFiles; ++i)
            ASSERT_FALSE(SafeMove::move(work(QStringLiteral("r_f%1").arg(i)), work(QStringLiteral("f%1").arg(i))));
        if (nextBoot) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray record = f.readAll();
            const qsizetype at = record.indexOf("\"boot\":\"") + 8;
            ASSERT_GE(at, 8);
            record.replace(at, VolumeIds::bootId().size(), QByteArray(VolumeIds::bootId().size(), '0'));
            ASSERT_TRUE(f.seek(0));
            ASSERT_EQ(f.write(record), record.size());
        }
        store = newStore();
        EXPECT_EQ(store->status(), "An apply was interrupted; 4 completed rename(s) were recovered and can be undone.");
        store->history().undoLast();
        for (const QString& name : names())
            EXPECT_EQ(content(name), name);
        EXPECT_EQ(names().size(), kFiles);
    }
}

// An undo cut off where nothing can tell whether its moves were made (a swap whose marks a power
// cut took, on a volume whose journal holds no stamps): the launch does not say it finished, counts
// and names the files, and the moves stay in the history. Nothing tells the files apart at the
// next Undo either: it leaves them as they are and says so again, rather than trade them blind.
TEST_F(RenameJournalTest, AnUndoTheDiskCannotSettleKeepsItsMovesInTheHistory)
{
    file("a");
    file("b");
    const QUuid a = add("a");
    const QUuid b = add("b");
    store->renamer().applyRenames({{a, "b"}, {b, "a"}});
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    const MoveBatch applied = store->historyState().undoStack.first();
    ASSERT_EQ(applied.size(), 3);
    store->history().flushPendingSaves();
    store.reset();
    // The undo's plan: the batch backwards, every move reversed; no boot, no mark, no stamp.
    QJsonArray moves{work() + '/'};
    for (qsizetype i = applied.size() - 1; i >= 0; --i)
        moves << PathText::lastComponent(applied[i].to) << PathText::lastComponent(applied[i].from);
    const QByteArray head = "{\"date\":0,\"moves\":" + QJsonDocument(QJsonArray{moves}).toJson(QJsonDocument::Compact)
                          + ",\"undo\":[{\"id\":\"" + Json::uuidText(QUuid::createUuid()).toLatin1()
                          + "\",\"moves\":3}],\"version\":2}\n...\n";
    env.makeFile("support/" + PathText::lastComponent(RenameJournal::newPathIn(support())), head);

    store = newStore();
    EXPECT_EQ(store->status(), "An undo was interrupted; 0 file(s) were restored. Whether 2 file(s) were restored "
                               "could not be decided; they were left as they are and stay in the undo history: "
                               "“b”, “a”.");
    EXPECT_EQ(store->statusDetail(), work("b") + '\n' + work("a"));
    store->setLangZh(true);
    EXPECT_EQ(store->status(),
              QStringLiteral("上次撤销被中断；已还原 0 个文件。有 2 个文件无法判定是否已还原，已保持原样，"
                             "仍保留在撤销历史中：「b」、「a」。"));
    store->setLangZh(false);
    ASSERT_EQ(store->historyState().undoStack.size(), 1);
    EXPECT_EQ(content("a"), "b");
    store->history().undoLast();
    EXPECT_EQ(store->status(), "Undid 0 rename(s). Whether 2 file(s) were restored could not be decided; they were "
                               "left as they are and stay in the undo history: “b”, “a”.");
    EXPECT_EQ(content("a"), "b");
    EXPECT_EQ(content("b"), "a");
    EXPECT_EQ(store->historyState().undoStack.size(), 1);
}

// A swap whose undo a crash left in doubt, kept in the history with what each file looked like,
// undone again: where the looks place the files (swapped still, or back already) Undo puts them
// right and moves no file that is back; where the files are alike, or no look was kept, it leaves
// them, names them and keeps them in the history.
TEST_F(RenameJournalTest, AnUndoMakesAMoveLeftInDoubtOnlyWhereTheDiskShowsWhereItsFileIs)
{
    struct Case {
        const char* name;
        bool alike;
        bool looks;
        bool back;  // the files had come back before the crash
        bool undone;
    };
    const Case cases[] = {
        {"files that differ, still swapped", false, true, false, true},
        {"files that differ, back already", false, true, true, true},
        {"files alike, still swapped", true, true, false, false},
        {"files alike, back already", true, true, true, false},
        {"no look kept", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        QDir(work()).removeRecursively();
        QDir(support()).removeRecursively();
        const QByteArray common(5000, 'k');
        for (const char* name : {"a", "b"}) {
            env.makeFile(QStringLiteral("w/%1").arg(name), (c.alike ? common : QByteArray(name)) + '\n' + name);
            QFile f(work(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime));
        }
        const FileLook lookA = FileLook::of(work("a"));
        const FileLook lookB = FileLook::of(work("b"));
        store = newStore();
        const QUuid a = add("a");
        const QUuid b = add("b");
        store->renamer().applyRenames({{a, "b"}, {b, "a"}});
        const MoveBatch applied = store->historyState().undoStack.value(0);
        ASSERT_EQ(applied.size(), 3);
        store->history().flushPendingSaves();
        const QString historyPath = store->history().historyFilePath();
        store.reset();
        // The history as a launch leaves it after such a crash: the batch's moves in doubt.
        // a's file leaves a or goes to b, through the park or not.
        DoubtfulMoves doubts;
        for (const Move& m : applied)
            doubts << DoubtfulMove{m, !c.looks ? FileLook{} : m.from == work("a") || m.to == work("b") ? lookA : lookB};
        const auto saved = HistoryFile::decodeHistory(readFile(historyPath));
        ASSERT_TRUE(saved && saved->size() == 1);
        {
            QFile f(historyPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(HistoryFile::encodeHistory({applied}, {saved->first().date}, {saved->first().folderBookmarks}, {},
                                               {doubts}));
        }
        if (c.back) {
            ASSERT_TRUE(QFile::rename(work("a"), work("t")));
            ASSERT_TRUE(QFile::rename(work("b"), work("a")));
            ASSERT_TRUE(QFile::rename(work("t"), work("b")));
        }
        store = newStore();
        ASSERT_EQ(store->historyState().undoDoubts.value(0), doubts);
        store->history().undoLast();
        const bool home = content("a").endsWith("\na");
        EXPECT_EQ(home, c.undone || c.back) << store->status().toStdString();
        EXPECT_TRUE(content("b").endsWith(home ? "\nb" : "\na"));
        EXPECT_EQ(names(), QStringList({"a", "b"}));
        EXPECT_EQ(store->historyState().undoStack.isEmpty(), c.undone);
        EXPECT_EQ(store->status().contains("could not be decided"), !c.undone) << store->status().toStdString();
        if (!c.undone) {
            EXPECT_EQ(store->statusDetail(), work("b") + '\n' + work("a"));
            // Kept in doubt in the stored history too, for the Undo after the next launch.
            store->history().flushPendingSaves();
            const auto stored = HistoryFile::decodeHistory(readFile(historyPath));
            ASSERT_TRUE(stored && stored->size() == 1);
            EXPECT_EQ(stored->first().doubts, doubts);
        }
    }
}
