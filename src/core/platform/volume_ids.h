#pragma once
// Whether a file's number tells it from the others once its volume is mounted again. ext4, xfs,
// btrfs and NTFS keep a file's number on the volume; exFAT and FAT have none to keep and hand
// numbers out afresh at each mount, in the order names are looked up.
#include <QByteArray>
#include <QString>

namespace VolumeIds {

// True when the volume holding `path` (an existing file or folder) keeps its files' numbers
// through an unmount and a mount. False where that is not known.
bool lastAcrossMounts(const QString& path);

// The file system types that do, as /proc/self/mountinfo names them; a FUSE mount is known by
// its subtype or, without one, by the signature of the device it serves.
bool typeKeepsNumbers(const QByteArray& type);

// True when the volume holding `path` is of a type whose home systems ignore letter case in names
// (NTFS, exFAT, FAT), whether or not this mount tells the spellings apart (ntfs-3g does): two
// names that differ only in case are one name there.
bool homeFoldsCase(const QString& path);
bool typeFoldsCase(const QByteArray& type);

// The id of the system's current boot: what a process wrote through the page cache earlier in
// the same boot is there still, whatever happened to the process.
QByteArray bootId();

// What tells the mount holding `path` from every other mount of this boot, the same drive mounted
// again included: while it is the same mount, whatever a process wrote to the drive through it is
// there still, whatever happened to the process. Empty where the kernel gives no such id (before
// 6.8) or `path` is gone.
QByteArray mountId(const QString& path);

}  // namespace VolumeIds
