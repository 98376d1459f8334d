#pragma once
// The one reading of a QuickTime or MPEG-4 file's boxes, for the tag reader, the key-table check,
// the tag editor and the rewrite alike: a box's size is 32-bit, 64-bit (size 1 and the size after
// the type) or, as 0, the rest of what holds it, and a box never runs past what holds it.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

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
// The box whose header is `head` (8 bytes, 16 where the size follows the type), read at `at`.
std::optional<MovieBox> boxFromHeader(const QByteArray& head, qint64 at, qint64 limit);

// The file's top-level boxes, up to the first that doesn't fit.
QList<MovieBox> topLevelBoxes(QFile& file);

// The file's top-level "moov" box; nothing when the file has none before a box that doesn't fit.
std::optional<MovieBox> moovOf(QFile& file);

// Where a meta box's children begin in `bytes`: QuickTime's meta boxes begin with their handler,
// ISO ones with a version and flags first; nothing where the handler is in neither place.
std::optional<qint64> metaChildren(const QByteArray& bytes, const MovieBox& meta);

// The entries of a "keys" box's content, each its size, its namespace and its name: those its
// count takes and that lie whole within it. An item of the list names its key by its 1-based
// place here.
QList<QByteArray> keyEntries(const QByteArray& content);

// A text of user data: QuickTime's (©nam, ©ART...: length, language, text) or a 3GPP asset
// ("titl", "dscp", "auth", "perf", "cprt": version and flags, language, text ending in zero).
bool isAssetText(const QByteArray& type);
// The tags, as libavformat names them, a user-data text holds; the first is its own name. The
// ©des and "dscp" texts stand for the comment as well, as the reader falls back to them.
QList<QByteArray> userTextKeys(const QByteArray& type);
// The tag, as libavformat names it, an item of an iTunes item list holds; empty for the others.
QByteArray itemListKey(const QByteArray& type);
// The records of a user-data text's content: a QuickTime text box may hold the same text in
// several languages, one record (length, language, bytes) after another; each record is then read
// and edited as a text of its own. A 3GPP text, or a QuickTime one whose records don't fill it
// exactly, is one record.
QList<QByteArray> userTextRecords(const QByteArray& type, const QByteArray& content);
// The language code of a user-data text (its content, after the header): a Mac language code
// below 0x400 (or 0x7FFF, unspecified), else an ISO 639-2 code packed in 15 bits.
quint16 userTextLanguage(const QByteArray& type, const QByteArray& content);
// Whether a user-data text is in the default language: English (Mac or ISO "eng"), "und" or none
// given. A 3GPP muxer writes every text in "eng": that is the movie's own text, not a translation.
bool isDefaultLanguageText(const QByteArray& type, const QByteArray& content);
// The language of a tag's own texts among a user-data box's texts (type and content of each): 0
// for the default language where one of them is in it or where an item list or key table holds
// the tag too (`heldElsewhere`); else the one language all of the tag's texts are in, which is
// then the tag's. With several and none in the default language, none is the tag's.
quint16 ownLanguage(const QList<std::pair<QByteArray, QByteArray>>& texts, const QByteArray& key, bool heldElsewhere);
// Whether a user-data text is one of its tag's own, in the language ownLanguage gave.
bool isOwnText(const QByteArray& type, const QByteArray& content, quint16 own);
// Mac Roman text as UTF-8, as libavformat reads every Mac language's text.
QByteArray macRomanText(const QByteArray& bytes);
// The text of a user-data text's content, decoded by its language: a Mac language's text in that
// language's Mac script (UTF-8 where it is valid UTF-8 beyond ASCII, as exiftool writes it), an
// ISO language's as UTF-8, or UTF-16 where it begins with its byte-order mark.
QString userTextValue(const QByteArray& type, const QByteArray& content);
// The content of a user-data text holding `value`, in the language and encoding of `old` (the
// content it replaces; empty for a new text, which is UTF-8 in "und"). A Mac text stays in its
// Mac script where the value can be written in it, else becomes UTF-8 in "und". Nothing when the
// text is too long for a QuickTime text.
std::optional<QByteArray> userTextContent(const QByteArray& type, const QString& value, const QByteArray& old);
