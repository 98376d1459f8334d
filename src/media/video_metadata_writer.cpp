#include "media_functions.h"
#include "metadata/file_swap.h"
#include "movie_tag_boxes.h"
#include "movie_tag_edit.h"
#include "platform/lang.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputDeleter {
    void operator()(AVFormatContext* c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

QString avText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The muxer rebuilds the timecode track from the video stream's "timecode" tag; copying the old
// track as data is refused.
bool isTimecodeTrack(const AVStream* s)
{
    return s->codecpar->codec_type == AVMEDIA_TYPE_DATA && s->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd');
}

// Keep the sample entry's own tag (hvc1, apcn, ...) wherever the output container accepts it.
unsigned int keptCodecTag(const AVOutputFormat* format, const AVCodecParameters* in)
{
    unsigned int tag = 0;
    if (!format->codec_tag || av_codec_get_id(format->codec_tag, in->codec_tag) == in->codec_id
        || !av_codec_get_tag2(format->codec_tag, in->codec_id, &tag))
        return in->codec_tag;
    return 0;
}

bool copyStream(AVFormatContext* out, const AVStream* in)
{
    AVStream* os = avformat_new_stream(out, nullptr);
    if (!os || avcodec_parameters_copy(os->codecpar, in->codecpar) < 0)
        return false;
    os->codecpar->codec_tag = keptCodecTag(out->oformat, in->codecpar);
    os->time_base = in->time_base;
    os->avg_frame_rate = in->avg_frame_rate;
    os->r_frame_rate = in->r_frame_rate;
    os->sample_aspect_ratio = in->sample_aspect_ratio;
    os->disposition = in->disposition;
    av_dict_copy(&os->metadata, in->metadata, 0);
    // Rotation (the display matrix) and other stream facts live in side data.
    for (int i = 0; i < in->nb_side_data; ++i) {
        const AVPacketSideData& sd = in->side_data[i];
        uint8_t* dst = av_stream_new_side_data(os, sd.type, sd.size);
        if (!dst)
            return false;
        memcpy(dst, sd.data, sd.size);
    }
    return true;
}

bool has(const AVDictionary* dict, const char* key)
{
    return av_dict_get(dict, key, nullptr, AV_DICT_MATCH_CASE) != nullptr;
}

// A key as cameras, phones and exiftool name it in a key table: the reader takes it for the
// plain one.
QByteArray namespaced(const char* key)
{
    return QByteArray("com.apple.quicktime.") + key;
}

// The tag under whichever of its two names the movie holds; a movie holding neither gets the
// plain one, as the muxer names it in every kind of box.
void setOrRemove(AVDictionary** dict, const char* key, const QString& value)
{
    const QByteArray text = value.toUtf8();
    const char* v = value.isEmpty() ? nullptr : text.constData();
    const QByteArray other = namespaced(key);
    const bool hasOther = has(*dict, other.constData());
    if (hasOther)
        av_dict_set(dict, other.constData(), v, 0);
    if (!hasOther || has(*dict, key))
        av_dict_set(dict, key, v, 0);
}

// The movie holds the tag under either name.
bool holds(const AVDictionary* dict, const char* key)
{
    return has(dict, key) || has(dict, namespaced(key).constData());
}

// Where a tag the movie holds nowhere goes: into keys wherever the movie has them, else into the
// kind of box the container's own tags use (an item list in MPEG-4, user-data texts in a
// QuickTime movie that has them); a QuickTime movie without either gets keys.
TagBoxes tagBoxesFor(const MovieTagBoxes& found, bool quickTime)
{
    if (found.keys)
        return TagBoxes::keys;
    if (!quickTime)
        return TagBoxes::itemList;
    return found.userData ? TagBoxes::userData : TagBoxes::keys;
}

// The description is whichever of the description and the comment the movie holds (the
// reader falls back from one to the other), so both change together and a cleared
// description leaves no comment to come back from. User-data texts hold no description item:
// there it is the comment (©des and ©cmt).
void applyDescription(AVDictionary** dict, const QString& desc, TagBoxes boxes)
{
    const bool description = holds(*dict, "description");
    const bool comment = holds(*dict, "comment");
    if (description || (!comment && boxes != TagBoxes::userData))
        setOrRemove(dict, "description", desc);
    if (comment || (!description && boxes == TagBoxes::userData))
        setOrRemove(dict, "comment", desc);
}

// One date everywhere the movie keeps one: the movie header, the creation-date key where keys
// are written, and the ©day date where the movie has one. UTC, whole seconds, "Z".
void applyDate(AVDictionary** dict, const QDateTime& date, TagBoxes boxes)
{
    const QString iso = date.toUTC().toString(Qt::ISODate);
    setOrRemove(dict, "creation_time", iso);
    if (boxes == TagBoxes::keys || has(*dict, "com.apple.quicktime.creationdate"))
        setOrRemove(dict, "com.apple.quicktime.creationdate", iso);
    if (holds(*dict, "date"))
        setOrRemove(dict, "date", iso);
}

// The movie's metadata as it was, with only the changed fields set; an empty field removes its
// item, a date that is no instant leaves the date items as they were.
void applyFields(AVDictionary** dict, const MetaFields& f, const QList<EditedField>& changes, TagBoxes boxes)
{
    using F = EditedField;
    if (changes.contains(F::title))
        setOrRemove(dict, "title", f.title);
    if (changes.contains(F::author)) {
        setOrRemove(dict, "artist", f.author);
        if (holds(*dict, "author"))
            setOrRemove(dict, "author", f.author);
    }
    if (changes.contains(F::desc))
        applyDescription(dict, f.desc, boxes);
    if (changes.contains(F::copyright))
        setOrRemove(dict, "copyright", f.copyright);
    if (changes.contains(F::date) && f.date && f.date->isValid())
        applyDate(dict, *f.date, boxes);
}

// Written anew by the muxer from the container it writes.
void dropMuxerTags(AVDictionary** dict)
{
    for (const char* pseudo : {"major_brand", "minor_version", "compatible_brands", "encoder"})
        av_dict_set(dict, pseudo, nullptr, 0);
}

// The tags whose values differ between the two dictionaries: changed, added or removed.
QList<TagChange> changedTags(const AVDictionary* before, const AVDictionary* after)
{
    QList<TagChange> out;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(after, "", e, AV_DICT_IGNORE_SUFFIX))) {
        const AVDictionaryEntry* old = av_dict_get(before, e->key, nullptr, AV_DICT_MATCH_CASE);
        if (!old || strcmp(old->value, e->value) != 0)
            out.append({e->key, QByteArray(e->value)});
    }
    while ((e = av_dict_get(before, "", e, AV_DICT_IGNORE_SUFFIX)))
        if (!has(after, e->key))
            out.append({e->key, std::nullopt});
    return out;
}

struct Remux {
    Input in;
    Output out;
    std::vector<int> map;  // input stream -> output stream, -1 when dropped
    // The tags the fields changed, and where one the movie holds nowhere goes.
    QList<TagChange> tagChanges;
    TagBoxes fresh = TagBoxes::keys;

    QString open(const QString& source, const QString& target, const char* format, const MetaFields& f,
                 const QList<EditedField>& changes);
    void changeTags(const QString& source, bool quickTime, const MetaFields& f, const QList<EditedField>& changes);
    QString copyPackets();
};

QString Remux::open(const QString& source, const QString& target, const char* format, const MetaFields& f,
                    const QList<EditedField>& changes)
{
    AVFormatContext* ic = nullptr;
    int rc = avformat_open_input(&ic, QFile::encodeName(source).constData(), nullptr, nullptr);
    if (rc < 0)
        return avText(rc);
    in.reset(ic);
    if ((rc = avformat_find_stream_info(ic, nullptr)) < 0)
        return avText(rc);
    AVFormatContext* oc = nullptr;
    if ((rc = avformat_alloc_output_context2(&oc, nullptr, format, nullptr)) < 0)
        return avText(rc);
    out.reset(oc);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        if (isTimecodeTrack(ic->streams[i])) {
            map.push_back(-1);
            continue;
        }
        if (!copyStream(oc, ic->streams[i]))
            return avText(AVERROR(ENOMEM));
        map.push_back(int(oc->nb_streams) - 1);
    }
    changeTags(source, strcmp(format, "mov") == 0, f, changes);
    if ((rc = avio_open(&oc->pb, QFile::encodeName(target).constData(), AVIO_FLAG_WRITE)) < 0)
        return avText(rc);
    rc = avformat_write_header(oc, nullptr);
    return rc < 0 ? avText(rc) : QString();
}

// The output's tags are the movie's with the fields applied; the muxer takes the creation time
// into the movie header from them, and the tag boxes it writes are replaced by the movie's own.
void Remux::changeTags(const QString& source, bool quickTime, const MetaFields& f, const QList<EditedField>& changes)
{
    AVDictionary** tags = &out->metadata;
    av_dict_copy(tags, in->metadata, 0);
    const MovieTagBoxes found = movieTagBoxes(source);
    mendKeyTags(tags, found);
    dropMuxerTags(tags);
    // libavformat does not read ©des; where it is the only comment, it is the one a field changes.
    if (!found.userDescription.isEmpty() && !holds(*tags, "comment"))
        av_dict_set(tags, "comment", found.userDescription.toUtf8().constData(), 0);
    AVDictionary* before = nullptr;
    av_dict_copy(&before, *tags, 0);
    fresh = tagBoxesFor(found, quickTime);
    applyFields(tags, f, changes, fresh);
    tagChanges = changedTags(before, *tags);
    av_dict_free(&before);
}

QString Remux::copyPackets()
{
    std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
    int rc = 0;
    while ((rc = av_read_frame(in.get(), pkt.get())) >= 0) {
        const int target = map[size_t(pkt->stream_index)];
        if (target < 0) {
            av_packet_unref(pkt.get());
            continue;
        }
        av_packet_rescale_ts(pkt.get(), in->streams[pkt->stream_index]->time_base, out->streams[target]->time_base);
        pkt->stream_index = target;
        pkt->pos = -1;
        if ((rc = av_interleaved_write_frame(out.get(), pkt.get())) < 0)
            return avText(rc);
    }
    if (rc != AVERROR_EOF)
        return avText(rc);
    if ((rc = av_write_trailer(out.get())) < 0)
        return avText(rc);
    if (out->pb->error < 0)
        return avText(out->pb->error);
    if ((rc = avio_closep(&out->pb)) < 0)
        return avText(rc);
    return {};
}

// The movie's own tag boxes, with the changed tags changed, in place of those the muxer wrote.
QString writeTagBoxes(const QString& temp, const QList<QByteArray>& held, const Remux& remux, bool zh)
{
    const std::optional<QList<QByteArray>> boxes = editedTagBoxes(held, remux.tagChanges, remux.fresh);
    if (!boxes)
        return L(zh, "a text is too long for the movie's user data", "文本超出影片用户数据的长度上限");
    if (!replaceTagBoxes(temp, *boxes))
        return L(zh, "the movie's tags could not be written", "无法写入影片的标签");
    return {};
}

bool writable(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("mov") || ext == QLatin1String("mp4") || ext == QLatin1String("m4v");
}

}  // namespace

bool Media::writeVideo(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       bool zh, QString* reason)
{
    if (!writable(path)) {
        *reason = L(zh, "only MOV, MP4 and M4V movies can be written", "只能写入 MOV, MP4 和 M4V 影片");
        return false;
    }
    // A damaged movie is reported through the result, not on stderr.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *reason = L(zh, "the file can't be read", "无法读取文件");
        return false;
    }
    if (!FileSwap::mayRewrite(real, zh, reason))
        return false;
    if (!keyTablesFit(real)) {
        *reason = L(zh, "the movie is damaged (a key table counts more keys than it can hold)",
                    "影片已损坏（键表记录的键数超出其容量）");
        return false;
    }
    const QString temp = swap.newTemporary(real, TemporaryFiles::Kind::movie, QFileInfo(path).suffix(), zh, reason);
    if (temp.isEmpty())
        return false;
    const char* format = QFileInfo(path).suffix().toLower() == QLatin1String("mov") ? "mov" : "mp4";
    const std::optional<QList<QByteArray>> held = movieTagBoxBytes(real);
    if (!held) {
        QFile::remove(temp);
        *reason = L(zh, "the file can't be read", "无法读取文件");
        return false;
    }
    QString error;
    {
        Remux remux;
        error = remux.open(real, temp, format, fields, changes);
        if (error.isEmpty())
            error = remux.copyPackets();
        if (error.isEmpty())
            error = writeTagBoxes(temp, *held, remux, zh);
    }
    if (!error.isEmpty()) {
        QFile::remove(temp);
        *reason = error;
        return false;
    }
    return swap.swapIn(temp, path, reason, zh);
}
