// Recovery after a crash: what each move of a journal left behind comes to, and the journal's
// batch taken up again (an apply's moves recovered, an undo resumed).
#include "files/rename_journal.h"

#include "files/journal_decisions.h"
#include "files/rename_journal_format.h"
#include "files/rescue_move.h"
#include "platform/file_handle.h"
#include "platform/path_text.h"
#include "platform/safe_move.h"
#include "platform/set_aside.h"
#include "platform/volume_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>

using namespace JournalFormat;

namespace {

using Contents = RenameJournal::Contents;
using OffPlan = Contents::OffPlan;

// Whether each planned move was made is decided by settleMoves() (files/journal_decisions.h, whose
// table gives the order of trust); what the marks are worth is told here.

// The folders the plan's moves take files from or put them in, from its move `from` on.
QSet<QString> foldersOf(const MoveBatch& plan, qsizetype from)
{
    QSet<QString> out;
    for (qsizetype i = std::max<qsizetype>(0, from); i < plan.size(); ++i) {
        out.insert(PathText::parent(plan[i].from));
        out.insert(PathText::parent(plan[i].to));
    }
    return out;
}

// The mount holding `folder`, or the nearest folder above it that is there.
QByteArray mountAbove(QString folder)
{
    QByteArray id = VolumeIds::mountId(folder);
    while (id.isEmpty() && folder.size() > 1 && folder.contains(u'/')) {
        folder = PathText::parent(folder);
        id = VolumeIds::mountId(folder);
    }
    return id;
}

// Whether the record holds every mark the batch made, and its moves are on the drives as the
// marks say: the batch ran in this boot (the page cache kept every mark) and each of its folders
// is still on a mount it ran on (the drive kept every move through it). The moves past the last
// bound are synced to their drives now, so that the history recovery writes stays true if the
// drive is pulled next.
bool marksWhole(const Contents& c)
{
    if (c.boot.isEmpty() || c.boot != VolumeIds::bootId())
        return false;
    if (c.marksLag == 0)
        return true;  // an earlier version's, which bounded nothing
    if (c.mounts.isEmpty())
        return false;
    const QSet<QString> folders = foldersOf(c.plan, 0);
    if (!std::all_of(folders.cbegin(), folders.cend(),
                     [&](const QString& folder) { return c.mounts.contains(mountAbove(folder)); }))
        return false;
    for (const QString& folder : foldersOf(c.plan, c.writtenThrough))
        if (QFileInfo(folder).isDir() && !syncFolder(folder))
            return false;
    return true;
}

// A volume mounted again keeps its files' numbers but not its device number: that went with the
// mount the batch ran on, and another drive plugged in meanwhile may have it now. The stamps of a
// folder that is on another mount than the batch ran on are compared under the folder's device now.
void stampsOnTheMountsOfNow(Contents& c)
{
    if (c.mounts.isEmpty() || c.files.size() != c.plan.size())
        return;
    QHash<QString, quint64> deviceNow;  // folder -> its device, where its mount is another; 0 else
    for (qsizetype i = 0; i < c.plan.size(); ++i) {
        if (!c.files[i].known())
            continue;
        const QString folder = PathText::parent(c.plan[i].from);
        auto it = deviceNow.constFind(folder);
        if (it == deviceNow.cend()) {
            const QByteArray mount = VolumeIds::mountId(folder);
            const FileId now = FileId::of(folder);
            const bool another = !mount.isEmpty() && !c.mounts.contains(mount) && now.known();
            it = deviceNow.insert(folder, another ? now.device : 0);
        }
        if (*it)
            c.files[i].id.device = *it;
    }
}

// What the crash left under way or unmarked, settled by the disk. Where the record's marks are
// not known whole (another boot after a power cut, the drive mounted again), only the marks
// before the last bound are taken, and the moves past it are the disk's to tell.
void settle(Contents& c)
{
    QSet<QString> offPlan, parked;
    for (const OffPlan& o : c.offPlan) {
        offPlan << o.move.from << o.move.to;
        if (!o.unhides && o.done != false && isTemporaryPath(o.move.to) && SafeMove::exists(o.move.to))
            parked << o.move.from;
    }
    const bool whole = marksWhole(c);
    if (!whole)
        stampsOnTheMountsOfNow(c);
    if (!whole && !c.boot.isEmpty() && c.marksLag > 0)
        std::fill(c.marks.begin() + std::min(c.writtenThrough, c.marks.size()), c.marks.end(), JournalMark::pending);
    settleMoves({c.plan, c.marks, c.files, whole, std::move(offPlan), std::move(parked),
                 c.marksLag > 0 ? c.writtenThrough : -1, c.marksLag, c.looks});
}

// Files parked under a temporary name that a journal names anywhere, for one whose plan can't be
// read at all: each quoted temporary name, whole or in the folder of the run it is in, that is
// still there, with the name before it as the one it had where that is in the same folder.
MoveBatch parksNamedIn(const QByteArray& data)
{
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    MoveBatch out;
    QString folder, before;
    for (auto it = quoted.globalMatch(QString::fromUtf8(data)); it.hasNext();) {
        const QString s =
            QJsonDocument::fromJson(('[' + it.next().captured(0) + ']').toUtf8()).array().at(0).toString();
        if (s.startsWith(u'/') && s.endsWith(u'/'))
            folder = s;
        const QString path = s.startsWith(u'/') ? s : folder + s;
        if (path.startsWith(u'/') && isTemporaryPath(path) && SafeMove::exists(path)) {
            const QString home = PathText::parent(path);
            const bool named = !before.isEmpty() && PathText::parent(before) == home && !isTemporaryPath(before);
            out << Move{named ? before : home + u'/' + PathText::lastComponent(path).mid(1), path};
        }
        before = path;
    }
    return out;
}

// Brings a parked file out to `meant` (when given), else to `home` or beside it under a visible
// name, each move recorded in `journal` as recovery's own; where it landed, or nothing when every
// name was refused.
std::optional<QString> unhide(RenameJournal& journal, const QString& parked, const QString& meant, const QString& home,
                              const RenameJournal::Mover& move)
{
    auto tryMove = [&](const QString& to) {
        const qsizetype token = journal.beginOffPlan(parked, to, true);
        const bool moved = !move(parked, to);
        journal.endMove(token, moved);
        return moved;
    };
    if (!meant.isEmpty() && tryMove(meant))
        return meant;
    return rescueTarget(home, tryMove);
}

// Files an undo parked for a change of letter case that recovery brought out beside the name they
// were parked from, another file having taken it: that name -> where the file is now.
QHash<QString, QString> broughtOutBeside(const QList<OffPlan>& offPlan)
{
    QHash<QString, QString> parkedFrom;  // temporary path -> the path parked from
    for (const OffPlan& o : offPlan)
        if (!o.unhides && isTemporaryPath(o.move.to))
            parkedFrom.insert(o.move.to, o.move.from);
    QHash<QString, QString> out;
    for (const OffPlan& o : offPlan) {
        const auto it = parkedFrom.constFind(o.move.from);
        if (o.unhides && *o.done && it != parkedFrom.cend() && *it != o.move.to)
            out.insert(*it, o.move.to);
    }
    return out;
}

}  // namespace

std::optional<RenameJournal::Contents> RenameJournal::reopen()
{
    auto c = readJournal(m_path);
    if (!c)
        return std::nullopt;
    m_batchId = c->batchId;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    void* map = MAP_FAILED;
    if (fd >= 0 && ::ftruncate(fd, c->whole) == 0)
        map = ::mmap(nullptr, size_t(c->whole), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
        m_fd = fd;
        m_map = static_cast<char*>(map);
        m_mapSize = c->whole;
        m_marks = m_map + c->marksAt;
        m_plan = c->plan;
        m_cursor = c->plan.size();
    } else if (fd >= 0) {
        ::close(fd);
    }
    // What the crash left under way or unmarked is settled by the disk, in the record too: what
    // happens next builds on it, and a crash then finds the same.
    settle(*c);
    if (m_fd >= 0) {
        std::copy(c->marks.cbegin(), c->marks.cend(), m_marks);
        m_changedFrom = 0;
        m_changedTo = c->marks.size();
        m_eachMove = true;
    }
    for (qsizetype k = 0; k < c->offPlan.size(); ++k) {
        OffPlan& o = c->offPlan[k];
        if (o.done)
            continue;
        o.done = madeOnDisk(o.move);
        m_offPlan = o.move;
        if (k + 1 == c->offPlan.size())  // an outcome line belongs to the last record
            endMove(m_fd >= 0 ? kOffPlan : kNoRecord, *o.done);
    }
    syncNow();
    return c;
}

std::optional<QList<RenameJournal::UndoneBatch>> RenameJournal::resumeUndo()
{
    const auto c = reopen();
    if (!c || !c->undo)
        return std::nullopt;
    const QHash<QString, QString> beside = broughtOutBeside(c->offPlan);
    QList<UndoneBatch> out;
    qsizetype at = 0;
    for (const Contents::Undone& part : *c->undo) {
        UndoneBatch b{part.id, {}, {}, {}, false, {}, {}, {}};
        QSet<QString> parks;  // temporary names this batch's undo moved files into
        for (qsizetype k = part.moves - 1; k >= 0; --k) {
            const Move& m = c->plan[at + k];
            b.moves << Move{m.to, m.from};
        }
        for (qsizetype k = 0; k < part.moves; ++k) {
            b.made << (c->marks[at + k] == kDone);
            b.undecided << (c->marks[at + k] == JournalMark::undecided);
            b.looks << c->looks.value(at + k);
            if (isTemporaryPath(c->plan[at + k].to))
                parks.insert(c->plan[at + k].to);
            if (const auto it = beside.constFind(c->plan[at + k].from); it != beside.cend())
                b.broughtOutBeside.insert(it.key(), it.value());
        }
        // Files are brought out of hiding once every move has been tried.
        for (const OffPlan& o : c->offPlan)
            if (parks.contains(o.move.from)) {
                b.triedAll = true;
                if (*o.done)
                    b.unhidden.insert(o.move.from, o.move.to);
            }
        at += part.moves;
        out << b;
    }
    return out;
}

RenameJournal::Recovery RenameJournal::recover(const QString& path, const Mover& move)
{
    Recovery out;
    RenameJournal journal(path);
    auto c = journal.reopen();
    if (!c) {
        recoverForeign(path, journal, move, out);
        return out;
    }
    // A folder replaced since is someone else's.
    for (const MadeFolder& folder : c->madeFolders)
        if (folder.id.isAt(folder.path))
            out.madeFolders << folder;
    if (c->undo) {
        out.undo = true;
        out.restoresAll = c->restoresAll;
        recoverUndoParks(*c, journal, move, out);
        return out;
    }
    recoverMoves(*c, journal, move, out);
    return out;
}

// A change of letter case an undo was making on a volume that ignores case, cut off with the file
// parked on the way: the file goes back to the name it had before that move. The undo, resumed,
// then makes the move again as any it had not made; left hidden, the move would find nothing.
// Where another file took that name meanwhile, the file is brought out beside it, and the undo
// leaves that move alone (broughtOutBeside).
void RenameJournal::recoverUndoParks(const Contents& c, RenameJournal& journal, const Mover& move, Recovery& out)
{
    MoveBatch parks;
    for (const OffPlan& o : c.offPlan)
        if (!o.unhides && isTemporaryPath(o.move.to) && SafeMove::exists(o.move.to))
            parks << o.move;
    recoverParks(parks, journal, move, out);
}

// A journal this build did not write as it writes them: whatever can be made out of it is
// recovered, then it is set aside.
void RenameJournal::recoverForeign(const QString& path, RenameJournal& journal, const Mover& move, Recovery& out)
{
    const QByteArray data = readWhole(path).value_or(QByteArray());
    auto c = readLoosely(data);
    out.foreign = true;
    out.damaged = !c;
    if (c) {
        settle(*c);
        recoverMoves(*c, journal, move, out);
        if (c->undo) {  // its moves belong to a batch the history still holds: not recorded again
            out.undo = true;
            out.moves.clear();
            out.completed = 0;
        }
    } else {
        recoverParks(parksNamedIn(data), journal, move, out);
    }
    const SetAside aside = setAside(path);
    out.keptAs = aside.newName;
    out.error = aside.error;
}

// The moves found made, in the order made, and the files the batch parked brought out of hiding.
void RenameJournal::recoverMoves(const Contents& c, RenameJournal& journal, const Mover& move, Recovery& out)
{
    out.date = c.date;
    out.batchId = c.batchId;
    out.kind = c.kind;
    MoveBatch& done = out.moves;
    QHash<QString, QString> unhidden;  // parked files an earlier recovery brought out: from -> to
    qsizetype next = 0;
    auto offPlanUpTo = [&](qsizetype index) {
        for (; next < c.offPlan.size() && c.offPlan[next].after <= index; ++next) {
            const OffPlan& o = c.offPlan[next];
            if (*o.done && o.unhides)
                unhidden.insert(o.move.from, o.move.to);
            else if (*o.done)
                done << o.move;
        }
    };
    MoveBatch undecided;
    for (qsizetype i = 0; i < c.plan.size(); ++i) {
        offPlanUpTo(i);
        if (c.marks[i] == kDone)
            done << c.plan[i];
        else if (c.marks[i] == JournalMark::undecided)
            undecided << c.plan[i];
    }
    offPlanUpTo(c.plan.size());
    // Files, not moves: a file on its way through a temporary name is one.
    for (const Move& m : movesOfFiles(undecided))
        out.undecidedFiles << m.from;
    out.undecided = int(out.undecidedFiles.size());
    out.completed = int(
        std::count_if(done.cbegin(), done.cend(), [](const Move& m) { return !isTemporaryPath(m.to); }));

    // Files the batch parked and never moved on.
    QHash<QString, QString> intended;  // temporary path -> where the plan meant it to go
    for (const Move& m : c.plan)
        if (isTemporaryPath(m.from))
            intended.insert(m.from, m.to);
    QSet<QString> movedOn;
    for (const Move& m : std::as_const(done))
        if (isTemporaryPath(m.from))
            movedOn.insert(m.from);
    QList<qsizetype> putBack;  // parks undone by the file going back where it was
    const qsizetype count = done.size();
    for (qsizetype k = 0; k < count; ++k) {
        const Move park = done[k];
        if (!isTemporaryPath(park.to) || movedOn.contains(park.to))
            continue;
        std::optional<QString> landed = unhidden.value(park.to);
        if (landed->isEmpty()) {
            if (!SafeMove::exists(park.to))
                continue;
            landed = unhide(journal, park.to, intended.value(park.to), park.from, move);
        }
        if (!landed) {
            out.stillHidden << park.to;
            continue;
        }
        ++out.unhidden;
        out.named << *landed;
        if (*landed != park.from && *landed != intended.value(park.to))
            out.besideTaken << *landed;
        if (*landed == park.from)
            putBack << k;
        else
            done << Move{park.to, *landed};
    }
    std::sort(putBack.begin(), putBack.end(), std::greater<>());
    for (qsizetype k : std::as_const(putBack))
        done.removeAt(k);
}

// Parked files each brought out to the name it had where that is free, no move of them recorded
// as the batch's: the batch of a plan that can't be read is not known, and an undo's file goes
// back to where its batch has it.
void RenameJournal::recoverParks(const MoveBatch& parks, RenameJournal& journal, const Mover& move, Recovery& out)
{
    for (const Move& park : parks) {
        if (const auto landed = unhide(journal, park.to, {}, park.from, move)) {
            ++out.unhidden;
            out.named << *landed;
            if (*landed != park.from)
                out.besideTaken << *landed;
        } else {
            out.stillHidden << park.to;
        }
    }
}
