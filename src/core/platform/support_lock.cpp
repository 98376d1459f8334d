/*
 * Holds an exclusive flock on a lock file beside the support folder for as long as the object
 * lives, keeping the descriptor open because closing it drops the lock. take() settles the state
 * once: held here, held by another process, or unavailable when no lock file could be made or
 * locked.
 */
#include "platform/support_lock.h"

#include "platform/lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SupportLock::SupportLock(const QString& folder)
{
    take(folder);
}

void SupportLock::take(const QString& folder)
{
    if (folder.isEmpty() || m_state != State::unavailable)
        return;
    const QString lockPath = lockFilePath(folder);
    if (!QDir().mkpath(QFileInfo(lockPath).absolutePath()))
        return;
    const QByteArray path = QFile::encodeName(lockPath);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // a lock file we may only read
    if (m_fd < 0)
        return;
    int rc;
    // Retries only when a signal interrupted the call; any other result ends the loop.
    do
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_state = State::held;
        return;
    }
    // Only EWOULDBLOCK means another process holds it; any other error leaves the state
    // unavailable, and the descriptor is closed either way.
    m_state = errno == EWOULDBLOCK ? State::heldByOther : State::unavailable;
    ::close(m_fd);
    m_fd = -1;
}

QString SupportLock::lockFilePath(const QString& folder)
{
    // cleanPath drops a trailing separator, so "/home/u/support/" gives "/home/u/support.lock", a
    // file beside the folder rather than in it.
    return QDir::cleanPath(QDir(folder).absolutePath()) + QStringLiteral(".lock");
}

SupportLock::~SupportLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing releases the lock
}

QString supportFolderInUseNotice()
{
    return L("Brindlecove is already running in another window, which keeps the undo history, rename log and presets; "
             "this window will not save them.",
             "Brindlecove 已在另一个窗口中运行，由它保存撤销历史、重命名日志和预设；此窗口不会保存它们。");
}
