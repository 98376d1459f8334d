// The folder watch: new files of a watched folder are renamed in place by the batch rules once
// their size held still over two polls. Listing runs on the thread pool; everything else on the
// main thread, so the watch state needs no lock.
#include "files/folder_watch.h"

#include "files/history.h"
#include "files/item_bookkeeping.h"
#include "files/scoped_access.h"
#include "files/watch_rules.h"
#include "model/name_validation.h"
#include "platform/lang.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <sys/stat.h>

void FolderWatch::startWatching(const QString& folder, bool recursive)
{
    stopWatching();
    const QString root = PathText::standardized(folder);
    m_watchKnown.clear();
    for (const WatchScanEntry& e : listFolderFiles(root, recursive))
        m_watchKnown.insert(e.path);
    m_watchPending.clear();
    m_access.noteMadePaths(true);
    m_watchTimer = new QTimer(this);
    m_watchTimer->setInterval(2000);
    m_watchTimer->setTimerType(Qt::CoarseTimer);  // lets the system bundle wake-ups
    connect(m_watchTimer, &QTimer::timeout, this, &FolderWatch::scanWatchFolder);
    m_watchTimer->start();
    m_state.edit([&](FolderWatchState& w) {
        w.watchFolder = root;
        w.watchCount = 0;
        w.watchRecursive = recursive;
    });
    const QString name = PathText::lastComponent(root);
    m_status.sayStatus([name, recursive] {
        if (recursive)
            return L("Watching “", "正在监控「") + name
                 + L("” and its subfolders — new files auto-renamed.", "」及其子文件夹 —— 新进文件将自动重命名。");
        return L("Watching “", "正在监控「") + name + L("” — new files auto-renamed.", "」—— 新文件将自动重命名。");
    });
}

void FolderWatch::stopWatching()
{
    if (m_watchTimer) {
        m_watchTimer->stop();
        m_watchTimer->deleteLater();
        m_watchTimer = nullptr;
    }
    m_access.noteMadePaths(false);
    m_state.edit([](FolderWatchState& w) { w.watchFolder.reset(); });
}

bool FolderWatch::watchTimerActive() const
{
    return m_watchTimer && m_watchTimer->isActive();
}

void FolderWatch::scanWatchFolder()
{
    const FolderWatchState& w = m_state.get();
    if (!w.watchFolder || m_watchScanning)
        return;
    m_watchScanning = true;
    const QString folder = *w.watchFolder;
    const bool recursive = w.watchRecursive;
    auto* watcher = new QFutureWatcher<QList<WatchScanEntry>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, folder] {
        watcher->deleteLater();
        processWatchScan(watcher->result(), folder);
    });
    watcher->setFuture(QtConcurrent::run(listFolderFiles, folder, recursive));
}

void FolderWatch::processWatchScan(const QList<WatchScanEntry>& entries, const QString& folder)
{
    m_watchScanning = false;
    if (m_state.get().watchFolder != folder)
        return;  // stopped or moved on while the listing ran
    knowMadePaths();
    QHash<QString, qint64> next;
    for (const WatchScanEntry& e : entries) {
        if (m_watchKnown.contains(e.path))
            continue;
        const auto pending = m_watchPending.constFind(e.path);
        if (pending != m_watchPending.cend() && *pending == e.size) {
            m_watchKnown.insert(e.path);
            autoRenameFile(e.path);
            continue;
        }
        next.insert(e.path, e.size);
    }
    m_watchPending = std::move(next);
}

namespace {
// The list may reach the watched folder by another way (through a link): a path it names is
// spelled here as the watch's listing spells it.
class ListedSpelling {
public:
    explicit ListedSpelling(const QString& root)
        : m_inside(root.endsWith('/') ? root : root + '/'), m_realRoot(QFileInfo(root).canonicalFilePath() + '/')
    {}
    const QString& inside() const { return m_inside; }
    QString of(const QString& path) const
    {
        if (path.startsWith(m_inside) || m_realRoot.size() == 1)
            return path;
        const QString parent = PathText::parent(path);
        auto it = m_realFolders.find(parent);
        if (it == m_realFolders.end())
            it = m_realFolders.insert(parent, QFileInfo(parent).canonicalFilePath());
        const QString real = *it + '/' + PathText::lastComponent(path);
        return !it->isEmpty() && real.startsWith(m_realRoot) ? m_inside + real.mid(m_realRoot.size()) : path;
    }

private:
    QString m_inside;
    QString m_realRoot;
    mutable QHash<QString, QString> m_realFolders;
};
}  // namespace

// The names the application itself gave since the last poll are never taken for arrivals: a
// renamed folder brings the files it holds with it.
void FolderWatch::knowMadePaths()
{
    const QStringList made = m_access.takeMadePaths();
    if (made.isEmpty() || !m_state.get().watchFolder)
        return;
    const ListedSpelling spelling(*m_state.get().watchFolder);
    const QString& inside = spelling.inside();
    for (const QString& each : made) {
        const QString path = spelling.of(PathText::standardized(each));
        if (!path.startsWith(inside))
            continue;  // a listing of the watched folder never holds it
        if (const QFileInfo info(path); info.isDir() && !info.isSymLink()) {
            for (const WatchScanEntry& e : listFolderFiles(path, true))
                m_watchKnown.insert(e.path);
        } else {
            m_watchKnown.insert(path);
        }
    }
}

void FolderWatch::autoRenameFile(const QString& path)
{
    const FileItem item = FileItem::file(path);
    const std::optional<QString> stem = watchStem(m_rules, int(m_files.items().size()), m_dates, item,
                                                  m_state.get().watchCount);
    if (!stem)
        return;
    const QString newName = item.ext.isEmpty() ? *stem : *stem + QLatin1Char('.') + item.ext;
    if (newName == item.name || validateNewName(newName, item.name))
        return;
    const QString target = PathText::parent(path) + QLatin1Char('/') + newName;
    // A file left as it is is named, with the reason, so that the last "Auto-renamed" does not
    // stand for it.
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0) {
        m_status.sayStatus([was = item.name, newName] {
            return L(QStringLiteral("Not auto-renamed: %1 — “%2” already exists.").arg(was, newName),
                     QStringLiteral("未自动重命名：%1 ——「%2」已存在。").arg(was, newName));
        });
        return;
    }
    if (const auto err = m_access.coordinatedMove(path, target)) {
        m_status.sayStatus([was = item.name, error = *err] {
            return L(QStringLiteral("Not auto-renamed: %1 — ").arg(was),
                     QStringLiteral("未自动重命名：%1 —— ").arg(was))
                 + error.text();
        });
        return;
    }
    m_watchKnown.insert(target);
    m_state.edit([](FolderWatchState& w) { ++w.watchCount; });
    const Move move{path, target};
    m_history.appendRenameLog({move}, RenameLogEntry::Action::automatic);
    // Not an undo step, but every view of files follows it, as it follows any other move.
    const auto listed = [&](const QList<FileItem>& items) {
        return std::any_of(items.cbegin(), items.cend(), [&](const FileItem& f) { return f.url == path; });
    };
    if (listed(m_files.items()) || listed(m_files.fileBackup()))
        m_bookkeeping.commitRenamed({move});
    m_history.announce({move});
    m_status.sayStatus([was = item.name, newName] {
        return L("Auto-renamed ", "自动重命名 ") + was + QStringLiteral(" → ") + newName + L(".", "。");
    });
}
