#pragma once
// A movie's tag boxes ("udta" and "meta") parsed once, as deep as tags sit: the reader asks the
// tree what the boxes hold, and a rewrite edits the same tree and writes it back.
#include <QByteArray>
#include <QHash>
#include <QList>

// A box as far as tags need to see into it: a list of boxes (user data, a meta box whose handler
// shows where its children begin, an item list and its items) or anything else, kept as its bytes.
struct TagNode {
    QByteArray type;
    bool list = false;
    QByteArray bytes;  // a leaf, whole
    QByteArray head;   // a list's bytes before its children (a full box's version and flags)
    QList<TagNode> children;
    QByteArray tail;     // bytes after its last whole child, such as the zero that ends user data
    bool large = false;  // a list whose size is written in 64 bits, and is written back so
    qint64 length = 0;   // its size as the file held it
};

// Each of a movie box's tag boxes (whole, in file order) parsed.
QList<TagNode> tagTree(const QList<QByteArray>& boxes);
// A node's box as it is now, whole.
QByteArray serialized(const TagNode& n);

QByteArray boxBytes(const QByteArray& type, const QByteArray& content, bool large = false);
TagNode leafNode(const QByteArray& type, const QByteArray& content);
// A leaf's content, after its header.
QByteArray contentOf(const TagNode& leaf);
// The first child of the type; null where there is none.
TagNode* childOf(TagNode& n, const QByteArray& type);
const TagNode* childOf(const TagNode& n, const QByteArray& type);
// The handler of a meta box ("mdir" for an item list, "mdta" for keys).
QByteArray handlerOf(const TagNode& meta);
// The keys of a "keys" box's content by their 1-based index, as the items of its list name them.
QHash<quint32, QByteArray> keyNames(const QByteArray& content);
