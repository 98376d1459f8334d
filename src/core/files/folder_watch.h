#pragma once
// The folder watch: new files of a watched folder are renamed in place by the batch rules once
// their size held still over two polls. Listing runs on the thread pool; everything else on the
// main thread, so the watch state needs no lock.
#include "files/watch_scan.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class Store;
class ScopedAccess;
class FileDates;
class History;
class ItemBookkeeping;
class QTimer;

class FolderWatch : public QObject {
public:
    FolderWatch(Store& store, ScopedAccess& access, FileDates& dates, History& history, ItemBookkeeping& bookkeeping)
        : m_store(store), m_access(access), m_dates(dates), m_history(history), m_bookkeeping(bookkeeping)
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

    Store& m_store;
    ScopedAccess& m_access;
    FileDates& m_dates;
    History& m_history;
    ItemBookkeeping& m_bookkeeping;
    QTimer* m_watchTimer = nullptr;
    QSet<QString> m_watchKnown;
    QHash<QString, qint64> m_watchPending;
    bool m_watchScanning = false;
};
