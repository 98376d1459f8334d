#include "movie_boxes.h"
#include "movie_tag_boxes.h"
#include "movie_tag_tree.h"

#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/dict.h>
}

namespace {

// The tags libavformat names a user-data text by, where it reads the text at all: it reads a
// "cprt" as it reads QuickTime's texts, so a 3GPP copyright, whose version and flags it takes
// for the length, comes out empty; it reads no other 3GPP text and no ©des.
QByteArray libavName(const QByteArray& type)
{
    if (type == "desc")
        return "description";
    if (type == "cprt")
        return "copyright";
    const QList<QByteArray> keys = userTextKeys(type);
    return keys.isEmpty() || isAssetText(type) || type == QByteArray("\xA9") + "des" ? QByteArray() : keys.first();
}

// Text as libavformat keeps it: up to its first zero byte.
QByteArray cText(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// A QuickTime text as libavformat takes it in: its length, its language, its bytes, read as Mac
// Roman where the language is a Mac one.
QByteArray quickTimeText(const QByteArray& content)
{
    if (content.size() < 4)
        return {};
    const QByteArray bytes = content.mid(4, qint64(quint8(content[0])) << 8 | quint8(content[1]));
    const quint16 language = quint16(quint8(content[2]) << 8 | quint8(content[3]));
    return cText(language < 0x400 || language == 0x7FFF ? macRomanText(bytes) : bytes);
}

// A "data" box's value as libavformat reads it: integers of up to four bytes (wider ones as 0),
// a float of four as six decimals, Mac Roman and UTF-8 text; nothing for any other kind, such as
// UTF-16 text or a double.
std::optional<QByteArray> libavDataValue(const TagNode& data)
{
    const QByteArray content = contentOf(data);
    const quint32 type = be32(content, 0);
    const QByteArray bytes = content.mid(8);
    const qsizetype n = bytes.size();
    qint64 raw = 0;
    for (qsizetype i = 0; i < n && n <= 4; ++i)
        raw = raw << 8 | quint8(bytes[i]);
    switch (type) {
    case 0:
    case 3: return cText(macRomanText(bytes));
    case 1:
    case 4: return cText(bytes);
    case 21: return QByteArray::number(n >= 1 && n <= 4 ? qint64(quint64(raw) << (64 - 8 * n)) >> (64 - 8 * n) : 0);
    case 22: return QByteArray::number(quint32(raw));
    case 23:
        if (n >= 4) {
            float v;
            const quint32 bits = be32(bytes, 0);
            std::memcpy(&v, &bits, 4);
            return QByteArray::number(double(v), 'f', 6);
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

// An item's first value, whatever its language: libavformat reads no further, and nothing at all
// where the item does not begin with one.
std::optional<QByteArray> firstValue(const TagNode& item)
{
    if (!item.list || item.children.isEmpty())
        return std::nullopt;
    const TagNode& data = item.children.first();
    if (data.type != "data" || data.list || contentOf(data).size() < 8)
        return std::nullopt;
    return libavDataValue(data);
}

// What libavformat reads from the tag boxes, in file order, each tag its last value: the
// QuickTime user-data texts in any language, the items of item lists, and the items of key
// tables named by the first table it met.
struct LibavReading {
    AVDictionary** tags;
    std::optional<QHash<quint32, QByteArray>> firstKeys = std::nullopt;

    void set(const QByteArray& key, const QByteArray& value)
    {
        // Without AV_DICT_MATCH_CASE, as libavformat sets them: a key of another case is the same tag.
        av_dict_set(tags, key.constData(), value.constData(), 0);
    }

    QByteArray itemName(const TagNode& item, const QByteArray& handler) const
    {
        if (handler == "mdta")
            return firstKeys ? firstKeys->value(be32(item.type, 0)) : QByteArray();
        return item.type == QByteArray("\xA9") + "des" ? QByteArray() : itemListKey(item.type);
    }

    void meta(const TagNode& meta)
    {
        const QByteArray handler = handlerOf(meta);
        if (const TagNode* keys = childOf(meta, "keys"); handler == "mdta" && keys && !keys->list && !firstKeys)
            firstKeys = keyNames(contentOf(*keys));
        const TagNode* list = childOf(meta, "ilst");
        if (!list || (handler != "mdir" && handler != "mdta"))
            return;
        for (const TagNode& item : list->children) {
            const QByteArray name = itemName(item, handler);
            if (const std::optional<QByteArray> value = firstValue(item); value && !name.isEmpty())
                set(name, *value);
        }
    }

    void box(const TagNode& box)
    {
        if (box.type == "meta" && box.list)
            meta(box);
        if (box.type != "udta" || !box.list)
            return;
        for (const TagNode& c : box.children) {
            if (c.type == "meta" && c.list)
                meta(c);
            else if (const QByteArray name = libavName(c.type); !c.list && !name.isEmpty())
                set(name, quickTimeText(contentOf(c)));
        }
    }
};

}  // namespace

QHash<QByteArray, QByteArray> dictionaryTags(const AVDictionary* tags)
{
    QHash<QByteArray, QByteArray> out;
    for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX));)
        out.insert(e->key, e->value);
    return out;
}

QHash<QByteArray, QByteArray> libavTags(const QList<TagNode>& boxes)
{
    AVDictionary* tags = nullptr;
    LibavReading reading{&tags};
    for (const TagNode& box : boxes)
        reading.box(box);
    QHash<QByteArray, QByteArray> out = dictionaryTags(tags);
    av_dict_free(&tags);
    return out;
}

QHash<QByteArray, QByteArray> tagsAsRead(const QList<TagNode>& boxes, const MovieTagBoxes& found)
{
    AVDictionary* tags = nullptr;
    LibavReading reading{&tags};
    for (const TagNode& box : boxes)
        reading.box(box);
    mendKeyTags(&tags, found);
    mendLanguageTags(&tags, found);
    if (!found.userDescription.isEmpty() && !av_dict_get(tags, "comment", nullptr, AV_DICT_MATCH_CASE)
        && !av_dict_get(tags, "com.apple.quicktime.comment", nullptr, AV_DICT_MATCH_CASE))
        av_dict_set(&tags, "comment", found.userDescription.toUtf8().constData(), 0);
    QHash<QByteArray, QByteArray> out = dictionaryTags(tags);
    av_dict_free(&tags);
    return out;
}
