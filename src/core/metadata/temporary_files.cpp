#include "temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Opens the record for appending; `made` tells whether this call created it.
int openRecord(const QString& folder, bool& made)
{
    const QByteArray name = QFile::encodeName(TemporaryFiles::recordPath(folder));
    made = false;
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    if (!QDir().mkpath(folder)) {
        errno = EACCES;
        return -1;
    }
    fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    made = fd >= 0;
    return fd;
}

// Paths end in a NUL byte, the one byte no path holds; an entry cut short by a crash has none
// and is dropped (its file was never made).
QList<QByteArray> recordedPaths(const QByteArray& content)
{
    QList<QByteArray> paths = content.split('\0');
    paths.removeLast();
    return paths;
}

}  // namespace

namespace TemporaryFiles {

QString recordPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("metadata-temporaries"));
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

bool record(const QString& folder, const QString& path)
{
    bool made = false;
    const int fd = openRecord(folder, made);
    if (fd < 0)
        return false;
    // One write per entry: appends from several threads never interleave.
    const QByteArray entry = QFile::encodeName(path) + '\0';
    bool ok = ::write(fd, entry.constData(), size_t(entry.size())) == entry.size() && ::fdatasync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (ok && made)
        ok = syncFolder(folder);
    errno = ok ? 0 : code;
    return ok;
}

int removeRecorded(const QString& folder)
{
    QFile file(recordPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> paths = recordedPaths(file.readAll());
    file.close();
    int removed = 0;
    for (const QByteArray& path : paths) {
        struct stat st {};
        if (!isTemporaryName(QFileInfo(QFile::decodeName(path)).fileName()) || ::lstat(path.constData(), &st) != 0
            || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    file.remove();
    return removed;
}

}  // namespace TemporaryFiles
