#include "files/stamps_ahead.h"

#include "files/plan_stamps.h"
#include "files/rename_journal_format.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Moves a record covers: a few syncs for a large batch, each well ahead of the moves. The first
// is shorter, as the moves the plan carries stamps for are soon made.
constexpr qsizetype kMovesPerRecord = 16384;
constexpr qsizetype kMovesInFirstRecord = 4096;

}  // namespace

StampsAhead::StampsAhead(const MoveBatch& plan, qsizetype from, int fd, Append append)
    : m_plan(plan), m_fd(fd), m_append(std::move(append)), m_ready(from)
{
    m_work = std::thread([this, from] { run(from); });
}

StampsAhead::~StampsAhead()
{
    m_stop = true;
    m_work.join();
}

void StampsAhead::waitFor(qsizetype index)
{
    if (index < m_ready.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> hold(m_lock);
    m_readyChanged.wait(hold, [&] { return index < m_ready.load(std::memory_order_acquire); });
}

void StampsAhead::run(qsizetype from)
{
    const qsizetype count = m_plan.size();
    for (qsizetype begin = from, end = 0; begin < count && !m_stop; begin = end) {
        end = std::min(count, begin + (begin == from ? kMovesInFirstRecord : kMovesPerRecord));
        const QList<FileStamp> stamps = stampsOf(m_plan, begin, end);
        const bool any = std::any_of(stamps.cbegin(), stamps.cend(), [](const FileStamp& s) { return s.known(); });
        if (any && (!m_append(JournalFormat::stampRecord(begin, stamps)) || ::fdatasync(m_fd) != 0))
            break;
        publish(end);
    }
    // Stopped, done or failed: no move waits any longer.
    publish(count);
}

void StampsAhead::publish(qsizetype ready)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ready.store(ready, std::memory_order_release);
    }
    m_readyChanged.notify_all();
}
