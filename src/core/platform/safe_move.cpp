#include "safe_move.h"

#include "platform/lang.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>

#include <atomic>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

QString nameOf(const QString& path)
{
    return PathText::lastComponent(path);
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    // Called through syscall() so the build does not depend on the C library's wrapper.
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
}

bool isDirectory(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameNumbers(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {
    }, sb{};
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Rename guarded by a look at the destination first. Only used where neither the kernel call
// nor hard links are available; the gap between check and rename is the price of such volumes.
int checkedRename(const QByteArray& from, const QByteArray& to)
{
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::rename(from.constData(), to.constData());
}

int linkThenUnlink(const QByteArray& from, const QByteArray& to)
{
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0)
        return -1;
    if (::unlink(from.constData()) != 0) {
        const int err = errno;
        ::unlink(to.constData());  // the new link is ours; the original stays where it was
        errno = err;
        return -1;
    }
    return 0;
}

bool linksUnsupported(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

// Whether the folder of `from` and `to` holds an entry of exactly either name.
SafeMove::HoldsName readOnFirstAsk(const QString& from, const QString& to)
{
    return SafeMove::namesIn(PathText::parent(from), {QFile::encodeName(nameOf(from)), QFile::encodeName(nameOf(to))});
}

int moveOnce(const QByteArray& from, const QByteArray& to, SafeMove::Method method)
{
    using SafeMove::Method;
    if (method == Method::Auto) {
        if (renameNoReplace(from, to) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return -1;
        method = Method::LinkUnlink;
    }
    if (method == Method::LinkUnlink && !isDirectory(from)) {
        if (linkThenUnlink(from, to) == 0)
            return 0;
        if (!linksUnsupported(errno))
            return -1;
    }
    return checkedRename(from, to);
}

}  // namespace

QString MoveError::text() const
{
    const QString name = nameOf(to);
    const QString source = nameOf(from);
    switch (code) {
    case EEXIST:
    case ENOTEMPTY:
        return L(QStringLiteral("An item named “%1” already exists.").arg(name),
                 QStringLiteral("已存在名为「%1」的项目。").arg(name));
    case EROFS: return L("The volume is read-only.", "该卷是只读的。");
    case ENOENT:
        return L(QStringLiteral("“%1” could not be found.").arg(source), QStringLiteral("找不到「%1」。").arg(source));
    case EACCES:
    case EPERM:
        return L(QStringLiteral("You don't have permission to rename “%1”.").arg(source),
                 QStringLiteral("没有权限重命名「%1」。").arg(source));
    case ENOSPC:
    case EDQUOT: return L("There is not enough space on the volume.", "卷上空间不足。");
    case EXDEV:
        return L(QStringLiteral("“%1” can't be moved to another volume.").arg(source),
                 QStringLiteral("无法将「%1」移动到其他卷。").arg(source));
    case ENAMETOOLONG:
        return L(QStringLiteral("The name “%1” is too long.").arg(name), QStringLiteral("名称「%1」太长。").arg(name));
    default: {
        const QString sys = QString::fromLocal8Bit(std::strerror(code));
        return L(QStringLiteral("“%1” couldn't be renamed: %2.").arg(source, sys),
                 QStringLiteral("无法重命名「%1」：%2。").arg(source, sys));
    }
    }
}

bool MoveError::exists() const
{
    return code == EEXIST || code == ENOTEMPTY;
}
bool MoveError::readOnly() const
{
    return code == EROFS;
}

namespace SafeMove {

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

HoldsName namesIn(const QString& folder, QSet<QByteArray> names)
{
    struct Found {
        QHash<QByteArray, bool> held;  // each name asked about: found yet
        bool read = false;
        bool readable = false;
    };
    auto found = std::make_shared<Found>();
    found->held.reserve(names.size());
    for (const QByteArray& name : std::as_const(names))
        found->held.insert(name, false);
    return [found, path = QFile::encodeName(folder)](const QByteArray& name) {
        Found& f = *found;
        if (!f.read) {
            f.read = true;
            if (DIR* dir = ::opendir(path.constData())) {
                f.readable = true;
                while (const dirent* entry = ::readdir(dir))
                    if (const auto it = f.held.find(QByteArray::fromRawData(entry->d_name, qstrlen(entry->d_name)));
                        it != f.held.end())
                        *it = true;
                ::closedir(dir);
            }
        }
        return !f.readable || f.held.value(name, true);
    };
}

QString temporaryName()
{
    return QStringLiteral(".rntmp_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isTemporaryName(QStringView name)
{
    return name.startsWith(QLatin1String(".rntmp_"));
}

bool isCaseOnlyChange(const QString& from, const QString& to)
{
    return from != to && PathText::parent(from) == PathText::parent(to)
        && PathText::lastComponent(from).compare(PathText::lastComponent(to), Qt::CaseInsensitive) == 0;
}

// Letter case is compared both ways: some characters (the Kelvin sign, "ſ") have a lower case
// that folds them onto a letter their upper case does not reach, and a volume's own table may
// then keep the two names apart.
bool reachesOnlyItself(const QString& from, const QString& to, const HoldsName& holds)
{
    if (!isCaseOnlyChange(from, to))
        return false;
    const QString a = nameOf(from);
    const QString b = nameOf(to);
    if (a.toLower() != b.toLower() || a.toUpper() != b.toUpper())
        return false;
    return holds(QFile::encodeName(a)) && !holds(QFile::encodeName(b));
}

bool sameItem(const QString& a, const QString& b)
{
    const QByteArray pa = QFile::encodeName(a);
    const QByteArray pb = QFile::encodeName(b);
    if (sameNumbers(pa, pb))
        return true;
    return exists(a) && exists(b) && reachesOnlyItself(a, b, readOnFirstAsk(a, b));
}

namespace {

std::atomic<quint64> g_movesMade{0};

std::optional<MoveError> moveWith(const QString& from, const QString& to, Method method, const HoldsName* holds,
                                  const OnPark& onPark)
{
    // Counted once the move is over, so that a listing read while it was under way is not kept.
    const auto counted = qScopeGuard([] { g_movesMade.fetch_add(1); });
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (moveOnce(src, dst, method) == 0)
        return std::nullopt;
    const MoveError err{errno, from, to};
    // On a volume that ignores case, a change of letter case only finds the item itself at the
    // target, so the direct call refuses. Park the item under a temporary name and come back.
    // Where the other spelling is a separate file, the refusal stands and nothing was touched.
    if (!err.exists() || !isCaseOnlyChange(from, to))
        return err;
    if (!sameNumbers(src, dst) && !reachesOnlyItself(from, to, holds ? *holds : readOnFirstAsk(from, to)))
        return err;
    const QString parked = PathText::parent(from) + '/' + temporaryName();
    if (onPark)
        onPark(parked);
    const QByteArray tmp = QFile::encodeName(parked);
    if (moveOnce(src, tmp, method) != 0)
        return MoveError{errno, from, to};
    if (moveOnce(tmp, dst, method) == 0)
        return std::nullopt;
    const MoveError second{errno, from, to};
    moveOnce(tmp, src, method);
    return second;
}

}  // namespace

quint64 movesMade()
{
    return g_movesMade.load();
}

void countMove()
{
    g_movesMade.fetch_add(1);
}

std::optional<MoveError> move(const QString& from, const QString& to, Method method, const OnPark& onPark)
{
    return moveWith(from, to, method, nullptr, onPark);
}

std::optional<MoveError> move(const QString& from, const QString& to, const HoldsName& holds, const OnPark& onPark)
{
    return moveWith(from, to, Method::Auto, &holds, onPark);
}

}  // namespace SafeMove
