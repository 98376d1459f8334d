#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Two tags the writer replaces and four it must keep: reel, scene, take and the namespaced camera
// model key.
const QStringList kCameraTags{"title=Old title", "artist=Old artist",
                              "reel=R042",       "scene=12",
                              "take=3",          "com.apple.quicktime.camera.model=CamX"};

MetaFields movieRecord()
{
    MetaFields f;
    f.kind = MetaKind::video;
    f.title = QString::fromUtf8("新标题 New");
    f.author = "DIT Jane";
    f.desc = "Day 3, unit B";
    f.copyright = QString::fromUtf8("© 2024 Brindle");
    f.date = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone::utc());
    f.caption = "not written for movies";
    return f;
}

struct Probe {
    QJsonObject format;
    QJsonArray streams;
};

// Returns only the format's tags, not the whole format object. A missing tag reads as an empty
// string through toString().
Probe ffprobe(const QString& path)
{
    const ToolResult r = runTool("ffprobe",
                                 {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    return {root["format"].toObject()["tags"].toObject(), root["streams"].toArray()};
}

// Takes the first stream whose codec tag is tmcd and returns its timecode tag, or an empty string
// when there is no such stream.
QString timecodeTrack(const Probe& p)
{
    for (const QJsonValue& s : p.streams)
        if (s["codec_tag_string"].toString() == "tmcd")
            return s["tags"]["timecode"].toString();
    return {};
}

QString missingVideoTools()
{
    return missingTool({"ffmpeg", "ffprobe"});
}

// The parameter is a file name, and its extension decides the container. "D.MOV" checks an
// upper-case extension.
class VideoWriter : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoWriter, ChangesTheFiveFieldsAndKeepsEverythingElse)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path(GetParam());
    ASSERT_TRUE(makeMovie(path, kCameraTags));
    // Taken before the write. An equal digest afterwards shows that no media packet changed.
    const QByteArray packets = packetDigest(path);
    ASSERT_FALSE(packets.isEmpty());
    QString status;
    ASSERT_TRUE(MetadataWriter::writeVideo(movieRecord(), path, &status)) << status.toStdString();

    const Probe p = ffprobe(path);
    EXPECT_EQ(p.format["title"].toString(), QString::fromUtf8("新标题 New"));
    EXPECT_EQ(p.format["artist"].toString(), "DIT Jane");
    EXPECT_EQ(p.format["description"].toString(), "Day 3, unit B");
    EXPECT_EQ(p.format["copyright"].toString(), QString::fromUtf8("© 2024 Brindle"));
    // Only the prefix is compared, so whatever ffprobe prints after the seconds is accepted.
    EXPECT_TRUE(p.format["creation_time"].toString().startsWith("2024-03-05T07:08:09"))
        << p.format["creation_time"].toString().toStdString();
    EXPECT_EQ(p.format["com.apple.quicktime.creationdate"].toString(), "2024-03-05T07:08:09Z");
    // Each "key=value" splits at its one '=', as in "reel=R042" into reel and R042. The dotted key
    // holds no '='.
    for (const char* kept : {"reel=R042", "scene=12", "take=3", "com.apple.quicktime.camera.model=CamX"}) {
        const QStringList kv = QString(kept).split('=');
        EXPECT_EQ(p.format[kv[0]].toString(), kv[1]) << kept;
    }
    EXPECT_EQ(timecodeTrack(p), "01:00:00:00");
    EXPECT_EQ(packetDigest(path), packets);
    // The folder holds only the movie, so the write left no working file behind.
    EXPECT_EQ(folderEntries(env.path()), QStringList{GetParam()});

    const MetaFields back = FileMetadataReader::readNow(path, false);
    const MetaFields written = movieRecord();
    EXPECT_EQ(back.title, written.title);
    EXPECT_EQ(back.author, written.author);
    EXPECT_EQ(back.desc, written.desc);
    EXPECT_EQ(back.copyright, written.copyright);
    EXPECT_EQ(back.date, written.date);
    EXPECT_EQ(back.custom.value("Reel"), "R042");
    EXPECT_EQ(back.custom.value("Start TC"), "01:00:00:00");
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoWriter, ::testing::Values("a.mov", "b.mp4", "c.m4v", "D.MOV"));

// A short picture-only movie tagged by plain `ffmpeg -metadata`, or as metadata keys.
bool makeTaggedMovie(const QString& path, const QStringList& tags, bool keys)
{
    // A 0.4-second, 64x48, picture-only movie, small enough for many cases.
    QStringList args{"-v", "error", "-f", "lavfi", "-i", "testsrc=d=0.4:s=64x48:r=25", "-c:v", "libx264"};
    for (const QString& t : tags)
        args << "-metadata" << t;
    // use_metadata_tags makes ffmpeg's muxer store the tags as metadata keys instead of its usual
    // boxes.
    if (keys)
        args << "-movflags"
             << "use_metadata_tags";
    // Only ".mov" gives the mov muxer. Every other name, ".m4v" included, is written as mp4.
    const QString format = path.endsWith(".mov") ? "mov" : "mp4";
    return runTool("ffmpeg", args << "-f" << format << path).ok();
}

// exiftool's groups (ItemList, UserData, Keys) of a movie's tags, by tag name.
QJsonObject tagGroups(const QString& path)
{
    // Without -a, duplicates collapse to one value per "Group:Name". exiftool's output always
    // carries SourceFile.
    const ToolResult r = runTool("exiftool", {"-j", "-G1", "-ItemList:all", "-UserData:all", "-Keys:all", path});
    return QJsonDocument::fromJson(r.out).array().at(0).toObject();
}

// Movies tagged by plain `ffmpeg -metadata` keep their tags in the boxes they had: an MPEG-4's
// iTunes item list, a QuickTime movie's user-data texts; movies with metadata keys keep keys.
// The date is written in every place the movie keeps one, in the UTC "Z" form.
TEST(VideoWriterFields, TagsStayInTheBoxesTheMovieHadThem)
{
    if (const QString m = missingTool({"ffmpeg", "ffprobe", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* name;
        bool keys;  // made with metadata keys
        const char* group;
        QStringList names;  // exiftool's names of title, artist, description, copyright
    };
    // Plain ffmpeg puts tags in an item list for .mp4 and .m4v, and in user-data texts for .mov,
    // where the description goes into Comment. Movies made with keys use Keys in both containers.
    const QList<Case> cases{
        {"a.mp4", false, "ItemList", {"Title", "Artist", "Description", "Copyright"}},
        {"b.m4v", false, "ItemList", {"Title", "Artist", "Description", "Copyright"}},
        {"c.mov", false, "UserData", {"Title", "Artist", "Comment", "Copyright"}},
        {"d.mov", true, "Keys", {"Title", "Artist", "Description", "Copyright"}},
        {"e.mp4", true, "Keys", {"Title", "Artist", "Description", "Copyright"}},
    };
    // Both a description and a comment are set, so the test can see that the writer leaves one
    // description, not two.
    const QStringList tags{"title=Old",   "artist=Old",    "description=Old",
                           "comment=Old", "copyright=Old", "date=2020-01-02T03:04:05Z"};
    for (const Case& c : cases) {
        TestEnv env;
        const QString path = env.path(c.name);
        ASSERT_TRUE(makeTaggedMovie(path, tags, c.keys));
        // A precondition: the movie really holds its tags in the expected group before the write.
        ASSERT_TRUE(tagGroups(path).contains(QString(c.group) + ":Title")) << c.name;
        ASSERT_TRUE(MetadataWriter::writeVideo(movieRecord(), path)) << c.name;

        const QJsonObject seen = tagGroups(path);
        const MetaFields f = movieRecord();
        const QStringList values{f.title, f.author, f.desc, f.copyright};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[QString(c.group) + ":" + c.names[i]].toString(), values[i]) << c.name << " " << i;
        // No key may land in one of the other two groups. SourceFile is the only key outside the
        // case's group that is allowed.
        for (const QString& key : seen.keys())
            EXPECT_TRUE(key.startsWith(QString(c.group) + ":") || key == "SourceFile")
                << c.name << " " << key.toStdString();
        const Probe p = ffprobe(path);
        EXPECT_EQ(p.format["date"].toString(), "2024-03-05T07:08:09Z") << c.name;
        EXPECT_TRUE(p.format["creation_time"].toString().startsWith("2024-03-05T07:08:09")) << c.name;
        EXPECT_EQ(p.format["comment"].toString(), f.desc) << c.name;  // one description, wherever it is kept
        const MetaFields back = FileMetadataReader::readNow(path, false);
        EXPECT_EQ(back.title, f.title) << c.name;
        EXPECT_EQ(back.desc, f.desc) << c.name;
        EXPECT_EQ(back.date, f.date) << c.name;
    }
}

// A movie without any tags gets them where its container keeps its own: keys in a QuickTime
// movie, an item list in an MPEG-4.
TEST(VideoWriterFields, AMovieWithoutTagsGetsThemInItsContainersBoxes)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // Each container paired with the group where the writer should put a bare movie's tags.
    const QList<std::pair<const char*, QString>> cases{{"a.mov", "Keys"}, {"b.mp4", "ItemList"}};
    for (const auto& [name, group] : cases) {
        SCOPED_TRACE(name);
        TestEnv env;
        const QString path = env.path(name);
        // -map_metadata -1 drops the source's metadata, and +bitexact keeps the muxer from writing
        // its encoder tag. The next line checks that none of the three groups holds anything.
        ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=d=0.4:s=64x48:r=25", "-c:v",
                                       "libx264", "-map_metadata", "-1", "-fflags", "+bitexact", path})
                        .ok());
        ASSERT_EQ(tagGroups(path).keys(), QStringList{"SourceFile"});
        ASSERT_TRUE(MetadataWriter::writeVideo(movieRecord(), path));

        const QJsonObject seen = tagGroups(path);
        const MetaFields f = movieRecord();
        const QStringList names{"Title", "Artist", "Description", "Copyright"};
        const QStringList values{f.title, f.author, f.desc, f.copyright};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[group + ":" + names[i]].toString(), values[i]) << names[i].toStdString();
        for (const QString& key : seen.keys())
            EXPECT_TRUE(key.startsWith(group + ":") || key == "SourceFile") << key.toStdString();
        const MetaFields back = FileMetadataReader::readNow(path, false);
        EXPECT_EQ((QStringList{back.title, back.author, back.desc, back.copyright}), values);
        EXPECT_EQ(back.date, f.date);
    }
}

// Tags the movie holds nowhere are added after its own, in the order of the fields, whatever
// order the movie's own tags are in.
TEST(VideoWriterFields, NewTagsFollowTheMoviesOwnInFieldOrder)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* name;
        bool keys;
        const char* tags;  // exiftool's, in file order, the muxer's own left out
    };
    // Each expected string is exiftool's lines in file order, brackets removed and whitespace runs
    // collapsed. A line such as "[Keys]   Title: T" becomes "Keys Title: T". The old comment's
    // place comes first because the description is written where it was.
    const Case cases[] = {
        {"a.mov", true,
         "Keys Comment: D; Keys Title: T; Keys Artist: A; Keys Copyright: C; Keys CreationDate: 2024:03:05 "
         "07:08:09Z"},
        {"b.mp4", false, "ItemList Comment: D; ItemList Title: T; ItemList Artist: A; ItemList Copyright: C"},
        {"c.mov", false,
         "UserData UserData_des: D; UserData Comment: D; UserData Title: T; UserData Artist: A; UserData "
         "Copyright: C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString path = env.path(c.name);
        ASSERT_TRUE(makeTaggedMovie(path, {"comment=Old"}, c.keys));
        MetaFields f;
        f.title = "T";
        f.author = "A";
        f.desc = "D";
        f.copyright = "C";
        f.date = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone::utc());
        ASSERT_TRUE(MetadataWriter::writeVideo(f, path));

        // -a keeps repeated tags, and the filter drops the muxer's Encoder and SoftwareVersion
        // lines.
        const QStringList lines =
            QString::fromUtf8(
                runTool("exiftool", {"-a", "-s", "-s", "-G1", "-Keys:all", "-ItemList:all", "-UserData:all", path}).out)
                .split('\n', Qt::SkipEmptyParts)
                .filter(QRegularExpression("^(?!.*(Encoder|SoftwareVersion):)"));
        EXPECT_EQ(lines.join("; ").remove('[').remove(']').simplified(), c.tags);
    }
}

// The description is read from the description, else the comment, else ©des; clearing it
// clears every one of them, so that no old comment comes back as the description.
TEST(VideoWriterFields, AClearedDescriptionLeavesNoComment)
{
    if (const QString m = missingTool({"ffmpeg", "ffprobe", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        const char* name;
        QStringList tags;
        const char* read;
    };
    const QList<Case> cases{
        {"a.mp4", {"description=Desc", "comment=Note"}, "Desc"},
        {"b.mp4", {"comment=Note"}, "Note"},
        {"c.mov", {"comment=Note"}, "Note"},
        {"d.mov", {"comment=Des only"}, "Des only"},  // ©cmt renamed below: ©des alone
    };
    for (const Case& c : cases) {
        TestEnv env;
        const QString path = env.path(c.name);
        ASSERT_TRUE(makeTaggedMovie(path, c.tags, false));
        // The ASSERT_EQ below requires exactly one match, so the replace hits only that box's
        // four-byte type. The new type has the same length, so no box size changes. The bytes are
        // written back under the same name, after which ffprobe reports no comment.
        if (QString(c.name) == "d.mov") {
            QByteArray bytes = fileBytes(path);
            ASSERT_EQ(bytes.count("\xA9"
                                  "cmt"),
                      1);
            env.makeFile(c.name, bytes.replace("\xA9"
                                               "cmt",
                                               "\xA9"
                                               "zzz"));
            ASSERT_FALSE(ffprobe(path).format.contains("comment"));
        }
        // First checks which of the stored texts the reader takes as the description, then clears
        // it.
        MetaFields f = FileMetadataReader::readNow(path, false);
        EXPECT_EQ(f.desc, c.read) << c.name;
        f.desc.clear();
        ASSERT_TRUE(MetadataWriter::writeVideo(f, path)) << c.name;
        const Probe p = ffprobe(path);
        EXPECT_FALSE(p.format.contains("description")) << c.name;
        EXPECT_FALSE(p.format.contains("comment")) << c.name;
        const QJsonObject seen = tagGroups(path);
        // None of the four places that could hold the description may remain.
        for (const char* gone :
             {"ItemList:Description", "ItemList:Comment", "UserData:Comment", "UserData:UserData_des"})
            EXPECT_FALSE(seen.contains(gone)) << c.name << " " << gone;
        EXPECT_EQ(FileMetadataReader::readNow(path, false).desc, "") << c.name;
    }
}

TEST(VideoWriterFields, AnEmptyFieldRemovesOnlyItsItem)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.mov");
    ASSERT_TRUE(makeMovie(path, kCameraTags + QStringList{"creation_time=2020-01-02T03:04:05Z"}));
    MetaFields f;
    f.kind = MetaKind::video;
    f.copyright = "Only this";
    ASSERT_TRUE(MetadataWriter::writeVideo(f, path));
    const Probe p = ffprobe(path);
    EXPECT_FALSE(p.format.contains("title"));
    EXPECT_FALSE(p.format.contains("artist"));
    EXPECT_EQ(p.format["copyright"].toString(), "Only this");
    EXPECT_EQ(p.format["reel"].toString(), "R042");
    EXPECT_TRUE(p.format["creation_time"].toString().startsWith("2020-01-02T03:04:05"));
}

// Keys named in the QuickTime namespace, as phones and exiftool write them: a changed field
// changes that key and adds no plain one beside it, and reads back as written.
TEST(VideoWriterFields, NamespacedKeysAreChangedWhereTheyAre)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    struct Case {
        EditedField field;
        const char* tag;  // exiftool's name
    };
    const Case cases[] = {{EditedField::title, "Title"},
                          {EditedField::author, "Artist"},
                          {EditedField::desc, "Description"},
                          {EditedField::copyright, "Copyright"}};
    // Set with exiftool on a movie that has no tags, so every one of the four fields starts as a
    // namespaced key.
    const QStringList old{"-Keys:Title=Old title", "-Keys:Artist=Old artist", "-Keys:Description=Old description",
                          "-Keys:Copyright=Old copyright"};
    // The key table's tags as "name: value", in no order; the muxer adds its own encoder tag.
    auto keys = [](const QString& path) {
        // Sorted, so comparison ignores the key order.
        QStringList out = QString::fromUtf8(runTool("exiftool", {"-a", "-s", "-s", "-Keys:all", path}).out)
                              .split('\n', Qt::SkipEmptyParts)
                              .filter(QRegularExpression("^(?!Encoder:)"));
        out.sort();
        return out.join(" | ");
    };
    auto texts = [](const MetaFields& f) { return QStringList{f.title, f.author, f.desc, f.copyright}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TestEnv env;
        const QString path = env.path("phone.mov");
        ASSERT_TRUE(makeTaggedMovie(path, {}, false));
        ASSERT_TRUE(runTool("exiftool", QStringList{"-q", "-overwrite_original"} + old + QStringList{path}).ok());
        // Taken before the write. Only the named field's entry is then edited in it.
        QString expected = keys(path);
        MetaFields record = FileMetadataReader::readNow(path, false);
        MetaFields values;
        // All four are "New", but only c.field is named, so exactly one key may change.
        values.title = values.author = values.desc = values.copyright = "New";
        const auto out = MetadataWriter::writeChanges(path, {c.field}, values);
        ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();

        expected.replace(QRegularExpression(QStringLiteral("%1: [^|]*[^ |]").arg(c.tag)),
                         QStringLiteral("%1: New").arg(c.tag));
        EXPECT_EQ(keys(path), expected);
        // The expected record is the pre-write read with only that one field changed.
        copyField(record, values, c.field);
        EXPECT_EQ(texts(FileMetadataReader::readNow(path, false)), texts(record));
    }
}

TEST(VideoWriterFields, ADropFrameTimecodeStaysDropFrame)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("df.mov");
    // The semicolon marks a drop-frame timecode at 30000/1001 frames per second.
    ASSERT_TRUE(makeMovie(path, {}, "00:59:56;12", "30000/1001"));
    ASSERT_TRUE(MetadataWriter::writeVideo(movieRecord(), path));
    EXPECT_EQ(timecodeTrack(ffprobe(path)), "00:59:56;12");
    EXPECT_EQ(FileMetadataReader::readNow(path, false).custom.value("Start TC"), "00:59:56;12");
}

TEST(VideoWriterFiles, RefusedOrFailedWritesLeaveTheMovieAndNoHiddenFile)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString mts = env.path("a.mts");
    // Four inputs the writer must refuse: an MPEG-TS stream, a movie cut to its first 3000 bytes,
    // a text file named .mxf, and a fragmented MPEG-4.
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=d=1:s=160x120:r=25", "-c:v",
                                   "mpeg2video", "-f", "mpegts", mts})
                    .ok());
    const QString mov = env.path("b.mov");
    ASSERT_TRUE(makeMovie(mov, kCameraTags));
    const QString cut = env.makeFile("c.mov", fileBytes(mov).left(3000));
    const QString mxf = env.makeFile("d.mxf", "not written");
    // Fragments record where their media lies; a movie box that grows before them can't move them.
    const QString fragmented = env.path("e.mp4");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-i", mov, "-map", "0:v", "-c", "copy", "-movflags",
                                   "frag_keyframe+empty_moov", fragmented})
                    .ok());
    // The intact b.mov is not in the list. It only provides the cut and fragmented copies.
    for (const QString& path : {mts, cut, mxf, fragmented}) {
        const QByteArray before = fileBytes(path);
        const QStringList entries = folderEntries(env.path());
        QString status;
        EXPECT_FALSE(MetadataWriter::writeVideo(movieRecord(), path, &status)) << path.toStdString();
        EXPECT_FALSE(status.isEmpty());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(folderEntries(env.path()), entries);
    }
}

TEST(VideoWriterFiles, AFailedSwapLeavesTheMovieAndNoHiddenFile)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.mov");
    ASSERT_TRUE(makeMovie(path, kCameraTags));
    const QByteArray before = fileBytes(path);
    // A swap whose rename fails, so the write fails at its last step. The original bytes and a
    // folder holding only a.mov must remain.
    RenameFailsSwap swap;
    QString status;
    EXPECT_FALSE(MetadataWriter::writeVideo(movieRecord(), path, &status, &swap));
    EXPECT_FALSE(status.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(env.path()), QStringList{"a.mov"});
}

// Reads a big-endian 32-bit value at the given offset. Callers keep at + 4 within the array.
quint32 be32At(const QByteArray& b, qint64 at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The movie with the movie box's first box of `type` given a 64-bit size, as some writers size
// every box; the movie box is last, as ffmpeg writes it.
QByteArray withWideBox(const QByteArray& movie, const QByteArray& type)
{
    // Walks the top-level boxes by their sizes until the type at offset 4 is moov.
    qint64 moov = 0;
    while (moov + 8 <= movie.size() && movie.mid(moov + 4, 4) != "moov")
        moov += be32At(movie, moov);
    // Walks moov's children, starting after its 8-byte header, until one has the wanted type.
    for (qint64 at = moov + 8; at + 8 <= movie.size(); at += be32At(movie, at)) {
        if (movie.mid(at + 4, 4) != type)
            continue;
        const quint32 size = be32At(movie, at);
        // A 16-byte header: size field 1 announces a 64-bit size after the type. The box grows by
        // the 8 extra header bytes, so a 100-byte udta becomes 108 bytes.
        QByteArray head(16, '\0');
        qToBigEndian<quint32>(1, head.data());
        head.replace(4, 4, type);
        qToBigEndian<quint64>(size + 8, head.data() + 8);
        QByteArray out = movie.left(at) + head + movie.mid(at + 8);
        // moov grows by the same 8 bytes. moov is last, so no media moves and no chunk offset
        // needs changing.
        qToBigEndian<quint32>(be32At(movie, moov) + 8, out.data() + moov);
        return out;
    }
    return {};
}

TEST(VideoWriterFiles, ATagBoxWithA64BitSizeIsChanged)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString made = env.path("made.mov");
    ASSERT_TRUE(makeMovie(made, {"title=Second title", "artist=Ann"}));
    const QByteArray wide = withWideBox(fileBytes(made), "udta");
    ASSERT_FALSE(wide.isEmpty());
    const QString path = env.makeFile("a.mov", wide);
    // Checks that the reader already handles the wide box before anything is written.
    ASSERT_EQ(FileMetadataReader::readNow(path, false).title, "Second title");
    MetaFields f;
    f.title = "New title";
    const auto out = MetadataWriter::writeChanges(path, {EditedField::title}, f);
    ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();
    EXPECT_EQ(FileMetadataReader::readNow(path, false).title, "New title");
    // After the write, exiftool finds the new title and the kept artist in the key table.
    EXPECT_EQ(tagGroups(path)["Keys:Title"].toString(), "New title");
    EXPECT_EQ(tagGroups(path)["Keys:Artist"].toString(), "Ann");
}

// With the index before the media, a movie box that grows moves every chunk: the offsets follow.
TEST(VideoWriterFiles, AMovieWithItsIndexFirstKeepsEveryPacket)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString made = env.path("made.mov");
    ASSERT_TRUE(makeMovie(made, {"title=Old"}));
    for (const char* name : {"a.mov", "b.mp4"}) {
        const QString path = env.path(name);
        // faststart places the index before the media. Both the video and audio streams are copied
        // without re-encoding.
        ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-i", made, "-map", "0:v", "-map", "0:a", "-c", "copy",
                                       "-movflags", "faststart", "-metadata", "title=Old", path})
                        .ok());
        const QByteArray packets = packetDigest(path);
        ASSERT_FALSE(packets.isEmpty());
        QString status;
        ASSERT_TRUE(MetadataWriter::writeVideo(movieRecord(), path, &status)) << status.toStdString();
        EXPECT_EQ(packetDigest(path), packets) << name;
        // Decodes every frame to the null muxer. Success with nothing printed on stderr shows that
        // the moved offsets still point at valid data.
        const ToolResult decoded = runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
        EXPECT_TRUE(decoded.ok() && decoded.err.isEmpty()) << decoded.err.toStdString();
        EXPECT_EQ(FileMetadataReader::readNow(path, false).title, movieRecord().title) << name;
    }
}

// The movie with an item at the end of its key table's item list that names the index after the
// last key: an item no key names, as a damaged table leaves one. The movie box is last.
QByteArray withOrphanedItem(const QByteArray& movie)
{
    // The 4 backs up from the type to the box's size field. If either type is missing, indexOf's
    // -1 gives a negative offset and the function returns empty.
    const qint64 keys = movie.indexOf("keys") - 4;
    const qint64 list = movie.indexOf("ilst", keys) - 4;
    if (keys < 0 || list < 0)
        return {};
    const QByteArray value = "Orphan";
    // A data box: size 16+6=22, type "data", type indicator 1 for UTF-8 text, and a zero locale,
    // followed by the value.
    QByteArray data(16, '\0');
    qToBigEndian<quint32>(quint32(16 + value.size()), data.data());
    data.replace(4, 4, "data");
    qToBigEndian<quint32>(1, data.data() + 8);
    QByteArray item(8, '\0');
    // Item size 8+16+6=30. The item's type field is a key index, set one past the key table's
    // entry count, which is read at keys+12 after size, type, version and flags.
    qToBigEndian<quint32>(quint32(8 + data.size() + value.size()), item.data());
    qToBigEndian<quint32>(be32At(movie, keys + 12) + 1, item.data() + 4);
    item += data + value;
    // Inserted right after the list's last item, so it becomes the list's final entry.
    const qint64 end = list + be32At(movie, list);
    QByteArray out = movie.left(end) + item + movie.mid(end);
    // Every box holding the list grows with it.
    for (const QByteArray type : {"ilst", "meta", "udta", "moov"}) {
        // Searching backwards from the list's type finds the list itself, then the nearest meta,
        // udta and moov before it. Each must reach at least the insertion point, or the function
        // returns empty.
        const qint64 at = out.lastIndexOf(type, list + 4) - 4;
        if (at < 0 || at + be32At(out, at) < end)
            return {};
        qToBigEndian<quint32>(be32At(out, at) + quint32(item.size()), out.data() + at);
    }
    return out;
}

TEST(VideoWriterFiles, ANewKeyLeavesAnItemNoKeyNames)
{
    if (const QString m = missingVideoTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString made = env.path("made.mov");
    ASSERT_TRUE(makeMovie(made, {"title=Old title"}));
    const QByteArray orphaned = withOrphanedItem(fileBytes(made));
    ASSERT_FALSE(orphaned.isEmpty());
    const QString path = env.makeFile("a.mov", orphaned);
    MetaFields f;
    f.copyright = "(c) New";
    const auto first = MetadataWriter::writeChanges(path, {EditedField::copyright}, f);
    ASSERT_EQ(first.result, MetadataWriter::WriteOutcome::Result::written) << first.status.toStdString();
    const QByteArray saved = fileBytes(path);
    EXPECT_TRUE(saved.contains("Orphan"));
    EXPECT_EQ(FileMetadataReader::readNow(path, false).copyright, "(c) New");
    // One copyright: the orphaned item's text is no copyright.
    const QByteArray seen = runTool("exiftool", {"-a", "-s", "-s", "-Keys:Copyright", path}).out;
    EXPECT_EQ(QString::fromUtf8(seen), "Copyright: (c) New\n");
    const auto second = MetadataWriter::writeChanges(path, {EditedField::copyright}, f);
    EXPECT_NE(second.result, MetadataWriter::WriteOutcome::Result::failed) << second.status.toStdString();
    EXPECT_EQ(fileBytes(path), saved);
}

}  // namespace
