#include "platform/folder_names.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// A folder under this size (about 40,000 entries on ext4) takes one reader a few milliseconds.
constexpr qint64 kSplitFrom = 1 << 20;
constexpr int kStretches = 4;
// Positions on ext4 with 64-bit hashes lie in [0, 2^63).
constexpr quint64 kPositions = quint64(1) << 63;

void reserveFor(FolderNames& out, qint64 bytes)
{
    // ext4 counts the blocks that hold every name and more (about 24 bytes an entry); tmpfs and
    // some others count less, and the names then grow as they come. Grown from nothing, the
    // names of a large folder would be copied again and again.
    constexpr qint64 kMostReserved = 64 << 20;
    bytes = std::clamp<qint64>(bytes, 0, kMostReserved);
    out.names.reserve(bytes);
    out.ends.reserve(size_t(bytes / 24));
}

// What one reader found.
struct Stretch {
    FolderNames names;
    bool read = false;     // it got to its end without an error
    bool ordered = true;   // positions came in rising order, as the split needs
    bool stopped = false;  // `stop` was set
};

// Reads from `fd`'s position until an entry whose next entry lies at `end` or beyond (0: to the
// end of the folder). An entry's d_off is the position of the entry after it, so the reader of
// the next stretch, which starts at `end`, reads on from exactly there.
void readStretch(int fd, qint64 start, qint64 end, Stretch& s, const std::atomic<bool>* stop)
{
    alignas(struct dirent64) char buffer[32 * 1024];
    qint64 last = start;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            s.stopped = true;
            return;
        }
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got <= 0) {
            s.read = got == 0;
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += d->d_reclen;
            s.names.names.append(d->d_name, qsizetype(std::strlen(d->d_name)));
            s.names.ends.push_back(quint32(s.names.names.size()));
            s.ordered = s.ordered && d->d_off >= last;
            last = d->d_off;
            if (end != 0 && d->d_off >= end) {
                s.read = true;
                return;
            }
        }
    }
}

int openAgain(int fd)
{
    return ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool readWhole(int fd, qint64 bytes, FolderNames& out, const std::atomic<bool>* stop)
{
    const int own = openAgain(fd);
    if (own < 0)
        return false;
    Stretch s;
    s.names = std::move(out);
    reserveFor(s.names, bytes);
    readStretch(own, 0, 0, s, stop);
    ::close(own);
    out = std::move(s.names);
    return s.read;
}

enum class Split { read, stopped, irregular };
// The folder read in stretches of its hash range, a reader each, into `out` one after another.
// Nothing goes into `out` unless every reader read its stretch to the end, in rising order.
// A stretch that holds no entry at all reads the first entry of the next one: with folders as
// large as those split here that does not happen in practice, and a name listed twice changes
// no answer of the listing.
Split readSplit(int fd, qint64 bytes, FolderNames& out, const std::atomic<bool>* stop)
{
    Stretch stretches[kStretches];
    int fds[kStretches];
    std::fill(std::begin(fds), std::end(fds), -1);
    auto startOf = [](int k) { return qint64(kPositions / kStretches * quint64(k)); };
    bool opened = true;
    for (int k = 0; k < kStretches && opened; ++k) {
        fds[k] = openAgain(fd);
        opened = fds[k] >= 0 && (k == 0 || ::lseek(fds[k], startOf(k), SEEK_SET) == startOf(k));
        reserveFor(stretches[k].names, bytes / kStretches);
    }
    if (opened) {
        auto read = [&](int k) {
            readStretch(fds[k], startOf(k), k + 1 < kStretches ? startOf(k + 1) : 0, stretches[k], stop);
        };
        std::vector<std::thread> readers;
        int k = 1;
        try {
            for (; k < kStretches; ++k)
                readers.emplace_back(read, k);
        } catch (const std::system_error&) {
            // No more threads to be had: the rest are read here.
        }
        read(0);
        for (int rest = k; rest < kStretches; ++rest)
            read(rest);
        for (std::thread& reader : readers)
            reader.join();
    }
    for (int fdk : fds)
        if (fdk >= 0)
            ::close(fdk);
    if (std::any_of(std::begin(stretches), std::end(stretches), [](const Stretch& s) { return s.stopped; }))
        return Split::stopped;
    if (!opened || !std::all_of(std::begin(stretches), std::end(stretches), [](const Stretch& s) {
            return s.read && s.ordered;
        }))
        return Split::irregular;
    qsizetype total = 0;
    size_t count = 0;
    for (const Stretch& s : stretches) {
        total += s.names.names.size();
        count += s.names.ends.size();
    }
    out.names.reserve(total);
    out.ends.reserve(count);
    for (const Stretch& s : stretches) {
        const quint32 base = quint32(out.names.size());
        out.names.append(s.names.names);
        for (const quint32 end : s.names.ends)
            out.ends.push_back(base + end);
    }
    return Split::read;
}

}  // namespace

bool readFolderNames(int fd, qint64 bytes, FolderNames& out, const std::atomic<bool>* stop)
{
    struct statfs fs {};
    if (bytes >= kSplitFrom && ::fstatfs(fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC) {
        switch (readSplit(fd, bytes, out, stop)) {
        case Split::read: return true;
        case Split::stopped: return false;
        case Split::irregular: break;  // 32-bit hashes, an unindexed folder: one reader reads it all
        }
    }
    return readWhole(fd, bytes, out, stop);
}

bool folderTimeFollowsNames(int fd)
{
    constexpr unsigned long kFuseMagic = 0x65735546;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) != kFuseMagic;
}

bool folderMayFoldCase(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true;
    switch (fs.f_type) {
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC: break;
    default: return true;  // FAT, exFAT, network shares and others may ignore case
    }
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_CASEFOLD_FL) != 0;
}
