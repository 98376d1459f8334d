#pragma once
// Where a QuickTime or MPEG-4 movie keeps its descriptive tags. libavformat hands every kind of
// tag over as one dictionary, in whichever language it met last, so the reader and a rewrite ask
// the file itself which boxes it used and what they hold in the default language.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

class QFile;
struct MovieBox;
struct TagNode;
struct AVDictionary;
struct AVFormatContext;
struct AVIOInterruptCB;

// The movie opened by libavformat as a file and nothing else (a playlist disguised as a movie
// must not reach other protocols), stopped by `interrupt` where given; null when it can't be.
AVFormatContext* openMovieFile(const QString& path, const AVIOInterruptCB* interrupt = nullptr);

struct MovieTagBoxes {
    bool itemList = false;    // an iTunes item list (meta handler "mdir")
    bool keys = false;        // QuickTime metadata keys (meta handler "mdta")
    bool userData = false;    // QuickTime user-data texts (©nam, ©ART, ©cpy...)
    QString userDescription;  // the ©des text, which libavformat does not read
    // The user-data text of each tag in its own language (ownLanguage in movie_boxes.h), by
    // libavformat's name; the 3GPP texts (which libavformat does not read in a QuickTime movie)
    // as "asset:" and the name.
    QHash<QByteArray, QString> userTexts;
    // The tags whose QuickTime user-data texts (which libavformat reads) are all in other
    // languages, none of them the tag's own.
    QSet<QByteArray> otherLanguageOnly;
    // The tags an item list or key table holds in the default language, by their plain names,
    // each with its first value there.
    QSet<QByteArray> itemKeys;
    QHash<QByteArray, QByteArray> itemValues;
    bool otherLanguages = false;          // a text or key is held in another language as well
    QSet<QByteArray> itemOtherLanguages;  // the tags an item list holds in another language
    // Every key table's tags in file order, each its key and its value as libavformat gives one,
    // and every key the tables name.
    // How many texts and values each tag has in any language, by its plain name (a text standing
    // for two tags counted under its own): all of them go when the tag is cleared.
    QHash<QByteArray, int> versions;
    int keyTables = 0;
    QList<std::pair<QByteArray, QByteArray>> keyTags;
    QSet<QByteArray> keyNames;
};

// A "data" box's value as libavformat gives it: text, integers and floats as their decimal text,
// any other kind as its bytes.
QByteArray dataValue(const TagNode& data);

// The movie's top-level "moov" box looked through; nothing found when the file has none or
// can't be read.
MovieTagBoxes movieTagBoxes(const QString& path);
// The same of the movie box's "udta" and "meta" boxes, parsed by tagTree.
MovieTagBoxes movieTagBoxes(const QList<TagNode>& boxes);

// Whether every key table of the file can hold the keys it counts. libavformat allocates room for
// the count it is told before it reads the first key, so a damaged count must be refused before
// the file reaches it.
bool keyTablesFit(const QString& path);
// The same of a file whose top-level boxes are read (`top`), one of which (`held`) is in memory
// whole as `heldBytes`, where it is looked into rather than read again.
bool keyTablesFit(QFile& file, const QList<MovieBox>& top, const MovieBox& held, const QByteArray& heldBytes);

// The user-data texts in their own language and script (libavformat keeps the last text of any
// language and reads every Mac language's as Mac Roman); where all are another language's, the
// item list's or key table's value, else none; an item list's default value where it holds the
// tag in another language too (libavformat keeps the last item); and the 3GPP texts where the
// movie holds the tag in no other box.
void mendLanguageTags(AVDictionary** tags, const MovieTagBoxes& boxes);

// libavformat reads only the first key table of a movie and gives the items of any later one
// the first table's keys (a movie tagged by two tools can have its keywords read as its title).
// With more than one table, every key's tag is set here from the tables as the file holds them.
void mendKeyTags(AVDictionary** tags, const MovieTagBoxes& boxes);

// The tags the reader gives for a movie with these tag boxes (parsed by tagTree; `found` is what
// movieTagBoxes found in them), by libavformat's names: what libavformat reads from the boxes,
// mended as the reader mends it, and the ©des text as the comment where the movie holds none.
// The movie header's creation time is not among them. A save works out from these which tags a
// field changes, from the boxes it has read, without libavformat opening the file again.
QHash<QByteArray, QByteArray> tagsAsRead(const QList<TagNode>& boxes, const MovieTagBoxes& found);
// What libavformat itself reads from the tag boxes, before the reader's mends: the model the save
// plans by, which a test holds against libavformat's own reading.
QHash<QByteArray, QByteArray> libavTags(const QList<TagNode>& boxes);
// A dictionary's entries.
QHash<QByteArray, QByteArray> dictionaryTags(const AVDictionary* tags);
