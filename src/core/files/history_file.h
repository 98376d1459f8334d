#pragma once
// The stored forms of the undo history and the rename log. Every key is required when reading,
// so a file that lost a key counts as damaged rather than as half a history; only keys added
// later (a batch's madeFolders) may be missing.
#include "files/history_state.h"
#include "model/move.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

struct SavedMove {
    QString from;
    QString to;
};

struct SavedBatch {
    QDateTime date;
    QList<SavedMove> moves;
    QList<QByteArray> folderBookmarks;
    MadeFolders madeFolders;  // optional: files of earlier versions have none
    DoubtfulMoves doubts;     // optional: only batches an interrupted undo left in doubt carry them
};

namespace HistoryFile {
// Takes each piece of a file's text as it is made; false stops the making (the write failed).
using Pieces = std::function<bool(const QByteArray& piece)>;

// The texts handed on in pieces of a quarter of a megabyte, so that a large history is never
// held whole while it is saved; false when `put` refused a piece.
bool encodeHistory(const QList<MoveBatch>& stack, const QList<QDateTime>& dates,
                   const QList<QList<QByteArray>>& bookmarks, const QList<MadeFolders>& folders, const Pieces& put,
                   const QList<DoubtfulMoves>& doubts = {});
bool encodeLog(const QList<RenameLogEntry>& entries, const Pieces& put);

QByteArray encodeHistory(const QList<MoveBatch>& stack, const QList<QDateTime>& dates,
                         const QList<QList<QByteArray>>& bookmarks, const QList<MadeFolders>& folders = {},
                         const QList<DoubtfulMoves>& doubts = {});
std::optional<QList<SavedBatch>> decodeHistory(const QByteArray& data);
QByteArray encodeLog(const QList<RenameLogEntry>& entries);
std::optional<QList<RenameLogEntry>> decodeLog(const QByteArray& data);
}  // namespace HistoryFile
