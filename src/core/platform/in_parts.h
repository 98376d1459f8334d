#pragma once
// Work over a long run of rows shared out among the threads of the shared pool.
#include <QtGlobal>

#include <functional>

// Runs `work(begin, end)` over [0, n) in parts, the calling thread taking parts itself and
// threads of the shared pool that are free helping; a short range runs here at once. Each part
// must touch only its own rows. The call never waits for a thread of the pool to come free: while
// the pool is taken by long work (reading thousands of files' dates), the caller does every part.
// `part`: rows a part; smaller for work that waits on the system rather than the processor.
void runInParts(qsizetype n, qsizetype part, const std::function<void(qsizetype, qsizetype)>& work);

template <typename Work> void inParts(qsizetype n, Work&& work, qsizetype part = 4096)
{
    if (n <= part) {
        work(qsizetype(0), n);
        return;
    }
    runInParts(n, part, std::ref(work));
}

// Runs `work(item)` on each item of `items` (a vector or list), as inParts() does a part.
template <typename Items, typename Work> void forEachInParts(Items& items, Work&& work)
{
    inParts(
        qsizetype(items.size()),
        [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                work(items[i]);
        },
        1);
}
