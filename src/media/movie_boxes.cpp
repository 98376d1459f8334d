#include "movie_boxes.h"

#include <QHash>
#include <algorithm>

namespace {

// The box whose header is `head` (8 bytes, 16 where the size follows the type), at `at`.
std::optional<MovieBox> parseHeader(const QByteArray& head, qint64 at, qint64 limit)
{
    if (head.size() < 8)
        return std::nullopt;
    const quint32 size = be32(head, 0);
    MovieBox box{head.mid(4, 4), at, at + 8, at + qint64(size), false};
    if (size == 1) {
        if (head.size() < 16 || be64(head, 8) > quint64(limit - at))
            return std::nullopt;
        box.payload = at + 16;
        box.end = at + qint64(be64(head, 8));
        box.large = true;
    } else if (size == 0) {
        box.end = limit;
    }
    if (box.end < box.payload || box.end > limit)
        return std::nullopt;
    return box;
}

}  // namespace

quint32 be32(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint64 be64(const QByteArray& bytes, qint64 at)
{
    return quint64(be32(bytes, at)) << 32 | be32(bytes, at + 4);
}

QByteArray be32Bytes(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray be64Bytes(quint64 v)
{
    return be32Bytes(quint32(v >> 32)) + be32Bytes(quint32(v));
}

std::optional<MovieBox> boxIn(const QByteArray& bytes, qint64 at, qint64 limit)
{
    limit = std::min<qint64>(limit, bytes.size());
    if (at < 0 || at + 8 > limit)
        return std::nullopt;
    return parseHeader(bytes.mid(at, std::min<qint64>(16, limit - at)), at, limit);
}

std::optional<MovieBox> boxInFile(QFile& file, qint64 at, qint64 limit)
{
    if (at < 0 || at + 8 > limit || !file.seek(at))
        return std::nullopt;
    return parseHeader(file.read(std::min<qint64>(16, limit - at)), at, limit);
}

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

namespace {

QByteArray signed4(const char* letters)
{
    return QByteArray("\xA9") + letters;
}

}  // namespace

bool isAssetText(const QByteArray& type)
{
    return type == "titl" || type == "dscp" || type == "auth" || type == "cprt";
}

QList<QByteArray> userTextKeys(const QByteArray& type)
{
    static const QHash<QByteArray, QList<QByteArray>> keys{
        {signed4("nam"), {"title"}},          {signed4("ART"), {"artist"}},   {signed4("aut"), {"artist"}},
        {signed4("cmt"), {"comment"}},        {signed4("des"), {"comment"}},  {signed4("inf"), {"comment"}},
        {signed4("cpy"), {"copyright"}},      {signed4("day"), {"date"}},     {"titl", {"title"}},
        {"dscp", {"comment", "description"}}, {"auth", {"artist", "author"}}, {"cprt", {"copyright"}}};
    return keys.value(type);
}

bool isDefaultLanguageText(const QByteArray& type, const QByteArray& content)
{
    const qint64 at = isAssetText(type) ? 4 : 2;
    if (content.size() < at + 2)
        return true;
    const quint16 language = quint16(quint8(content[at]) << 8 | quint8(content[at + 1])) & 0x7FFF;
    return language == 0 || language == 0x55C4 || language == 0x7FFF;
}

QString userTextValue(const QByteArray& type, const QByteArray& content)
{
    QByteArray text;
    if (isAssetText(type)) {
        text = content.mid(6);
        if (text.startsWith("\xFE\xFF")) {
            QString wide;
            for (qsizetype i = 2; i + 1 < text.size() && (text[i] || text[i + 1]); i += 2)
                wide += QChar(char16_t(quint8(text[i]) << 8 | quint8(text[i + 1])));
            return wide;
        }
        if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
            text.truncate(zero);
    } else if (content.size() >= 4) {
        const qint64 length = (quint8(content[0]) << 8) | quint8(content[1]);
        text = content.mid(4, length);
    }
    return text.isValidUtf8() ? QString::fromUtf8(text) : QString::fromLatin1(text);
}
