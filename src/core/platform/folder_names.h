#pragma once
// The names of a folder's entries as the file system stores them, read whole.
//
// On ext4 an entry's place in the read order is the hash of its name, and a reader can be set to
// start at any hash: a large folder there is read in stretches of the hash range on several
// threads at once, which takes about a third of the time of one reader.
#include <QByteArray>
#include <atomic>
#include <vector>

struct FolderNames {
    QByteArray names;           // back to back, as stored
    std::vector<quint32> ends;  // entry i is names[ends[i-1] (or 0) .. ends[i])
};

// Every entry of the open folder `fd` ("." and ".." among them) into `out`, which is empty.
// `bytes` is the folder's size as fstat() gives it: room is reserved from it. False when the
// folder cannot be read through, or when `stop` is set meanwhile. `fd`'s own position is left
// alone.
bool readFolderNames(int fd, qint64 bytes, FolderNames& out, const std::atomic<bool>* stop = nullptr);

// False when the folder is known to tell names apart by letter case, so that no other spelling
// of a name reaches its entry: a folder on ext4, tmpfs or btrfs without the casefold attribute.
bool folderMayFoldCase(int fd);

// False where a folder's modification time may stay as it was when its names change: a FUSE
// volume (exfat-fuse keeps it through a rename).
bool folderTimeFollowsNames(int fd);
