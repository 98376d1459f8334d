#pragma once
// The undo history and the rename log as they are kept and saved.
#include "model/enums.h"
#include "model/move.h"
#include "platform/file_id.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>

struct RenameLogEntry {
    enum class Action { rename, undo, automatic };  // stored as "rename", "undo", "auto"
    QUuid id;
    QDateTime date;
    Action action = Action::rename;
    QString from;
    QString to;
    bool operator==(const RenameLogEntry&) const = default;
};
Q_DECLARE_TYPEINFO(RenameLogEntry, Q_RELOCATABLE_TYPE);

// A move of a batch that an interrupted undo could not tell undone or not, with what its file
// looked like before that undo (unknown where none was taken): an undo makes it only where the
// disk shows where the file is.
struct DoubtfulMove {
    Move move;
    FileLook look;
    bool operator==(const DoubtfulMove&) const = default;
};
using DoubtfulMoves = QList<DoubtfulMove>;

// The undo history (oldest batch first) and the rename log. undoStack, undoDates,
// undoBookmarks, undoFolders and undoDoubts are parallel: entry i of each belongs to the same batch.
struct HistoryState {
    QList<MoveBatch> undoStack;
    QList<QDateTime> undoDates;
    QList<QList<QByteArray>> undoBookmarks;  // per batch, one bookmark per folder it touched
    QList<MadeFolders> undoFolders;          // per batch, the folders it created (category folders)
    QList<DoubtfulMoves> undoDoubts;         // per batch, its moves an interrupted undo left in doubt
    QList<RenameLogEntry> renameLog;
    bool historyLoaded = false;
    QStringList historyScopedFolders;
};

template <> struct EnumInfo<RenameLogEntry::Action> {
    static constexpr auto raw = std::to_array<std::string_view>({"rename", "undo", "auto"});
};
