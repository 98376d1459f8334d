#pragma once
// The journal file's layout. The head, one line of JSON: the date, the planned moves, what
// identifies each move's file, and the batch's keys (its id, its kind, the batches an undo undoes).
// Then a mark for each planned move, made in place as the move starts and ends. Then a line for
// each record made as the batch goes on: a move off the plan ("E", then "D" or "F" once it is
// made or has failed), a folder the batch made ("M"), the stamps of a run of planned moves
// asked after the plan was written ("S") and how far the marks have been written ("W"). Journals of earlier versions
// are read too.
#include "files/journal_decisions.h"
#include "files/rename_journal.h"

#include <QByteArray>
#include <QList>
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
    RenameJournal::Kind kind = RenameJournal::Kind::apply;
    MadeFolders madeFolders;  // earlier versions listed them in the head, without ids
    // Per planned move, its file as planned: unknown on a volume that hands out numbers anew at a
    // mount; the id alone in journals of earlier versions, none in the first ones.
    QList<FileStamp> files;
    QByteArray boot;  // the boot it was written in; empty in journals of earlier versions
    // Journals whose marks follow the moves' drives: the marks before `writtenThrough` stay as
    // written, and at most `marksLag` planned moves ended or were under way after the last marks
    // were written (0: none written yet). None in journals of earlier versions.
    qsizetype marksLag = 0;
    qsizetype writtenThrough = 0;
    qsizetype marksAt = 0;
    qsizetype whole = 0;  // the length up to the last line break: what a crash cut off is not kept
};

namespace JournalFormat {

constexpr char kPending = JournalMark::pending;
constexpr char kUnderWay = JournalMark::underWay;
constexpr char kDone = JournalMark::done;

QByteArray stampRecord(qsizetype at, const QList<FileStamp>& stamps);

// A plan written and synced under the temporary name (fd < 0: none).
struct WrittenPlan {
    int fd = -1;
    qsizetype size = 0;
    qsizetype marksAt = 0;
};

// Writes `plan` to a new file at `part` and syncs it: the head, the moves' text, then a pending
// mark for each move. Nothing is left behind when it fails.
// `stamps`: the plan's, taken as its text is made; their key follows the moves. `keys`: more of the
// head, each key with its value and a comma after it.
WrittenPlan writePlan(const QString& part, const MoveBatch& plan, PlanStamps& stamps, const QByteArray& keys);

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
