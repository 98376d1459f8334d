#include "platform/file_id.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The devices of the volumes mounted now, read again once the last reading is a second old:
// recovery asks this for every file of a batch on a volume mounted anew.
bool deviceMounted(quint64 device)
{
    static std::mutex lock;
    static QSet<QByteArray> mounted;
    static QElapsedTimer age;
    const std::lock_guard<std::mutex> hold(lock);
    if (!age.isValid() || age.elapsed() > 1000) {
        mounted.clear();
        QFile info(QStringLiteral("/proc/self/mountinfo"));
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
    return ofAt(AT_FDCWD, encodedPath.constData(), AT_SYMLINK_NOFOLLOW);
}

FileId FileId::ofOpen(int fd)
{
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
    return born ? out + ':' + QByteArray::number(born, 16) : out;
}

std::optional<FileId> FileId::fromText(QStringView text)
{
    if (text.isEmpty())
        return FileId{};
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool ok[3] = {false, false, true};
    FileId id{parts[0].toULongLong(&ok[0], 16), parts[1].toULongLong(&ok[1], 16), 0};
    if (parts.size() == 3)
        id.born = parts[2].toULongLong(&ok[2], 16);
    if (!ok[0] || !ok[1] || !ok[2] || !id.known())
        return std::nullopt;
    return id;
}
