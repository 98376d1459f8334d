#pragma once
// A small exFAT or NTFS drive for tests, as camera cards and shuttle drives are met on a desktop:
// an image file on a loop device, mounted through FUSE (exfat-fuse, ntfs-3g). Unmounting and
// mounting again is the drive plugged out and in.
//
// What such drives do that ext4 does not:
// - exfat-fuse hands out inode numbers afresh at each mount, in lookup order, and gives each
//   spelling of a name its own number ("a.mov" and "A.MOV" are one file with two numbers).
// - ntfs-3g keeps its file numbers (the MFT record) across mounts and is case-sensitive.
// - Both show in /proc/self/mountinfo as "fuseblk" with the loop device as source and no subtype,
//   and statfs() gives FUSE_SUPER_MAGIC for both: the file system type is not told by the mount.
#include <QString>
#include <QStringList>

class FuseVolume {
public:
    enum class Kind { exfat, ntfs };

    // Why such a volume can't be made here (not root, no /dev/fuse, no free loop device, a tool
    // missing); empty when it can.
    static QString unavailableReason(Kind kind);

    // Makes the image in `workFolder` and mounts it at `workFolder`/mnt; see error().
    FuseVolume(Kind kind, const QString& workFolder, int sizeMiB = 64);
    ~FuseVolume();  // unmounts and frees the loop device
    FuseVolume(const FuseVolume&) = delete;
    FuseVolume& operator=(const FuseVolume&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& error() const { return m_error; }
    // The mount point: the drive's root folder while mounted.
    const QString& root() const { return m_mountPoint; }

    // Unmounts (the FUSE daemon writes out what it holds and ends), then mounts again.
    bool unmount();
    bool mount();
    bool remount() { return unmount() && mount(); }
    // Pulls the drive out without an eject and plugs it in again: it holds what had reached the
    // image file, not what the FUSE daemon or the loop device still held.
    bool pullAndPlugIn();

private:
    bool run(const QString& program, const QStringList& args, QString* out = nullptr);

    Kind m_kind;
    QString m_image;
    QString m_mountPoint;
    QString m_loop;
    QString m_error;
    bool m_mounted = false;
};
