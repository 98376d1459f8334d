#pragma once
// How recovery decides whether each move of a journal a crash left was made, trusting first what
// it recorded: a mark the journal holds is the truth, unless the disk plainly contradicts it (the
// move's file still at its old name, the new name free). Past the last mark (moves made after the
// last chunk of marks written, or marks a power cut took before they were synced), a file's
// recorded stamp decides where it can be trusted to tell the
// file after a mount, then the names the plan leaves on disk where only one point of the plan
// leaves them so. What none of them can tell stays undecided: no move is made on its account.
#include "model/move.h"
#include "platform/file_id.h"

#include <QByteArray>
#include <QSet>
#include <functional>

namespace JournalMark {
constexpr char pending = '.';
constexpr char underWay = 'a';
constexpr char done = 'x';
// Made or not, recovery could not tell: neither undone nor made again.
constexpr char undecided = '?';
}  // namespace JournalMark

// The moves of a journal as recovery reads them: `marks` one a planned move, `files` what each
// move's file was when planned (empty, or one a move: unknown where the volume hands its files
// new numbers at a mount). `marksWhole`: the journal was written earlier in this boot, so the page
// cache kept every mark made, synced or not.
struct JournalMoves {
    const MoveBatch& plan;
    QByteArray& marks;
    const QList<FileStamp>& files;
    bool marksWhole = false;
    // Paths moves off the plan took files from or to (a file put back after a failed move): a file
    // found at its start there may have gone and come back.
    QSet<QString> offPlan = {};
    // Paths whose file a move off the plan parked, still parked (a change of letter case cut off
    // half way): the file is taken as still there, where recovery brings it back.
    QSet<QString> parkedOffPlan = {};
    // The record's marks lag the moves by at most `lag` moves ended or under way: every mark
    // before `writtenThrough` is as the moves left it, and of the moves from there on not marked
    // made, only the first `lag` + 1 may have been made (the moves go in order over them; one is
    // tried a place ahead when its target is taken). -1: no such bound (a journal of an earlier
    // version).
    qsizetype writtenThrough = -1;
    qsizetype lag = 0;
};

// Settles every mark to done, pending or undecided. `keepsNumbers` tells, for a stamp recorded
// without size and time (by earlier versions), whether the folder's volume keeps the numbers.
void settleMoves(JournalMoves moves, const std::function<bool(const QString& folder)>& keepsNumbers);
void settleMoves(JournalMoves moves);

// A path under a name a batch parks files under.
bool isTemporaryPath(const QString& path);
// The one move the record can't tell about: it was under way when the process died.
bool madeOnDisk(const Move& m);
