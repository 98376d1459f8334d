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

// The undo history (oldest batch first) and the rename log. undoStack, undoDates,
// undoBookmarks and undoFolders are parallel: entry i of each belongs to the same batch.
struct HistoryState {
    QList<MoveBatch> undoStack;
    QList<QDateTime> undoDates;
    QList<QList<QByteArray>> undoBookmarks;  // per batch, one bookmark per folder it touched
    QList<MadeFolders> undoFolders;          // per batch, the folders it created (category folders)
    QList<RenameLogEntry> renameLog;
    bool historyLoaded = false;
    QStringList historyScopedFolders;
};

template <> struct EnumInfo<RenameLogEntry::Action> {
    static constexpr auto raw = std::to_array<std::string_view>({"rename", "undo", "auto"});
};
