/*
 * Identifies files across renames and remounts through statx. FileId is a device, an inode and a
 * birth time; FileStamp adds size and modification time; FileLook holds size, modification time
 * and a hash of the file's first bytes. Each has a colon-separated hex text form and a parser for
 * it. FileId::matches accepts a changed device number only when the recorded device is no longer
 * listed as mounted, which deviceMounted reads from a process-wide cache.
 */
#include "platform/file_id.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The devices of the volumes mounted now, read again once the last reading is a second old:
// recovery asks this for every file of a batch on a volume mounted anew.
bool deviceMounted(quint64 device)
{
    // These are static and guarded by the mutex, so every thread shares one reading.
    static std::mutex lock;
    static QSet<QByteArray> mounted;
    static QElapsedTimer age;
    const std::lock_guard<std::mutex> hold(lock);
    if (!age.isValid() || age.elapsed() > 1000) {
        mounted.clear();
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        // If mountinfo cannot be read, the set stays empty and no device counts as mounted until
        // the next reading.
        if (info.open(QIODevice::ReadOnly))
            for (const QByteArray& line : info.readAll().split('\n'))
                if (const QList<QByteArray> fields = line.split(' '); fields.size() > 2)
                    mounted.insert(fields[2]);
        age.start();
    }
    const dev_t dev = dev_t(device);
    return mounted.contains(QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev)));
}

FileId idIn(const struct statx& st)
{
    // Birth time in nanoseconds, or 0 when the file system does not report it; tv_sec 2 and
    // tv_nsec 5 give 2000000005.
    const quint64 born = (st.stx_mask & STATX_BTIME)
                           ? quint64(st.stx_btime.tv_sec) * 1000000000u + quint64(st.stx_btime.tv_nsec)
                           : 0;
    return {quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino), born};
}

}  // namespace

FileId FileId::ofAt(int dir, const char* path, int flags)
{
    struct statx st {};
    if (::statx(dir, path, flags, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    return idIn(st);
}

FileId FileId::of(const QByteArray& encodedPath)
{
    // Symlinks are not followed, so a link is identified as itself.
    return ofAt(AT_FDCWD, encodedPath.constData(), AT_SYMLINK_NOFOLLOW);
}

FileId FileId::ofOpen(int fd)
{
    // An empty path with AT_EMPTY_PATH stats the open descriptor itself.
    return ofAt(fd, "", AT_EMPTY_PATH);
}

FileId FileId::of(const QString& path)
{
    return of(QFile::encodeName(path));
}

bool FileId::isAt(const QString& path) const
{
    return matches(of(path));
}

bool FileId::matches(const FileId& now) const
{
    // Birth times are compared only when both are nonzero, so an id recorded without one still
    // matches on inode and device.
    if (!known() || now.inode != inode || (born && now.born && now.born != born))
        return false;
    // A volume that came back under another device number (a drive plugged in again, an image
    // mounted anew) keeps its inodes; while the recorded device is still mounted, another device
    // here is another volume.
    return now.device == device || !deviceMounted(device);
}

FileStamp FileStamp::of(const QByteArray& encodedPath)
{
    return ofIn(AT_FDCWD, encodedPath);
}

FileStamp FileStamp::ofIn(int folder, const QByteArray& encodedName)
{
    struct statx st {};
    if (::statx(folder, encodedName.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME, &st)
        != 0)
        return {};
    return {idIn(st), qint64(st.stx_size), qint64(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec};
}

FileStamp FileStamp::of(const QString& path)
{
    return of(QFile::encodeName(path));
}

bool FileStamp::isAt(const QString& path) const
{
    // A stamp without content compares identity only; otherwise size and modification time must
    // also be unchanged.
    if (!hasContent())
        return id.isAt(path);
    const FileStamp now = of(path);
    return id.matches(now.id) && now.size == size && now.modified == modified;
}

QByteArray FileId::text() const
{
    if (!known())
        return {};
    const QByteArray out = QByteArray::number(device, 16) + ':' + QByteArray::number(inode, 16);
    // Written in hex, with the birth time left off when it is 0: device 0x801 and inode 0x1f give
    // "801:1f".
    return born ? out + ':' + QByteArray::number(born, 16) : out;
}

std::optional<FileId> FileId::fromText(QStringView text)
{
    // Empty text parses to an empty FileId rather than to failure.
    if (text.isEmpty())
        return FileId{};
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // The birth-time flag starts true, so a two-part text, which has no birth time, still passes.
    bool ok[3] = {false, false, true};
    FileId id{parts[0].toULongLong(&ok[0], 16), parts[1].toULongLong(&ok[1], 16), 0};
    if (parts.size() == 3)
        id.born = parts[2].toULongLong(&ok[2], 16);
    if (!ok[0] || !ok[1] || !ok[2] || !id.known())
        return std::nullopt;
    return id;
}

FileLook FileLook::of(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx st {};
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) != 0)
        return {};
    FileLook out{qint64(st.stx_size), qint64(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec, 0};
    // A file that is not regular keeps head 0, so no hash is taken of a pipe or device.
    if (!S_ISREG(st.stx_mode))
        return out;
    // Not blocking: the file may have been swapped for a pipe since it was asked.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A regular file that cannot be opened gives an empty look, not the size and time already
    // read.
    if (fd < 0)
        return {};
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    const QByteArray digest = QCryptographicHash::hash(head, QCryptographicHash::Sha256);
    // The first 8 digest bytes, most significant first, become the 64-bit head.
    for (int i = 0; i < 8; ++i)
        out.head = out.head << 8 | quint8(digest[i]);
    // A plain file has a hash other than 0: 0 says there was none to take.
    out.head = std::max<quint64>(out.head, 1);
    return out;
}

QByteArray FileLook::text() const
{
    if (!known())
        return {};
    return QByteArray::number(size, 16) + ':' + QByteArray::number(modified, 16) + ':' + QByteArray::number(head, 16);
}

std::optional<FileLook> FileLook::fromText(QStringView text)
{
    if (text.isEmpty())
        return FileLook{};
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const FileLook out{parts[0].toLongLong(&ok[0], 16), parts[1].toLongLong(&ok[1], 16),
                       parts[2].toULongLong(&ok[2], 16)};
    if (!ok[0] || !ok[1] || !ok[2] || !out.known())
        return std::nullopt;
    return out;
}
