// Reads a movie's tags in a process of its own, so that a test can read one file under several
// hash seeds (QT_HASH_SEED) and compare.
//   movie_tags_helper read <file>   - the four texts the reader gives, one "field=value" a line
//   movie_tags_helper model <file>  - the tags libavformat reads from the movie box's tag boxes
//                                      against those the save's model of it gives; prints each
//                                      tag that differs and exits 1 when any does
#include "metadata/media_bridge.h"
#include "movie_boxes.h"
#include "movie_tag_boxes.h"
#include "movie_tag_tree.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

int printFields(const QString& path)
{
    const MetaFields f = readVideo(path, false);
    std::printf("title=%s\nauthor=%s\ndesc=%s\ncopyright=%s\n", qUtf8Printable(f.title), qUtf8Printable(f.author),
                qUtf8Printable(f.desc), qUtf8Printable(f.copyright));
    return 0;
}

// The movie box's "udta" and "meta" boxes, whole.
QList<QByteArray> tagBoxesOf(const QString& path)
{
    QFile file(path);
    QList<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const std::optional<MovieBox> moov = moovOf(file);
    for (qint64 at = moov ? moov->payload : 0; moov && at < moov->end;) {
        const std::optional<MovieBox> box = boxInFile(file, at, moov->end);
        if (!box)
            break;
        if ((box->type == "udta" || box->type == "meta") && file.seek(at))
            out.append(file.read(box->end - at));
        at = box->end;
    }
    return out;
}

// The tags the model speaks for: the texts libavformat names by QuickTime's and iTunes' boxes and
// every key of a key table, each in the default language (a language's copy ends in "-xxx").
bool modelled(const QByteArray& key)
{
    static const QSet<QByteArray> names{"title", "artist", "author", "comment", "description", "copyright", "date"};
    static const QRegularExpression language("-[a-z]{3}$");
    const QString text = QString::fromUtf8(key);
    return !language.match(text).hasMatch() && (names.contains(key) || key.startsWith("com.apple.quicktime."));
}

int compareModel(const QString& path)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* fmt = openMovieFile(path);
    if (!fmt) {
        std::printf("libavformat can't open the file\n");
        return 2;
    }
    const QHash<QByteArray, QByteArray> libav = dictionaryTags(fmt->metadata);
    avformat_close_input(&fmt);
    const QHash<QByteArray, QByteArray> model = libavTags(tagTree(tagBoxesOf(path)));
    QList<QByteArray> keys = libav.keys() + model.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    int differ = 0;
    for (const QByteArray& key : keys) {
        if (!modelled(key) || libav.value(key, "<none>") == model.value(key, "<none>"))
            continue;
        ++differ;
        std::printf("%s: libavformat '%s', model '%s'\n", key.constData(), libav.value(key, "<none>").constData(),
                    model.value(key, "<none>").constData());
    }
    return differ ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "read")
        return printFields(path);
    if (mode == "model")
        return compareModel(path);
    return 2;
}
