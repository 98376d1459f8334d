#include "temporary_files.h"

#include "platform/file_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_separately{false};

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The record of a process that does not hold the support folder: a name of its own, locked for
// as long as the process runs, so that the holder takes it up only once the process has ended.
QString separateRecordPath(const QString& folder)
{
    static std::mutex lock;
    static QString path, in;
    static int held = -1;
    const std::lock_guard<std::mutex> hold(lock);
    if (held >= 0 && in == folder)
        return path;
    in = folder;
    if (held >= 0)
        ::close(held);
    path = QDir(folder).absoluteFilePath(TemporaryFiles::recordName() + u'-'
                                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QDir().mkpath(folder);
    held = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (held >= 0) {
        ::flock(held, LOCK_EX);
        syncFolder(folder);
    }
    return path;
}

// Opens this process's record for appending; `made` tells whether this call created it.
int openRecord(const QString& folder, bool& made)
{
    const QString path = g_separately ? separateRecordPath(folder) : TemporaryFiles::recordPath(folder);
    const QByteArray name = QFile::encodeName(path);
    made = false;
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    if (!QDir().mkpath(folder)) {
        errno = EACCES;
        return -1;
    }
    fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    made = fd >= 0;
    return fd;
}

// An entry: what identifies the folder ("device:inode:"), then the path with that folder as the
// file system names it, then a NUL byte, the one byte no path holds. Earlier versions wrote the
// path alone.
QByteArray entryFor(const QString& path)
{
    const QByteArray whole = QFile::encodeName(path);
    const qsizetype cut = whole.lastIndexOf('/');
    QByteArray folder = cut > 0 ? whole.left(cut) : QByteArrayLiteral("/");
    if (char* real = ::realpath(folder.constData(), nullptr)) {
        folder = real;
        std::free(real);
    }
    const FileId id = FileId::of(folder);
    const QByteArray file = (folder.endsWith('/') ? folder : folder + '/') + whole.mid(cut + 1);
    return (id.known() ? id.text() + ':' : QByteArray()) + file + '\0';
}

}  // namespace

namespace TemporaryFiles {

QString recordName()
{
    return QStringLiteral("metadata-temporaries");
}

QString recordPath(const QString& folder)
{
    return QDir(folder).filePath(recordName());
}

QString newName(const QString& dir, Kind kind, const QString& suffix)
{
    const QString prefix = kind == Kind::movie ? QStringLiteral("/.rnvid_") : QStringLiteral("/.rnmeta_");
    return dir + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + suffix;
}

bool isTemporaryName(const QString& fileName)
{
    static const QRegularExpression form(
        QStringLiteral(R"(\A\.(rnmeta|rnvid)_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.[^/]*\z)"));
    return form.match(fileName).hasMatch();
}

void recordSeparately(bool separately)
{
    g_separately = separately;
}

bool record(const QString& folder, const QString& path)
{
    bool made = false;
    const int fd = openRecord(folder, made);
    if (fd < 0)
        return false;
    // One write per entry: appends from several threads never interleave.
    const QByteArray entry = entryFor(path);
    bool ok = ::write(fd, entry.constData(), size_t(entry.size())) == entry.size() && ::fdatasync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (ok && made)
        ok = syncFolder(folder);
    errno = ok ? 0 : code;
    return ok;
}

}  // namespace TemporaryFiles
