#include "movie_tag_edit.h"
#include "movie_boxes.h"
#include "movie_tag_tree.h"

#include <QHash>
#include <algorithm>

namespace {

using Node = TagNode;

// A box whose size says it runs to the end of what holds it: nothing after it can be found.
bool runsToEnd(const Node& n)
{
    return !n.list && n.bytes.size() >= 8 && be32(n.bytes, 0) == 0;
}

// A new child of a list goes after its last one, but before one that runs to the end.
Node& appendChild(Node& list, const Node& child)
{
    const bool last = !list.children.isEmpty() && runsToEnd(list.children.last());
    const qsizetype at = list.children.size() - (last ? 1 : 0);
    list.children.insert(at, child);
    return list.children[at];
}

Node handlerBox(const QByteArray& handler)
{
    const QByteArray maker = handler == "mdir" ? QByteArray("appl") : QByteArray(4, '\0');
    return leafNode("hdlr", QByteArray(8, '\0') + handler + maker + QByteArray(8, '\0') + '\0');
}

// An item list's meta box as iTunes writes it, an ISO box with a version; a key table's as
// QuickTime writes it in the movie box, without one.
Node newMeta(const QByteArray& handler)
{
    const QByteArray version = handler == "mdir" ? QByteArray(4, '\0') : QByteArray();
    Node meta{"meta", true, {}, version, {handlerBox(handler)}, {}};
    if (handler == "mdta")
        meta.children.append(leafNode("keys", QByteArray(8, '\0')));
    meta.children.append(Node{"ilst", true, {}, {}, {}, {}});
    return meta;
}

// A QuickTime text's type: the copyright sign and three letters.
QByteArray signed4(const char* letters)
{
    return QByteArray("\xA9") + letters;
}

// Where a tag held nowhere goes in each kind of box; nothing for a tag the kind has no text for.
QList<QByteArray> textsFor(const QByteArray& key, TagBoxes kind)
{
    static const QHash<QByteArray, QList<QByteArray>> userData{{"title", {signed4("nam")}},
                                                               {"artist", {signed4("ART")}},
                                                               {"comment", {signed4("des"), signed4("cmt")}},
                                                               {"copyright", {signed4("cpy")}},
                                                               {"date", {signed4("day")}}};
    static const QHash<QByteArray, QList<QByteArray>> itemList{
        {"title", {signed4("nam")}},   {"artist", {signed4("ART")}}, {"description", {"desc"}},
        {"comment", {signed4("cmt")}}, {"copyright", {"cprt"}},      {"date", {signed4("day")}}};
    if (kind == TagBoxes::keys)
        return {};
    return (kind == TagBoxes::userData ? userData : itemList).value(key);
}

// A user-data text holding the value, in the language and encoding of the text it replaces.
std::optional<Node> userText(const QByteArray& type, const QByteArray& value, const QByteArray& old)
{
    const std::optional<QByteArray> content = userTextContent(type, QString::fromUtf8(value), old);
    if (!content)
        return std::nullopt;
    return leafNode(type, *content);
}

bool isData(const Node& c)
{
    return c.type == "data" && !c.list;
}

// A value of an item with no country and no language: the tag's own; the others are the same
// tag in other languages.
bool isDefaultData(const Node& c)
{
    return isData(c) && contentOf(c).mid(4, 4) == QByteArray(4, '\0');
}

// An item holds the tag where it has a default value, or no value at all.
bool holdsDefault(const Node& item)
{
    return std::any_of(item.children.begin(), item.children.end(), isDefaultData)
        || std::none_of(item.children.begin(), item.children.end(), isData);
}

// An item's default value as one UTF-8 "data" box, in the place of the default ones it had; its
// values in other languages stay.
void setItemValue(Node& item, const QByteArray& value)
{
    const Node data = leafNode("data", be32Bytes(1) + be32Bytes(0) + value);
    const auto first = std::find_if(item.children.begin(), item.children.end(), isDefaultData);
    const qsizetype at = first - item.children.begin();
    item.children.removeIf(isDefaultData);
    item.children.insert(std::min(at, item.children.size()), data);
}

// libavformat keeps the last item of a tag, whatever its language: an edited item goes after the
// items of the same tag that follow it holding it in other languages only, which stay as they
// were. Whether it moved.
bool moveAfterSameItems(Node& list, qsizetype at)
{
    qsizetype last = at;
    for (qsizetype j = at + 1; j < list.children.size(); ++j)
        if (const Node& c = list.children[j]; c.list && c.type == list.children[at].type && !holdsDefault(c))
            last = j;
    if (last == at)
        return false;
    list.children.move(at, last);
    return true;
}

struct Editor {
    const TagChange& change;
    bool heldInItems = false;  // an item list or key table holds the tag in the default language
    bool held = false;
    bool fits = true;

    void texts(Node& udta)
    {
        QList<std::pair<QByteArray, QByteArray>> all;
        for (const Node& c : udta.children)
            if (!c.list)
                for (const QByteArray& record : userTextRecords(c.type, contentOf(c)))
                    all.append({c.type, record});
        const quint16 own = ownLanguage(all, change.key, heldInItems);
        for (qsizetype i = 0; i < udta.children.size(); ++i) {
            Node& c = udta.children[i];
            if (c.list || !userTextKeys(c.type).contains(change.key))
                continue;
            bool edited = false;
            const QByteArray content = editedRecords(c, own, edited);
            if (!edited)
                continue;
            held = true;
            if (content.isEmpty())
                udta.children.removeAt(i--);
            else
                c = leafNode(c.type, content);
        }
    }

    // A text's records with the change made in those of its own language; the others stay as
    // they were, byte for byte. A clear takes the records of every language: a reader shows
    // another language's text where the tag's own is gone.
    QByteArray editedRecords(const Node& c, quint16 own, bool& edited)
    {
        QByteArray content;
        for (const QByteArray& record : userTextRecords(c.type, contentOf(c))) {
            if (change.value && !isOwnText(c.type, record, own)) {
                content += record;
                continue;
            }
            edited = true;
            if (!change.value)
                continue;
            if (const std::optional<Node> text = userText(c.type, *change.value, record))
                content += contentOf(*text);
            else
                fits = false;
        }
        return content;
    }

    void items(Node& meta)
    {
        Node* list = childOf(meta, "ilst");
        const QByteArray handler = handlerOf(meta);
        if (!list || (handler != "mdir" && handler != "mdta"))
            return;
        const QHash<quint32, QByteArray> keys = handler == "mdta" ? keyNames(meta) : QHash<quint32, QByteArray>();
        for (qsizetype i = 0; i < list->children.size(); ++i) {
            Node& item = list->children[i];
            if (!item.list
                || (handler == "mdta" ? keys.value(be32(item.type, 0)) : itemListKey(item.type)) != change.key)
                continue;
            // A cleared tag goes with its values in every language, which a reader would show
            // in its place.
            if (!change.value) {
                held = true;
                list->children.removeAt(i--);
                continue;
            }
            if (!holdsDefault(item))
                continue;
            held = true;
            setItemValue(item, *change.value);
            if (moveAfterSameItems(*list, i))
                --i;
        }
    }

    void box(Node& n)
    {
        if (n.type == "meta") {
            items(n);
        } else if (n.type == "udta") {
            texts(n);
            for (Node& c : n.children)
                if (c.type == "meta")
                    items(c);
        }
    }

    static QHash<quint32, QByteArray> keyNames(Node& meta);
};

// The names of a meta box's keys by their index, from its first key table.
QHash<quint32, QByteArray> Editor::keyNames(Node& meta)
{
    const Node* keys = childOf(meta, "keys");
    return ::keyNames(keys && !keys->list ? contentOf(*keys) : QByteArray());
}

// Every meta box of the tags, wherever it sits.
QList<Node*> metaBoxes(QList<Node>& boxes)
{
    QList<Node*> out;
    for (Node& n : boxes) {
        if (n.type == "meta" && n.list)
            out.append(&n);
        if (n.type == "udta" && n.list)
            for (Node& c : n.children)
                if (c.type == "meta" && c.list)
                    out.append(&c);
    }
    return out;
}

// Whether an item list or key table holds the tag in the default language, under either of its
// names: its user-data texts in another language are then not the tag's.
bool heldInItems(QList<Node>& boxes, const QByteArray& key)
{
    static const QByteArray kSpace = "com.apple.quicktime.";
    const auto plain = [](const QByteArray& name) { return name.startsWith(kSpace) ? name.mid(kSpace.size()) : name; };
    for (Node* meta : metaBoxes(boxes)) {
        const Node* list = childOf(*meta, "ilst");
        const QByteArray handler = handlerOf(*meta);
        if (!list || (handler != "mdir" && handler != "mdta"))
            continue;
        const QHash<quint32, QByteArray> keys = handler == "mdta" ? Editor::keyNames(*meta)
                                                                  : QHash<quint32, QByteArray>();
        for (const Node& item : list->children) {
            const QByteArray name = handler == "mdta" ? keys.value(be32(item.type, 0)) : itemListKey(item.type);
            if (item.list && plain(name) == plain(key)
                && std::any_of(item.children.begin(), item.children.end(), isDefaultData))
                return true;
        }
    }
    return false;
}

Node& userDataOf(QList<Node>& boxes)
{
    for (Node& n : boxes)
        if (n.type == "udta" && n.list)
            return n;
    boxes.append(Node{"udta", true, {}, {}, {}, {}});
    return boxes.last();
}

void addTexts(QList<Node>& boxes, const QList<QByteArray>& types, const QByteArray& value, bool& fits)
{
    Node& udta = userDataOf(boxes);
    for (const QByteArray& type : types) {
        if (const std::optional<Node> text = userText(type, value, {}))
            appendChild(udta, *text);
        else
            fits = false;
    }
}

void addItem(QList<Node>& boxes, const QByteArray& type, const QByteArray& value)
{
    Node* meta = nullptr;
    for (Node* m : metaBoxes(boxes))
        if (!meta && handlerOf(*m) == "mdir" && childOf(*m, "ilst"))
            meta = m;
    if (!meta) {
        meta = &appendChild(userDataOf(boxes), newMeta("mdir"));
    }
    Node item{type, true, {}, {}, {}, {}};
    setItemValue(item, value);
    appendChild(*childOf(*meta, "ilst"), item);
}

// A new key goes into the movie's first key table, named in the QuickTime namespace where every
// key of the movie is (as phones and exiftool name them). A first table without items gets its
// item list: libavformat reads only the first table's keys, and would name the items of a second
// one by them.
void addKey(QList<Node>& boxes, const QByteArray& key, const QByteArray& value)
{
    static const QByteArray kSpace = "com.apple.quicktime.";
    Node* meta = nullptr;
    bool spaced = true;
    for (Node* m : metaBoxes(boxes)) {
        if (handlerOf(*m) != "mdta" || !childOf(*m, "keys"))
            continue;
        meta = meta ? meta : m;
        for (const QByteArray& name : Editor::keyNames(*m))
            spaced = spaced && name.startsWith(kSpace);
    }
    spaced = spaced && meta;
    if (!meta) {
        boxes.append(newMeta("mdta"));
        meta = &boxes.last();
    }
    if (!childOf(*meta, "ilst"))
        appendChild(*meta, Node{"ilst", true, {}, {}, {}, {}});
    const QByteArray name = spaced && !key.startsWith(kSpace) ? kSpace + key : key;
    Node& keys = *childOf(*meta, "keys");
    const QByteArray old = contentOf(keys);
    QList<QByteArray> entries = keyEntries(old);
    // Before the first key of another namespace: libavformat reads the keys after one it skips
    // out of step, and would take the table for damaged.
    const qsizetype at = std::find_if(entries.begin(), entries.end(),
                                      [](const QByteArray& e) { return e.mid(4, 4) != "mdta"; })
                       - entries.begin();
    entries.insert(at, be32Bytes(quint32(name.size() + 8)) + "mdta" + name);
    keys = leafNode("keys", old.left(4) + be32Bytes(quint32(entries.size())) + entries.join());
    const quint32 index = quint32(at) + 1;
    Node& list = *childOf(*meta, "ilst");
    // The items of the keys after it follow them; items no key names (a damaged table) stay
    // unnamed: they move past the new key's index too, or the new key would name them and the
    // next save would change them as well.
    for (Node& later : list.children)
        if (later.list && be32(later.type, 0) >= index && be32(later.type, 0) < 0xFFFFFFFF)
            later.type = be32Bytes(be32(later.type, 0) + 1);
    Node item{be32Bytes(index), true, {}, {}, {}, {}};
    setItemValue(item, value);
    appendChild(list, item);
}

}  // namespace

std::optional<QList<QByteArray>> editedTagBoxes(QList<TagNode> nodes, const QList<TagChange>& changes, TagBoxes fresh)
{
    bool fits = true;
    for (const TagChange& change : changes) {
        Editor editor{change, heldInItems(nodes, change.key)};
        for (Node& n : nodes)
            editor.box(n);
        fits = fits && editor.fits;
        // The movie header holds the creation time; it is a tag only where the movie made it one.
        if (editor.held || !change.value || change.key == "creation_time")
            continue;
        const QList<QByteArray> texts = textsFor(change.key, fresh);
        if (texts.isEmpty())
            addKey(nodes, change.key, *change.value);
        else if (fresh == TagBoxes::userData)
            addTexts(nodes, texts, *change.value, fits);
        else
            addItem(nodes, texts.first(), *change.value);
    }
    if (!fits)
        return std::nullopt;
    QList<QByteArray> out;
    for (const Node& n : nodes)
        out.append(serialized(n));
    return out;
}
