// Saves onto movies laid out as other tools leave them, or as a damaged copy leaves them: each
// save either lands where every reader finds it, with every offset still pointing at its bytes,
// or is refused with the movie byte for byte as it was. No movie a reader opened before becomes
// unreadable.
#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Box {
    QByteArray type;
    qint64 start = -1;
    qint64 end = -1;
};

// The boxes from `from` to `to` (32-bit sizes; a size of 0 runs to `to`).
QList<Box> boxesIn(const QByteArray& b, qint64 from, qint64 to)
{
    QList<Box> out;
    for (qint64 at = from; at + 8 <= to;) {
        const qint64 size = readBe32(b, at) ? readBe32(b, at) : to - at;
        if (size < 8 || at + size > to)
            break;
        out.append({b.mid(at + 4, 4), at, at + size});
        at += size;
    }
    return out;
}

// The first box along `path` ("moov", "trak", ...), looking into each box found on the way.
Box boxAt(const QByteArray& b, const QList<QByteArray>& path)
{
    Box found{{}, 0, b.size()};
    for (qsizetype i = 0; i < path.size(); ++i) {
        const qint64 from = i == 0 ? 0 : found.start + (found.type == "meta" ? 12 : 8);
        const QList<Box> inside = boxesIn(b, from, found.end);
        const auto it = std::find_if(inside.begin(), inside.end(), [&](const Box& x) { return x.type == path[i]; });
        if (it == inside.end())
            return {};
        found = *it;
    }
    return found;
}

// A movie with its index before its media data, as `ffmpeg -movflags faststart` writes it.
bool indexFirstMovie(const QString& path, const QStringList& extra, const QString& flags = "+faststart")
{
    const QStringList args{"-v",   "error",   "-y",       "-f",     "lavfi", "-i", "testsrc=d=1:s=160x120:r=25",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p"};
    return runTool("ffmpeg", args + extra + QStringList{"-movflags", flags, path}).ok();
}

// The movie box's last box (ffmpeg's user data, holding only its encoder text) replaced by
// bytes of the same length, so that no offset moves.
QByteArray lastMovieBoxAs(const QByteArray& movie, const std::function<QByteArray(qint64)>& bytes)
{
    const Box moov = boxAt(movie, {"moov"});
    const Box last = boxesIn(movie, moov.start + 8, moov.end).last();
    QByteArray out = movie;
    out.replace(last.start, last.end - last.start, bytes(last.end - last.start));
    return out;
}

QByteArray paddedAtEnd(const QByteArray& movie)
{
    return lastMovieBoxAs(movie, [](qint64 n) { return box("free", QByteArray(n - 12, 'f')) + QByteArray(4, '\0'); });
}

QByteArray lastBoxRunsToEnd(const QByteArray& movie)
{
    return lastMovieBoxAs(movie, [](qint64 n) { return be32(0) + "free" + QByteArray(n - 8, 'f'); });
}

QByteArray userDataEndsInBoxRunningToEnd(const QByteArray& movie)
{
    return lastMovieBoxAs(movie, [](qint64 n) { return box("udta", be32(0) + "free" + QByteArray(n - 16, 'f')); });
}

// ffmpeg's last key (its encoder) in the user-data namespace, which QuickTime key tables may use.
QByteArray lastKeyInUserDataSpace(const QByteArray& movie)
{
    QByteArray out = movie;
    const qsizetype at = out.lastIndexOf("mdtaencoder");
    if (at >= 0)
        out.replace(at, 4, "udta");
    return out;
}

const QByteArray kItemXmp =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
    "xml:lang=\"x-default\">Item title</rdf:li></rdf:Alt></dc:title></rdf:Description>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

// A top-level meta box after the media data with one XMP item, located by its offset in the
// file (version 0: a 32-bit extent offset; version 1: a 64-bit base offset and no extent
// offset), and the item's bytes in a box after it.
QByteArray withItemAfterMedia(const QByteArray& movie, int version)
{
    const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + "null" + QByteArray(13, '\0'));
    const QByteArray infe = box("infe",
                                QByteArray("\x02\0\0\0\0\x01\0\0", 8) + "mime" + '\0' + "application/rdf+xml" + '\0');
    const QByteArray iinf = box("iinf", QByteArray(4, '\0') + QByteArray("\0\x01", 2) + infe);
    auto meta = [&](quint64 offset) {
        QByteArray iloc = QByteArray(1, char(version)) + QByteArray(3, '\0');
        if (version == 0)
            iloc += QByteArray("\x44\x00\x00\x01\x00\x01\x00\x00\x00\x01", 10) + be32(quint32(offset));
        else
            iloc += QByteArray("\x04\x80\x00\x01\x00\x01\x00\x00\x00\x00", 10) + be32(quint32(offset >> 32))
                  + be32(quint32(offset)) + QByteArray("\x00\x01", 2);
        iloc += be32(quint32(kItemXmp.size()));
        return box("meta", QByteArray(4, '\0') + hdlr + iinf + box("iloc", iloc));
    };
    const qint64 item = movie.size() + meta(0).size() + 8;
    return movie + meta(quint64(item)) + box("free", kItemXmp);
}

// Where the file's top-level meta box locates its one item.
qint64 itemOffset(const QByteArray& movie)
{
    const Box iloc = boxAt(movie, {"meta", "iloc"});
    if (iloc.start < 0)
        return -1;
    // Version, flags, sizes, count, id, (method), reference: the offset follows.
    if (movie[iloc.start + 8] == 0)
        return readBe32(movie, iloc.start + 22);
    return qint64(quint64(readBe32(movie, iloc.start + 22)) << 32 | readBe32(movie, iloc.start + 26));
}

// The offsets of the first track's sample encryption data.
QList<qint64> auxOffsets(const QByteArray& movie)
{
    const Box saio = boxAt(movie, {"moov", "trak", "mdia", "minf", "stbl", "saio"});
    QList<qint64> out;
    for (quint32 i = 0; saio.start >= 0 && i < readBe32(movie, saio.start + 12); ++i)
        out.append(readBe32(movie, saio.start + 16 + 4 * i));
    return out;
}

QByteArray withAuxOffsetAt(const QByteArray& movie, const char* type)
{
    QByteArray out = movie;
    const Box saio = boxAt(out, {"moov", "trak", "mdia", "minf", "stbl", "saio"});
    const Box target = boxAt(out, {type}).start >= 0 ? boxAt(out, {type}) : boxAt(out, {"moov", type});
    out.replace(saio.start + 16, 4, be32(quint32(target.start + 16)));
    return out;
}

QByteArray withTwoMovieBoxes(const QByteArray& movie)
{
    const Box moov = boxAt(movie, {"moov"});
    return movie + movie.mid(moov.start, moov.end - moov.start);
}

const QStringList kCenc{"-encryption_scheme", "cenc-aes-ctr",
                        "-encryption_key",    "76a6c65c5ea762046bd749a2e632ccbb",
                        "-encryption_kid",    "a7e61c373e219033c21091fa607bf3b8"};

// Every decoded frame's digest; encrypted samples decoded with their key.
QByteArray frames(const QString& path, bool encrypted)
{
    QStringList args{"-v", "error"};
    if (encrypted)
        args << "-decryption_key"
             << "76a6c65c5ea762046bd749a2e632ccbb";
    const ToolResult r = runTool("ffmpeg", args + QStringList{"-i", path, "-map", "0:v", "-f", "framemd5", "-"});
    return r.ok() && r.out.contains(", ") ? QCryptographicHash::hash(r.out, QCryptographicHash::Md5).toHex()
                                          : QByteArray();
}

struct Case {
    const char* name;
    const char* file;
    QStringList tags;  // ffmpeg's arguments after the picture's
    QString flags;     // ffmpeg's -movflags
    std::function<QByteArray(const QByteArray&)> layout;
    const char* refusal = nullptr;  // the English reason of a refused save; nullptr where it lands
    const char* refusalZh = nullptr;
};

QList<Case> cases()
{
    // ffmpeg's user data holds only its encoder text; the layouts that replace it leave no tags.
    const QStringList noTags;
    const QStringList tagged{"-metadata", "title=TT"};
    return {
        {"a key table whose last key is in the user-data namespace", "keys.mov", tagged, "+faststart+use_metadata_tags",
         lastKeyInUserDataSpace},
        {"QuickTime movie box ending in four bytes of padding", "pad.mov", noTags, "+faststart", paddedAtEnd},
        {"MPEG-4 movie box ending in four bytes of padding", "pad.mp4", noTags, "+faststart", paddedAtEnd},
        {"movie box whose last box runs to its end", "zero.mov", noTags, "+faststart", lastBoxRunsToEnd},
        {"MPEG-4 movie box whose last box runs to its end", "zero.mp4", noTags, "+faststart", lastBoxRunsToEnd},
        {"user data whose last box runs to its end", "udta.mp4", noTags, "+faststart", userDataEndsInBoxRunningToEnd},
        {"an item after the media data, located by its extent offset", "iloc0.mp4", noTags, "+faststart",
         [](const QByteArray& m) { return withItemAfterMedia(m, 0); }},
        {"an item after the media data, located by a 64-bit base offset", "iloc1.mp4", noTags, "+faststart",
         [](const QByteArray& m) { return withItemAfterMedia(m, 1); }},
        {"encryption data in the track's own boxes", "cenc.mp4", kCenc, "+faststart", nullptr},
        {"encryption data in the media data", "cenc_mdat.mp4", kCenc, "+faststart",
         [](const QByteArray& m) { return withAuxOffsetAt(m, "mdat"); }},
        {"encryption data pointing into the tags", "cenc_udta.mp4", kCenc, "+faststart",
         [](const QByteArray& m) { return withAuxOffsetAt(m, "udta"); },
         "the movie holds file offsets that can't be moved", "影片含有无法移动的文件偏移量"},
        {"two movie boxes", "two.mov", tagged, "+faststart", withTwoMovieBoxes, "the file holds two movie boxes (moov)",
         "文件含有两个影片数据盒（moov）"},
    };
}

MetaFields savedValues(const QString& title)
{
    MetaFields f;
    f.kind = MetaKind::video;
    f.title = title;
    f.author = "Saved author";
    f.desc = "Saved description";
    return f;
}

const QList<EditedField> kSaved{EditedField::title, EditedField::author, EditedField::desc};

QJsonObject probeTags(const QString& path, bool* opened)
{
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", path});
    *opened = r.ok();
    return QJsonDocument::fromJson(r.out).object()["format"].toObject()["tags"].toObject();
}

// What the movie's bytes at its recorded offsets hold, for the layouts that record any besides
// the chunk tables.
QList<QByteArray> pointedBytes(const QByteArray& movie)
{
    QList<QByteArray> out;
    if (const qint64 item = itemOffset(movie); item >= 0)
        out.append(movie.mid(item, kItemXmp.size()));
    for (qint64 aux : auxOffsets(movie))
        out.append(movie.mid(aux, 16));
    return out;
}

void expectLanded(const QString& path, const QByteArray& before, bool encrypted)
{
    const QString title = QString::fromUtf8("Saved title é");
    const auto out = MetadataWriter::writeChanges(path, kSaved, savedValues(title));
    ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();
    const MetaFields read = FileMetadataReader::readNow(path, false);
    EXPECT_EQ(read.title, title);
    EXPECT_EQ(read.author, "Saved author");
    EXPECT_EQ(read.desc, "Saved description");
    bool opened = false;
    const QJsonObject probe = probeTags(path, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(probe["title"].toString(), title);
    EXPECT_EQ(probe["artist"].toString(), "Saved author");
    const QJsonObject tool = exiftool(path, {"-QuickTime:Title", "-QuickTime:Artist", "-QuickTime:Description"});
    EXPECT_EQ(tool["Title"].toString(), title);
    EXPECT_EQ(tool["Artist"].toString(), "Saved author");
    EXPECT_EQ(tool["Description"].toString(), "Saved description");
    const QByteArray after = fileBytes(path);
    EXPECT_EQ(pointedBytes(after), pointedBytes(before));
    if (itemOffset(before) >= 0) {
        EXPECT_EQ(exiftool(path, {"-XMP-dc:Title"})["Title"].toString(), "Item title");
    }
    const QByteArray framesBefore = frames(path + ".before", encrypted);
    EXPECT_FALSE(framesBefore.isEmpty());
    EXPECT_EQ(frames(path, encrypted), framesBefore);
    // A further save finds the tags where the first one put them, and adds none.
    const auto again = MetadataWriter::writeChanges(path, kSaved, savedValues(QString::fromUtf8("Saved title ë")));
    ASSERT_EQ(again.result, MetadataWriter::WriteOutcome::Result::written) << again.status.toStdString();
    EXPECT_EQ(fileBytes(path).size(), after.size());
}

void expectRefused(const QString& path, const QStringList& reasons)
{
    expectSaveRefused(path, kSaved, savedValues("Saved title"), reasons);
}

TEST(MovieLayouts, EachSaveLandsWhereReadersLookOrIsRefusedUnchanged)
{
    if (const QString m = missingTool({"ffmpeg", "ffprobe", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString made = env.path(QString("made/") + c.file);
        QDir().mkpath(QFileInfo(made).path());
        ASSERT_TRUE(indexFirstMovie(made, c.tags, c.flags));
        const QByteArray bytes = c.layout ? c.layout(fileBytes(made)) : fileBytes(made);
        const QString path = env.makeFile(QString("saved/") + c.file, bytes);
        env.makeFile(QString("saved/") + c.file + ".before", bytes);
        bool opened = false;
        probeTags(path, &opened);
        ASSERT_TRUE(opened) << "ffprobe opens the movie before the save";
        const bool encrypted = c.tags == kCenc;
        if (c.refusal) {
            expectRefused(path, {c.refusal, QString::fromUtf8(c.refusalZh)});
        } else {
            expectLanded(path, bytes, encrypted);
        }
    }
}

// A save the movie can't hold is refused rather than reported as done: an MPEG-4 movie keeps
// its date in the movie header alone, which counts from 1904.
TEST(MovieLayouts, ADateTheMovieCannotHoldIsRefusedUnchanged)
{
    if (const QString m = missingTool({"ffmpeg"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("old.mp4");
    ASSERT_TRUE(indexFirstMovie(path, {"-metadata", "title=Old"}));
    const QByteArray before = fileBytes(path);
    MetaFields f = savedValues("Old");
    f.date = QDateTime(QDate(1899, 12, 31), QTime(12, 0), QTimeZone::utc());
    const auto out = MetadataWriter::writeChanges(path, {EditedField::date}, f);
    EXPECT_EQ(out.result, MetadataWriter::WriteOutcome::Result::failed);
    EXPECT_TRUE(out.status.contains("the file did not keep creation_time")) << out.status.toStdString();
    EXPECT_EQ(fileBytes(path), before);
}

}  // namespace
