#include "platform/in_parts.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// One call's parts. A helper may be started by the pool only after the call has returned: it
// holds this, and touches the work only while the call is still open.
struct Parts {
    Parts(qsizetype n, qsizetype size, const std::function<void(qsizetype, qsizetype)>& work)
        : n(n), size(size), count((n + size - 1) / size), work(&work)
    {}

    // Takes parts until none is left.
    void take()
    {
        for (qsizetype p = next.fetch_add(1); p < count; p = next.fetch_add(1))
            (*work)(p * size, std::min(n, (p + 1) * size));
    }

    const qsizetype n;
    const qsizetype size;
    const qsizetype count;
    const std::function<void(qsizetype, qsizetype)>* const work;
    std::atomic<qsizetype> next = 0;
    std::mutex lock;
    std::condition_variable helpersDone;
    int helping = 0;   // helpers inside take()
    bool open = true;  // the caller still waits: the work may be touched
};

void help(const std::shared_ptr<Parts>& parts)
{
    {
        const std::lock_guard<std::mutex> hold(parts->lock);
        if (!parts->open)
            return;
        ++parts->helping;
    }
    parts->take();
    const std::lock_guard<std::mutex> hold(parts->lock);
    if (--parts->helping == 0)
        parts->helpersDone.notify_all();
}

}  // namespace

void runInParts(qsizetype n, qsizetype part, const std::function<void(qsizetype, qsizetype)>& work)
{
    auto parts = std::make_shared<Parts>(n, std::max<qsizetype>(1, part), work);
    // The caller is one of the threads: the pool lends as many more as it has free now, no more.
    QThreadPool* pool = QThreadPool::globalInstance();
    const qsizetype helpers = std::min<qsizetype>(parts->count - 1, pool->maxThreadCount() - 1);
    for (qsizetype i = 0; i < helpers; ++i)
        if (!pool->tryStart([parts] { help(parts); }))
            break;
    // Past this call no helper may touch the work, even should a part have thrown.
    const auto close = qScopeGuard([&parts] {
        std::unique_lock<std::mutex> hold(parts->lock);
        parts->open = false;
        parts->helpersDone.wait(hold, [&] { return parts->helping == 0; });
    });
    parts->take();
}
