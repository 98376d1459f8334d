// Movie texts in other languages and encodings than the default one, as other tools write them:
// each is read as the file holds it, one field edited and saved lands in its own entry with every
// character, and every other entry reads the same to exiftool and to the reader afterwards.
#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A QuickTime user-data text as the format lays it out: length, language code, the bytes.
QByteArray quickTimeText(const char* letters, quint16 language, const QByteArray& bytes)
{
    return box(QByteArray("\xA9") + letters, be16(quint16(bytes.size())) + be16(language) + bytes);
}

constexpr quint16 kMacEnglish = 0;
constexpr quint16 kMacFrench = 1;
constexpr quint16 kGerman = 0x10B5;  // "deu" packed

// The movie with the user data of its movie box replaced by `udta`'s texts. ffmpeg writes the
// movie box last, so nothing after it moves.
bool replaceUserData(const QString& path, const QByteArray& texts)
{
    QByteArray b = fileBytes(path);
    qsizetype at = 0;
    while (at + 8 <= b.size() && b.mid(at + 4, 4) != "moov")
        at += readBe32(b, at);
    if (at + 8 > b.size() || at + readBe32(b, at) != b.size())
        return false;
    QByteArray children;
    for (qsizetype in = at + 8; in + 8 <= b.size(); in += readBe32(b, in))
        if (b.mid(in + 4, 4) != "udta")
            children += b.mid(in, readBe32(b, in));
    b = b.left(at) + box("moov", children + box("udta", texts));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// Every tag exiftool finds, by "group:name", duplicates included.
QJsonObject allTags(const QString& path)
{
    const ToolResult r = runTool("exiftool", {"-j", "-a", "-G1", path});
    return QJsonDocument::fromJson(r.out).array().at(0).toObject();
}

// Set by the file system on any rewrite, made by exiftool from other tags, or moved with the index
// where exiftool put it before the media data.
bool fileSystemOrDerived(const QString& key)
{
    return key.startsWith("System:File") || key.startsWith("Composite:") || key == "QuickTime:MediaDataOffset";
}

struct Texts {
    QString title, author, desc, copyright;
};

Texts textsOf(const MetaFields& f)
{
    return {f.title, f.author, f.desc, f.copyright};
}

QString& fieldOf(Texts& t, EditedField field)
{
    switch (field) {
    case EditedField::author: return t.author;
    case EditedField::desc: return t.desc;
    case EditedField::copyright: return t.copyright;
    default: return t.title;
    }
}

struct Case {
    const char* name;
    const char* file;
    std::function<bool(const QString& path)> make;
    Texts read;                              // what the reader gives before the edit
    EditedField field;                       // the one field edited
    QString value;                           // its new value
    QList<QPair<QString, QString>> changed;  // the exiftool tags of that field afterwards
    QString readAfter = {};                  // the field read again, where it isn't the value typed
    QByteArray bytesAfter = {};              // bytes the file holds afterwards
};

// A QuickTime movie whose only user-data text is its artist, as plain ffmpeg writes it.
bool plainMovie(const QString& path)
{
    return makeMovie(path, {"artist=Ann"}, "", "25", false);
}

bool macRomanBesideOthers(const QString& path)
{
    return plainMovie(path)
        && replaceUserData(path, quickTimeText("nam", kMacEnglish, "Mac English title \x8E")
                                     + quickTimeText("nam", kMacFrench,
                                                     "Titre fran\x8D"
                                                     "ais")
                                     + quickTimeText("nam", kGerman, "Deutscher Titel \xC3\xBC")
                                     + quickTimeText("ART", 0x55C4, "Ann"));
}

// ffmpeg's 3GPP muxer writes each text as a 3GPP asset in English.
bool threeGpp(const QString& path)
{
    const QString base = path + ".base.mp4";
    return makeMovie(base, {}, "", "25", false)
        && runTool("ffmpeg", {"-v", "error", "-i", base, "-c", "copy", "-f", "3gp", "-metadata", "title=3GPP title",
                              "-metadata", "author=3GPP author", "-metadata", "copyright=3GPP copyright", path})
               .ok();
}

bool exiftoolRun(const QString& path, const QStringList& tags)
{
    return plainMovie(path)
        && runTool("exiftool", QStringList{"-q", "-overwrite_original"} + tags + QStringList{path}).ok();
}

// An MPEG-4 whose item list holds the title, to which exiftool added a French user-data title.
bool itemTitleBesideFrench(const QString& path)
{
    return makeMovie(path, {"title=Item title"}, "", "25", false)
        && runTool("exiftool", {"-q", "-overwrite_original", "-UserData:Title-fra=Titre", path}).ok();
}

QList<Case> cases()
{
    using F = EditedField;
    const auto tool = [](QStringList tags) { return [tags](const QString& p) { return exiftoolRun(p, tags); }; };
    const Texts macRead{QString::fromUtf8("Mac English title é"), "Ann", {}, {}};
    const Texts gppRead{"3GPP title", "3GPP author", {}, "3GPP copyright"};
    return {
        {"a Mac Roman title beside French and German ones stays Mac Roman",
         "a.mov",
         macRomanBesideOthers,
         macRead,
         F::title,
         QString::fromUtf8("Mac English title é v2"),
         {{"UserData:Title", QString::fromUtf8("Mac English title é v2")}},
         {},
         QByteArray("\x00\x16\x00\x00Mac English title \x8E v2", 26)},
        {"a title Mac Roman can't hold is written as UTF-8",
         "a.mov",
         macRomanBesideOthers,
         macRead,
         F::title,
         QString::fromUtf8("片名 v2"),
         {{"UserData:Title", QString::fromUtf8("片名 v2")}}},
        {"the artist beside a Mac Roman title",
         "a.mov",
         macRomanBesideOthers,
         macRead,
         F::author,
         QString::fromUtf8("Zoë"),
         {{"UserData:Artist", QString::fromUtf8("Zoë")}}},
        {"a 3GPP title in English is the title",
         "a.mp4",
         threeGpp,
         gppRead,
         F::title,
         QString::fromUtf8("Neuer Titel ü"),
         {{"UserData:Title", QString::fromUtf8("Neuer Titel ü")}}},
        {"a 3GPP author in English is the author",
         "a.mp4",
         threeGpp,
         gppRead,
         F::author,
         "New author",
         {{"UserData:Author", "New author"}}},
        {"a 3GPP copyright in English is the copyright",
         "a.mp4",
         threeGpp,
         gppRead,
         F::copyright,
         "(c) New",
         {{"UserData:Copyright", "(c) New"}}},
        {"a title exiftool wrote as UTF-8 under Mac English beside a French one",
         "a.mov",
         tool({"-UserData:Title=Café UD", "-UserData:Title-fra=Titre é"}),
         {QString::fromUtf8("Café UD"), "Ann", {}, {}},
         F::title,
         QString::fromUtf8("Café v2"),
         {{"UserData:Title", QString::fromUtf8("Café v2")}}},
        {"a title held in French only is the title, and stays French",
         "a.mov",
         tool({"-UserData:Title-fra=Titre é"}),
         {QString::fromUtf8("Titre é"), "Ann", {}, {}},
         F::title,
         QString::fromUtf8("Titre ç"),
         // exiftool names a title held in one language only with and without it.
         {{"UserData:Title-fra", QString::fromUtf8("Titre ç")}, {"UserData:Title", QString::fromUtf8("Titre ç")}}},
        {"a title held in two other languages only is none of them; the typed one is added",
         "a.mov",
         tool({"-UserData:Title-fra=Titre", "-UserData:Title-deu=Titel"}),
         {{}, "Ann", {}, {}},
         F::title,
         "Title",
         {{"UserData:Title", "Title"}}},
        {"an item-list title beside a French user-data title is the title",
         "a.mp4",
         itemTitleBesideFrench,
         {"Item title", {}, {}, {}},
         F::title,
         "New title",
         {{"ItemList:Title", "New title"}}},
        {"an item-list title beside a French item-list title, as exiftool writes one, is the title",
         "a.mp4",
         [](const QString& p) {
             return makeMovie(p, {}, "", "25", false)
                 && runTool("exiftool",
                            {"-q", "-overwrite_original", "-ItemList:Title=Item title", "-ItemList:Title-fra=Titre", p})
                        .ok();
         },
         {"Item title", {}, {}, {}},
         F::title,
         QString::fromUtf8("New title ü"),
         {{"ItemList:Title", QString::fromUtf8("New title ü")}}},
        {"a cleared title goes with the French one, which would otherwise read as the title",
         "a.mov",
         tool({"-UserData:Title=UD Title", "-UserData:Title-fra=Titre"}),
         {"UD Title", "Ann", {}, {}},
         F::title,
         {},
         {{"UserData:Title", ""}, {"UserData:Title-fra", ""}}},
    };
}

class MovieLanguages : public ::testing::TestWithParam<int> {};

TEST_P(MovieLanguages, ReadEditOneFieldSaveReadAgain)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const Case c = cases().at(GetParam());
    SCOPED_TRACE(c.name);
    const QString path = env.path(c.file);
    ASSERT_TRUE(c.make(path));
    const QJsonObject before = allTags(path);
    ASSERT_FALSE(before.isEmpty());

    const MetaFields record = FileMetadataReader::readNow(path, false);
    const Texts read = textsOf(record);
    EXPECT_EQ(read.title, c.read.title);
    EXPECT_EQ(read.author, c.read.author);
    EXPECT_EQ(read.desc, c.read.desc);
    EXPECT_EQ(read.copyright, c.read.copyright);

    MetaFields edited = record;
    MetaFields typed;
    typed.title = typed.author = typed.desc = typed.copyright = c.value;
    copyField(edited, typed, c.field);
    const auto out = MetadataWriter::writeChanges(path, record, edited);
    ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();

    Texts expected = read;
    fieldOf(expected, c.field) = c.readAfter.isEmpty() ? c.value : c.readAfter;
    const Texts again = textsOf(FileMetadataReader::readNow(path, false));
    EXPECT_EQ(again.title, expected.title);
    EXPECT_EQ(again.author, expected.author);
    EXPECT_EQ(again.desc, expected.desc);
    EXPECT_EQ(again.copyright, expected.copyright);
    if (!c.bytesAfter.isEmpty()) {
        EXPECT_TRUE(fileBytes(path).contains(c.bytesAfter));
    }

    const QJsonObject after = allTags(path);
    QStringList changed;
    for (const auto& [key, value] : c.changed) {
        changed << key;
        EXPECT_EQ(after.value(key).toVariant().toString(), value) << key.toStdString();
    }
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& key : keys)
        if (!fileSystemOrDerived(key) && !changed.contains(key)) {
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, MovieLanguages, ::testing::Range(0, int(cases().size())));

}  // namespace
