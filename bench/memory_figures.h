#pragma once
// The process's memory as the kernel counts it, for the benchmarks that report memory.
#include <QByteArray>
#include <QFile>

// Resident memory now ("VmRSS:") and at its peak since the last reset ("VmHWM:"), in KiB.
inline qint64 statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
