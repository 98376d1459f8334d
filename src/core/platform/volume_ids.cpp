#include "platform/volume_ids.h"

#include <QFile>
#include <optional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kNtfsMagic = 0x5346544e;  // the kernel's ntfs and ntfs3
constexpr unsigned long kExfatMagic = 0x2011BAB0;

// The type and the source of the mount whose device is `dev`, from /proc/self/mountinfo.
std::pair<QByteArray, QByteArray> mountOf(dev_t dev)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    const QByteArray device = QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev));
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() > 2 && fields[2] == device && dash > 0 && dash + 2 < fields.size())
            return {fields[dash + 1], fields[dash + 2]};
    }
    return {};
}

// What udev found on a block device, else its boot sector's signature where it may be read.
QByteArray typeOnDevice(dev_t dev, const QByteArray& source)
{
    QFile udev(QStringLiteral("/run/udev/data/b%1:%2").arg(major(dev)).arg(minor(dev)));
    if (udev.open(QIODevice::ReadOnly))
        for (const QByteArray& line : udev.readAll().split('\n'))
            if (line.startsWith("E:ID_FS_TYPE="))
                return line.mid(13);
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char sector[16] = {};
    const bool read = ::pread(fd, sector, sizeof sector, 0) == ssize_t(sizeof sector);
    ::close(fd);
    if (read && QByteArray(sector + 3, 8) == "NTFS    ")
        return "ntfs";
    if (read && QByteArray(sector + 3, 8) == "EXFAT   ")
        return "exfat";
    return {};
}

// The file system a FUSE mount of device `dev` serves: its subtype ("fuseblk.ntfs-3g"), or, for
// "fuseblk" alone as ntfs-3g and exfat-fuse mount, the signature of the device it serves.
QByteArray fuseType(dev_t dev)
{
    const auto [type, source] = mountOf(dev);
    if (const qsizetype dot = type.indexOf('.'); dot >= 0)
        return type.mid(dot + 1);
    return type == "fuseblk" ? typeOnDevice(dev, source) : QByteArray();
}

// The file system's magic and the device of the volume holding `path` (the entry itself, not
// what a link points at).
struct Volume {
    unsigned long magic = 0;
    dev_t dev = 0;
};

std::optional<Volume> volumeOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statfs fs {};
    struct stat st {};
    if (::statfs(name.constData(), &fs) != 0 || ::lstat(name.constData(), &st) != 0)
        return std::nullopt;
    return Volume{static_cast<unsigned long>(fs.f_type), st.st_dev};
}

}  // namespace

namespace VolumeIds {

bool typeKeepsNumbers(const QByteArray& type)
{
    static const QList<QByteArray> keeping = {"ext2", "ext3", "ext4",  "xfs",     "btrfs", "f2fs",    "jfs",
                                              "zfs",  "ntfs", "ntfs3", "ntfs-3g", "tmpfs", "overlay", "reiserfs"};
    return keeping.contains(type);
}

bool lastAcrossMounts(const QString& path)
{
    const std::optional<Volume> volume = volumeOf(path);
    if (!volume)
        return false;
    switch (volume->magic) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case kNtfsMagic: return true;
    case kFuseMagic: break;
    default: {
        // Types without a magic in the kernel's list (zfs, jfs).
        return typeKeepsNumbers(mountOf(volume->dev).first);
    }
    }
    return typeKeepsNumbers(fuseType(volume->dev));
}

bool typeFoldsCase(const QByteArray& type)
{
    static const QList<QByteArray> folding = {"ntfs", "ntfs3", "ntfs-3g", "exfat", "vfat", "msdos", "fat"};
    return folding.contains(type);
}

bool homeFoldsCase(const QString& path)
{
    const std::optional<Volume> volume = volumeOf(path);
    if (!volume)
        return false;
    switch (volume->magic) {
    case MSDOS_SUPER_MAGIC:
    case kExfatMagic:
    case kNtfsMagic: return true;
    case kFuseMagic: break;
    default: return false;
    }
    return typeFoldsCase(fuseType(volume->dev));
}

QByteArray bootId()
{
    static const QByteArray id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    return id;
}

QByteArray mountId(const QString& path)
{
    // The older mount id is handed out again once its mount is gone: a drive pulled and plugged
    // in again may get the one it had. The unique one never is in a boot.
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID_UNIQUE, &st) != 0
        || !(st.stx_mask & STATX_MNT_ID_UNIQUE))
        return {};
    return QByteArray::number(quint64(st.stx_mnt_id), 16) + ':' + QByteArray::number(st.stx_dev_major, 16) + ':'
         + QByteArray::number(st.stx_dev_minor, 16);
}

}  // namespace VolumeIds
