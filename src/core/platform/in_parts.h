#pragma once
// Work over a long run of rows shared out among the threads of the shared pool.
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>
#include <vector>

// Runs `work(begin, end)` over [0, n) in parts on the shared thread pool, the calling thread
// taking part; a short range runs here at once. Each part must touch only its own rows.
// `part`: rows a part; smaller for work that waits on the system rather than the processor.
template <typename Work> void inParts(qsizetype n, Work&& work, qsizetype part = 4096)
{
    if (n <= part) {
        work(qsizetype(0), n);
        return;
    }
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype begin = 0; begin < n; begin += part)
        parts.emplace_back(begin, std::min(n, begin + part));
    QtConcurrent::blockingMap(parts, [&work](std::pair<qsizetype, qsizetype>& p) { work(p.first, p.second); });
}
