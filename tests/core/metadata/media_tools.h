#pragma once
// Small media files made on the fly with the command-line tools, and those tools used as
// independent readers of what the writers wrote.
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

// Runs a program to its end (at most a minute).
ToolResult runTool(const QString& program, const QStringList& args);
// The tool as a one-line reason for GTEST_SKIP when it isn't installed; empty when it is.
QString missingTool(const QStringList& programs);

QByteArray fileBytes(const QString& path);
// A plain image of the given size in the format of the name's extension (ffmpeg).
bool makeImage(const QString& path, int width = 64, int height = 48, const QString& colour = "red");
// Sets exiv2 keys on a file, e.g. {"Exif.Image.Make", "Maker"}.
bool setTags(const QString& path, const QList<QPair<QString, QString>>& tags);
// exiftool's view of a file: -j -n with the group names given (e.g. "-IPTC:all").
QJsonObject exiftool(const QString& path, const QStringList& tags);
// A one-page PDF written by hand; `info` is the body of its information dictionary, or empty for
// a document without one.
QByteArray handWrittenPdf(const QByteArray& info);
// A short movie with a timecode track, sound and the given container tags: as metadata keys, or
// (`keys` false) where plain `ffmpeg -metadata` puts them, as user-data texts or an item list.
bool makeMovie(const QString& path, const QStringList& metadata, const QString& timecode = "01:00:00:00",
               const QString& rate = "25", bool keys = true);
// Hash of every audio and video packet's bytes and timing.
QByteArray packetDigest(const QString& path);
// Entries of a folder, hidden ones included.
QStringList folderEntries(const QString& dir);

// Movie bytes written by hand, as the format lays them out: big-endian numbers, and a box of
// `type` around `content` with its 32-bit size in front.
QByteArray be16(quint16 v);
QByteArray be32(quint32 v);
quint32 readBe32(const QByteArray& b, qsizetype at);
QByteArray box(const QByteArray& type, const QByteArray& content);
// A fuzzed movie of 93 bytes: its key table counts 0x0A000000 keys and holds one.
QByteArray keysCountingTooMany();
// Saves `values` for `fields` in English and in Chinese: each save must fail with its reason
// (`reasons`: English, Chinese) and leave the file and its folder as they were.
void expectSaveRefused(const QString& path, const QList<EditedField>& fields, const MetaFields& values,
                       const QStringList& reasons);

// A swap that fails where the rename would put the new file in place.
class RenameFailsSwap : public FileSwap {
protected:
    bool renameOver(const QString& from, const QString& to) override;
};
