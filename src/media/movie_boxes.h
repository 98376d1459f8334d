#pragma once
// The one reading of a QuickTime or MPEG-4 file's boxes, for the tag reader, the key-table check,
// the tag editor and the rewrite alike: a box's size is 32-bit, 64-bit (size 1 and the size after
// the type) or, as 0, the rest of what holds it, and a box never runs past what holds it.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <optional>

struct MovieBox {
    QByteArray type;
    qint64 start = 0;    // offset of its header
    qint64 payload = 0;  // offset of its content
    qint64 end = 0;      // offset just past it
    bool large = false;  // its size is written in 64 bits
};

quint32 be32(const QByteArray& bytes, qint64 at);
quint64 be64(const QByteArray& bytes, qint64 at);
QByteArray be32Bytes(quint32 v);
QByteArray be64Bytes(quint64 v);

// The box whose header begins at `at` in `bytes` (or the file), which must end by `limit`;
// nothing when there is no whole header there or the box doesn't fit.
std::optional<MovieBox> boxIn(const QByteArray& bytes, qint64 at, qint64 limit);
std::optional<MovieBox> boxInFile(QFile& file, qint64 at, qint64 limit);

// The file's top-level "moov" box; nothing when the file has none before a box that doesn't fit.
std::optional<MovieBox> moovOf(QFile& file);

// A text of user data: QuickTime's (©nam, ©ART...: length, language, text) or a 3GPP asset
// ("titl", "dscp", "auth", "cprt": version and flags, language, text ending in zero).
bool isAssetText(const QByteArray& type);
// The tags, as libavformat names them, a user-data text holds; the first is its own name. The
// ©des and "dscp" texts stand for the comment as well, as the reader falls back to them.
QList<QByteArray> userTextKeys(const QByteArray& type);
// Whether a user-data text (its content, after the header) is in the default language: Mac
// English, "und" or none given. Entries in other languages are not the field's.
bool isDefaultLanguageText(const QByteArray& type, const QByteArray& content);
// The text of a user-data text's content.
QString userTextValue(const QByteArray& type, const QByteArray& content);
