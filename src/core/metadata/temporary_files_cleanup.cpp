#include "temporary_files.h"

#include "platform/file_id.h"
#include "platform/lang.h"
#include "platform/set_aside.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The launch's part: only the program removes what the records name, never the media module.
namespace {

// A record grows by an entry a write; this is some hundred thousand of them. Anything larger
// was not written by us, and reading it would hold up the launch.
constexpr qint64 kMaxRecord = 16 * 1024 * 1024;

// An entry cut short by a crash has no NUL byte and is dropped (its file was never made).
QList<QByteArray> recordedEntries(const QByteArray& content)
{
    QList<QByteArray> entries = content.split('\0');
    entries.removeLast();
    return entries;
}

enum class Outcome { removed, done, away };

// Opens the folder that holds `path` without following a link on the way; -1 with errno set.
int openFolderOf(const QByteArray& path)
{
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        const int next = ::openat(fd, parts[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int code = errno;
        ::close(fd);
        fd = next;
        errno = code;
    }
    return fd;
}

// Removes the file an entry names when it is still the temporary that was recorded.
Outcome removeEntry(const QByteArray& entry)
{
    QByteArray path = entry;
    std::optional<FileId> folderId;
    if (!entry.startsWith('/')) {
        const qsizetype cut = entry.indexOf(":/");
        if (cut < 0)
            return Outcome::done;
        folderId = FileId::fromText(QString::fromLatin1(entry.left(cut)));
        path = entry.mid(cut + 1);
        if (!folderId)
            return Outcome::done;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (!TemporaryFiles::isTemporaryName(QFile::decodeName(name)))
        return Outcome::done;
    const int dir = openFolderOf(path);
    if (dir < 0)
        return errno == ENOENT ? Outcome::away : Outcome::done;  // else a link or no folder: not ours
    struct stat st {};
    Outcome out = Outcome::done;
    const bool sameFolder = !folderId || folderId->matches(FileId::ofOpen(dir));
    if (sameFolder && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && ::unlinkat(dir, name.constData(), 0) == 0)
        out = Outcome::removed;
    ::close(dir);
    return out;
}

QString setAsideSentence(const SetAside& aside)
{
    if (!aside.moved)
        return L(QStringLiteral("The record of temporary metadata files is not a file that can be read and could not "
                                "be set aside (%1).")
                     .arg(aside.error),
                 QStringLiteral("临时元数据文件的记录不是可读取的文件，也无法将其移开（%1）。").arg(aside.error));
    return L(QStringLiteral("The record of temporary metadata files is not a file that can be read; it was kept as "
                            "“%1”.")
                 .arg(aside.newName),
             QStringLiteral("临时元数据文件的记录不是可读取的文件；已保留为「%1」。").arg(aside.newName));
}

// A record's entries, read without waiting on anything that is not a regular file; nothing (and
// the record set aside, and added to `setAsideRecords`) when it is not one or too large to be one.
// `lockFirst`: a separate record, taken only when its process has ended.
std::optional<QList<QByteArray>> readRecord(const QString& path, bool lockFirst, QList<SetAside>* setAsideRecords,
                                            int& fd)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return QList<QByteArray>{};
    struct stat st {};
    if (fd >= 0 && lockFirst && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        return std::nullopt;
    }
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRecord) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        const SetAside aside = setAside(path);
        if (setAsideRecords)
            *setAsideRecords << aside;
        return std::nullopt;
    }
    QFile file;
    QByteArray content;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        content = file.readAll();
    return recordedEntries(content);
}

// Writes the entries kept for a later launch as the holder's record; none: no record.
void keep(const QString& folder, const QList<QByteArray>& kept)
{
    const QString path = TemporaryFiles::recordPath(folder);
    if (kept.isEmpty()) {
        QFile::remove(path);
        return;
    }
    const QString part = path + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QByteArray& entry : kept)
        out.write(entry + '\0');
    out.flush();
    const bool ok = out.error() == QFileDevice::NoError && ::fdatasync(out.handle()) == 0;
    out.close();
    if (!ok || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(part);
}

}  // namespace

namespace TemporaryFiles {

QString setAsideNotice(const QList<SetAside>& records)
{
    QStringList said;
    for (const SetAside& aside : records)
        said << setAsideSentence(aside);
    return said.join(L(" ", ""));  // Chinese sentences join without one
}

int removeRecorded(const QString& folder, QList<SetAside>* setAsideRecords)
{
    QStringList records{recordPath(folder)};
    const QDir dir(folder);
    for (const QString& name : dir.entryList({recordName() + QStringLiteral("-*")}, QDir::Files | QDir::System))
        if (!name.contains(QLatin1String(".damaged-")))
            records << dir.filePath(name);
    int removed = 0;
    QList<QByteArray> kept;
    for (qsizetype i = 0; i < records.size(); ++i) {
        int fd = -1;
        const auto entries = readRecord(records[i], i > 0, setAsideRecords, fd);
        if (!entries)
            continue;
        for (const QByteArray& entry : *entries) {
            const Outcome out = removeEntry(entry);
            removed += out == Outcome::removed;
            if (out == Outcome::away)
                kept << entry;
        }
        if (i > 0)
            QFile::remove(records[i]);
        if (fd >= 0)
            ::close(fd);
    }
    keep(folder, kept);
    return removed;
}

}  // namespace TemporaryFiles
