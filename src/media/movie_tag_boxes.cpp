#include "movie_tag_boxes.h"
#include "movie_boxes.h"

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

// The handler type of a meta box: ISO meta boxes have a version before their children,
// QuickTime ones don't.
QByteArray metaHandler(const QByteArray& b, const Box& meta)
{
    for (qint64 skip : {0, 4}) {
        const auto hdlr = boxIn(b, meta.payload + skip, meta.end);
        if (hdlr && hdlr->type == "hdlr" && hdlr->payload + 12 <= hdlr->end)
            return b.mid(hdlr->payload + 8, 4);
    }
    return {};
}

// The keys of a "keys" box, 1-based as the item list refers to them: each entry its size, its
// namespace and its name.
QHash<quint32, QByteArray> keysOf(const QByteArray& b, const Box& keys)
{
    QHash<quint32, QByteArray> out;
    if (keys.payload + 8 > keys.end)
        return out;
    const quint32 count = be32(b, keys.payload + 4);
    qint64 at = keys.payload + 8;
    for (quint32 i = 1; i <= count && at + 8 <= keys.end; ++i) {
        const qint64 size = be32(b, at);
        if (size < 8 || at + size > keys.end)
            break;
        out.insert(i, b.mid(at + 8, size - 8));
        at += size;
    }
    return out;
}

// A "data" box's value as libavformat gives it: text, integers and floats as their decimal text,
// any other kind as its bytes.
QByteArray dataValue(const QByteArray& b, const Box& data)
{
    if (data.payload + 8 > data.end)
        return {};
    const quint32 type = be32(b, data.payload) & 0xFFFFFF;
    const QByteArray bytes = b.mid(data.payload + 8, data.end - data.payload - 8);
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

QByteArray plainName(const QByteArray& key)
{
    static const QByteArray kSpace = "com.apple.quicktime.";
    return key.startsWith(kSpace) ? key.mid(kSpace.size()) : key;
}

// A value of an item with no country and no language: the tag's own.
bool isDefaultValue(const QByteArray& b, const Box& data)
{
    return data.type == "data" && data.payload + 8 <= data.end && be32(b, data.payload + 4) == 0;
}

// The tags of a key table: each item of the list is named by its key's index.
void readKeyTable(const QByteArray& b, const Box& meta, MovieTagBoxes& out)
{
    std::optional<Box> keys, list;
    for (qint64 skip : {0, 4}) {
        qint64 at = meta.payload + skip;
        while (const auto box = boxIn(b, at, meta.end)) {
            if (box->type == "keys")
                keys = box;
            else if (box->type == "ilst")
                list = box;
            at = box->end;
        }
        if (keys)
            break;
    }
    if (!keys)
        return;
    ++out.keyTables;
    const QHash<quint32, QByteArray> names = keysOf(b, *keys);
    for (const QByteArray& name : names)
        out.keyNames.insert(name);
    for (qint64 at = list ? list->payload : 0; list && at < list->end;) {
        const auto item = boxIn(b, at, list->end);
        if (!item)
            break;
        const QByteArray name = names.value(be32(b, at + 4));
        // Each value of the item: the default one (no country, no language) is the tag's; the
        // others are the same tag in other languages.
        qint64 in = item->payload;
        while (const auto data = boxIn(b, in, item->end)) {
            in = data->end;
            if (data->type != "data" || data->payload + 8 > data->end || name.isEmpty())
                continue;
            if (isDefaultValue(b, *data)) {
                out.keyTags.append({name, dataValue(b, *data)});
                out.itemKeys.insert(plainName(name));
                if (!out.itemValues.contains(plainName(name)))
                    out.itemValues.insert(plainName(name), dataValue(b, *data));
            } else {
                out.otherLanguages = true;
            }
        }
        at = item->end;
    }
}

// The tags an item list holds in the default language.
void readItemList(const QByteArray& b, const Box& meta, MovieTagBoxes& out)
{
    for (qint64 skip : {0, 4}) {
        qint64 at = meta.payload + skip;
        while (const auto list = boxIn(b, at, meta.end)) {
            at = list->end;
            if (list->type != "ilst")
                continue;
            qint64 in = list->payload;
            while (const auto item = boxIn(b, in, list->end)) {
                in = item->end;
                const QByteArray key = itemListKey(item->type);
                qint64 d = item->payload;
                while (const auto data = boxIn(b, d, item->end)) {
                    d = data->end;
                    if (!key.isEmpty() && isDefaultValue(b, *data)) {
                        out.itemKeys.insert(key);
                        if (!out.itemValues.contains(key))
                            out.itemValues.insert(key, dataValue(b, *data));
                    }
                }
            }
            return;
        }
    }
}

void noteMeta(const QByteArray& b, const Box& meta, MovieTagBoxes& out)
{
    const QByteArray handler = metaHandler(b, meta);
    if (handler == "mdir") {
        out.itemList = true;
        readItemList(b, meta, out);
    } else if (handler == "mdta") {
        out.keys = true;
        readKeyTable(b, meta, out);
    }
}

using UserTexts = QList<std::pair<QByteArray, QByteArray>>;

// The user-data texts, each its type and content, and whether QuickTime's are there.
void readUserData(const QByteArray& b, const Box& udta, MovieTagBoxes& out, UserTexts& texts)
{
    qint64 at = udta.payload;
    while (const auto box = boxIn(b, at, udta.end)) {
        if (box->type == "meta")
            noteMeta(b, *box, out);
        else if (quint8(box->type[0]) == 0xA9)
            out.userData = true;
        if (!userTextKeys(box->type).isEmpty())
            texts.append({box->type, b.mid(box->payload, box->end - box->payload)});
        at = box->end;
    }
}

// Each tag's text in its own language, where libavformat reads none or may read another
// language's (it keeps the last of any), once the boxes that may hold the tag too are known.
void takeUserTexts(const UserTexts& texts, MovieTagBoxes& out)
{
    QSet<QByteArray> owned;
    for (const auto& [type, content] : texts) {
        const QByteArray key = userTextKeys(type).first();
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

MovieTagBoxes movieTagBoxes(const QString& path)
{
    MovieTagBoxes out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const std::optional<Box> moov = moovOf(file);
    if (!moov)
        return out;
    UserTexts texts;
    qint64 at = moov->payload;
    while (const auto box = boxInFile(file, at, moov->end)) {
        if ((box->type == "udta" || box->type == "meta") && box->end - at <= kLargestTagBox && file.seek(at)) {
            const QByteArray bytes = file.read(box->end - at);
            if (bytes.size() == box->end - at) {
                const Box local{box->type, 0, box->payload - at, box->end - at, box->large};
                if (box->type == "udta")
                    readUserData(bytes, local, out, texts);
                else
                    noteMeta(bytes, local, out);
            }
        }
        at = box->end;
    }
    takeUserTexts(texts, out);
    return out;
}

namespace {

// Boxes libavformat reads as lists of boxes, where it would meet a key table.
bool listsBoxes(const QByteArray& type)
{
    static const QSet<QByteArray> lists{"moov", "trak", "mdia", "minf", "stbl", "udta", "ilst", "edts", "dinf", "tref",
                                        "mvex", "moof", "traf", "wave", "clip", "matt", "tapt", "sinf", "schi"};
    return lists.contains(type);
}

// Where libavformat begins reading a meta box's children: at the first "hdlr" it finds word by
// word, read in pieces because a damaged box may claim the whole file.
std::optional<qint64> metaChildrenAt(QFile& file, const Box& meta)
{
    constexpr qint64 kPiece = 64 * 1024;
    for (qint64 at = meta.payload; at + 4 <= meta.end && file.seek(at);) {
        const QByteArray piece = file.read(std::min(kPiece, meta.end - at));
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
bool keyCountFits(QFile& file, const Box& keys)
{
    if (keys.end - keys.payload < 8 || !file.seek(keys.payload))
        return true;
    const QByteArray head = file.read(8);
    return head.size() < 8 || qint64(be32(head, 4)) <= (keys.end - keys.payload - 8) / 8;
}

bool keyTablesFitIn(QFile& file, qint64 at, qint64 limit, int depth)
{
    if (depth > 16)
        return true;
    while (const auto box = boxInFile(file, at, limit)) {
        if (box->type == "keys" && !keyCountFits(file, *box))
            return false;
        if (box->type == "meta") {
            const std::optional<qint64> children = metaChildrenAt(file, *box);
            if (children && !keyTablesFitIn(file, *children, box->end, depth + 1))
                return false;
        } else if (listsBoxes(box->type) && !keyTablesFitIn(file, box->payload, box->end, depth + 1)) {
            return false;
        }
        if (box->end <= at)
            break;
        at = box->end;
    }
    return true;
}

}  // namespace

bool keyTablesFit(const QString& path)
{
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || keyTablesFitIn(file, 0, file.size(), 0);
}

void mendKeyTags(AVDictionary** tags, const MovieTagBoxes& boxes)
{
    if (boxes.keyTables < 2 && !(boxes.keyTables && boxes.otherLanguages))
        return;
    // What libavformat put under any of these keys may belong to another one: all are set anew.
    for (const QByteArray& key : boxes.keyNames)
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
    // What libavformat put under such a tag may be another language's text read last.
    for (const QByteArray& key : boxes.otherLanguageOnly) {
        const auto item = boxes.itemValues.constFind(key);
        av_dict_set(tags, key.constData(), item == boxes.itemValues.cend() ? nullptr : item->constData(),
                    AV_DICT_MATCH_CASE);
    }
    for (auto it = boxes.userTexts.cbegin(); it != boxes.userTexts.cend(); ++it) {
        const QByteArray value = it.value().toUtf8();
        if (!it.key().startsWith("asset:")) {
            av_dict_set(tags, it.key().constData(), value.constData(), AV_DICT_MATCH_CASE);
            continue;
        }
        const QByteArray key = it.key().mid(6);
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
