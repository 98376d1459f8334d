#pragma once
// A move of a file or folder, the batches every view of files hears of (Store::filesMoved), and
// the one rule by which a view follows them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One move of a batch, in the order carried out. Paths are plain file-system paths.
struct Move {
    QString from;
    QString to;
    bool operator==(const Move&) const = default;
};
using MoveBatch = QList<Move>;

// Listed items a batch moves: moves[k] takes the item at positions[k] of the list the batch
// started from, from where its file was to where it is now (or, before the batch is carried out,
// to where it is to go). The two lists are kept apart so that the moves can double as the
// batch's record of what it did, shared rather than copied.
struct ItemMoves {
    MoveBatch moves;
    QList<qsizetype> positions;
    qsizetype size() const { return moves.size(); }
};

// Each file `moves` moved, once: from where it was before its first move to where its last move
// left it, in the order of those last moves. A file moves again when a move starts where an
// earlier one ended: a file parked under a temporary name on its way to its new name, or a file
// renamed by several batches laid end to end, oldest first. A file that came back to where it
// started is kept (from equals to): it was still moved.
MoveBatch movesOfFiles(const MoveBatch& moves);
// The files of movesOfFiles() that did not come back to where they started.
MoveBatch renamedFiles(const MoveBatch& moves);

// Where each of `paths` is after `moves`, carried out in order: a moved file takes its new path,
// a path under a moved folder moves with it, any other path stays (in clean absolute form).
QStringList remapMovedURLs(const QStringList& paths, const MoveBatch& moves);
