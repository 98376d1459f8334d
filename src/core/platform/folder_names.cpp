#include "platform/folder_names.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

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

}  // namespace

bool readFolderNames(int fd, qint64 bytes, FolderNames& out, const std::atomic<bool>* stop)
{
    // A descriptor of its own, so that the caller's position is left alone.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    reserveFor(out, bytes);
    alignas(struct dirent64) char buffer[32 * 1024];
    bool read = false;
    while (!stop || !stop->load(std::memory_order_relaxed)) {
        const ssize_t got = ::getdents64(own, buffer, sizeof buffer);
        if (got <= 0) {
            read = got == 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += d->d_reclen;
            out.names.append(d->d_name, qsizetype(std::strlen(d->d_name)));
            out.ends.push_back(quint32(out.names.size()));
        }
    }
    ::close(own);
    return read;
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
