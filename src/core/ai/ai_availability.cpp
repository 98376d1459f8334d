/*
 * Keeps one availability answer stamped with a monotonic millisecond clock. get() returns it while
 * fresh, otherwise runs the compute function outside the lock and stores the result only if no
 * invalidate() or setCompute() ran meanwhile; both bump a generation counter and mark the entry
 * stale. probe() and reason() give stored detail only for a non-stale entry of the asked state.
 */
#include "ai_availability.h"

#include <QElapsedTimer>

namespace AIName {

namespace {
qint64 steadyMs()
{
    // Started on the first call, so times count from first use.
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}
}  // namespace

AvailabilityCache::AvailabilityCache(Compute compute, Clock clock)
    : m_compute(std::move(compute)), m_clock(clock ? std::move(clock) : Clock(steadyMs))
{}

Availability AvailabilityCache::get()
{
    if (auto value = fresh())
        return *value;
    // Copied under the lock so a slow probe runs unlocked; a changed generation afterwards means
    // the result is returned but not stored.
    Compute compute;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_lock);
        compute = m_compute;
        generation = m_generation;
    }
    const Probe probe = compute ? compute() : Probe(Availability::unavailable);
    QMutexLocker lock(&m_lock);
    if (generation == m_generation) {
        m_entry = Entry{probe, m_clock()};
        m_stale = false;
    }
    return probe.state;
}

std::optional<Availability> AvailabilityCache::fresh() const
{
    QMutexLocker lock(&m_lock);
    // Stamp 1000 at clock 31000 gives age 30000, which is not fresh.
    if (!m_entry || m_stale || m_clock() - m_entry->stamp >= maxAgeMs)
        return std::nullopt;
    return m_entry->probe.state;
}

std::optional<Availability> AvailabilityCache::lastKnown() const
{
    QMutexLocker lock(&m_lock);
    if (!m_entry)
        return std::nullopt;
    return m_entry->probe.state;
}

Reason AvailabilityCache::reason(Availability state) const
{
    return probe(state).reason;
}

Probe AvailabilityCache::probe(Availability state) const
{
    QMutexLocker lock(&m_lock);
    // After new settings the old reason would be told of them.
    if (!m_entry || m_stale || m_entry->probe.state != state)
        return state;
    return m_entry->probe;
}

void AvailabilityCache::invalidate()
{
    QMutexLocker lock(&m_lock);
    m_stale = true;
    ++m_generation;
}

void AvailabilityCache::setCompute(Compute compute)
{
    QMutexLocker lock(&m_lock);
    m_compute = std::move(compute);
    m_stale = true;
    ++m_generation;
}

}  // namespace AIName
