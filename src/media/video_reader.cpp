/*
 * Reads a movie's metadata into a MetaFields for display. libavformat opens the file under a
 * 30-second interrupt deadline, and the container tags are mended from the separately parsed
 * MovieTagBoxes. readMovie then collects the common text fields, the creation date, the duration,
 * the format of the first video and first audio stream, the start timecode and the camera log
 * items. readOpenedVideo runs the steps in this order: check the key tables, open, mend, read,
 * fall back to the user-data description, count text versions, and build the summary in finish.
 * Each helper writes into the one MetaFields passed down, mostly into its custom map keyed by
 * display label.
 */
#include "media_functions.h"
#include "metadata/media_info.h"
#include "metadata/timecode.h"
#include "movie_tag_boxes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/bswap.h>
#include <libavutil/pixdesc.h>
}

namespace {

// A damaged file must not hold a reader forever.
constexpr qint64 kReadDeadlineMs = 30000;

// Lets unique_ptr close the input, so a Format leaving scope on any early return closes the file
// and frees the context.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;

// libavformat polls this interrupt callback during blocking I/O, and a nonzero return aborts the
// operation. Once the timer passes kReadDeadlineMs, both opening and probing fail instead of
// waiting.
int pastDeadline(void* timer)
{
    return static_cast<QElapsedTimer*>(timer)->hasExpired(kReadDeadlineMs) ? 1 : 0;
}

Format openMovie(const QString& path, QElapsedTimer& timer)
{
    // The static initializer runs once per process, before the first open, so libavformat logs
    // only fatal errors while probing damaged files.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);
    // The callback's opaque pointer is the caller's timer, so that timer must outlive the returned
    // context; in readOpenedVideo the timer is declared before the Format and so is destroyed
    // after it.
    const AVIOInterruptCB deadline{pastDeadline, &timer};
    AVFormatContext* raw = openMovieFile(path, &deadline);
    if (!raw)
        return nullptr;
    // Owned from here, so a failed stream-info probe below closes the file when nullptr is
    // returned.
    Format fmt(raw);
    // Probing fills in the codec parameters and durations that readMovie uses. A negative result,
    // including an interrupt from the deadline, yields no metadata at all.
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return nullptr;
    return fmt;
}

QString tagValue(const AVDictionaryEntry* e)
{
    // A null entry or value gives an empty QString, which every caller treats as absent.
    return e && e->value ? QString::fromUtf8(e->value) : QString();
}

// Where a field's value comes from when the movie holds it in several tags: a key table's tag
// before a user-data text or item, and within each the names in this order. A fixed rule, not the
// dictionary's order, which the reader's mends change: one file reads the same on every launch,
// and a save edits every tag the field is read from (see applyFields in
// video_metadata_writer.cpp).
int fieldRank(const QString& key, QString*& target, MetaFields& f, QString& comment)
{
    static const QString kSpace = QStringLiteral("com.apple.quicktime.");
    const bool spaced = key.startsWith(kSpace);
    const QString name = spaced ? key.mid(kSpace.size()) : key;
    static const QStringList kAuthors{QStringLiteral("artist"), QStringLiteral("author"),
                                      QStringLiteral("contributor")};
    // order becomes -1 for any name that is neither title nor an author name; the max below clamps
    // it back to 0.
    int order = 0;
    if (name == u"title")
        target = &f.title;
    else if ((order = int(kAuthors.indexOf(name))) >= 0)
        target = &f.author;
    else if (name == u"description")
        target = &f.desc;
    else if (name == u"copyright")
        target = &f.copyright;
    else if (name == u"comment")
        target = &comment;
    else
        target = nullptr;
    // Lower is better. A key-table tag scores 0 to 2 and a plain tag 10 to 12, with each author
    // name adding its list position; for example, com.apple.quicktime.contributor ranks 2 and
    // artist ranks 10, so the former wins.
    return (spaced ? 0 : 10) + std::max(order, 0);
}

// Container tags by the common field they stand for, each from its best-ranked non-empty tag.
void readCommonMetadata(const AVDictionary* tags, MetaFields& f)
{
    QString comment;
    QHash<const QString*, int> ranks;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX))) {
        const QString value = tagValue(e);
        if (value.isEmpty())
            continue;
        QString* target = nullptr;
        // Lowercased so the lower-case names in fieldRank match keys written in any case.
        const int rank = fieldRank(QString::fromUtf8(e->key).toLower(), target, f, comment);
        // Only a strictly lower rank replaces the value, so between two tags of equal rank the one
        // met first keeps the field.
        if (target && (!ranks.contains(target) || rank < ranks.value(target))) {
            ranks.insert(target, rank);
            *target = value;
        }
    }
    // Where there is no description item, the comment is the description: QuickTime players
    // show ©cmt and ©des as the description, and libavformat reads them as "comment".
    if (f.desc.isEmpty())
        f.desc = comment;
}

// An ISO 8601 date and time; a date alone (as ©day often holds) is midnight of that day.
QDateTime isoDate(const QString& text)
{
    // Each fallback runs only when the form before it gave an invalid value; an empty text stays
    // invalid through all three.
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid()) {
        // The parsed date carries no zone, so startOfDay places it in local time.
        if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid())
            d = day.startOfDay();
    }
    return d;
}

std::optional<QDateTime> creationDate(const AVDictionary* tags)
{
    // The first key that parses wins: the key-table creation date, then creation_time, then date.
    // An absent tag gives an empty text and an invalid date, so the loop moves on.
    for (const char* key : {"com.apple.quicktime.creationdate", "creation_time", "date"}) {
        const QDateTime d = isoDate(tagValue(av_dict_get(tags, key, nullptr, 0)));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

const AVStream* firstStream(const AVFormatContext* fmt, AVMediaType type)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        // Attached pictures are skipped, so a cover image stored as a video stream is never taken
        // for the movie's picture.
        if (st->codecpar->codec_type == type && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return st;
    }
    return nullptr;
}

// True only when all four bytes are printable ASCII, so a numeric or garbled codec_tag is not
// shown as a code.
bool printableTag(quint32 tag)
{
    for (int i = 0; i < 4; ++i) {
        const quint8 c = quint8(tag >> (8 * i));
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

constexpr quint32 fcc(const char (&s)[5])
{
    // Puts the first character in the top byte, e.g. fcc("avc1") is 0x61766331. libavformat's
    // codec_tag holds the first character in the lowest byte, hence the av_bswap32 calls before
    // naming.
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8 | quint8(s[3]);
}

// The codec as its four-character code where it has one, else as a name.
QString videoCodec(const AVCodecParameters* par)
{
    // Known codec IDs are named before the stream's tag is consulted, so H.264 reads as avc1
    // whatever tag the container gave it.
    switch (par->codec_id) {
    case AV_CODEC_ID_H264: return MediaInfo::videoCodecName(fcc("avc1"));
    case AV_CODEC_ID_HEVC: return MediaInfo::videoCodecName(fcc("hvc1"));
    case AV_CODEC_ID_PRORES: {
        static const quint32 byProfile[] = {fcc("apco"), fcc("apcs"), fcc("apcn"),
                                            fcc("apch"), fcc("ap4h"), fcc("ap4x")};
        // Profiles 0 to 5 pick the table entry; an unknown or negative profile falls through to
        // the stream's own tag.
        if (par->profile >= 0 && par->profile < 6)
            return MediaInfo::videoCodecName(byProfile[par->profile]);
        break;
    }
    default: break;
    }
    // A zero or unprintable tag skips to the name fallbacks below.
    if (par->codec_tag && printableTag(par->codec_tag))
        return MediaInfo::videoCodecName(av_bswap32(par->codec_tag));
    switch (par->codec_id) {
    case AV_CODEC_ID_MPEG2VIDEO: return QStringLiteral("MPEG-2");
    case AV_CODEC_ID_MPEG1VIDEO: return QStringLiteral("MPEG-1");
    case AV_CODEC_ID_MPEG4: return MediaInfo::videoCodecName(fcc("mp4v"));
    case AV_CODEC_ID_MJPEG: return MediaInfo::videoCodecName(fcc("mjpa"));
    case AV_CODEC_ID_DVVIDEO: return QStringLiteral("DV");
    default: return QString::fromUtf8(avcodec_get_name(par->codec_id));
    }
}

// Colour descriptions named as the movie formats spell them, so one set of names serves all.
QString primariesText(AVColorPrimaries p)
{
    // The empty string marks an unknown value, and writeVideoFormat then leaves the Color Space
    // entry out.
    switch (p) {
    case AVCOL_PRI_UNSPECIFIED:
    case AVCOL_PRI_RESERVED:
    case AVCOL_PRI_RESERVED0: return {};
    case AVCOL_PRI_BT709: return QStringLiteral("ITU_R_709_2");
    case AVCOL_PRI_BT2020: return QStringLiteral("ITU_R_2020");
    case AVCOL_PRI_SMPTE432: return QStringLiteral("P3_D65");
    case AVCOL_PRI_SMPTE431: return QStringLiteral("DCI_P3");
    case AVCOL_PRI_BT470BG: return QStringLiteral("EBU_3213");
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M: return QStringLiteral("SMPTE_C");
    default: return QString::fromUtf8(av_color_primaries_name(p));
    }
}

QString transferText(AVColorTransferCharacteristic t)
{
    switch (t) {
    case AVCOL_TRC_UNSPECIFIED:
    case AVCOL_TRC_RESERVED:
    case AVCOL_TRC_RESERVED0: return {};
    // The BT.709 and SMPTE 170M curves share one name, as do the two BT.2020 bit depths below.
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M: return QStringLiteral("ITU_R_709_2");
    case AVCOL_TRC_SMPTE2084: return QStringLiteral("SMPTE_ST_2084_PQ");
    case AVCOL_TRC_ARIB_STD_B67: return QStringLiteral("ITU_R_2100_HLG");
    case AVCOL_TRC_IEC61966_2_1: return QStringLiteral("IEC_sRGB");
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12: return QStringLiteral("ITU_R_2020");
    case AVCOL_TRC_LINEAR: return QStringLiteral("Linear");
    default: return QString::fromUtf8(av_color_transfer_name(t));
    }
}

// Bits per sample of the decoded picture, not the container's pixel depth field (which says
// 24 for nearly every codec).
int videoBitDepth(const AVCodecParameters* par)
{
    // The first component's depth is taken, e.g. 10 for a 10-bit 4:2:0 format. An unset format has
    // no descriptor and falls back to the raw sample bits.
    if (const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(par->format)); d && d->nb_components > 0)
        return d->comp[0].depth;
    // Zero means unknown and suppresses the Video Bit Depth entry.
    return par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : 0;
}

void writeVideoFormat(const AVCodecParameters* par, MetaFields& f)
{
    f.custom.insert(QStringLiteral("Codec"), videoCodec(par));
    if (const QString p = primariesText(par->color_primaries); !p.isEmpty())
        f.custom.insert(QStringLiteral("Color Space"), MediaInfo::colorPrimariesName(p));
    if (const QString t = transferText(par->color_trc); !t.isEmpty())
        f.custom.insert(QStringLiteral("Gamma/Transfer"), MediaInfo::transferFunctionName(t));
    if (const int bits = videoBitDepth(par); bits > 0)
        f.custom.insert(QStringLiteral("Video Bit Depth"), QString::number(bits) + QStringLiteral("-bit"));
    // An unknown field order writes no Scan entry; any other non-progressive order counts as
    // interlaced.
    if (par->field_order == AV_FIELD_PROGRESSIVE)
        f.custom.insert(QStringLiteral("Scan"), QStringLiteral("Progressive"));
    else if (par->field_order != AV_FIELD_UNKNOWN)
        f.custom.insert(QStringLiteral("Scan"), QStringLiteral("Interlaced"));
    // JPEG range is full range and MPEG range is limited; an unspecified range leaves the entry
    // out.
    if (par->color_range == AVCOL_RANGE_JPEG)
        f.custom.insert(QStringLiteral("Color Range"), QStringLiteral("Full"));
    else if (par->color_range == AVCOL_RANGE_MPEG)
        f.custom.insert(QStringLiteral("Color Range"), QStringLiteral("Video/Legal"));
}

quint32 rb32(const uint8_t* p)
{
    // Big-endian 32-bit read, used for both the timecode description words and the sample.
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// The start timecode from the first sample of the timecode track: its frame number counted at
// the track's frame quanta, as drop-frame timecode where the track is marked so.
std::optional<QString> startTimecode(AVFormatContext* fmt)
{
    const AVStream* tc = nullptr;
    // Only the first stream tagged tmcd is used.
    for (unsigned i = 0; i < fmt->nb_streams && !tc; ++i)
        if (fmt->streams[i]->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd'))
            tc = fmt->streams[i];
    // The extradata must reach byte 16, where the quanta are read below, and the track needs at
    // least one index entry to locate its first sample.
    if (!tc || tc->codecpar->extradata_size < 17 || avformat_index_get_entries_count(tc) < 1)
        return std::nullopt;
    const AVIndexEntry* first = avformat_index_get_entry(const_cast<AVStream*>(tc), 0);
    // Seeks the format's own I/O context and reads the sample straight from the file, not through
    // packet reading.
    if (!first || first->size < 4 || !fmt->pb || avio_seek(fmt->pb, first->pos, SEEK_SET) < 0)
        return std::nullopt;
    uint8_t sample[4];
    if (avio_read(fmt->pb, sample, 4) != 4)
        return std::nullopt;
    const uint8_t* ed = tc->codecpar->extradata;
    // Bit 0 of the flags word marks drop-frame.
    const bool dropFlag = rb32(ed + 4) & 0x0001;
    const quint32 timescale = rb32(ed + 8);
    const quint32 quanta = ed[16];
    const bool dropRate = quanta == 30 || quanta == 60;
    // The semicolon also appears when the timescale is a multiple of 1001, e.g. 30030 with quanta
    // 30, even if the flag is clear. With quanta 25 neither condition applies, and the separator
    // is a colon.
    const bool semicolon = dropRate && (dropFlag || (timescale != 0 && timescale % 1001 == 0));
    // The four-byte sample is the first frame's number, which startText formats at quanta frames
    // per second; drop counting applies only when both the flag and the rate allow it.
    return Timecode::startText(rb32(sample), quanta, dropFlag && dropRate, semicolon ? u';' : u':');
}

int audioBits(const AVCodecParameters* par, bool& isFloat)
{
    // isFloat is set on every path, and only the listed PCM float IDs count as float.
    switch (par->codec_id) {
    case AV_CODEC_ID_PCM_F16LE:
    case AV_CODEC_ID_PCM_F24LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_F64LE: isFloat = true; break;
    default: isFloat = false;
    }
    // av_get_bits_per_sample is used only for IDs from the first audio ID up to the first ADPCM
    // ID, which in libavcodec's enum are the PCM codecs. Compressed codecs fall back to
    // bits_per_raw_sample, and zero there means no entry.
    if (const int bits = av_get_bits_per_sample(par->codec_id);
        bits > 0 && par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT)
        return bits;
    return par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : 0;
}

quint32 audioFormatCode(const AVCodecParameters* par)
{
    switch (par->codec_id) {
    case AV_CODEC_ID_AAC: return fcc("aac ");
    case AV_CODEC_ID_MP3: return fcc(".mp3");
    case AV_CODEC_ID_AC3: return fcc("ac-3");
    case AV_CODEC_ID_EAC3: return fcc("ec-3");
    case AV_CODEC_ID_ALAC: return fcc("alac");
    case AV_CODEC_ID_FLAC: return fcc("flac");
    case AV_CODEC_ID_OPUS: return fcc("opus");
    default: break;
    }
    // Any PCM ID not matched above reads as linear PCM.
    if (par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT)
        return fcc("lpcm");
    // Zero when no code applies; writeAudio then uses libavcodec's codec name instead.
    return par->codec_tag && printableTag(par->codec_tag) ? av_bswap32(par->codec_tag) : 0;
}

void writeAudio(const AVStream* st, MetaFields& f)
{
    const AVCodecParameters* par = st->codecpar;
    // Without a sample rate no audio entry is written, not even the codec.
    if (par->sample_rate <= 0)
        return;
    // 48000 gives 48.0 kHz, trimmed to 48 kHz below, while 44100 stays 44.1 kHz.
    QString sr = QString::asprintf("%.1f kHz", double(par->sample_rate) / 1000.0);
    f.custom.insert(QStringLiteral("Audio SR"), sr.replace(QLatin1String(".0 kHz"), QLatin1String(" kHz")));
    const quint32 code = audioFormatCode(par);
    f.custom.insert(QStringLiteral("Audio Codec"),
                    code ? MediaInfo::audioCodecName(code) : QString::fromUtf8(avcodec_get_name(par->codec_id)));
    bool isFloat = false;
    if (const int bits = audioBits(par, isFloat); bits > 0)
        f.custom.insert(QStringLiteral("Audio Bit Depth"), QString::number(bits) + QStringLiteral("-bit")
                                                               + (isFloat ? QStringLiteral(" float") : QString()));
    // Only the channel count is passed; the layout's channel order is not consulted.
    if (par->ch_layout.nb_channels > 0)
        f.custom.insert(QStringLiteral("Audio Channels"),
                        MediaInfo::channelLayoutName(par->ch_layout.nb_channels, false));
}

// Camera log items some cameras keep in the movie's tags; a later item wins, except for the
// camera, where the first wins.
void readCameraItems(const AVDictionary* tags, MetaFields& f)
{
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX))) {
        const QString value = tagValue(e);
        if (value.isEmpty())
            continue;
        const QString key = QString::fromUtf8(e->key).toLower();
        // Checks run in this order and stop at the first match, so a key containing both scene and
        // take counts as a scene.
        if (key.contains(u"reel"))
            f.custom.insert(QStringLiteral("Reel"), value);
        else if (key.contains(u"scene"))
            f.custom.insert(QStringLiteral("Scene"), value);
        else if (key.contains(u"shot"))
            f.custom.insert(QStringLiteral("Shot"), value);
        else if (key.contains(u"take"))
            f.custom.insert(QStringLiteral("Take"), value);
        else if ((key.contains(u"model") || key.contains(u"camera")) && !f.custom.contains(QStringLiteral("Camera")))
            f.custom.insert(QStringLiteral("Camera"), value);
    }
}

double rateOf(AVRational r)
{
    // Zero for a missing or non-positive rate part, which readMovie and finish treat as unknown.
    return r.num > 0 && r.den > 0 ? double(r.num) / double(r.den) : 0;
}

QString rateText(double fps)
{
    // Whole rates print without decimals, e.g. 25 fps; others print with two, e.g. 30000/1001 as
    // 29.97 fps.
    return fps == std::floor(fps) ? QString::asprintf("%.0f fps", fps) : QString::asprintf("%.2f fps", fps);
}

void finish(MetaFields& f)
{
    if (f.fps > 0)
        f.custom.insert(QStringLiteral("Frame Rate"), rateText(f.fps));
    // The summary is the duration, then the size and rate when known. For example, 12.34 s at 1920
    // by 1080 and 29.97 fps gives 12.3s · 1920×1080 · 30fps.
    QStringList parts{QString::asprintf("%.1fs", f.durSec)};
    if (f.vidW > 0 && f.vidH > 0) {
        const QString size = QString::number(f.vidW) + u'×' + QString::number(f.vidH);
        f.custom.insert(QStringLiteral("Resolution"), size);
        parts << size;
    }
    if (f.fps > 0)
        parts << QString::asprintf("%.0ffps", f.fps);
    f.info = parts.join(QStringLiteral(" · "));
}

void readMovie(AVFormatContext* fmt, MetaFields& f)
{
    // Reads the container tags as already mended, so readOpenedVideo must mend them before calling
    // this.
    readCommonMetadata(fmt->metadata, f);
    f.date = creationDate(fmt->metadata);
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        f.durSec = double(fmt->duration) / AV_TIME_BASE;
    if (const AVStream* video = firstStream(fmt, AVMEDIA_TYPE_VIDEO)) {
        const AVCodecParameters* par = video->codecpar;
        // abs keeps a negative stored size from showing as negative.
        f.vidW = std::abs(qint64(par->width));
        f.vidH = std::abs(qint64(par->height));
        // A guessed rate with a zero part, or a non-finite result, leaves fps at 0.
        const double fps = rateOf(av_guess_frame_rate(fmt, const_cast<AVStream*>(video), nullptr));
        f.fps = std::isfinite(fps) ? fps : 0;
        // Bits per second shown in megabits, e.g. 25000000 as 25.0 Mb/s.
        if (par->bit_rate > 0)
            f.custom.insert(QStringLiteral("Data Rate"),
                            QString::asprintf("%.1f Mb/s", double(float(par->bit_rate) / 1000000.0f)));
        writeVideoFormat(par, f);
        // The timecode track is looked for only when there is a video stream.
        if (const std::optional<QString> tc = startTimecode(fmt))
            f.custom.insert(QStringLiteral("Start TC"), *tc);
    }
    if (const AVStream* audio = firstStream(fmt, AVMEDIA_TYPE_AUDIO))
        writeAudio(audio, f);
    // Container tags are read before each stream's, so a stream's Reel, Scene, Shot or Take
    // replaces the container's value, while a Camera from the container is kept.
    readCameraItems(fmt->metadata, f);
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        readCameraItems(fmt->streams[i]->metadata, f);
}

// The texts each field is read from, in every language, which a clear of the field removes.
void countVersions(const MovieTagBoxes& boxes, MetaFields& f)
{
    using F = EditedField;
    // The keys match the lowercased names fieldRank reads each field from; desc counts comment
    // too, since comment stands in for a missing description.
    const QList<std::pair<F, QList<QByteArray>>> fields{{F::title, {"title"}},
                                                        {F::author, {"artist", "author", "contributor"}},
                                                        {F::desc, {"description", "comment"}},
                                                        {F::copyright, {"copyright"}}};
    for (const auto& [field, keys] : fields) {
        int n = 0;
        for (const QByteArray& key : keys)
            n += boxes.versions.value(key);
        // Fields with no text are left out of textVersions.
        if (n > 0)
            f.textVersions.insert(field, n);
    }
}

}  // namespace

// Parses the tag boxes itself; the overload below takes boxes already parsed.
std::optional<MetaFields> Media::readOpenedVideo(const QString& path)
{
    // A damaged key table would have libavformat allocate what the file claims; it is not opened.
    if (!keyTablesFit(path))
        return std::nullopt;
    return readOpenedVideo(path, movieTagBoxes(path));
}

std::optional<MetaFields> Media::readOpenedVideo(const QString& path, const MovieTagBoxes& boxes)
{
    MetaFields f;
    f.kind = MetaKind::video;
    QElapsedTimer timer;
    // Started before opening, so the one deadline covers opening and stream probing together.
    timer.start();
    Format fmt = openMovie(path, timer);
    if (!fmt)
        return std::nullopt;
    // Both mends rewrite fmt->metadata from the parsed boxes and must run before readMovie, which
    // reads that dictionary.
    mendKeyTags(&fmt->metadata, boxes);
    mendLanguageTags(&fmt->metadata, boxes);
    readMovie(fmt.get(), f);
    // The user-data description is the last fallback, used only when no description or comment tag
    // had text.
    if (f.desc.isEmpty())
        f.desc = boxes.userDescription;
    countVersions(boxes, f);
    // finish runs last because it reads the fps, size and duration set above.
    finish(f);
    return f;
}

MetaFields Media::readVideo(const QString& path)
{
    // An unreadable file still yields a video-kind record, whose summary finish builds from the
    // default fields.
    if (std::optional<MetaFields> f = readOpenedVideo(path))
        return *f;
    MetaFields f;
    f.kind = MetaKind::video;
    finish(f);
    return f;
}
