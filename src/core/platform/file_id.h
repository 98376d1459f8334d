#pragma once
// What tells one file or folder from another whatever its name: its device and inode, and its
// birth time where the file system keeps one (an inode number is given again to the next item
// made once its item is gone). Taken before a move, it lets a later launch find out from the disk
// where the file went.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 born = 0;  // birth time in nanoseconds; 0: not known

    bool known() const { return inode != 0; }
    bool operator==(const FileId&) const = default;

    // The item at `path` itself, a link not followed; unknown when there is none.
    static FileId of(const QString& path);
    static FileId of(const QByteArray& encodedPath);
    // The item an open descriptor (an O_PATH one too) refers to.
    static FileId ofOpen(int fd);

    // True when the item at `path` is this one. On a volume that came back under another device
    // number (while the recorded one is mounted nowhere) the inode alone is compared.
    bool isAt(const QString& path) const;
    // The same test against the item as it is now.
    bool matches(const FileId& now) const;

    // As text for stored records: "device:inode" or "device:inode:born" in hexadecimal; "" for an
    // unknown one.
    QByteArray text() const;
    static std::optional<FileId> fromText(QStringView text);

private:
    static FileId ofAt(int dir, const char* path, int flags);
};

// A file as a batch found it before moving it: who it is and what it held. A file keeps its size
// and modification time through a rename and a mount on every file system, so they tell a file
// given a number another had from that file.
struct FileStamp {
    FileId id;
    qint64 size = -1;     // -1: not recorded (records of earlier versions hold the id alone)
    qint64 modified = 0;  // modification time in nanoseconds

    bool known() const { return id.known(); }
    bool hasContent() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;

    // The file at `path` itself, a link not followed; unknown when there is none.
    static FileStamp of(const QByteArray& encodedPath);
    static FileStamp of(const QString& path);
    // The file `encodedName` in the folder open as `folder`.
    static FileStamp ofIn(int folder, const QByteArray& encodedName);
    // True when the file at `path` is this one: the same id and, where recorded, the same size
    // and modification time.
    bool isAt(const QString& path) const;
};

// What tells a file from others where its number cannot (a volume that hands numbers out anew at
// each mount): its size, its modification time and a hash of its first bytes, all of which a
// rename and a mount keep. Reading the first bytes costs a file's opening: it is taken only for
// the files whose moves their names cannot decide. Two files alike in all three are not told apart.
struct FileLook {
    static constexpr qsizetype kHeadBytes = 4096;

    qint64 size = -1;  // -1: not taken
    qint64 modified = 0;
    quint64 head = 0;  // the first bytes' hash; 0 for what is not a plain file

    bool known() const { return size >= 0; }
    bool operator==(const FileLook&) const = default;

    // The file at `path` itself, a link not followed; unknown when there is none.
    static FileLook of(const QString& path);
    // As text for stored records: size, time and hash in hexadecimal, "size:time:hash"; "" for an
    // unknown one.
    QByteArray text() const;
    static std::optional<FileLook> fromText(QStringView text);
};

// A folder a batch made, with what identified it once made: its undo removes only that folder.
struct MadeFolder {
    QString path;
    FileId id;  // unknown in records of earlier versions: such a folder is left where it is
    bool operator==(const MadeFolder&) const = default;
};
using MadeFolders = QList<MadeFolder>;
