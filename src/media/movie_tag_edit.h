#pragma once
// A movie's tag boxes changed where they hold a tag. libavformat reads every kind of tag into one
// dictionary and writes them all back into one kind of box; a movie tagged by two tools keeps
// its user-data texts beside a key table, so the rewrite takes the boxes over from the old file
// and changes in them only the tags that changed.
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

// `boxes` (a movie's top-level "udta" and "meta" boxes, whole) with each change made in every
// place that holds the tag; a tag held nowhere goes into boxes of the kind `fresh`, made where
// the movie has none. Nothing when a text is too long for the box it goes into.
std::optional<QList<QByteArray>> editedTagBoxes(const QList<QByteArray>& boxes, const QList<TagChange>& changes,
                                                TagBoxes fresh);

// The movie at `path`, as libavformat's muxer writes it (its "moov" last), with its top-level
// "udta" and "meta" boxes replaced by `boxes`. False when the file is not laid out that way or
// can't be rewritten.
bool replaceTagBoxes(const QString& path, const QList<QByteArray>& boxes);
