#include "movie_boxes.h"
#include "movie_tag_boxes.h"
#include "movie_tag_tree.h"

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

// A QuickTime text as libavformat takes it in: its length, its language, its bytes. Which script
// it decodes them in does not matter: the reader's mend replaces every text libavformat reads but
// a 3GPP copyright, which is empty.
QByteArray quickTimeText(const QByteArray& content)
{
    if (content.size() < 4)
        return {};
    return content.mid(4, qint64(quint8(content[0])) << 8 | quint8(content[1]));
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
    return dataValue(data);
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
    QHash<QByteArray, QByteArray> out;
    for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX));)
        out.insert(e->key, e->value);
    av_dict_free(&tags);
    return out;
}
