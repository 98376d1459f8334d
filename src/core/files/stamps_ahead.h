#pragma once
// The stamps of a long plan's later moves, asked on a thread of their own (helped by the shared
// pool's free threads) while its first moves are made: they wait on the system, the moves on one
// folder, and a pool taken by long work holds up neither. Each run of them is recorded and synced
// before the first move it covers may start, so that after a kill or a power cut recovery finds
// a stamp for every move that may have been made, as if the plan had carried them all.
#include "files/rename_batch.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StampsAhead {
public:
    // Writes a record to the journal; false when it could not.
    using Append = std::function<bool(const QByteArray& record)>;

    // Starts asking the stamps of planned moves [from, plan.size()); `plan` and `fd` (the
    // journal's, synced once a record is written) stay until this is gone.
    StampsAhead(const MoveBatch& plan, qsizetype from, int fd, Append append);
    ~StampsAhead();
    StampsAhead(const StampsAhead&) = delete;
    StampsAhead& operator=(const StampsAhead&) = delete;

    // Returns once planned move `index` may start: its stamp is on disk, or none will be (a record
    // that could not be written leaves the rest unknown, as on a volume without lasting numbers).
    void waitFor(qsizetype index);

private:
    void run(qsizetype from);
    void publish(qsizetype ready);

    const MoveBatch& m_plan;
    int m_fd;
    Append m_append;
    std::atomic<qsizetype> m_ready;  // the moves before this one may start
    std::atomic<bool> m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_readyChanged;
    std::thread m_work;
};
