#pragma once
// Where a QuickTime or MPEG-4 movie keeps its descriptive tags. libavformat hands every kind of
// tag over as one dictionary and its muxer writes them all into one kind of box, so a rewrite
// asks the file itself which boxes it used.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

struct AVDictionary;

struct MovieTagBoxes {
    bool itemList = false;    // an iTunes item list (meta handler "mdir")
    bool keys = false;        // QuickTime metadata keys (meta handler "mdta")
    bool userData = false;    // QuickTime user-data texts (©nam, ©ART, ©cpy...)
    QString userDescription;  // the ©des text, which libavformat does not read
    // Every key table's tags in file order, each its key and its value as libavformat gives one,
    // and every key the tables name.
    int keyTables = 0;
    QList<std::pair<QByteArray, QByteArray>> keyTags;
    QSet<QByteArray> keyNames;
};

// The movie's top-level "moov" box looked through; nothing found when the file has none or
// can't be read.
MovieTagBoxes movieTagBoxes(const QString& path);

// Whether every key table of the file can hold the keys it counts. libavformat allocates room for
// the count it is told before it reads the first key, so a damaged count must be refused before
// the file reaches it.
bool keyTablesFit(const QString& path);

// The movie's top-level "udta" and "meta" boxes (within "moov") as the file holds them, whole and
// in file order; nothing when the file has no "moov" or one of them can't be read.
std::optional<QList<QByteArray>> movieTagBoxBytes(const QString& path);

// libavformat reads only the first key table of a movie and gives the items of any later one
// the first table's keys (a movie tagged by two tools can have its keywords read as its title).
// With more than one table, every key's tag is set here from the tables as the file holds them.
void mendKeyTags(AVDictionary** tags, const MovieTagBoxes& boxes);
