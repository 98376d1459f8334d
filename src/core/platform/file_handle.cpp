/*
 * Thin POSIX wrappers for reading the start of a file, writing a whole buffer and syncing a
 * folder. openFileForReading opens without blocking, refuses anything but a regular file, then
 * clears O_NONBLOCK so later reads block as usual. readFileHead reads through that handle, and
 * closeFileHandle ends it.
 */
#include "file_handle.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileHandle openFileForReading(const QString& path)
{
    FileHandle h;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        h.error = errno;
        return h;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A failed fstat leaves st zeroed, so that case reports EINVAL.
        h.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return h;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    h.fd = fd;
    return h;
}

void closeFileHandle(FileHandle& handle)
{
    if (handle.fd >= 0)
        ::close(handle.fd);
    handle.fd = -1;
}

QByteArray readFileHead(const FileHandle& handle, qint64 maxBytes)
{
    QByteArray out;
    if (!handle.isOpen() || maxBytes <= 0)
        return out;
    struct stat st {};
    // The buffer is the smaller of the file's size and maxBytes, so a 10-byte file read with
    // maxBytes 4096 gives 10 bytes. pread at an explicit offset leaves the descriptor's position
    // alone.
    const qint64 size = ::fstat(handle.fd, &st) == 0 ? qint64(st.st_size) : maxBytes;
    out.resize(qsizetype(qBound<qint64>(0, size, maxBytes)));
    qint64 got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(handle.fd, out.data() + got, size_t(out.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        got += n;
    }
    out.truncate(qsizetype(got));
    return out;
}

bool writeWhole(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may not open counts as synced.
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    int code = 0;
    while (::fsync(fd) != 0 && (code = errno) == EINTR)
        code = 0;
    ::close(fd);
    return code == 0 || code == EINVAL || code == ENOSYS;
}
