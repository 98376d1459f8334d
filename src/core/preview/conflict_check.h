#pragma once
// When the preview's conflict check runs and which of its results count. A check starts a moment
// after the last of a burst of changes, on a worker thread, from a snapshot of what the names
// depend on; one given up for a newer check stops at its next name; and a result is handed on
// only while nothing it depends on has changed since its snapshot. The folders of the rows that
// can't be renamed are watched: what blocks them may be a file another program moves or deletes,
// and their rows are checked again when it does, without waiting for an edit.
#include "preview/name_preview.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

class ConflictCheck : public QObject {
    Q_OBJECT
public:
    // How long after the last change a check waits before it starts.
    static constexpr int kDelayMs = 200;

    // `selection` gives the selection a check reads, at the moment it starts.
    ConflictCheck(NamePreview& preview, std::function<QSet<QUuid>()> selection, QObject* parent = nullptr);
    ~ConflictCheck() override;
    ConflictCheck(const ConflictCheck&) = delete;
    ConflictCheck& operator=(const ConflictCheck&) = delete;

    // Something a check depends on beyond the shared state (the selection) may have changed: the
    // last result is no longer current. The state's own changes are followed here.
    void inputsChanged() { ++m_generation; }
    // Checks on a worker thread, unless the last result is current or a check of the current
    // inputs is already running.
    void start();
    // Checks now, on this thread; a check still running is dropped.
    void checkNow();
    // The last result handed on belongs to the current inputs.
    bool current() const { return m_checkedGeneration == m_generation; }
    // The names of the last result handed on while it is current, else null: what Apply carries
    // out, so that it renames exactly what the preview shows.
    const PreviewNames* shownNames() const { return current() ? &m_shownNames : nullptr; }
    // The delay after a change; a check starts when it runs out.
    QTimer* timer() const { return m_timer; }

signals:
    // A result for the current inputs (for an empty list: no reasons, nothing to rename).
    void checked(QHash<QUuid, QString> reasons, int willRename);

private:
    void hand(QHash<QUuid, QString> reasons, int willRename, PreviewNames names, quint64 generation);
    void cancelRunning();
    void watchFoldersOf(const QHash<QUuid, QString>& reasons);
    void folderChanged(const QString& folder);

    NamePreview& m_preview;
    std::function<QSet<QUuid>()> m_selection;
    QTimer* m_timer = nullptr;
    QFileSystemWatcher* m_folders = nullptr;  // those of the rows the last result marked
    // Every change a check depends on moves the generation on; a result carries the one it saw.
    quint64 m_generation = 1;
    quint64 m_checkedGeneration = 0;
    quint64 m_runningGeneration = 0;  // of the check on the worker, 0 when none
    std::shared_ptr<std::atomic<bool>> m_cancel;
    PreviewNames m_shownNames;
};
