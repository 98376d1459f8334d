/*
 * Builds a throwaway exFAT or NTFS drive by running system tools as child processes. The
 * constructor sizes an image file, formats it, attaches it to a loop device and mounts it through
 * FUSE; the destructor unmounts and detaches. Every tool goes through run(), which stores the
 * failing command and its stderr in m_error, so error() reports the latest failure. m_mounted and
 * m_loop are the shared state: mount() and unmount() return early on m_mounted, and
 * pullAndPlugIn() swaps the image under a fresh loop device between an unmount and a mount.
 */
#include "fuse_volume.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace {

QString mkfsTool(FuseVolume::Kind kind)
{
    return kind == FuseVolume::Kind::exfat ? QStringLiteral("mkfs.exfat") : QStringLiteral("mkntfs");
}

QString mountTool(FuseVolume::Kind kind)
{
    return kind == FuseVolume::Kind::exfat ? QStringLiteral("mount.exfat-fuse") : QStringLiteral("ntfs-3g");
}

QString findTool(const QString& name)
{
    // Only these four folders are searched, not PATH; an empty result is what unavailableReason
    // reports as a tool not installed.
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// True while a process still runs with `arg` on its command line: the FUSE daemon of a mount
// writes the drive out after the unmount returns.
bool processWith(const QString& arg)
{
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes, so splitting on '\0'
    // compares whole arguments: "/w/mnt" does not match "/w/mnt2". A process that ends before its
    // file is opened is skipped.
    const QByteArray needle = arg.toLocal8Bit();
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile f("/proc/" + pid + "/cmdline");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (f.readAll().split('\0').contains(needle))
            return true;
    }
    return false;
}

bool isMountPoint(const QString& path)
{
    QFile f("/proc/self/mountinfo");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // mountinfo fields are separated by spaces; wrapping the path in spaces matches it as a whole
    // field, not as the prefix of a longer mount point.
    const QByteArray wanted = ' ' + QFile::encodeName(path) + ' ';
    return f.readAll().contains(wanted);
}

}  // namespace

QString FuseVolume::unavailableReason(Kind kind)
{
    if (geteuid() != 0)
        return QStringLiteral("loop devices and mounts need root");
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("no usable /dev/fuse");
    if (access("/dev/loop-control", R_OK | W_OK) != 0)
        return QStringLiteral("no loop devices");
    // The first missing tool, in this order, is the one named.
    for (const QString& tool : {mkfsTool(kind), mountTool(kind), QStringLiteral("losetup"), QStringLiteral("umount")})
        if (findTool(tool).isEmpty())
            return tool + QStringLiteral(" is not installed");
    return {};
}

FuseVolume::FuseVolume(Kind kind, const QString& workFolder, int sizeMiB) : m_kind(kind)
{
    m_image = workFolder + (kind == Kind::exfat ? "/exfat.img" : "/ntfs.img");
    m_mountPoint = workFolder + "/mnt";
    QFile image(m_image);
    // The size is cast to 64 bits before the shift from MiB to bytes: 64 << 20 is 67108864.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) << 20)) {
        m_error = "cannot make " + m_image;
        return;
    }
    image.close();
    // mkntfs gets -F, -Q and -q (force on a plain file, quick format, quiet); mkfs.exfat takes the
    // image alone.
    const QStringList mkfsArgs = kind == Kind::exfat ? QStringList{m_image} : QStringList{"-F", "-Q", "-q", m_image};
    if (!QDir().mkpath(m_mountPoint) || !run(mkfsTool(kind), mkfsArgs))
        return;
    // Parallel tests may race for a free loop device: try again on a refusal.
    for (int attempt = 0; attempt < 5 && m_loop.isEmpty(); ++attempt) {
        QString out;
        // "--show" prints the attached device with a trailing newline, which is trimmed off.
        if (run("losetup", {"--find", "--show", m_image}, &out))
            m_loop = out.trimmed();
        else
            QThread::msleep(50);
    }
    if (m_loop.isEmpty())
        return;
    // A successful attach clears the message an earlier refused attempt left; mount() may set it
    // again.
    m_error.clear();
    mount();
}

FuseVolume::~FuseVolume()
{
    // The mount uses the loop device, so it is unmounted before the device is detached.
    unmount();
    if (!m_loop.isEmpty())
        run("losetup", {"-d", m_loop});
}

bool FuseVolume::mount()
{
    if (m_mounted)
        return true;
    if (m_loop.isEmpty() || !run(mountTool(m_kind), {m_loop, m_mountPoint}))
        return false;
    // The tool's zero exit is not trusted alone: the mount must also be listed in mountinfo.
    m_mounted = isMountPoint(m_mountPoint);
    if (!m_mounted)
        m_error = "the mount did not appear";
    return m_mounted;
}

bool FuseVolume::unmount()
{
    if (!m_mounted)
        return true;
    if (!run("umount", {m_mountPoint}))
        return false;
    m_mounted = false;
    // umount returns before the FUSE daemon has finished writing; waiting up to 10 s for it to
    // exit lets the image hold everything before a remount or detach. A deadline that expires
    // still returns true.
    QDeadlineTimer deadline(10000);
    while (processWith(m_mountPoint) && !deadline.hasExpired())
        QThread::msleep(20);
    return true;
}

bool FuseVolume::pullAndPlugIn()
{
    // The copy is taken while still mounted, so it holds only what had reached the image file so
    // far.
    const QString card = m_image + ".pulled";
    QFile::remove(card);
    if (!QFile::copy(m_image, card)) {
        m_error = "cannot copy " + m_image;
        return false;
    }
    // The live mount writes what it holds into the old image as it goes; the copy is the card.
    if (!unmount() || !run("losetup", {"-d", m_loop}))
        return false;
    m_loop.clear();
    // The old image is removed before the rename so the copy can take its name.
    if (!QFile::remove(m_image) || !QFile::rename(card, m_image)) {
        m_error = "cannot put the pulled image in place";
        return false;
    }
    QString out;
    if (!run("losetup", {"--find", "--show", m_image}, &out))
        return false;
    m_loop = out.trimmed();
    return mount();
}

bool FuseVolume::run(const QString& program, const QStringList& args, QString* out)
{
    QProcess p;
    p.start(findTool(program), args);
    // A timeout after 30 s, a crash and a non-zero exit all count as failure.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = program + ' ' + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}
