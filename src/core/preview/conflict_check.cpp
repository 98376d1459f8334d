#include "preview/conflict_check.h"

#include "files/folder_listings.h"
#include "platform/path_text.h"
#include "preview/name_preview.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

namespace {

// The checks' own threads: a check given up for a newer one may still finish the name it is on
// (a slow pattern) while the newer one starts.
QThreadPool& checkPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

struct CheckOutcome {
    quint64 generation = 0;
    std::optional<NamePreview::ConflictResult> result;  // nothing when given up
};

}  // namespace

ConflictCheck::ConflictCheck(NamePreview& preview, std::function<QSet<QUuid>()> selection, QObject* parent)
    : QObject(parent), m_preview(preview), m_selection(std::move(selection))
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_preview.items().isEmpty())
            start();
    });
    m_folders = new QFileSystemWatcher(this);
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &ConflictCheck::folderChanged);
    // The preview's signals come from connections its owner made before any screen's, so that
    // every handler of the screen already sees the last result as out of date.
    connect(&m_preview, &NamePreview::inputsChanged, this, &ConflictCheck::inputsChanged);
    connect(&m_preview, &NamePreview::stateChanged, m_timer, qOverload<>(&QTimer::start));
}

ConflictCheck::~ConflictCheck()
{
    // A check given up stops at its next name; waiting for it keeps a worker from still running
    // while the application tears down what it reads (a bounded wait: one name at most).
    cancelRunning();
    checkPool().waitForDone(2000);
}

void ConflictCheck::cancelRunning()
{
    if (m_cancel)
        m_cancel->store(true);
}

void ConflictCheck::checkNow()
{
    cancelRunning();
    m_runningGeneration = 0;
    if (m_preview.items().isEmpty()) {
        hand({}, 0, {}, m_generation);
        return;
    }
    NamePreview::ConflictResult r = m_preview.conflictReasons(m_selection());
    hand(std::move(r.reasons), r.willRename, std::move(r.names), m_generation);
}

void ConflictCheck::start()
{
    if (current() || m_runningGeneration == m_generation)
        return;
    if (m_preview.items().isEmpty()) {
        checkNow();
        return;
    }
    cancelRunning();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    m_runningGeneration = m_generation;
    // The worker gets copies only and hands back a value: nothing of the shared state is touched
    // off this thread.
    auto work = [snapshot = m_preview.snapshot(m_selection()), listings = m_preview.listings(), cancel,
                 generation = m_generation]() mutable {
        return CheckOutcome{generation, checkConflicts(std::move(snapshot), listings, cancel.get())};
    };
    auto* watcher = new QFutureWatcher<CheckOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        CheckOutcome outcome = watcher->result();
        if (outcome.generation == m_runningGeneration)
            m_runningGeneration = 0;
        if (!outcome.result || outcome.generation != m_generation)
            return;  // given up, or something changed meanwhile: a newer check follows
        m_preview.keepResults(*outcome.result);
        hand(std::move(outcome.result->reasons), outcome.result->willRename, std::move(outcome.result->names),
             outcome.generation);
    });
    watcher->setFuture(QtConcurrent::run(&checkPool(), std::move(work)));
}

void ConflictCheck::hand(QHash<QUuid, QString> reasons, int willRename, PreviewNames names, quint64 generation)
{
    m_checkedGeneration = generation;
    m_shownNames = std::move(names);
    watchFoldersOf(reasons);
    emit checked(std::move(reasons), willRename);
}

void ConflictCheck::watchFoldersOf(const QHash<QUuid, QString>& reasons)
{
    QSet<QString> wanted;
    if (!reasons.isEmpty())
        for (const FileItem& item : m_preview.items())
            if (reasons.contains(item.id))
                wanted.insert(PathText::parent(item.url));
    QStringList unwanted;
    for (const QString& folder : m_folders->directories())
        if (!wanted.remove(folder))
            unwanted << folder;
    if (!unwanted.isEmpty())
        m_folders->removePaths(unwanted);
    // A folder that can't be watched (gone, or the system's watches used up) is checked again
    // only with the next edit, as before.
    if (!wanted.isEmpty())
        m_folders->addPaths(QStringList(wanted.cbegin(), wanted.cend()));
}

void ConflictCheck::folderChanged(const QString& folder)
{
    // A volume whose folder times are coarse (exFAT) may keep the time across the change: the
    // kept listing is not trusted to notice it.
    m_preview.listings()->forget(folder);
    inputsChanged();
    m_timer->start();
}
