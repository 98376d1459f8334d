#pragma once
// How recovery decides whether each move of a journal a crash left was made. settleMoves() takes
// these steps in order; a move a step decides is not asked again by a later one, save where said.
// "The last mark" is the last move the record marks at all: past it, nothing marked the moves.
//
//  step                    moves asked                         decided by
//  1 under way             before the last mark, marked "a"    the disk: the old name gone and the
//                                                              new one there (madeOnDisk)
//  2 stamps                every move whose file has a stamp   where the file is now, along its
//                          to trust (size and time, or the     planned way: past the last mark, all
//                          number on a volume that keeps it)   moves up to there made, none after;
//                                                              before it, a "made" the file has
//                                                              not made is taken back
//  3 names contradict      before the last mark, marked made,  the old name holding a file and the
//                          no stamp to trust, no other move    new one none: taken back
//                          on its names
//  4 the bound             the record's bound ("W"): moves     not made: a mark before the bound
//                          before it left pending; moves past  is as its move left it, and no
//                          it beyond the lag                   move ends further past it
//  5 temporary names       a move to or from one (before the   a file under it: the park made, the
//                          last mark only where the marks      move out of it not
//                          are not whole)
//  6 whole marks           the marks are all the batch made    stop: nothing past the last mark
//                          (step 2 or 3 took none back)        was made
//  7 looks                 past the last mark, moves of files  where the file is now, along its
//                          with a look (a swap's or a ring's   planned way: the one point whose
//                          members, where the volume hands     name holds a file with its size,
//                          out numbers anew) no other file     time and first bytes. All moves up
//                          shares                              to there made, none after
//  8 names                 past the last mark                  the points of the plan whose names
//                                                              match the disk: moves before the
//                                                              first made, after the last not,
//                                                              between them (a swap made whole
//                                                              looks as one not begun) undecided
//  9 the rest              past the last mark                  undecided: no move is made on its
//                                                              account
// 10 the way               past the last mark, decided made    taken back (pending, or undecided
//                          by any step above                   as the other) where a move past the
//                                                              last mark its file made before, or
//                                                              that took the file at its new name
//                                                              away, is not made
//
// Step 2 decides nothing for a file whose way comes back to a name it left: found there, it may
// be at either point.
//
// Whole marks: the caller knows that the batch ran in this boot and that its folders are on the
// mounts it ran on, so the record holds every mark made (the page cache kept them) and the drives
// hold every move they claim. Else the caller keeps only the marks before the bound, which were
// synced after their moves.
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
// new numbers at a mount). `marksWhole`: see above.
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
    // Per planned move, what its file looked like when planned (FileLook), or none at all: taken
    // only where the names cannot decide the move and no stamp can be trusted after a mount.
    QList<FileLook> looks = {};
};

// Settles every mark to done, pending or undecided. `keepsNumbers` tells, for a stamp recorded
// without size and time (by earlier versions), whether the folder's volume keeps the numbers.
void settleMoves(JournalMoves moves, const std::function<bool(const QString& folder)>& keepsNumbers);
void settleMoves(JournalMoves moves);

// A path under a name a batch parks files under.
bool isTemporaryPath(const QString& path);
// The one move the record can't tell about: it was under way when the process died.
bool madeOnDisk(const Move& m);
