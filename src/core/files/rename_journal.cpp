#include "files/rename_journal.h"

#include "files/plan_stamps.h"
#include "files/rename_decision.h"
#include "files/rename_journal_format.h"
#include "platform/file_handle.h"
#include "platform/path_text.h"
#include "platform/volume_ids.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtConcurrent>

#include <fcntl.h>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

using namespace JournalFormat;

namespace {

// Moves between chunks of marks made durable, and the longest wait for one. A mark is written to
// the record the moment its move ends, as made but not yet on the drive: a kill keeps it (the page
// cache holds it), and recovery trusts it while the drive's mount is the one the batch ran on. A
// chunk then syncs the folders its moves touched and the record, and only then says so ("W"): what
// a power cut or a drive pulled without an eject can leave in doubt is the moves after it, at most
// the lag (four chunks), since the moves wait for a chunk only that far ahead. Where every file
// keeps its number through a mount, its stamp tells those moves exactly and the chunks can be long;
// where none does (exFAT, FAT), the names and the looks of the files they cannot place (size, time,
// first bytes) must. They tell every move where no two of those files look alike, and the chunks
// are long there too; files alike in all of them cannot be told apart: the chunks are short then.
// Each sync of an exfat-fuse folder writes out the whole card, which the moves wait on.
struct Chunks {
    int moves;
    std::chrono::milliseconds after;
};
constexpr Chunks kToldChunks{4096, std::chrono::milliseconds{1000}};
constexpr Chunks kNamedChunks{128, std::chrono::milliseconds{250}};

QString moveKey(const QString& from, const QString& to)
{
    return from + QChar(0) + to;
}

// Whether `path` lies directly in `folder`, asked without making the path's parent.
bool directlyIn(const QString& path, const QString& folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/'
        && path.indexOf(u'/', folder.size() + 1) < 0;
}

// The folders the moves [begin, end) of `plan` take files from or put them in: a batch's moves
// mostly follow one another in one folder.
QStringList foldersOf(const MoveBatch& plan, qsizetype begin, qsizetype end)
{
    QStringList out;
    auto add = [&](const QString& path) {
        if (out.isEmpty() || !directlyIn(path, out.constLast()))
            if (const QString folder = PathText::parent(path); !out.contains(folder))
                out << folder;
    };
    for (qsizetype i = begin; i < end && i < plan.size(); ++i) {
        add(plan.at(i).from);
        add(plan.at(i).to);
    }
    return out;
}

// The mounts holding the plan's folders (none when one of them can't be told), and whether each
// of them keeps its files' numbers through a mount.
struct PlanVolumes {
    QList<QByteArray> mounts;
    bool keepNumbers = true;
};

PlanVolumes volumesOf(const MoveBatch& plan)
{
    QSet<QString> folders;
    QString last;
    for (const Move& m : plan)
        for (const QString* path : {&m.from, &m.to})
            if (last.isEmpty() || !directlyIn(*path, last)) {
                last = PathText::parent(*path);
                folders.insert(last);
            }
    PlanVolumes out;
    bool known = true;
    for (const QString& folder : std::as_const(folders)) {
        const QByteArray id = VolumeIds::mountId(folder);
        known = known && !id.isEmpty();
        // A kernel that gives no mount id still tells the volume's type.
        if (id.isEmpty() || !out.mounts.contains(id)) {
            if (!id.isEmpty())
                out.mounts << id;
            out.keepNumbers = out.keepNumbers && VolumeIds::lastAcrossMounts(folder);
        }
    }
    if (!known)
        out.mounts.clear();
    return out;
}

// Plans a batch whose moves depend on one another (a swap, a shift along a row of names) without
// touching the disk. The decision has just asked the disk about every target: each one is free
// there unless a file of the batch starts at it. Anything else is asked of the real disk, and
// temporary names come from it so that the run proper can use the same ones.
class PlanningDisk : public BatchDisk {
public:
    PlanningDisk(BatchDisk& real, const MoveBatch& entries) : m_real(real)
    {
        m_now.reserve(2 * entries.size());
        for (const Move& e : entries)
            m_now.insert(e.to, false);
        for (const Move& e : entries)
            m_now.insert(e.from, true);
    }

    bool exists(const QString& path) const override
    {
        if (const auto it = m_now.constFind(path); it != m_now.cend())
            return *it;
        if (m_temporaries.contains(PathText::lastComponent(path)))
            return false;
        return m_real.exists(path);
    }
    bool sameFile(const QString& a, const QString& b) const override
    {
        if (a == b)
            return true;
        if (m_now.contains(a) || m_now.contains(b))
            return false;
        return m_real.sameFile(a, b);
    }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        if (exists(to))
            return MoveError{EEXIST, from, to};
        if (!m_now.value(from, true))
            return MoveError{ENOENT, from, to};
        m_now.insert(from, false);
        m_now.insert(to, true);
        return std::nullopt;
    }
    bool retryWithAccess(const QString&, const QString&, const std::optional<MoveError>&) override { return false; }
    QString temporaryName() override
    {
        const QString name = m_real.temporaryName();
        m_temporaries.insert(name);
        m_order << name;
        return name;
    }

    QStringList takeTemporaries() { return std::move(m_order); }

private:
    BatchDisk& m_real;
    QHash<QString, bool> m_now;
    QSet<QString> m_temporaries;
    QStringList m_order;
};

// The real disk, with every move recorded in the journal as it starts and ends.
class JournaledDisk : public BatchDisk {
public:
    JournaledDisk(BatchDisk& real, RenameJournal& journal, QStringList temporaries)
        : m_real(real), m_journal(journal), m_temporaries(std::move(temporaries))
    {}

    bool exists(const QString& path) const override { return m_real.exists(path); }
    bool sameFile(const QString& a, const QString& b) const override { return m_real.sameFile(a, b); }
    QList<bool> taken(const QString& folder, const QList<Move>& moves) const override
    {
        return m_real.taken(folder, moves);
    }
    bool takenOnRealDisk() const override { return m_real.takenOnRealDisk(); }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        const qsizetype token = m_journal.beginMove(from, to);
        const auto onPark = [&](const QString& parked) { m_journal.recordPark(token, from, parked); };
        auto err = m_real.moveAnnouncingPark(from, to, std::cref(onPark));
        m_journal.endMove(token, !err);
        return err;
    }
    bool retryWithAccess(const QString& from, const QString& to, const std::optional<MoveError>& error) override
    {
        const qsizetype token = m_journal.beginMove(from, to);
        const auto onPark = [&](const QString& parked) { m_journal.recordPark(token, from, parked); };
        const bool ok = m_real.retryAnnouncingPark(from, to, error, std::cref(onPark));
        m_journal.endMove(token, ok);
        return ok;
    }
    QString temporaryName() override
    {
        return m_nextTemporary < m_temporaries.size() ? m_temporaries[m_nextTemporary++] : m_real.temporaryName();
    }

private:
    BatchDisk& m_real;
    RenameJournal& m_journal;
    QStringList m_temporaries;
    qsizetype m_nextTemporary = 0;
};

}  // namespace

QString RenameJournal::newPathIn(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    return QDir(supportFolder).filePath(QStringLiteral("rename-journal-%1-%2.json").arg(stamp, tag));
}

QStringList RenameJournal::pathsIn(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return {};
    const QDir dir(supportFolder);
    QStringList out;
    for (const QString& name :
         dir.entryList({QString::fromLatin1(kFilePattern)}, QDir::Files | QDir::Hidden, QDir::Name))
        out << dir.filePath(name);
    return out;
}

RenameJournal::RenameJournal(QString path) : m_path(std::move(path)), m_batchId(QUuid::createUuid()) {}

RenameJournal::~RenameJournal()
{
    if (m_fd < 0)
        return;
    m_stampsAhead.reset();
    syncNow();  // a chunk being written writes through the descriptor closed here
    ::munmap(m_map, size_t(m_mapSize));
    ::close(m_fd);
}

QString RenameJournal::partPath() const
{
    // Written under another name first, so that a crash while writing leaves no half plan.
    return m_path + QStringLiteral(".part");
}

bool RenameJournal::open(MoveBatch plan, const QByteArray& keys, bool chainFree)
{
    PlanStamps stamps(plan, chainFree);
    const PlanVolumes volumes = volumesOf(plan);
    if (!volumes.keepNumbers)
        stamps.alsoLooks();
    // The lag goes into the head, which follows the moves' text and so the looks taken with it.
    const auto head = [&] {
        const Chunks chunks = volumes.keepNumbers || stamps.tellEveryMove() ? kToldChunks : kNamedChunks;
        m_chunkMoves = chunks.moves;
        m_chunkAfter = chunks.after;
        return marksKeys(s_marksEvery > 0 ? s_marksEvery : lag(), volumes.mounts) + keys;
    };
    const WrittenPlan written = writePlan(partPath(), plan, stamps, head);
    if (written.fd < 0)
        return false;
    const QByteArray part = QFile::encodeName(partPath());
    if (::rename(part.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::close(written.fd);
        ::unlink(part.constData());
        return false;
    }
    ::syncFolder(PathText::parent(m_path));
    void* map = ::mmap(nullptr, size_t(written.size), PROT_READ | PROT_WRITE, MAP_SHARED, written.fd, 0);
    if (map == MAP_FAILED) {
        ::close(written.fd);
        discard(m_path);
        return false;
    }
    m_fd = written.fd;
    m_map = static_cast<char*>(map);
    m_mapSize = written.size;
    m_marks = m_map + written.marksAt;
    m_changedFrom = plan.size();
    m_lastFlush = std::chrono::steady_clock::now();
    m_plan = std::move(plan);
    if (stamps.withPlan() < m_plan.size())
        m_stampsAhead = std::make_unique<StampsAhead>(m_plan, stamps.withPlan(), m_fd,
                                                      [this](const QByteArray& record) { return append(record); });
    return true;
}

bool RenameJournal::append(const QByteArray& record)
{
    const std::lock_guard<std::mutex> hold(m_appending);
    return writeWhole(m_fd, record);
}

void RenameJournal::waitForStamp(qsizetype index)
{
    if (m_stampsAhead)
        m_stampsAhead->waitFor(index);
}

RenameBatchResult RenameJournal::run(const QList<FileItem>& items, const RenamePlan& plan, BatchDisk& disk)
{
    return run(decideBatch(items, plan, disk), disk);
}

// The disk is asked once which targets are taken; the plan and the run proper both follow that
// one decision.
RenameBatchResult RenameJournal::run(DecidedBatch decided, BatchDisk& disk)
{
    if (m_path.isEmpty() || m_fd >= 0 || decided.entries.size() == 0)
        return carryOutBatch(std::move(decided), disk);
    MoveBatch planned;
    QStringList temporaries;
    if (decided.chainFree()) {
        planned = decided.entries.moves;
    } else {
        PlanningDisk planning(disk, decided.entries.moves);
        planned = carryOutBatch(decided, planning).moves;
        temporaries = planning.takeTemporaries();
    }
    if (planned.isEmpty() || !open(std::move(planned), batchKey(m_batchId), temporaries.isEmpty()))
        return carryOutBatch(std::move(decided), disk);
    JournaledDisk journaled(disk, *this, std::move(temporaries));
    RenameBatchResult result = carryOutBatch(std::move(decided), journaled);
    m_stampsAhead.reset();
    syncNow();
    // Every move is marked: the plan's paths are needed no more.
    m_plan = {};
    m_planIndex = {};
    return result;
}

qsizetype RenameJournal::beginMove(const QString& from, const QString& to)
{
    if (m_fd < 0)
        return kNoRecord;
    auto planned = [&](qsizetype i) { return i < m_plan.size() && m_plan.at(i).from == from && m_plan.at(i).to == to; };
    qsizetype i = -1;
    // A move that finds its target taken is tried again once the holder is parked: the first try
    // comes just ahead of the park in the plan.
    if (planned(m_cursor))
        i = m_cursor;
    else if (planned(m_cursor + 1))
        i = m_cursor + 1;
    else {
        if (m_planIndex.isEmpty()) {
            m_planIndex.reserve(m_plan.size());
            for (qsizetype k = m_plan.size() - 1; k >= 0; --k)
                m_planIndex.insert(moveKey(m_plan.at(k).from, m_plan.at(k).to), k);
        }
        if (const qsizetype k = m_planIndex.value(moveKey(from, to), -1); k >= m_cursor)
            i = k;
    }
    if (i >= 0) {
        waitForStamp(i);
        markUnderWay(i);
        return i;
    }
    // Off the plan (a file put back after a failed move).
    return beginOffPlan(from, to);
}

// On disk before the move is made, since it may leave a file under a name the plan doesn't know.
qsizetype RenameJournal::beginOffPlan(const QString& from, const QString& to, bool unhides)
{
    if (m_fd < 0)
        return kNoRecord;
    m_offPlan = Move{from, to};
    append(offPlanRecord(m_cursor, m_offPlan, unhides));
    ::fdatasync(m_fd);
    return kOffPlan;
}

// A park the plan doesn't know is recorded as any move off it is, so that recovery brings the file
// out of hiding as it does a file the batch parked. It gets no outcome line: recovery asks the
// disk, where only the file can be under that name. A move off the plan has its own outcome line
// next, which a record in between would take: a park within one is not recorded.
void RenameJournal::recordPark(qsizetype token, const QString& from, const QString& parked)
{
    if (token != kOffPlan)
        beginOffPlan(from, parked);
}

std::optional<MoveError> RenameJournal::move(const QString& from, const QString& to, const ParkingMover& mover)
{
    const qsizetype token = beginMove(from, to);
    const auto onPark = [&](const QString& parked) { recordPark(token, from, parked); };
    auto err = mover(from, to, std::cref(onPark));
    endMove(token, !err);
    return err;
}

void RenameJournal::beginPlanned(qsizetype index)
{
    if (m_fd < 0)
        return;
    waitForStamp(index);
    markUnderWay(index);
}

void RenameJournal::endPlanned(qsizetype index, bool done)
{
    if (m_fd >= 0)
        endMove(index, done);
}

void RenameJournal::leaveUndecided(qsizetype index)
{
    if (m_fd >= 0)
        noteMark(index, JournalMark::undecided);
}

void RenameJournal::endMove(qsizetype token, bool done)
{
    if (token == kNoRecord)
        return;
    if (token == kOffPlan) {
        // A move off the plan is rare: its folders are synced before it is told made.
        const bool onDrive = !done || m_drivesFailed
                          || (syncFolder(PathText::parent(m_offPlan.from))
                              && syncFolder(PathText::parent(m_offPlan.to)));
        append(outcomeRecord(done && onDrive));
        return;
    }
    noteMark(token, done ? kDone : kPending);
    if (done)
        m_cursor = token + 1;
    ++m_sinceFlush;
    if (m_eachMove || s_marksEvery > 0) {
        if (m_eachMove || m_sinceFlush >= s_marksEvery)
            syncNow();
    } else if (m_flushing.isRunning()) {
        if (m_inFlight + m_sinceFlush >= lag()) {
            m_flushing.waitForFinished();
            flushAhead();
        }
    } else if (m_sinceFlush >= m_chunkMoves || std::chrono::steady_clock::now() - m_lastFlush >= m_chunkAfter) {
        flushAhead();
    }
}

void RenameJournal::markUnderWay(qsizetype index)
{
    noteMark(index, kUnderWay);
}

void RenameJournal::noteMark(qsizetype index, char mark)
{
    m_marks[index] = mark;
    m_changedFrom = std::min(m_changedFrom, index);
    m_changedTo = std::max(m_changedTo, index + 1);
}

void RenameJournal::flushAhead()
{
    m_inFlight = m_sinceFlush;
    m_sinceFlush = 0;
    m_lastFlush = std::chrono::steady_clock::now();
    if (m_changedFrom >= m_changedTo)
        return;
    const qsizetype from = m_changedFrom;
    const qsizetype to = m_changedTo;
    m_changedFrom = m_plan.size();
    m_changedTo = 0;
    m_flushing = QtConcurrent::run([this, from, to, final = finalBefore()] { makeDurable(from, to, final); });
}

void RenameJournal::syncNow()
{
    m_flushing.waitForFinished();
    m_sinceFlush = 0;
    m_inFlight = 0;
    if (m_fd < 0)
        return;
    if (m_changedFrom < m_changedTo) {
        makeDurable(m_changedFrom, m_changedTo, finalBefore());
        m_changedFrom = m_plan.size();
        m_changedTo = 0;
    } else {
        ::fdatasync(m_fd);  // the records appended since
    }
}

// The plan is not changed while the moves go on: a chunk reads its folders on another thread.
// `final`: the marks before it are as they stay (no move before the next one expected is tried
// again). The moves are on their drives before the marks are, and the marks before the line that
// says so: a power cut between two syncs leaves a bound that claims less, never more.
void RenameJournal::makeDurable(qsizetype from, qsizetype to, qsizetype final)
{
    if (m_drivesFailed)
        return;
    for (const QString& folder : foldersOf(m_plan, from, to))
        if (!syncFolder(folder)) {
            m_drivesFailed = true;
            return;
        }
    ::fdatasync(m_fd);
    if (s_cutBeforeBound)
        return;
    append(boundRecord(final));
    ::fdatasync(m_fd);
}

void RenameJournal::removeUnfinished(const QString& supportFolder)
{
    if (supportFolder.isEmpty())
        return;
    QDir dir(supportFolder);
    for (const QString& name :
         dir.entryList({QString::fromLatin1(kFilePattern) + QStringLiteral(".part")}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void RenameJournal::discard(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

std::optional<MoveBatch> RenameJournal::plannedMoves(const QString& path)
{
    const auto c = readJournal(path);
    if (!c)
        return std::nullopt;
    return c->plan;
}

bool RenameJournal::begin(const MoveBatch& plan, Kind kind)
{
    if (m_path.isEmpty() || m_fd >= 0 || plan.isEmpty())
        return false;
    QByteArray keys = batchKey(m_batchId);
    if (const char* name = kindName(kind))
        keys += QByteArray("\"kind\":\"") + name + "\",";
    return open(plan, keys);
}

MadeFolder RenameJournal::recordMadeFolder(const QString& path)
{
    const MadeFolder made{path, FileId::of(path)};
    if (m_fd >= 0) {
        append(madeFolderRecord(made));
        ::fdatasync(m_fd);
    }
    return made;
}

bool RenameJournal::beginUndo(const QList<UndoneBatch>& batches, bool restoresAll)
{
    if (m_path.isEmpty() || m_fd >= 0)
        return false;
    MoveBatch plan;
    plan.reserve(std::accumulate(batches.cbegin(), batches.cend(), qsizetype(0),
                                 [](qsizetype n, const UndoneBatch& b) { return n + b.moves.size(); }));
    QList<Contents::Undone> parts;
    for (const UndoneBatch& b : batches) {
        for (qsizetype i = b.moves.size() - 1; i >= 0; --i)
            plan << Move{b.moves[i].to, b.moves[i].from};
        parts << Contents::Undone{b.id, b.moves.size()};
    }
    const QByteArray keys = undoKey(parts, restoresAll);
    return !plan.isEmpty() && open(std::move(plan), keys);
}
