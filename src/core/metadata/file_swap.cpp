/*
 * Replaces a file's contents through a temporary file in the same folder and one rename. The
 * target is resolved through symlinks and checked as writable by this process. A temporary name is
 * made, and it is recorded first when a record folder is set. The new bytes get the original's
 * mode and owner and are synced before the rename, and the folder is synced after it.
 * replaceContent writes the bytes itself; swapIn takes an already written temporary and unlinks it
 * on every failure path. Errors go into an optional SwapProblem with the system's error text. The
 * disk steps are virtual so tests can replace them, and a mutex guards the record folder.
 */
#include "file_swap.h"

#include "platform/file_handle.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int code)
{
    return qt_error_string(code);
}

// `problem` may be null; the caller then learns of a failure only from the return value.
void fail(SwapProblem* problem, SwapProblem::Kind kind, int code)
{
    if (problem)
        *problem = {kind, errnoText(code)};
}

void fail(SwapProblem* problem, int code)
{
    fail(problem, SwapProblem::Kind::failed, code);
}

// Mode bits and owner of the original, given to the new file before it takes the original's
// place. A group the user may not hand out fails the swap rather than changing the owner.
bool copyModeAndOwner(int fd, const struct stat& original)
{
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits
    // of st_mode.
    if (::fchmod(fd, original.st_mode & 07777) != 0)
        return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // When the new file already has the original's owner and group, fchown is skipped. The swap
    // then does not depend on the right to change ownership.
    if (now.st_uid == original.st_uid && now.st_gid == original.st_gid)
        return true;
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        return false;
    // chown may clear set-id bits; put them back.
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

}  // namespace

FileSwap::~FileSwap() = default;

FileSwap& FileSwap::standard()
{
    // A function-local static, created on first use and shared by every later call.
    static FileSwap swap;
    return swap;
}

QString FileSwap::resolveTarget(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. A folder or another non-regular
    // file is refused as well.
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return {};
    return real;
}

bool FileSwap::mayRewrite(const QString& real, SwapProblem* problem)
{
    // AT_EACCESS checks with the effective IDs, the same ones that open and rename will use.
    if (::faccessat(AT_FDCWD, QFile::encodeName(real).constData(), W_OK, AT_EACCESS) == 0)
        return true;
    const int code = errno;
    // Permission denied and read-only file system count as the user's read-only case, with no
    // error text. Any other errno is a plain failure carrying the system message.
    if (code == EACCES || code == EPERM || code == EROFS) {
        if (problem)
            *problem = {SwapProblem::Kind::readOnly, {}};
    } else {
        fail(problem, code);
    }
    return false;
}

void FileSwap::setRecordFolder(const QString& folder)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_recordFolder = folder;
}

QString FileSwap::recordFolder() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_recordFolder;
}

QString FileSwap::newTemporary(const QString& real, TemporaryFiles::Kind kind, const QString& suffix,
                               SwapProblem* problem)
{
    // The temporary is made in the target's folder so that the final rename stays within one file
    // system.
    const QString temp = TemporaryFiles::newName(QFileInfo(real).absolutePath(), kind, suffix);
    const QString folder = recordFolder();
    // With no record folder the name is used unrecorded. Otherwise recording must succeed before
    // any file is created, or the swap stops here with errno as recording left it.
    if (folder.isEmpty() || TemporaryFiles::record(folder, temp))
        return temp;
    fail(problem, SwapProblem::Kind::notRecorded, errno);
    return {};
}

bool FileSwap::writeAll(int fd, const QByteArray& data)
{
    return writeWhole(fd, data);
}

bool FileSwap::syncFolder(const QString& folder)
{
    // O_DIRECTORY makes the open fail for anything that is not a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write in but not list can't be opened to sync; the write stands as made.
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    // Some file systems cannot sync a folder at all; they say so with EINVAL.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // close may change errno. It is restored so that folderSynced reports the fsync error rather
    // than one from close.
    const int code = errno;
    ::close(fd);
    errno = code;
    return ok;
}

bool FileSwap::renameOver(const QString& from, const QString& to)
{
    // rename replaces the target in a single step; `to` is already the resolved file, so a symlink
    // is not replaced.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool FileSwap::replaceContent(const QString& target, const QByteArray& data, SwapProblem* problem)
{
    const QString real = resolveTarget(target);
    struct stat original {};
    // A missing target reports ENOENT, whatever errno stat left.
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &original) != 0) {
        fail(problem, ENOENT);
        return false;
    }
    if (!mayRewrite(real, problem))
        return false;
    // The target's suffix, e.g. "jpg" for "photo.jpg", is passed on for the temporary's name.
    const QString temp = newTemporary(real, TemporaryFiles::Kind::metadata, QFileInfo(real).suffix(), problem);
    if (temp.isEmpty())
        return false;
    const QByteArray tempName = QFile::encodeName(temp);
    // O_EXCL refuses a name that already exists. Mode 0600 keeps the partly written file private
    // until copyModeAndOwner gives it the original's bits.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(problem, errno);
        return false;
    }
    // Short-circuit evaluation: a failed write skips chmod and fsync. errno is taken before close
    // can overwrite it.
    bool ok = writeAll(fd, data) && copyModeAndOwner(fd, original) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    // A close error counts only when every earlier step succeeded; otherwise the earlier code is
    // kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        fail(problem, code);
        ::unlink(tempName.constData());
        return false;
    }
    // If the rename fails, the target keeps its old content and the temporary is removed.
    if (!renameOver(temp, real)) {
        fail(problem, errno);
        ::unlink(tempName.constData());
        return false;
    }
    // The rename has already happened at this point; only the folder entry remains to be put on
    // disk.
    return folderSynced(real, problem);
}

bool FileSwap::folderSynced(const QString& real, SwapProblem* problem)
{
    if (syncFolder(QFileInfo(real).absolutePath()))
        return true;
    fail(problem, errno);
    return false;
}

// Makes the same checks as replaceContent, but the temporary already exists, so every early return
// unlinks it.
bool FileSwap::swapIn(const QString& tempPath, const QString& target, SwapProblem* problem)
{
    const QByteArray tempName = QFile::encodeName(tempPath);
    const QString real = resolveTarget(target);
    struct stat original {};
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &original) != 0) {
        fail(problem, ENOENT);
        ::unlink(tempName.constData());
        return false;
    }
    if (!mayRewrite(real, problem)) {
        ::unlink(tempName.constData());
        return false;
    }
    // Opened read-only: fchmod, fchown and fsync need only a descriptor for the file.
    const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
    const bool ready = fd >= 0 && copyModeAndOwner(fd, original) && ::fsync(fd) == 0;
    // Saved before close. When the open failed, this is open's error.
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ready || !renameOver(tempPath, real)) {
        // Once the file is ready, errno belongs to rename. Before that, the saved code from open,
        // chmod/chown or fsync is reported.
        fail(problem, ready ? errno : code);
        ::unlink(tempName.constData());
        return false;
    }
    return folderSynced(real, problem);
}
