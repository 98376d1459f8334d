#include "movie_tag_boxes.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace {

// Boxes looked into are small; a larger one is damaged or not what it claims to be.
constexpr qint64 kLargestTagBox = 16 * 1024 * 1024;

quint32 be32(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint64 be64(const QByteArray& b, qint64 at)
{
    return quint64(be32(b, at)) << 32 | be32(b, at + 4);
}

struct Box {
    QByteArray type;
    qint64 payload = 0;  // offset of the content
    qint64 end = 0;      // offset just past the box
};

// The box whose header is `head` (8 bytes, 16 where the file has them) and starts at `at`;
// nothing when it doesn't fit before `limit`.
std::optional<Box> parseHeader(const QByteArray& head, qint64 at, qint64 limit)
{
    if (head.size() < 8)
        return std::nullopt;
    const quint32 size = be32(head, 0);
    Box box{head.mid(4, 4), at + 8, at + qint64(size)};
    if (size == 1) {
        if (head.size() < 16 || be64(head, 8) > quint64(limit - at))
            return std::nullopt;
        box.payload = at + 16;
        box.end = at + qint64(be64(head, 8));
    } else if (size == 0) {
        box.end = limit;
    }
    if (box.end < box.payload || box.end > limit)
        return std::nullopt;
    return box;
}

std::optional<Box> boxAt(const QByteArray& b, qint64 at, qint64 limit)
{
    if (at + 8 > limit)
        return std::nullopt;
    return parseHeader(b.mid(at, std::min<qint64>(16, limit - at)), at, limit);
}

std::optional<Box> fileBoxAt(QFile& file, qint64 at, qint64 limit)
{
    if (at + 8 > limit || !file.seek(at))
        return std::nullopt;
    return parseHeader(file.read(std::min<qint64>(16, limit - at)), at, limit);
}

// The handler type of a meta box: ISO meta boxes have a version before their children,
// QuickTime ones don't.
QByteArray metaHandler(const QByteArray& b, const Box& meta)
{
    for (qint64 skip : {0, 4}) {
        const auto hdlr = boxAt(b, meta.payload + skip, meta.end);
        if (hdlr && hdlr->type == "hdlr" && hdlr->payload + 12 <= hdlr->end)
            return b.mid(hdlr->payload + 8, 4);
    }
    return {};
}

void noteMeta(const QByteArray& b, const Box& meta, MovieTagBoxes& out)
{
    const QByteArray handler = metaHandler(b, meta);
    if (handler == "mdir")
        out.itemList = true;
    else if (handler == "mdta")
        out.keys = true;
}

// A user-data text: one or more (length, language, bytes) entries; the first is taken.
QString userDataText(const QByteArray& b, const Box& box)
{
    if (box.payload + 4 > box.end)
        return {};
    const qint64 length = (quint8(b[box.payload]) << 8) | quint8(b[box.payload + 1]);
    const QByteArray text = b.mid(box.payload + 4, std::min(length, box.end - box.payload - 4));
    return text.isValidUtf8() ? QString::fromUtf8(text) : QString::fromLatin1(text);
}

void readUserData(const QByteArray& b, const Box& udta, MovieTagBoxes& out)
{
    qint64 at = udta.payload;
    while (const auto box = boxAt(b, at, udta.end)) {
        if (box->type == "meta")
            noteMeta(b, *box, out);
        else if (quint8(box->type[0]) == 0xA9) {
            out.userData = true;
            if (box->type
                == "\xA9"
                   "des")
                out.userDescription = userDataText(b, *box);
        }
        at = box->end;
    }
}

}  // namespace

MovieTagBoxes movieTagBoxes(const QString& path)
{
    MovieTagBoxes out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const qint64 size = file.size();
    std::optional<Box> moov;
    for (qint64 at = 0; !moov;) {
        const auto box = fileBoxAt(file, at, size);
        if (!box)
            return out;
        if (box->type == "moov")
            moov = box;
        at = box->end;
    }
    qint64 at = moov->payload;
    while (const auto box = fileBoxAt(file, at, moov->end)) {
        if ((box->type == "udta" || box->type == "meta") && box->end - at <= kLargestTagBox && file.seek(at)) {
            const QByteArray bytes = file.read(box->end - at);
            if (bytes.size() == box->end - at) {
                const Box local{box->type, box->payload - at, box->end - at};
                if (box->type == "udta")
                    readUserData(bytes, local, out);
                else
                    noteMeta(bytes, local, out);
            }
        }
        at = box->end;
    }
    return out;
}
