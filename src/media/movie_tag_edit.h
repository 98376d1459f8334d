#pragma once
// A movie's tag boxes changed where they hold a tag. A movie tagged by two tools keeps its
// user-data texts beside a key table, and texts in other languages beside the default one, so
// the rewrite takes the boxes over from the old file and changes in them only the default-language
// entries of the tags that changed.
#include "movie_tag_tree.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The kind of box a movie keeps its tags in: an iTunes item list, QuickTime user-data texts, or
// QuickTime metadata keys, which hold any tag.
enum class TagBoxes { itemList, userData, keys };

// A tag as libavformat names it ("title", "com.apple.quicktime.title") set to a new value, or
// removed.
struct TagChange {
    QByteArray key;
    std::optional<QByteArray> value;
};

// The movie box's "udta" and "meta" boxes (`boxes`, parsed by tagTree) with each change made in
// every place that holds the tag, each whole in its place in the list; a tag held nowhere goes
// into boxes of the kind `fresh`, made after them where the movie has none. Nothing when a text
// is too long for the box it goes into.
std::optional<QList<QByteArray>> editedTagBoxes(QList<TagNode> boxes, const QList<TagChange>& changes, TagBoxes fresh);
