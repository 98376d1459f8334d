#pragma once
// The journal file's layout, and the writing of each of its lines (the plan's stamps asked ahead
// are written by StampsAhead through stampRecord()).
//
// Line 1, the head: one JSON object. Its keys:
//   date        when the plan was written
//   moves       the planned moves (version 2: runs of names within one folder)
//   files       what identifies each move's file as planned (see FileStamp)
//   looks       what the files of the moves names cannot decide looked like, where their volume
//               hands out numbers anew (see FileLook): runs of the first move's index, then a
//               look per move; none in journals of earlier versions
//   boot        the boot the batch ran in
//   marksLag    how many planned moves may end past the last bound ("W") before the moves wait
//   mounts      the mounts holding the plan's folders (VolumeIds::mountId), empty when unknown
//   batch       the id of the batch's last rename-log entry
//   kind        binSave or categoryFolders; none for an apply
//   undo        an undo's plan: per batch undone, its id and how many moves it has
//   restoresAll true where that undo is a Restore all; none otherwise
//   madeFolders folders the batch made (earlier versions only; now "M" lines)
//   version     1 or 2
// Line 2: a mark per planned move, in place: "." pending, "a" under way, "x" made, "?" undecided.
// A mark is written as its move starts and ends: it may be ahead of the move's drive.
// Then a line per record, in the order made:
//   E{after,from,to[,unhides]}  a move off the plan, before it is made; then
//   D / F                       that move made (its folders synced) / failed
//   M{id,path}                  a folder the batch made, before anything moves into it
//   S{files,at}                 the stamps of a run of planned moves, asked after the plan
//   W<n>                        every mark before n is durable and so are their moves: written
//                               after the folders and then the record are synced
// Journals of earlier versions are read too: without "boot" their marks never ran ahead of the
// drives (every mark was synced); with "boot" and without "marksLag" every mark was made at once
// and none was bounded.
#include "files/journal_decisions.h"
#include "files/rename_journal.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

class PlanStamps;

struct RenameJournal::Contents {
    // A move off the plan, recorded before it was made.
    struct OffPlan {
        qsizetype after = 0;  // made after the planned moves before this index
        Move move;
        std::optional<bool> done;  // nothing: the process died while it was under way
        bool unhides = false;      // recovery bringing a parked file out of hiding
    };
    // The part of an undo's plan that undoes one batch.
    struct Undone {
        QUuid id;
        qsizetype moves = 0;
    };

    QDateTime date;
    MoveBatch plan;
    QByteArray marks;
    QList<OffPlan> offPlan;
    QUuid batchId;
    std::optional<QList<Undone>> undo;
    bool restoresAll = false;  // the undo is a Restore all
    RenameJournal::Kind kind = RenameJournal::Kind::apply;
    MadeFolders madeFolders;  // earlier versions listed them in the head, without ids
    // Per planned move, its file as planned: unknown on a volume that hands out numbers anew at a
    // mount; the id alone in journals of earlier versions, none in the first ones.
    QList<FileStamp> files;
    // Per planned move, its file's look as planned, or none at all (a volume that keeps numbers, a
    // plan whose names tell every move, a journal of an earlier version).
    QList<FileLook> looks;
    QByteArray boot;  // the boot it was written in; empty in journals of some earlier versions
    QList<QByteArray> mounts;
    // The marks before `writtenThrough` (the last "W") are durable, as their moves are, and at most
    // `marksLag` planned moves ended or were under way past it. No lag in journals of earlier
    // versions.
    qsizetype marksLag = 0;
    qsizetype writtenThrough = 0;
    qsizetype marksAt = 0;
    qsizetype whole = 0;  // the length up to the last line break: what a crash cut off is not kept
};

namespace JournalFormat {

constexpr char kPending = JournalMark::pending;
constexpr char kUnderWay = JournalMark::underWay;
constexpr char kDone = JournalMark::done;

// The head's keys of the marks: the boot, the lag and the mounts, each with a comma after it.
QByteArray marksKeys(qsizetype lag, const QList<QByteArray>& mounts);
// The head's key of an undo's plan, with its comma.
QByteArray undoKey(const QList<RenameJournal::Contents::Undone>& parts, bool restoresAll = false);
// The lines after the marks, each with its line break.
QByteArray offPlanRecord(qsizetype after, const Move& move, bool unhides);
QByteArray outcomeRecord(bool done);
QByteArray madeFolderRecord(const MadeFolder& made);
QByteArray stampRecord(qsizetype at, const QList<FileStamp>& stamps);
QByteArray boundRecord(qsizetype through);

// A plan written and synced under the temporary name (fd < 0: none).
struct WrittenPlan {
    int fd = -1;
    qsizetype size = 0;
    qsizetype marksAt = 0;
};

// Writes `plan` to a new file at `part` and syncs it: the head, the moves' text, then a pending
// mark for each move. Nothing is left behind when it fails.
// `stamps`: the plan's, taken as its text is made; their key follows the moves. `keys`: more of the
// head, each key with its value and a comma after it, made once the stamps are taken.
WrittenPlan writePlan(const QString& part, const MoveBatch& plan, PlanStamps& stamps,
                      const std::function<QByteArray()>& keys);

// The head's key of the batch's id, with its comma.
QByteArray batchKey(const QUuid& id);
// The stored names of the kinds other than an apply, which is written as no key at all.
const char* kindName(RenameJournal::Kind kind);

std::optional<QByteArray> readWhole(const QString& path);
// A journal as this build writes it (or an earlier version did); nothing when any of it can't be read.
std::optional<RenameJournal::Contents> readJournal(const QString& path);
// What can still be made out of a journal this build cannot read as it reads its own (another
// version's or kind's, or one damaged past its head): the plan, its ids and its marks where they
// can be read, every move unmarked where they can't. Nothing when the plan can't be read.
std::optional<RenameJournal::Contents> readLoosely(const QByteArray& data);

}  // namespace JournalFormat
