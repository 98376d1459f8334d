#pragma once
// The folder watch: new files of a watched folder are renamed in place by the batch rules once
// their size held still over two polls. Listing runs on the thread pool; everything else on the
// main thread, so the watch state needs no lock.
#include "files/folder_watch_state.h"
#include "files/watch_scan.h"
#include "model/file_list.h"
#include "model/rule_settings.h"
#include "model/state_slot.h"
#include "model/status_line.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class ScopedAccess;
class FileDates;
class History;
class ItemBookkeeping;
class QTimer;

// What the folder watch is made with.
struct FolderWatchDeps {
    StatusLine& status;
    StateSlot<FolderWatchState> state;
    const FileList& files;      // a renamed file the list shows follows its move
    const RuleSettings& rules;  // the batch rules that name new files
    ScopedAccess& access;
    const FileDates& dates;
    History& history;
    ItemBookkeeping& bookkeeping;
};

class FolderWatch : public QObject {
public:
    explicit FolderWatch(FolderWatchDeps deps)
        : m_status(deps.status), m_state(std::move(deps.state)), m_files(deps.files), m_rules(deps.rules),
          m_access(deps.access), m_dates(deps.dates), m_history(deps.history), m_bookkeeping(deps.bookkeeping)
    {}

    void startWatching(const QString& folder, bool recursive);
    void stopWatching();
    void scanWatchFolder();  // one poll; the timer calls it every 2 s
    void processWatchScan(const QList<WatchScanEntry>& entries, const QString& folder);
    void autoRenameFile(const QString& path);

    const QSet<QString>& watchKnown() const { return m_watchKnown; }
    const QHash<QString, qint64>& watchPending() const { return m_watchPending; }
    bool watchScanning() const { return m_watchScanning; }
    bool watchTimerActive() const;

private:
    void knowMadePaths();

    StatusLine& m_status;
    StateSlot<FolderWatchState> m_state;
    const FileList& m_files;
    const RuleSettings& m_rules;
    ScopedAccess& m_access;
    const FileDates& m_dates;
    History& m_history;
    ItemBookkeeping& m_bookkeeping;
    QTimer* m_watchTimer = nullptr;
    QSet<QString> m_watchKnown;
    QHash<QString, qint64> m_watchPending;
    bool m_watchScanning = false;
};
