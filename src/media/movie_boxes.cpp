/*
 * Reads and rebuilds the boxes of a QuickTime or MP4 movie and the texts of its user data. Box
 * headers are read from a byte buffer or a file; the top level is walked from offset 0, each step
 * jumping to the box's end, and a meta box's children and a keys box's entries are split out the
 * same way. User texts are read by their form: a QuickTime text with a length and language, a 3GPP
 * asset text with version, flags and language, UTF-16 after a byte-order mark, or a Mac script's
 * character set through ICU. Writing a text keeps its old form where the new value fits it.
 */
#include "movie_boxes.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <unicode/ucnv.h>

// `head` holds up to 16 bytes taken at `at`, and `limit` is where the enclosing space ends. A
// plain 32-bit size counts the 8-byte header: size 24 at offset 100 gives a payload at 108 and an
// end at 124.
std::optional<MovieBox> boxFromHeader(const QByteArray& head, qint64 at, qint64 limit)
{
    if (head.size() < 8)
        return std::nullopt;
    const quint32 size = be32(head, 0);
    MovieBox box{head.mid(4, 4), at, at + 8, at + qint64(size), false};
    // Size 1 means a 64-bit size follows in bytes 8 to 15 and the payload starts 16 bytes in. That
    // size is checked against the room left before it is added to `at`, so a huge value can't wrap
    // the end.
    if (size == 1) {
        if (head.size() < 16 || be64(head, 8) > quint64(limit - at))
            return std::nullopt;
        box.payload = at + 16;
        box.end = at + qint64(be64(head, 8));
        box.large = true;
    } else if (size == 0) {
        box.end = limit;
    }
    // Rejects a size smaller than its header (size 4 at 100 gives an end of 104, before the
    // payload at 108) and any box that runs past the limit.
    if (box.end < box.payload || box.end > limit)
        return std::nullopt;
    return box;
}

// The caller must make sure four bytes exist at `at`; nothing here checks it.
quint32 be32(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// The high half comes first.
quint64 be64(const QByteArray& bytes, qint64 at)
{
    return quint64(be32(bytes, at)) << 32 | be32(bytes, at + 4);
}

// The inverses of be32 and be64, used when writing headers.
QByteArray be32Bytes(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray be64Bytes(quint64 v)
{
    return be32Bytes(quint32(v >> 32)) + be32Bytes(quint32(v));
}

// The limit is clamped to the buffer, so a box read here lies wholly within `bytes`. At least 8
// bytes are needed, and at most 16 are passed on for a 64-bit size.
std::optional<MovieBox> boxIn(const QByteArray& bytes, qint64 at, qint64 limit)
{
    limit = std::min<qint64>(limit, bytes.size());
    if (at < 0 || at + 8 > limit)
        return std::nullopt;
    return boxFromHeader(bytes.mid(at, std::min<qint64>(16, limit - at)), at, limit);
}

// The same from a file; a failed seek or a short read gives nothing. The limit is not clamped, so
// callers pass the file's size.
std::optional<MovieBox> boxInFile(QFile& file, qint64 at, qint64 limit)
{
    if (at < 0 || at + 8 > limit || !file.seek(at))
        return std::nullopt;
    return boxFromHeader(file.read(std::min<qint64>(16, limit - at)), at, limit);
}

QList<MovieBox> topLevelBoxes(QFile& file)
{
    QList<MovieBox> out;
    const qint64 size = file.size();
    // Each box ends at least 8 bytes past its start, so the walk always moves forward and stops at
    // the first header that can't be read.
    for (qint64 at = 0; const auto box = boxInFile(file, at, size);) {
        out.append(*box);
        at = box->end;
    }
    return out;
}

// The first top-level moov box; nothing when a header breaks before one is found.
std::optional<MovieBox> moovOf(QFile& file)
{
    const qint64 size = file.size();
    for (qint64 at = 0;;) {
        const auto box = boxInFile(file, at, size);
        if (!box)
            return std::nullopt;
        if (box->type == "moov")
            return box;
        at = box->end;
    }
}

// Where a meta box's children start, found by looking for hdlr as the first child, either right at
// the payload or 4 bytes in (after a version and flags). For example, with the payload at 200 and
// "hdlr" at bytes 208 to 211, the children start at 204.
std::optional<qint64> metaChildren(const QByteArray& bytes, const MovieBox& meta)
{
    for (qint64 skip : {0, 4})
        if (meta.payload + skip + 8 <= meta.end && bytes.mid(meta.payload + skip + 4, 4) == "hdlr")
            return meta.payload + skip;
    return std::nullopt;
}

// `content` is a keys box's payload: 4 bytes of version and flags, a 4-byte count, then entries
// that each start with a 4-byte size counting itself. Each entry comes back whole, size included.
// The walk stops at the count, at the end, or at a size below 8 or one running past the end.
QList<QByteArray> keyEntries(const QByteArray& content)
{
    QList<QByteArray> out;
    const quint32 count = content.size() >= 8 ? be32(content, 4) : 0;
    qint64 at = 8;
    for (quint32 i = 1; i <= count && at + 8 <= content.size(); ++i) {
        const qint64 size = be32(content, at);
        if (size < 8 || at + size > content.size())
            break;
        out.append(content.mid(at, size));
        at += size;
    }
    return out;
}

namespace {

// The four-byte type made of the byte 0xA9 followed by the three letters.
QByteArray signed4(const char* letters)
{
    return QByteArray("\xA9") + letters;
}

constexpr quint16 kUndetermined = 0x55C4;  // "und" packed
constexpr quint16 kEnglish = 0x15C7;       // "eng" packed

// Values below 0x400, and 0x7FFF, are taken as Mac language codes; every other value is a packed
// three-letter code.
bool isMacLanguage(quint16 language)
{
    return language < 0x400 || language == 0x7FFF;
}

// The character set of a Mac language's script, where ICU has one; the Roman script (which
// libavformat assumes for every Mac language) for the rest.
const char* macCharset(quint16 language)
{
    switch (language) {
    case 11: return "Shift_JIS";
    case 14: return "x-mac-greek";
    case 17: return "x-mac-turkish";
    case 19: return "Big5";
    case 23: return "EUC-KR";
    case 33: return "GB2312";
    case 24:  // Lithuanian, Polish, Hungarian, Estonian, Latvian, Czech, Slovak
    case 25:
    case 26:
    case 27:
    case 28:
    case 38:
    case 39: return "x-mac-centraleurroman";
    case 32:  // Russian, Serbian, Macedonian, Bulgarian, Ukrainian, Byelorussian, Uzbek, Kazakh,
    case 42:  // Azerbaijani, Moldavian, Kirghiz, Tajiki, Turkmen, Mongolian and Tatar in Cyrillic
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 53:
    case 54:
    case 55:
    case 56:
    case 58:
    case 135: return "x-mac-cyrillic";
    default: return "macintosh";
    }
}

// Always gives a text: it falls back to Latin-1 when ICU doesn't know the character set or the
// conversion fails, a full buffer included.
QString decoded(const QByteArray& bytes, const char* charset)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(charset, &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    // One unit more than the bytes leaves room for the terminator ICU writes where it fits;
    // truncating to `n` drops it.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

// The text in the character set; nothing where a character has no place in it.
std::optional<QByteArray> encoded(const QString& text, const char* charset)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(charset, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // With the stop callback, a character the set can't hold fails the conversion instead of being
    // replaced, so the caller gets nothing.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Four bytes per UTF-16 unit plus four. A result that doesn't fit fails and gives nothing.
    QByteArray out(text.size() * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status))
        return std::nullopt;
    out.truncate(n);
    return out;
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
}

bool startsWithByteOrderMark(const QByteArray& text)
{
    return text.startsWith("\xFE\xFF") || text.startsWith("\xFF\xFE");
}

// UTF-16 after its byte-order mark, up to a zero character.
QString wideText(const QByteArray& text)
{
    // A mark of FF FE means the low byte comes first.
    const bool little = text.startsWith("\xFF\xFE");
    QString wide;
    // Starts after the 2-byte mark and stops at a zero pair or when fewer than two bytes are left,
    // so an odd last byte is dropped.
    for (qsizetype i = 2; i + 1 < text.size() && (text[i] || text[i + 1]); i += 2) {
        const quint8 hi = quint8(text[little ? i + 1 : i]);
        const quint8 lo = quint8(text[little ? i : i + 1]);
        wide += QChar(char16_t(hi << 8 | lo));
    }
    return wide;
}

// Always big-endian behind an FE FF mark, with no terminator; the caller adds one.
QByteArray wideBytes(const QString& value)
{
    QByteArray out("\xFE\xFF");
    for (QChar c : value)
        out += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    return out;
}

// A Mac language's text: exiftool writes UTF-8 under Mac English, which no Mac script's text of
// real words is by chance.
QString macText(const QByteArray& bytes, quint16 language)
{
    // Only non-ASCII bytes that form valid UTF-8 are taken as UTF-8; pure ASCII and everything
    // else go through the language's character set.
    if (!isAscii(bytes) && bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return decoded(bytes, macCharset(language));
}

// The bytes of a text, after the length and language of a QuickTime text or the version, flags
// and language of a 3GPP one; a 3GPP text ends at its zero.
QByteArray textBytes(const QByteArray& type, const QByteArray& content)
{
    // An asset text's 6 bytes before the text are 4 of version and flags and 2 of language.
    if (isAssetText(type)) {
        QByteArray text = content.mid(6);
        // UTF-16 is not cut at its first zero byte, since its characters hold zero bytes; wideText
        // stops at a zero character instead.
        if (!startsWithByteOrderMark(text))
            if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
                text.truncate(zero);
        return text;
    }
    // A QuickTime text is a 2-byte length, a 2-byte language, then the text. A length running past
    // the content is clamped by mid.
    if (content.size() < 4)
        return {};
    const qint64 length = (quint8(content[0]) << 8) | quint8(content[1]);
    return content.mid(4, length);
}

}  // namespace

// The five 3GPP asset text types, which take the version, flags and language form.
bool isAssetText(const QByteArray& type)
{
    return type == "titl" || type == "dscp" || type == "auth" || type == "perf" || type == "cprt";
}

// The keys a user-data text box feeds; one type can feed two keys. An unknown type gives an empty
// list.
QList<QByteArray> userTextKeys(const QByteArray& type)
{
    static const QHash<QByteArray, QList<QByteArray>> keys{{signed4("nam"), {"title"}},
                                                           {signed4("ART"), {"artist"}},
                                                           {signed4("aut"), {"artist"}},
                                                           {signed4("cmt"), {"comment"}},
                                                           {signed4("des"), {"comment"}},
                                                           {signed4("inf"), {"comment"}},
                                                           {signed4("cpy"), {"copyright"}},
                                                           {signed4("day"), {"date"}},
                                                           {"titl", {"title"}},
                                                           {"dscp", {"comment", "description"}},
                                                           {"auth", {"artist", "author"}},
                                                           {"perf", {"artist"}},
                                                           {"cprt", {"copyright"}}};
    return keys.value(type);
}

// The one key an item-list box feeds; an unknown type gives an empty key.
QByteArray itemListKey(const QByteArray& type)
{
    static const QHash<QByteArray, QByteArray> keys{{signed4("nam"), "title"},     {signed4("ART"), "artist"},
                                                    {signed4("aut"), "artist"},    {signed4("cmt"), "comment"},
                                                    {signed4("des"), "comment"},   {signed4("inf"), "comment"},
                                                    {"desc", "description"},       {"cprt", "copyright"},
                                                    {signed4("cpy"), "copyright"}, {signed4("day"), "date"}};
    return keys.value(type);
}

// A QuickTime user text box can hold several records in a row, each a length, a language and a
// text. The records are used only when they fill the content exactly: lengths 5 and 3 make records
// of 9 and 7 bytes, which split 16 bytes in two, while 15 bytes come back as one record.
QList<QByteArray> userTextRecords(const QByteArray& type, const QByteArray& content)
{
    if (isAssetText(type))
        return {content};
    QList<QByteArray> out;
    qint64 at = 0;
    while (at + 4 <= content.size()) {
        const qint64 length = (quint8(content[at]) << 8) | quint8(content[at + 1]);
        if (at + 4 + length > content.size())
            break;
        out.append(content.mid(at, 4 + length));
        at += 4 + length;
    }
    return at == content.size() && !out.isEmpty() ? out : QList<QByteArray>{content};
}

// The language sits after the version and flags of an asset text, or after the length of a
// QuickTime text; too short a content gives 0.
quint16 userTextLanguage(const QByteArray& type, const QByteArray& content)
{
    const qint64 at = isAssetText(type) ? 4 : 2;
    if (content.size() < at + 2)
        return 0;
    const quint16 language = quint16(quint8(content[at]) << 8 | quint8(content[at + 1]));
    // A 3GPP language is always packed, its top bit a pad.
    return isAssetText(type) ? language & 0x7FFF : language;
}

bool isDefaultLanguageText(const QByteArray& type, const QByteArray& content)
{
    // The top bit is dropped before comparing, so 0x7FFF counts as default whether or not it was
    // set.
    const quint16 language = userTextLanguage(type, content) & 0x7FFF;
    return language == 0 || language == kUndetermined || language == kEnglish || language == 0x7FFF;
}

// The language a key's texts should be written in, where 0 means the default-language texts. It is
// 0 when the key is held elsewhere, when any of its texts is in a default language, or when its
// texts are in more than one language. When every text of the key shares one non-default language,
// that language is returned.
quint16 ownLanguage(const QList<std::pair<QByteArray, QByteArray>>& texts, const QByteArray& key, bool heldElsewhere)
{
    if (heldElsewhere)
        return 0;
    QSet<quint16> languages;
    for (const auto& [type, content] : texts) {
        if (!userTextKeys(type).contains(key))
            continue;
        if (isDefaultLanguageText(type, content))
            return 0;
        languages.insert(userTextLanguage(type, content));
    }
    return languages.size() == 1 ? *languages.cbegin() : 0;
}

// With `own` at 0, any default-language text counts as the key's own.
bool isOwnText(const QByteArray& type, const QByteArray& content, quint16 own)
{
    return own == 0 ? isDefaultLanguageText(type, content) : userTextLanguage(type, content) == own;
}

// Mac Roman bytes recoded as UTF-8.
QByteArray macRomanText(const QByteArray& bytes)
{
    return decoded(bytes, "macintosh").toUtf8();
}

// Tried in order: a byte-order mark means UTF-16; a QuickTime text under a Mac language goes
// through macText; anything else is UTF-8 when valid, otherwise Latin-1.
QString userTextValue(const QByteArray& type, const QByteArray& content)
{
    const QByteArray text = textBytes(type, content);
    if (startsWithByteOrderMark(text))
        return wideText(text);
    const quint16 language = userTextLanguage(type, content);
    // The size check keeps a content too short to hold a language, which reads as 0, from being
    // taken as a Mac text.
    if (!isAssetText(type) && content.size() >= 4 && isMacLanguage(language))
        return macText(text, language);
    return text.isValidUtf8() ? QString::fromUtf8(text) : QString::fromLatin1(text);
}

// New content for `value` in the form of `old`: UTF-16 if the old text was UTF-16, with an asset
// text keeping its old head of version, flags and language. It gives nothing when the text would
// be longer than a 16-bit length can count.
std::optional<QByteArray> userTextContent(const QByteArray& type, const QString& value, const QByteArray& old)
{
    const QByteArray oldText = textBytes(type, old);
    const bool wide = startsWithByteOrderMark(oldText);
    if (isAssetText(type)) {
        // A new asset text with no old one gets zero version and flags and the language "und".
        const QByteArray head = old.size() >= 6 ? old.left(6) : QByteArray(4, '\0') + "\x55\xC4";
        // A wide text ends with two zero bytes, a UTF-8 one with one.
        return wide ? head + wideBytes(value) + QByteArray(2, '\0') : head + value.toUtf8() + '\0';
    }
    // A new QuickTime text with no old one is written under "und".
    quint16 language = old.size() >= 4 ? userTextLanguage(type, old) : kUndetermined;
    QByteArray text = wide ? wideBytes(value) : value.toUtf8();
    if (isMacLanguage(language) && !wide) {
        // Text exiftool wrote as UTF-8 under a Mac language stays UTF-8, in "und", where every
        // reader takes it for UTF-8; Mac-encoded text stays Mac-encoded where the value can be.
        const std::optional<QByteArray> mac = encoded(value, macCharset(language));
        // The old text counts as Mac-encoded when it is ASCII or not valid UTF-8.
        const bool macEncoded = isAscii(oldText) || !oldText.isValidUtf8();
        // The Mac bytes are kept only when they decode back to exactly the value. For example, a
        // value with a Greek letter under Mac language 0 can't be encoded in the Roman set, so it
        // is written as UTF-8 under "und".
        if (macEncoded && mac && macText(*mac, language) == value)
            text = *mac;
        else
            language = kUndetermined;
    }
    // The record's length field is 16 bits.
    if (text.size() > 0xFFFF)
        return std::nullopt;
    // A big-endian length, then the language, ahead of the text.
    const char head[4] = {char(text.size() >> 8), char(text.size()), char(language >> 8), char(language)};
    return QByteArray(head, 4) + text;
}
