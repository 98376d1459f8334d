/*
 * Tests readVideo, which reads a media file into MetaFields, against clips that ffmpeg generates
 * through makeMedia. Each test builds its files in a TestEnv directory through the fixture's make
 * helper, then calls readVideo with a language flag. Its results are checked against fixed
 * expectations and against what probe reports for the same file. The cases cover technical facts
 * across codecs and containers, descriptive tags in both languages, fallbacks for date and
 * description, and truncated or corrupted files, which must still give a video kind and a
 * consistent info string.
 */
#include "media_fixture.h"
#include "metadata/media_bridge.h"
#include "test_support.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Texts = QMap<QString, QString>;

// ffmpeg lavfi inputs shared by several cases: a 0.2 s 320×240 test pattern at 25 fps and a 0.2 s
// sine at 48 kHz. Cases append encoder and container options after them.
const QStringList kPicture25{"-f", "lavfi", "-i", "testsrc=d=0.2:s=320x240:r=25"};
const QStringList kMono{"-f", "lavfi", "-i", "sine=d=0.2:sample_rate=48000"};

// One generated file: the name inside the env directory, ffmpeg arguments without the output path,
// the expected info string (null skips that check), and expected custom texts.
struct Movie {
    const char* name;
    QStringList args;
    const char* info;
    Texts texts;  // expected custom texts; an empty value means the key must be absent
};

struct VideoReaderTest : testing::Test {
    TestEnv env;

    // The output path goes last, so args must end with options. A failed makeMedia is only a
    // non-fatal failure tagged with the file name, and the path is still returned.
    QString make(const Movie& m)
    {
        const QString path = env.path(m.name);
        EXPECT_TRUE(makeMedia(m.args + QStringList{path})) << m.name;
        return path;
    }
};

TEST_F(VideoReaderTest, TechnicalFactsOfMoviesMadeByFfmpeg)
{
    // Worked values: at 25 fps, 0.2 s is 5 frames, so Duration TC is 00:00:00:05. With 30000/1001
    // fps, info rounds to "30fps" while Frame Rate shows "29.97 fps", and the semicolon of a
    // drop-frame timecode comes back unchanged. The 0.12 s ProRes clip shows as "0.1s". The
    // audio-only sound.mp4 gets a bare "0.5s" and no video keys.
    const Movie movies[] = {
        {"h264.mov",
         kPicture25 + kMono
             + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-timecode", "01:00:00:00"},
         "0.2s · 320×240 · 25fps",
         {{"Codec", "H.264"},
          {"Frame Rate", "25 fps"},
          {"Resolution", "320×240"},
          {"Start TC", "01:00:00:00"},
          {"Video Bit Depth", "8-bit"},
          {"Scan", "Progressive"},
          {"Audio Codec", "AAC"},
          {"Audio SR", "48 kHz"},
          {"Audio Channels", "1 (Mono)"},
          {"Audio Bit Depth", ""},
          {"Duration TC", "00:00:00:05"},
          {"Format", ""}}},
        {"df.mov",
         {"-f", "lavfi", "-i", "testsrc=d=0.2:s=320x240:r=30000/1001", "-c:v", "libx264", "-timecode", "00:59:56;12"},
         "0.2s · 320×240 · 30fps",
         {{"Start TC", "00:59:56;12"}, {"Frame Rate", "29.97 fps"}, {"Audio SR", ""}}},
        {"ndf.mov",
         {"-f", "lavfi", "-i", "testsrc=d=0.2:s=320x240:r=30000/1001", "-c:v", "libx264", "-timecode", "00:59:56:12"},
         "0.2s · 320×240 · 30fps",
         {{"Start TC", "00:59:56:12"}}},
        {"prores.mov",
         QStringList{"-f", "lavfi", "-i", "testsrc=d=0.12:s=256x144:r=24000/1001", "-f", "lavfi", "-i",
                     "sine=d=0.12:sample_rate=44100", "-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le",
                     "-c:a", "pcm_s24le", "-ac", "2"},
         "0.1s · 256×144 · 24fps",
         {{"Codec", "ProRes 422 HQ"},
          {"Video Bit Depth", "10-bit"},
          {"Frame Rate", "23.98 fps"},
          {"Audio Codec", "PCM"},
          {"Audio Bit Depth", "24-bit"},
          {"Audio Channels", "2 (Stereo)"},
          {"Audio SR", "44.1 kHz"},
          {"Start TC", ""}}},
        {"pq.mp4",
         kPicture25
             + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc",
                           "smpte2084", "-colorspace", "bt2020nc", "-color_range", "tv"},
         "0.2s · 320×240 · 25fps",
         {{"Color Space", "Rec.2020"},
          {"Gamma/Transfer", "PQ (HDR10)"},
          {"Color Range", "Video/Legal"},
          {"Video Bit Depth", "10-bit"}}},
        {"hlg.mp4",
         kPicture25
             + QStringList{"-c:v", "libx264", "-color_primaries", "bt709", "-color_trc", "arib-std-b67", "-color_range",
                           "pc"},
         "0.2s · 320×240 · 25fps",
         {{"Color Space", "Rec.709"}, {"Gamma/Transfer", "HLG (HDR)"}, {"Color Range", "Full"}}},
        {"clip.MTS",
         kPicture25 + kMono
             + QStringList{"-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1", "-c:a", "ac3", "-f", "mpegts"},
         nullptr,
         {{"Codec", "H.264"},
          {"Format", "AVCHD / MPEG-TS"},
          {"Audio Codec", "AC-3"},
          {"Resolution", "320×240"},
          {"Scan", "Interlaced"},
          {"Frame Rate", "25 fps"}}},
        {"sound.mp4",
         QStringList{"-f", "lavfi", "-i", "sine=d=0.5:sample_rate=96000", "-c:a", "pcm_f32le", "-f", "mov"},
         "0.5s",
         {{"Audio Codec", "PCM"},
          {"Audio Bit Depth", "32-bit float"},
          {"Audio SR", "96 kHz"},
          {"Codec", ""},
          {"Resolution", ""},
          {"Frame Rate", ""},
          {"Start TC", ""}}},
    };
    for (const Movie& m : movies) {
        SCOPED_TRACE(m.name);
        const QString path = make(m);
        // false selects English labels; the second test shows the Chinese ones.
        const MetaFields f = readVideo(path, false);
        const QJsonObject probed = probe(path);
        EXPECT_EQ(f.kind, MetaKind::video);
        if (m.info) {
            EXPECT_EQ(f.info, QString::fromUtf8(m.info));
        }
        EXPECT_NEAR(f.durSec, probed.value("format").toObject().value("duration").toString().toDouble(), 1e-3);
        const QJsonObject video = probeStream(probed, "video");
        // Missing width or height read as 0 through toInt(), so an audio-only file must report 0
        // too.
        EXPECT_EQ(f.vidW, video.value("width").toInt());
        EXPECT_EQ(f.vidH, video.value("height").toInt());
        // Data Rate is checked only when ffprobe reports a stream bit rate, in bits per second,
        // shown in megabits with one decimal: 1234567 becomes "1.2 Mb/s".
        if (video.contains("bit_rate")) {
            EXPECT_EQ(f.custom.value("Data Rate"),
                      QString::asprintf("%.1f Mb/s", video.value("bit_rate").toString().toDouble() / 1e6));
        }
        // value() gives an empty string for a missing key, so an empty expectation passes only if
        // the key is absent or empty.
        for (auto it = m.texts.begin(); it != m.texts.end(); ++it)
            EXPECT_EQ(f.custom.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(f.custom.value("Source Path"), path);
    }
}

TEST_F(VideoReaderTest, DescriptiveMetadataCameraItemsAndLanguage)
{
    // use_metadata_tags lets the mov muxer keep arbitrary keys. Overlapping keys test precedence:
    // the later "Take 3" title replaces the empty one, artist A wins over author B, and "camera
    // model" wins over "model".
    const QString path = make({"tagged.mov",
                               kPicture25 + kMono + QStringList{"-c:v",         "libx264",
                                                                "-c:a",         "aac",
                                                                "-movflags",    "use_metadata_tags",
                                                                "-metadata",    "title=",
                                                                "-metadata",    "title=Take 3",
                                                                "-metadata",    "artist=A",
                                                                "-metadata",    "author=B",
                                                                "-metadata",    "description=Wide",
                                                                "-metadata",    "copyright=(c) Co",
                                                                "-metadata",    "creation_time=2024-05-06T07:08:09Z",
                                                                "-metadata",    "reel_scene=R7",
                                                                "-metadata",    "scene=12",
                                                                "-metadata",    "take=4",
                                                                "-metadata",    "camera model=Cam One",
                                                                "-metadata",    "model=Cam Two",
                                                                "-color_range", "pc"},
                               nullptr,
                               {}});
    // Descriptive fields must not change with the language; only the labels of Scan, Color Range
    // and Audio Channels are translated.
    for (const bool zh : {false, true}) {
        const MetaFields f = readVideo(path, zh);
        EXPECT_EQ(f.title, "Take 3");
        EXPECT_EQ(f.author, "A");
        EXPECT_EQ(f.desc, "Wide");
        EXPECT_EQ(f.copyright, "(c) Co");
        ASSERT_TRUE(f.date);
        // Compared after toUTC, so the time spec of the returned date does not matter.
        EXPECT_EQ(f.date->toUTC(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
        EXPECT_EQ(f.custom.value("Reel"), "R7");
        EXPECT_EQ(f.custom.value("Scene"), "12");
        EXPECT_EQ(f.custom.value("Take"), "4");
        EXPECT_EQ(f.custom.value("Camera"), "Cam One");
        EXPECT_EQ(f.custom.value("Scan"), zh ? "逐行" : "Progressive");
        EXPECT_EQ(f.custom.value("Color Range"), zh ? "全范围" : "Full");
        EXPECT_EQ(f.custom.value("Audio Channels"), zh ? "1 (单声道)" : "1 (Mono)");
    }
}

// Tags as plain `ffmpeg -metadata` puts them in each container, which ffprobe reads back the
// same. The creation date: the creation-date key, then the movie header, then ©day. The
// description: the description item, then the comment.
TEST_F(VideoReaderTest, CreationDateAndDescriptionFromEveryItemThatHoldsThem)
{
    struct Case {
        const char* name;
        QStringList tags;
        QDateTime date;
        const char* desc;
    };
    const QDateTime day(QDate(2021, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // d.mp4 holds both a creation time and a date; creation_time wins, giving 2020. A date-only
    // value in c.mov becomes local midnight of that day. e.mp4 has no date at all, and description
    // wins over comment.
    const QList<Case> cases{
        {"a.mp4", {"date=2021-02-03T04:05:06Z"}, day, ""},
        {"b.mov", {"date=2021-02-03T04:05:06Z", "comment=Wide"}, day, "Wide"},
        {"c.mov", {"date=2021-02-03"}, QDate(2021, 2, 3).startOfDay(), ""},
        {"d.mp4",
         {"creation_time=2020-01-01T00:00:00Z", "date=2021-02-03T04:05:06Z", "comment=Note"},
         QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
         "Note"},
        {"e.mp4", {"description=Wide", "comment=Note"}, {}, "Wide"},
    };
    for (const Case& c : cases) {
        QStringList args = kPicture25 + QStringList{"-c:v", "libx264"};
        for (const QString& t : c.tags)
            args << "-metadata" << t;
        const QString path = make({c.name, args, nullptr, {}});
        const QJsonObject tags = probe(path).value("format").toObject().value("tags").toObject();
        // Each tag except creation_time must come back verbatim in ffprobe's format tags.
        // section(=, 1) keeps everything after the first =.
        for (const QString& t : c.tags) {
            if (!t.startsWith("creation_time")) {
                ASSERT_EQ(tags.value(t.section('=', 0, 0)).toString(), t.section('=', 1)) << c.name;
            }
        }
        const MetaFields f = readVideo(path, false);
        // An absent date compares equal to the default, invalid QDateTime that e.mp4 expects.
        EXPECT_EQ(f.date.value_or(QDateTime()), c.date) << c.name;
        EXPECT_EQ(f.desc, c.desc) << c.name;
    }
}

TEST_F(VideoReaderTest, DamagedFilesGiveWhatCouldBeRead)
{
    // faststart places the movie header before the media data, so even short cuts can contain
    // header boxes.
    const QString path = make({"whole.mov",
                               kPicture25 + kMono
                                   + QStringList{"-c:v", "libx264", "-c:a", "pcm_s16le", "-timecode", "01:00:00:00",
                                                 "-movflags", "faststart"},
                               nullptr,
                               {}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<std::pair<QString, QByteArray>> damaged;
    // Cuts run from an empty file through 7, 40 and 600 bytes and half the file, to all but the
    // last byte.
    for (const qsizetype cut :
         {qsizetype(0), qsizetype(7), qsizetype(40), qsizetype(600), bytes.size() / 2, bytes.size() - 1})
        damaged.emplace_back(QString("cut %1").arg(cut), bytes.left(cut));
    // Zero time scales (no frame rate, no duration) and absurd sample counts and sizes.
    QByteArray zeroScale = bytes;
    // In a version-0 mdhd box, the time scale sits 16 bytes past the type name; every occurrence
    // of the string is patched.
    for (qsizetype at = zeroScale.indexOf("mdhd"); at >= 0; at = zeroScale.indexOf("mdhd", at + 1))
        zeroScale.replace(at + 16, 4, QByteArray(4, '\0'));
    damaged.emplace_back("zero time scale", zeroScale);
    QByteArray absurd = bytes;
    // Eight 0xff bytes are written starting 8 past each box name, covering counts or sizes. Any
    // matching string inside sample data is overwritten as well.
    for (const char* box : {"stsz", "stts", "stco", "mvhd", "tkhd"})
        for (qsizetype at = absurd.indexOf(box); at >= 0; at = absurd.indexOf(box, at + 1))
            absurd.replace(at + 8, 8, QByteArray(8, '\xff'));
    damaged.emplace_back("absurd counts", absurd);
    // 5000 copies of one byte, with no box structure at all.
    damaged.emplace_back("noise", QByteArray(5000, '\x5a'));

    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name.toStdString());
        // Every variant overwrites the same damaged.mov.
        const QString copy = env.makeFile("damaged.mov", content);
        const MetaFields f = readVideo(copy, false);
        EXPECT_EQ(f.kind, MetaKind::video);
        // info must start with the duration actually read, at one decimal, whatever value that
        // turns out to be.
        EXPECT_TRUE(f.info.startsWith(QString::asprintf("%.1fs", f.durSec)));
        // Width is either unread (0) or the real 320; no damaged value may leak through.
        EXPECT_TRUE(f.vidW == 0 || f.vidW == 320);
        EXPECT_EQ(f.custom.value("Source Path"), copy);
    }
    // A nonexistent file still gives the video kind and zero duration.
    const MetaFields missing = readVideo(env.path("missing.mov"), false);
    EXPECT_EQ(missing.info, "0.0s");
    EXPECT_EQ(missing.kind, MetaKind::video);
}

}  // namespace
