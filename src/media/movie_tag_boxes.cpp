#include "movie_tag_boxes.h"
#include "movie_boxes.h"
#include "movie_tag_tree.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// Boxes looked into are small; a larger one is damaged or not what it claims to be.
constexpr qint64 kLargestTagBox = 16 * 1024 * 1024;

using Box = MovieBox;

QByteArray plainName(const QByteArray& key)
{
    static const QByteArray kSpace = "com.apple.quicktime.";
    return key.startsWith(kSpace) ? key.mid(kSpace.size()) : key;
}

// A value of an item with no country and no language: the tag's own.
bool isDefaultValue(const TagNode& data)
{
    return data.type == "data" && !data.list && contentOf(data).size() >= 8 && be32(contentOf(data), 4) == 0;
}

// The tags of a key table: each item of the list is named by its key's index.
void readKeyTable(const TagNode& meta, MovieTagBoxes& out)
{
    const TagNode* keys = nullptr;
    const TagNode* list = nullptr;
    for (const TagNode& c : meta.children) {
        if (c.type == "keys")
            keys = &c;
        else if (c.type == "ilst")
            list = &c;
    }
    if (!keys)
        return;
    ++out.keyTables;
    const QHash<quint32, QByteArray> names = keyNames(contentOf(*keys));
    for (const QByteArray& name : names)
        out.keyNames.insert(name);
    for (const TagNode& item : list ? list->children : QList<TagNode>()) {
        const QByteArray name = names.value(be32(item.type, 0));
        // Each value of the item: the default one (no country, no language) is the tag's; the
        // others are the same tag in other languages.
        for (const TagNode& data : item.children) {
            if (data.type != "data" || data.list || contentOf(data).size() < 8 || name.isEmpty())
                continue;
            ++out.versions[plainName(name)];
            if (isDefaultValue(data)) {
                out.keyTags.append({name, dataValue(data)});
                out.itemKeys.insert(plainName(name));
                if (!out.itemValues.contains(plainName(name)))
                    out.itemValues.insert(plainName(name), dataValue(data));
            } else {
                out.otherLanguages = true;
            }
        }
    }
}

// The tags an item list holds in the default language.
void readItemList(const TagNode& meta, MovieTagBoxes& out)
{
    const TagNode* list = childOf(meta, "ilst");
    for (const TagNode& item : list ? list->children : QList<TagNode>()) {
        const QByteArray key = itemListKey(item.type);
        for (const TagNode& data : item.children) {
            if (key.isEmpty() || data.type != "data" || data.list || contentOf(data).size() < 8)
                continue;
            ++out.versions[key];
            if (!isDefaultValue(data)) {
                out.itemOtherLanguages.insert(key);
                continue;
            }
            out.itemKeys.insert(key);
            if (!out.itemValues.contains(key))
                out.itemValues.insert(key, dataValue(data));
        }
    }
}

void noteMeta(const TagNode& meta, MovieTagBoxes& out)
{
    if (!meta.list)
        return;
    const QByteArray handler = handlerOf(meta);
    if (handler == "mdir") {
        out.itemList = true;
        readItemList(meta, out);
    } else if (handler == "mdta") {
        out.keys = true;
        readKeyTable(meta, out);
    }
}

using UserTexts = QList<std::pair<QByteArray, QByteArray>>;

// The user-data texts, each its type and content, and whether QuickTime's are there.
void readUserData(const TagNode& udta, MovieTagBoxes& out, UserTexts& texts)
{
    for (const TagNode& box : udta.children) {
        if (box.type == "meta")
            noteMeta(box, out);
        else if (quint8(box.type[0]) == 0xA9)
            out.userData = true;
        if (!userTextKeys(box.type).isEmpty() && !box.list)
            for (const QByteArray& record : userTextRecords(box.type, contentOf(box)))
                texts.append({box.type, record});
    }
}

// Each tag's text in its own language, where libavformat reads none or may read another
// language's (it keeps the last of any), once the boxes that may hold the tag too are known.
void takeUserTexts(const UserTexts& texts, MovieTagBoxes& out)
{
    QSet<QByteArray> owned;
    for (const auto& [type, content] : texts) {
        const QByteArray key = userTextKeys(type).first();
        ++out.versions[key];
        if (!isDefaultLanguageText(type, content))
            out.otherLanguages = true;
        const bool own = isOwnText(type, content, ownLanguage(texts, key, out.itemKeys.contains(key)));
        const bool description = type == QByteArray("\xA9") + "des";
        const bool readByLibav = !isAssetText(type) && !description;
        if (readByLibav)
            (own ? owned : out.otherLanguageOnly).insert(key);
        if (!own)
            continue;
        const QString value = userTextValue(type, content);
        if (description) {
            if (out.userDescription.isEmpty())
                out.userDescription = value;
            continue;
        }
        const QByteArray name = readByLibav ? key : "asset:" + key;
        if (!out.userTexts.contains(name))
            out.userTexts.insert(name, value);
    }
    out.otherLanguageOnly -= owned;
}

}  // namespace

QByteArray dataValue(const TagNode& data)
{
    const QByteArray content = contentOf(data);
    if (content.size() < 8)
        return {};
    const quint32 type = be32(content, 0) & 0xFFFFFF;
    const QByteArray bytes = content.mid(8);
    const qsizetype n = bytes.size();
    quint64 raw = 0;
    for (char c : bytes)
        raw = raw << 8 | quint8(c);
    switch (type) {
    case 2: {  // UTF-16, big-endian
        QString text;
        for (qsizetype i = 0; i + 1 < n; i += 2)
            text += QChar(char16_t(quint8(bytes[i]) << 8 | quint8(bytes[i + 1])));
        return text.toUtf8();
    }
    case 21:
        if (n >= 1 && n <= 8)  // sign-extended from its own width
            return QByteArray::number(qint64(raw << (64 - 8 * n)) >> (64 - 8 * n));
        break;
    case 22:
        if (n >= 1 && n <= 8)
            return QByteArray::number(raw);
        break;
    case 23:
        if (n == 4) {
            const quint32 bits = quint32(raw);
            float v;
            std::memcpy(&v, &bits, 4);
            return QByteArray::number(double(v), 'g', 9);
        }
        break;
    case 24:
        if (n == 8) {
            double v;
            std::memcpy(&v, &raw, 8);
            return QByteArray::number(v, 'g', 17);
        }
        break;
    }
    return bytes;
}

MovieTagBoxes movieTagBoxes(const QList<TagNode>& boxes)
{
    MovieTagBoxes out;
    UserTexts texts;
    for (const TagNode& box : boxes) {
        if (box.length > kLargestTagBox)
            continue;
        if (box.type == "udta" && box.list)
            readUserData(box, out, texts);
        else if (box.type == "meta")
            noteMeta(box, out);
    }
    takeUserTexts(texts, out);
    return out;
}

MovieTagBoxes movieTagBoxes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<Box> moov = moovOf(file);
    if (!moov)
        return {};
    QList<QByteArray> boxes;
    for (qint64 at = moov->payload; const auto box = boxInFile(file, at, moov->end);) {
        if ((box->type == "udta" || box->type == "meta") && box->end - at <= kLargestTagBox && file.seek(at))
            if (QByteArray bytes = file.read(box->end - at); bytes.size() == box->end - at)
                boxes.append(bytes);
        at = box->end;
    }
    return movieTagBoxes(tagTree(boxes));
}

namespace {

// Boxes libavformat reads as lists of boxes, where it would meet a key table.
bool listsBoxes(const QByteArray& type)
{
    static const QSet<QByteArray> lists{"moov", "trak", "mdia", "minf", "stbl", "udta", "ilst", "edts", "dinf", "tref",
                                        "mvex", "moof", "traf", "wave", "clip", "matt", "tapt", "sinf", "schi"};
    return lists.contains(type);
}

// The file's bytes, those of one box read whole before (`held`, from `heldAt`) taken from
// memory rather than read again.
struct FileBytes {
    QFile& file;
    qint64 heldAt = 0;
    const QByteArray& held;

    QByteArray read(qint64 at, qint64 length)
    {
        if (at >= heldAt && at + length <= heldAt + held.size())
            return held.mid(at - heldAt, length);
        return file.seek(at) ? file.read(length) : QByteArray();
    }
    std::optional<Box> box(qint64 at, qint64 limit)
    {
        if (at < 0 || at + 8 > limit)
            return std::nullopt;
        return boxFromHeader(read(at, std::min<qint64>(16, limit - at)), at, limit);
    }
};

// Where libavformat begins reading a meta box's children, which is not always where they begin
// (metaChildren in movie_boxes.h): at the first "hdlr" it finds word by word, read in pieces
// because a damaged box may claim the whole file.
std::optional<qint64> libavMetaChildren(FileBytes& bytes, const Box& meta)
{
    constexpr qint64 kPiece = 64 * 1024;
    for (qint64 at = meta.payload; at + 4 <= meta.end;) {
        const QByteArray piece = bytes.read(at, std::min(kPiece, meta.end - at));
        const qint64 words = piece.size() / 4;
        for (qint64 i = 0; i < words; ++i)
            if (piece.mid(i * 4, 4) == "hdlr")
                return at + i * 4 - 4;
        if (words == 0)
            break;
        at += words * 4;
    }
    return std::nullopt;
}

// Each key takes at least its size and namespace, eight bytes.
bool keyCountFits(FileBytes& bytes, const Box& keys)
{
    if (keys.end - keys.payload < 8)
        return true;
    const QByteArray head = bytes.read(keys.payload, 8);
    return head.size() < 8 || qint64(be32(head, 4)) <= (keys.end - keys.payload - 8) / 8;
}

bool keyTablesFitIn(FileBytes& bytes, qint64 at, qint64 limit, int depth);

bool keyTablesFitIn(FileBytes& bytes, const Box& box, int depth)
{
    if (box.type == "keys" && !keyCountFits(bytes, box))
        return false;
    if (box.type == "meta") {
        const std::optional<qint64> children = libavMetaChildren(bytes, box);
        return !children || keyTablesFitIn(bytes, *children, box.end, depth + 1);
    }
    return !listsBoxes(box.type) || keyTablesFitIn(bytes, box.payload, box.end, depth + 1);
}

bool keyTablesFitIn(FileBytes& bytes, qint64 at, qint64 limit, int depth)
{
    if (depth > 16)
        return true;
    while (const auto box = bytes.box(at, limit)) {
        if (!keyTablesFitIn(bytes, *box, depth))
            return false;
        at = box->end;
    }
    return true;
}

template <typename Keys> QList<QByteArray> sorted(const Keys& keys)
{
    QList<QByteArray> out(keys.begin(), keys.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

bool keyTablesFit(QFile& file, const QList<MovieBox>& top, const MovieBox& held, const QByteArray& heldBytes)
{
    FileBytes bytes{file, held.start, heldBytes};
    return std::all_of(top.begin(), top.end(), [&](const Box& box) { return keyTablesFitIn(bytes, box, 0); });
}

bool keyTablesFit(const QString& path)
{
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || keyTablesFit(file, topLevelBoxes(file), {}, {});
}

void mendKeyTags(AVDictionary** tags, const MovieTagBoxes& boxes)
{
    if (boxes.keyTables < 2 && !(boxes.keyTables && boxes.otherLanguages))
        return;
    // What libavformat put under any of these keys may belong to another one: all are set anew.
    for (const QByteArray& key : sorted(boxes.keyNames))
        av_dict_set(tags, key.constData(), nullptr, AV_DICT_MATCH_CASE);
    for (const auto& [key, value] : boxes.keyTags)
        av_dict_set(tags, key.constData(), value.constData(), AV_DICT_MATCH_CASE);
}

void mendLanguageTags(AVDictionary** tags, const MovieTagBoxes& boxes)
{
    // libavformat gives a 3GPP copyright it can't read as an empty text: that holds nothing.
    const auto held = [tags](const QByteArray& key) {
        for (const QByteArray& name : {key, "com.apple.quicktime." + key})
            if (const AVDictionaryEntry* e = av_dict_get(*tags, name.constData(), nullptr, AV_DICT_MATCH_CASE);
                e && e->value && *e->value)
                return true;
        return false;
    };
    // What libavformat put under such a tag may be another language's text read last. Each set
    // moves its tag to the dictionary's end, so the tags are set in one order, whatever the hash
    // order of the sets: a launch must read what the last one read.
    for (const QByteArray& key : sorted(boxes.otherLanguageOnly)) {
        const auto item = boxes.itemValues.constFind(key);
        av_dict_set(tags, key.constData(), item == boxes.itemValues.cend() ? nullptr : item->constData(),
                    AV_DICT_MATCH_CASE);
    }
    // libavformat keeps the last item of a tag, which may be another language's value.
    for (const QByteArray& key : sorted(boxes.itemOtherLanguages))
        if (const auto item = boxes.itemValues.constFind(key); item != boxes.itemValues.cend())
            av_dict_set(tags, key.constData(), item->constData(), AV_DICT_MATCH_CASE);
    for (const QByteArray& name : sorted(boxes.userTexts.keys())) {
        const QByteArray value = boxes.userTexts.value(name).toUtf8();
        if (!name.startsWith("asset:")) {
            av_dict_set(tags, name.constData(), value.constData(), AV_DICT_MATCH_CASE);
            continue;
        }
        const QByteArray key = name.mid(6);
        const QByteArray alias = key == "comment" ? "description" : key == "artist" ? "author" : QByteArray();
        if (!held(key) && (alias.isEmpty() || !held(alias)))
            av_dict_set(tags, key.constData(), value.constData(), AV_DICT_MATCH_CASE);
    }
}

AVFormatContext* openMovieFile(const QString& path, const AVIOInterruptCB* interrupt)
{
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    if (interrupt)
        raw->interrupt_callback = *interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    return opened < 0 ? nullptr : raw;  // avformat_open_input frees the context on failure
}
