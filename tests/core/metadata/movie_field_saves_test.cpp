// Movies that other tools tagged in more than one place or language: each field reads the same on
// every launch; after a save of one field it reads what was saved (nothing after a clear) here, in
// ffprobe and in exiftool, and every other tag stays as it was; a save that can't do that is
// refused and leaves the file as it was.
#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One record of a QuickTime text: length, language code, the bytes.
QByteArray record(quint16 language, const QByteArray& bytes)
{
    return be16(quint16(bytes.size())) + be16(language) + bytes;
}

// A 3GPP text: version and flags, the packed language, the text ending in zero.
QByteArray assetText(const QByteArray& type, quint16 language, const QByteArray& text)
{
    return box(type, QByteArray(4, '\0') + be16(language) + text + '\0');
}

constexpr quint16 kUnd = 0x55C4;
constexpr quint16 kEng = 0x15C7;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The movie with `boxes` added to its movie box (into its user data where `intoUserData`). ffmpeg
// writes the movie box last, so nothing after it moves.
bool addToMovie(const QString& path, const QByteArray& boxes, bool intoUserData)
{
    QByteArray b = fileBytes(path);
    qsizetype at = 0;
    while (at + 8 <= b.size() && b.mid(at + 4, 4) != "moov")
        at += readBe32(b, at);
    if (at + 8 > b.size() || at + readBe32(b, at) != b.size())
        return false;
    QByteArray children;
    QByteArray userData;
    for (qsizetype in = at + 8; in + 8 <= b.size(); in += readBe32(b, in)) {
        const QByteArray child = b.mid(in, readBe32(b, in));
        if (intoUserData && child.mid(4, 4) == "udta")
            userData = child.mid(8);
        else
            children += child;
    }
    const QByteArray added = intoUserData ? box("udta", userData + boxes) : boxes;
    return writeFile(path, b.left(at) + box("moov", children + added));
}

bool exiftoolSets(const QString& path, const QStringList& tags)
{
    return runTool("exiftool", QStringList{"-q", "-overwrite_original"} + tags + QStringList{path}).ok();
}

bool movieWithArtist(const QString& path)
{
    return makeMovie(path, {"artist=Ann"}, "", "25", false);
}

// A key table naming a key but holding no items, as a camera may leave it.
QByteArray keysWithoutItems()
{
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdta" + QByteArray(12, '\0') + '\0');
    const QByteArray key = "com.apple.quicktime.keywords";
    const QByteArray keys = box("keys", QByteArray(4, '\0') + be32(1) + be32(quint32(key.size() + 8)) + "mdta" + key);
    return box("meta", handler + keys);
}

struct Texts {
    QString title, author, desc, copyright;
    bool operator==(const Texts&) const = default;
};

Texts textsOf(const MetaFields& f)
{
    return {f.title, f.author, f.desc, f.copyright};
}

std::ostream& operator<<(std::ostream& os, const Texts& t)
{
    return os << '[' << t.title.toStdString() << '|' << t.author.toStdString() << '|' << t.desc.toStdString() << '|'
              << t.copyright.toStdString() << ']';
}

struct Movie {
    const char* name;
    const char* file;
    std::function<bool(const QString&)> make;
    Texts read;                    // what the reader gives
    QList<EditedField> refused{};  // the fields no save may change: the movie holds them out of reach
    // The other language's title ffprobe reads before and after a title is saved: libavformat
    // keeps the last text of any language, and the movie holds one in a box after the title's.
    QString probeTitle{};
};

QList<Movie> movies()
{
    using F = EditedField;
    return {
        {"key-table texts beside QuickTime texts",
         "keys.mov",
         [](const QString& p) {
             return makeMovie(p, {"title=Orig Title", "artist=Orig Artist", "copyright=Orig Copy"}, "", "25", false)
                 && exiftoolSets(p, {"-Keys:Title=Keys Title", "-Keys:Author=Keys Author",
                                     "-Keys:Description=Keys Desc", "-Keys:Copyright=Keys Copy"});
         },
         {"Keys Title", "Keys Author", "Keys Desc", "Keys Copy"}},
        {"an item-list title in three languages",
         "three.mp4",
         [](const QString& p) {
             return movieWithArtist(p)
                 && exiftoolSets(p, {"-ItemList:Title=Title EN", "-ItemList:Title-fra=Titre FR",
                                     "-ItemList:Title-deu=Titel DE"});
         },
         {"Title EN", "Ann", {}, {}}},
        {"an item-list title in French only",
         "fra_only.mp4",
         [](const QString& p) { return movieWithArtist(p) && exiftoolSets(p, {"-ItemList:Title-fra=Seul FR"}); },
         {"Seul FR", "Ann", {}, {}}},
        {"a QuickTime title and a French item-list title",
         "qt_fra.mov",
         [](const QString& p) {
             return makeMovie(p, {"title=QT Title"}, "", "25", false)
                 && exiftoolSets(p, {"-ItemList:Title-fra=Seulement FR"});
         },
         {"QT Title", {}, {}, {}},
         {},
         "Seulement FR"},
        {"a Mac title with an English and a French record",
         "mac_two.mov",
         [](const QString& p) {
             return movieWithArtist(p)
                 && addToMovie(p,
                               box("\xA9nam", record(0, "Caf\x8E \x9F"
                                                        "ber")
                                                  + record(1, "\x83t\x8E \x88 Paris")),
                               true);
         },
         {QString::fromUtf8("Café über"), "Ann", {}, {}}},
        {"3GPP English and undetermined texts beside an item list",
         "gpp.mp4",
         [](const QString& p) {
             return makeMovie(p, {"title=Item Title", "artist=Item Artist"}, "", "25", false)
                 && addToMovie(p,
                               assetText("titl", kEng, "Title ENG") + assetText("auth", kUnd, "Auth UND")
                                   + assetText("dscp", kEng, "Dscp ENG") + assetText("cprt", kUnd, "Cprt UND"),
                               true);
         },
         {"Item Title", "Item Artist", "Dscp ENG", "Cprt UND"}},
        {"a key table without items beside QuickTime texts",
         "keys_empty.mov",
         [](const QString& p) { return movieWithArtist(p) && addToMovie(p, keysWithoutItems(), false); },
         {{}, "Ann", {}, {}}},
        {"a title beside the movie box",
         "top_title.mp4",
         [](const QString& p) {
             return movieWithArtist(p) && writeFile(p, fileBytes(p) + box("udta", box("\xA9nam", record(kUnd, "T"))));
         },
         {"T", "Ann", {}, {}},
         {F::title}},
    };
}

// Runs the movie helper on the file under a hash seed; its output.
QByteArray helperRun(const QString& mode, const QString& path, int seed)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_HASH_SEED", QString::number(seed));
    p.setProcessEnvironment(env);
    p.start(MOVIE_TAGS_HELPER, {mode, path});
    if (!p.waitForFinished(60000))
        return "helper did not finish";
    return p.readAllStandardOutput() + (p.exitCode() == 0 ? "" : "exit " + QByteArray::number(p.exitCode()));
}

// The names a field's tags have, in ffprobe's keys (without the QuickTime namespace and a
// language's "-xxx") and in exiftool's.
QStringList probeNames(EditedField field)
{
    switch (field) {
    case EditedField::author: return {"artist", "author", "contributor"};
    case EditedField::desc: return {"description", "comment"};
    case EditedField::copyright: return {"copyright"};
    default: return {"title"};
    }
}

// "title-fra" is the title in French; the language, or nothing.
QString languageOf(QString& name)
{
    static const QRegularExpression suffix("-([a-z]{2,3}(-[A-Z]{2})?)$");
    const QRegularExpressionMatch m = suffix.match(name);
    if (!m.hasMatch())
        return {};
    name.truncate(m.capturedStart());
    return m.captured(1);
}

// ffprobe's container tags of a field, each its key and value.
QList<QPair<QString, QString>> probeTags(const QString& path, EditedField field)
{
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    const QJsonObject tags =
        QJsonDocument::fromJson(r.out).object().value("format").toObject().value("tags").toObject();
    QList<QPair<QString, QString>> out;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        QString name = it.key().toLower().remove("com.apple.quicktime.");
        languageOf(name);
        if (probeNames(field).contains(name))
            out.append({it.key(), it.value().toString()});
    }
    return out;
}

// Every tag exiftool finds in the movie's tag groups, by "group:name".
QJsonObject exiftoolTags(const QString& path)
{
    const ToolResult r = runTool("exiftool", {"-j", "-a", "-G1", "-UserData:all", "-ItemList:all", "-Keys:all", path});
    QJsonObject tags = QJsonDocument::fromJson(r.out).array().at(0).toObject();
    tags.remove("SourceFile");
    return tags;
}

// Whether exiftool's tag is one of the field's, and in which language ("" for the default one).
bool fieldTag(const QString& key, EditedField field, QString& language)
{
    QString name = key.section(':', 1).toLower();
    language = languageOf(name);
    // exiftool has no name of its own for the QuickTime description (©des).
    return probeNames(field).contains(name) || (field == EditedField::desc && name == "userdata_des");
}

QString& textOf(Texts& t, EditedField field)
{
    switch (field) {
    case EditedField::author: return t.author;
    case EditedField::desc: return t.desc;
    case EditedField::copyright: return t.copyright;
    default: return t.title;
    }
}

void expectExiftoolAgrees(const QJsonObject& before, const QJsonObject& after, EditedField field, const QString& value)
{
    bool found = false;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        QString language;
        if (!fieldTag(key, field, language)) {
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
        } else if (value.isEmpty()) {
            EXPECT_FALSE(after.contains(key)) << "a cleared field's " << key.toStdString() << " stays";
        } else if (language.isEmpty() || language == "en" || language == "eng") {
            found = found || after.contains(key);
            if (after.contains(key)) {
                EXPECT_EQ(after.value(key).toVariant().toString(), value) << key.toStdString();
            }
        } else {
            EXPECT_EQ(after.value(key), before.value(key)) << "another language's " << key.toStdString();
        }
    }
    EXPECT_TRUE(value.isEmpty() || found) << "exiftool finds no tag holding the saved value";
}

// Whether ffprobe reads the field at all: libavformat reads no 3GPP text but a copyright, and that
// as an empty one.
bool probeReads(const QString& path, EditedField field)
{
    const auto tags = probeTags(path, field);
    return std::any_of(tags.begin(), tags.end(), [](const auto& tag) { return !tag.second.isEmpty(); });
}

// ffprobe reads the saved value wherever it reads the field in the default language (and, where it
// read the field before, somewhere), and nothing of a cleared field in any language.
void expectProbeAgrees(const QString& path, EditedField field, const QString& value, bool readBefore)
{
    bool found = false;
    for (const auto& [key, held] : probeTags(path, field)) {
        QString name = key;
        const QString language = languageOf(name);
        if (value.isEmpty()) {
            EXPECT_TRUE(held.isEmpty()) << "ffprobe reads " << key.toStdString() << " " << held.toStdString();
        } else if (!held.isEmpty() && (language.isEmpty() || language == "eng")) {
            EXPECT_EQ(held, value) << "ffprobe's " << key.toStdString();
            found = true;
        }
    }
    EXPECT_TRUE(value.isEmpty() || !readBefore || found) << "ffprobe reads no tag holding the saved value";
}

class MovieFieldSaves : public ::testing::TestWithParam<int> {};

TEST_P(MovieFieldSaves, ReadsTheSameUnderEveryHashSeed)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const Movie movie = movies().at(GetParam());
    SCOPED_TRACE(movie.name);
    const QString path = env.path(movie.file);
    ASSERT_TRUE(movie.make(path));
    EXPECT_EQ(textsOf(FileMetadataReader::readNow(path, false)), movie.read);
    if (movie.refused.isEmpty()) {
        EXPECT_EQ(QString(helperRun("model", path, 0)), QString());
    }
    const QByteArray first = helperRun("read", path, 0);
    EXPECT_TRUE(first.startsWith("title=" + movie.read.title.toUtf8() + "\n")) << first.toStdString();
    for (int seed : {1, 2, 3, 7, 42})
        EXPECT_EQ(QString(helperRun("read", path, seed)), QString(first)) << "QT_HASH_SEED=" << seed;
}

// Each field of each movie set and cleared, one save at a time on a fresh copy.
TEST_P(MovieFieldSaves, EachFieldSavedAndClearedReadsSoEverywhere)
{
    if (const QString m = missingTool({"ffmpeg", "ffprobe", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const Movie movie = movies().at(GetParam());
    SCOPED_TRACE(movie.name);
    const QString source = env.path(QString("source_") + movie.file);
    ASSERT_TRUE(movie.make(source));
    const QJsonObject tagsBefore = exiftoolTags(source);
    using F = EditedField;
    for (F field : {F::title, F::author, F::desc, F::copyright}) {
        for (const QString& value : {QString::fromUtf8("New ü"), QString()}) {
            SCOPED_TRACE(QString("%1 set to '%2'").arg(int(field)).arg(value).toStdString());
            const QString path = env.path(movie.file);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(source, path));
            const QByteArray bytes = fileBytes(path);
            MetaFields values;
            Texts typed;
            textOf(typed, field) = value;
            values.title = typed.title;
            values.author = typed.author;
            values.desc = typed.desc;
            values.copyright = typed.copyright;
            const auto out = MetadataWriter::writeChanges(path, {field}, values);
            if (movie.refused.contains(field)) {
                EXPECT_EQ(out.result, MetadataWriter::WriteOutcome::Result::failed) << out.status.toStdString();
                EXPECT_EQ(fileBytes(path), bytes);
                continue;
            }
            ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();
            Texts expected = movie.read;
            textOf(expected, field) = value;
            EXPECT_EQ(textsOf(FileMetadataReader::readNow(path, false)), expected);
            if (field == F::title && !value.isEmpty() && !movie.probeTitle.isEmpty()) {
                const auto tags = probeTags(path, field);
                EXPECT_TRUE(tags.contains(QPair<QString, QString>("title", movie.probeTitle)));
            } else {
                expectProbeAgrees(path, field, value, probeReads(source, field));
            }
            expectExiftoolAgrees(tagsBefore, exiftoolTags(path), field, value);
            if (movie.refused.isEmpty()) {
                EXPECT_EQ(QString(helperRun("model", path, 0)), QString());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieFieldSaves, ::testing::Range(0, int(movies().size())));

QByteArray dataBox(quint32 type, const QByteArray& value)
{
    return box("data", be32(type) + be32(0) + value);
}

// A key table of QuickTime's kind whose keys are named in order, and whose items hold `items`.
QByteArray keyTable(const QList<QByteArray>& keys, const QList<QByteArray>& items)
{
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdta" + QByteArray(12, '\0') + '\0');
    QByteArray entries;
    for (const QByteArray& key : keys)
        entries += be32(quint32(key.size() + 8)) + "mdta" + key;
    QByteArray list;
    for (qsizetype i = 0; i < items.size(); ++i)
        list += box(be32(quint32(i + 1)), items[i]);
    return box("meta",
               handler + box("keys", QByteArray(4, '\0') + be32(quint32(keys.size())) + entries) + box("ilst", list));
}

// An iTunes item list as its own meta box, with a version, in the user data.
QByteArray itemList(const QByteArray& items)
{
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0'));
    return box("meta", QByteArray(4, '\0') + handler + box("ilst", items));
}

// The save works out its edit from a model of how libavformat reads the tag boxes; here the model
// is held against the installed libavformat, on values of every kind the boxes can hold and on
// the movies the fixtures hold, so that a change in libavformat fails here rather than in a save.
TEST(MovieFieldSaves, TheSaveModelReadsTagsAsLibavformatDoes)
{
    if (const QString m = missingTool({"ffmpeg"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QByteArray utf16Title("\0T\0i\0t\0l\0e", 10);
    const QList<QPair<const char*, std::function<bool(const QString&)>>> shapes{
        {"keys.mov",
         [](const QString& p) {
             return movieWithArtist(p)
                 && addToMovie(p,
                               keyTable({"com.apple.quicktime.title", "com.apple.quicktime.rating.user",
                                         "com.apple.quicktime.copyright", "com.apple.quicktime.author",
                                         "com.apple.quicktime.description"},
                                        {dataBox(21, QByteArray(8, '\xFF')), dataBox(23, be32(0x40200000)),
                                         dataBox(22, be16(513)), dataBox(21, QByteArray(1, '\xFE')),
                                         dataBox(24, QByteArray(8, '\x01'))}),
                               false);
         }},
        {"items.mp4",
         [&](const QString& p) {
             return movieWithArtist(p)
                 && addToMovie(p,
                               itemList(box("\xA9nam", dataBox(2, utf16Title))
                                        + box("desc", dataBox(1, QByteArray("abc\0def", 7)))
                                        + box("cprt", dataBox(0, "\xA9 Caf\x8E"))
                                        + box("\xA9"
                                              "cmt",
                                              dataBox(13, "\xFF\xD8"))
                                        + box("\xA9"
                                              "ART",
                                              dataBox(3, "Zo\x91"))),
                               true);
         }},
        {"texts.mov",
         [](const QString& p) {
             return movieWithArtist(p)
                 && addToMovie(p,
                               box("\xA9nam", record(0x10B5, "Deutsch \xC3\xBC"))
                                   + box("\xA9"
                                         "cpy",
                                         record(0, "\xA9 Caf\x8E"))
                                   + assetText("cprt", kUnd, "3GPP copyright")
                                   + box("\xA9"
                                         "des",
                                         record(0, "Des")),
                               true);
         }},
    };
    QStringList files;
    for (const auto& [file, make] : shapes) {
        ASSERT_TRUE(make(env.path(file))) << file;
        files << env.path(file);
    }
    // The model speaks for the movie box's tags; a save refuses to change what the movie holds
    // beside it.
    for (const Movie& movie : movies()) {
        ASSERT_TRUE(movie.make(env.path(movie.file))) << movie.name;
        if (movie.refused.isEmpty())
            files << env.path(movie.file);
    }
    if (const QString fixtures = qEnvironmentVariable("BRINDLECOVE_FIXTURES"); !fixtures.isEmpty())
        for (const QFileInfo& f : QDir(fixtures).entryInfoList({"*.mov", "*.mp4", "*.m4v"}, QDir::Files))
            files << f.filePath();
    for (const QString& file : files)
        EXPECT_EQ(QString(helperRun("model", file, 0)), QString()) << file.toStdString();
}

}  // namespace
