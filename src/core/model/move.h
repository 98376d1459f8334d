#pragma once
// A move of a file or folder, the batches every view of files hears of (Store::filesMoved), and
// the one rule by which a view follows them.
#include <QList>
#include <QString>
#include <QStringList>

// One move of a batch, in the order carried out. Paths are plain file-system paths.
struct Move {
    QString from;
    QString to;
    bool operator==(const Move&) const = default;
};
using MoveBatch = QList<Move>;

// Where each of `paths` is after `moves`, carried out in order: a moved file takes its new path,
// a path under a moved folder moves with it, any other path stays (in clean absolute form).
QStringList remapMovedURLs(const QStringList& paths, const MoveBatch& moves);
