/*
 * Parses a movie's tag boxes into TagNode trees and writes them back. User data, item lists, their
 * items and meta boxes become lists of parsed children. Any other box, or one whose header does
 * not span exactly its bytes, stays a leaf kept as its bytes. serialized rebuilds each list from
 * head, children and tail, so an edited child resizes every enclosing box, while leaves come back
 * byte for byte.
 */
#include "movie_tag_tree.h"
#include "movie_boxes.h"

namespace {

// Declared ahead because readChildren and parsed call each other.
TagNode parsed(const QByteArray& box, bool item);

// The boxes of `content` from `from` on; what follows the last whole one is the tail.
void readChildren(TagNode& n, const QByteArray& content, qint64 from, bool items)
{
    qint64 at = from;
    // Stops where boxIn finds no whole box; everything from there on goes into tail unchanged.
    while (const auto box = boxIn(content, at, content.size())) {
        n.children.append(parsed(content.mid(at, box->end - at), items));
        at = box->end;
    }
    n.tail = content.mid(at);
}

// A box as the movie reader reads it, whatever the width of its size.
TagNode parsed(const QByteArray& box, bool item)
{
    TagNode n{box.mid(4, 4), false, box, {}, {}, {}, false, box.size()};
    const auto head = boxIn(box, 0, box.size());
    // A box whose header doesn't end exactly at its last byte stays a leaf, written back as read.
    if (!head || head->end != box.size())
        return n;
    n.large = head->large;
    const QByteArray content = box.mid(head->payload);
    // Items of an item list become lists too, so their data boxes are reached; only ilst passes
    // items, so the items' own children are parsed with false.
    if (n.type == "udta" || n.type == "ilst" || item) {
        n.list = true;
        readChildren(n, content, 0, n.type == "ilst");
    } else if (n.type == "meta") {
        const std::optional<qint64> children = metaChildren(box, *head);
        if (!children)
            return n;
        n.list = true;
        // metaChildren's offset counts from the box start, so the payload offset is taken off.
        n.head = content.left(*children - head->payload);
        readChildren(n, content, *children - head->payload, false);
    }
    return n;
}

}  // namespace

QList<TagNode> tagTree(const QList<QByteArray>& boxes)
{
    QList<TagNode> out;
    for (const QByteArray& b : boxes)
        out.append(parsed(b, false));
    return out;
}

QByteArray serialized(const TagNode& n)
{
    if (!n.list)
        return n.bytes;
    QByteArray content = n.head;
    for (const TagNode& c : n.children)
        content += serialized(c);
    return boxBytes(n.type, content + n.tail, n.large);
}

QByteArray boxBytes(const QByteArray& type, const QByteArray& content, bool large)
{
    // 10 bytes of content make an 18-byte box, or 26 bytes with the 64-bit size after a 32-bit
    // field of 1.
    if (large)
        return be32Bytes(1) + type + be64Bytes(quint64(content.size() + 16)) + content;
    return be32Bytes(quint32(content.size() + 8)) + type + content;
}

TagNode leafNode(const QByteArray& type, const QByteArray& content)
{
    const QByteArray bytes = boxBytes(type, content);
    return TagNode{type, false, bytes, {}, {}, {}, false, bytes.size()};
}

QByteArray contentOf(const TagNode& leaf)
{
    const auto box = boxIn(leaf.bytes, 0, leaf.bytes.size());
    return box ? leaf.bytes.mid(box->payload) : QByteArray();
}

TagNode* childOf(TagNode& n, const QByteArray& type)
{
    for (TagNode& c : n.children)
        if (c.type == type)
            return &c;
    return nullptr;
}

const TagNode* childOf(const TagNode& n, const QByteArray& type)
{
    for (const TagNode& c : n.children)
        if (c.type == type)
            return &c;
    return nullptr;
}

QByteArray handlerOf(const TagNode& meta)
{
    const TagNode* hdlr = childOf(meta, "hdlr");
    // Bytes 8 to 11 of hdlr's content; no hdlr, or one parsed as a list, gives an empty handler.
    return hdlr && !hdlr->list ? contentOf(*hdlr).mid(8, 4) : QByteArray();
}

QHash<quint32, QByteArray> keyNames(const QByteArray& content)
{
    QHash<quint32, QByteArray> names;
    const QList<QByteArray> entries = keyEntries(content);
    for (qsizetype i = 0; i < entries.size(); ++i)
        names.insert(quint32(i) + 1, entries[i].mid(8));
    return names;
}
