/*
 * Builds image and PDF files with known metadata, then checks what FileMetadataReader returns for
 * each. Images are made and tagged through external tools (ffmpeg, exiv2, exiftool, convert,
 * qpdf), and each case skips when a tool it needs is absent, while PDFs are written by hand
 * through handWrittenPdf. Each case reads the file with readImageOrPDF or read and compares the
 * fields of the MetaFields it gets back: trimmed texts, joined keyword lists, signed GPS text, the
 * size-and-camera info line, the custom camera entries and the per-field counts of language
 * versions.
 */
#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/media_bridge.h"
#include "metadata/media_texts.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Gives the message of missingTool, which is non-empty when ffmpeg or exiv2 cannot be run, so that
// the image cases skip rather than fail.
QString missingImageTools()
{
    return missingTool({"ffmpeg", "exiv2"});
}

TEST(ImageReader, ReadsTheEditableFieldsAndCameraTexts)
{
    if (const QString m = missingImageTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.JPG");
    ASSERT_TRUE(makeImage(path, 96, 64));
    // The values are chosen so that trimming and arithmetic show up: "Maker " loses its trailing
    // space, 28/10 reads as f/2.8, 50/1 reads as 50mm, and 338688/10000 with reference S reads as
    // -33.8688.
    ASSERT_TRUE(setTags(path, {{"Exif.Image.Make", "Maker "},
                               {"Exif.Image.Model", "M1"},
                               {"Exif.Photo.LensModel", "50mm F1.4"},
                               {"Exif.Photo.ISOSpeedRatings", "400"},
                               {"Exif.Photo.FNumber", "28/10"},
                               {"Exif.Photo.ExposureTime", "1/250"},
                               {"Exif.Photo.FocalLength", "50/1"},
                               {"Exif.Photo.DateTimeOriginal", "2024:05:01 13:45:00"},
                               {"Exif.GPSInfo.GPSLatitude", "338688/10000 0/1 0/1"},
                               {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                               {"Exif.GPSInfo.GPSLongitude", "1512093/10000 0/1 0/1"},
                               {"Iptc.Envelope.CharacterSet", "\x1b%G"},
                               {"Iptc.Application2.Caption", QString::fromUtf8("  批量重命名\n")},
                               {"Iptc.Application2.Byline", "Jane"},
                               {"Iptc.Application2.Copyright", "(c) Brindle"},
                               {"Iptc.Application2.City", "Paris"},
                               {"Iptc.Application2.CountryName", "France"}}));
    // Three keyword entries, " red ", an empty one and "car", are added one by one so that the
    // reader must trim each entry and drop the empty one.
    ASSERT_TRUE(
        runTool("exiv2", {"-M", "add Iptc.Application2.Keywords \" red \"", "-M", "add Iptc.Application2.Keywords \"\"",
                          "-M", "add Iptc.Application2.Keywords car", path})
            .ok());
    const MetaFields f = FileMetadataReader().readImageOrPDF(path);
    EXPECT_EQ(f.kind, MetaKind::image);
    // The colon-separated Exif date becomes a QDateTime with no time zone attached.
    EXPECT_EQ(f.date, QDateTime(QDate(2024, 5, 1), QTime(13, 45)));
    // Surrounding spaces and the trailing newline are trimmed, and the non-Latin text survives the
    // IPTC round trip intact.
    EXPECT_EQ(f.caption, QString::fromUtf8("批量重命名"));
    EXPECT_EQ(f.byline, "Jane");
    EXPECT_EQ(f.copyright, "(c) Brindle");
    // The entries are joined with ", " once the blank one is dropped.
    EXPECT_EQ(f.keywords, "red, car");
    EXPECT_EQ(f.city, "Paris");
    EXPECT_EQ(f.country, "France");
    // Latitude 338688/10000 = 33.8688 with S becomes negative, and longitude 1512093/10000 =
    // 151.2093 has no reference set and stays positive; both are printed with six decimals.
    EXPECT_EQ(f.gps, "-33.868800, 151.209300");
    EXPECT_EQ(f.vidW, 96);
    EXPECT_EQ(f.vidH, 64);
    // The info line is width×height, then " · " and the camera text, which is Make with its
    // trailing space trimmed joined to Model.
    EXPECT_EQ(f.info, QString::fromUtf8("96×64 · Maker M1"));
    const QMap<QString, QString> camera{{"Camera", "Maker M1"}, {"Lens", "50mm F1.4"}, {"ISO", "400"},
                                        {"Aperture", "f/2.8"},  {"Shutter", "1/250s"}, {"Focal Length", "50mm"}};
    for (auto it = camera.begin(); it != camera.end(); ++it)
        EXPECT_EQ(f.custom.value(it.key()), it.value()) << it.key().toStdString();
    // Only its presence is checked, because the size in bytes depends on the encoder.
    EXPECT_TRUE(f.custom.contains("File Size"));
}

TEST(ImageReader, MissingOrOddValuesLeaveTheirFieldsEmpty)
{
    if (const QString m = missingImageTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.png");
    ASSERT_TRUE(makeImage(path, 10, 20));
    // Each value is malformed in its own way: dashes in place of colons in the date, a zero
    // denominator for the aperture, a zero exposure time, and a latitude without a longitude.
    ASSERT_TRUE(setTags(path, {{"Exif.Image.Model", "M1"},
                               {"Exif.Photo.DateTimeOriginal", "2024-05-01 13:45:00"},
                               {"Exif.Photo.FNumber", "28/0"},
                               {"Exif.Photo.ExposureTime", "0/1"},
                               {"Exif.GPSInfo.GPSLatitude", "10/1 0/1 0/1"}}));
    const MetaFields f = FileMetadataReader().readImageOrPDF(path);
    EXPECT_FALSE(f.date.has_value());
    EXPECT_TRUE(f.gps.isEmpty());
    // With no Make, the Camera entry is the model alone.
    EXPECT_EQ(f.custom.value("Camera"), "M1");
    EXPECT_FALSE(f.custom.contains("Aperture"));
    EXPECT_FALSE(f.custom.contains("Shutter"));
    EXPECT_EQ(f.info, QString::fromUtf8("10×20 · M1"));

    const QString plain = env.path("b.png");
    ASSERT_TRUE(makeImage(plain, 10, 20));
    const MetaFields p = FileMetadataReader().readImageOrPDF(plain);
    // A file without camera tags gets the size part of the info line alone, with no separator.
    EXPECT_EQ(p.info, QString::fromUtf8("10×20"));
    EXPECT_FALSE(p.custom.contains("Camera"));
}

TEST(ImageReader, ShutterTexts)
{
    // 0.004 s is 1/250, and 0.3 s gives a reciprocal of about 3.33 that prints as 1/3. One second
    // and longer print as seconds with one decimal. Zero, negative, NaN and 1e-300, whose
    // reciprocal would be 1e300, all give an empty text.
    const std::pair<double, const char*> cases[] = {
        {0.004, "1/250s"}, {0.3, "1/3s"}, {1.0, "1.0s"}, {2.5, "2.5s"},
        {0.0, ""},         {-1.0, ""},    {1e-300, ""},  {std::nan(""), ""},
    };
    for (const auto& [t, text] : cases)
        EXPECT_EQ(ImagePdfReader::shutterText(t), QString(text)) << t;
}

// Texts a file keeps only as XMP are read too, so that writing the record back keeps them; the
// IPTC text wins where there are both.
TEST(ImageReader, TextsKeptOnlyAsXmpAreRead)
{
    if (const QString m = missingImageTools(); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    // The city is set in both IPTC and XMP, while caption, rights, keywords and creator exist only
    // in XMP.
    ASSERT_TRUE(setTags(path, {{"Xmp.dc.description", "lang=x-default Xmp caption"},
                               {"Xmp.dc.rights", "lang=x-default Xmp rights"},
                               {"Xmp.photoshop.City", "Xmp city"},
                               {"Iptc.Application2.City", "Iptc city"}}));
    ASSERT_TRUE(runTool("exiv2", {"-M", "set Xmp.dc.subject XmpBag red", "-M", "set Xmp.dc.subject XmpBag car", "-M",
                                  "set Xmp.dc.creator XmpSeq Jane", path})
                    .ok());
    const MetaFields f = FileMetadataReader().readImageOrPDF(path);
    EXPECT_EQ(f.caption, "Xmp caption");
    EXPECT_EQ(f.copyright, "Xmp rights");
    EXPECT_EQ(f.keywords, "red, car");
    EXPECT_EQ(f.byline, "Jane");
    EXPECT_EQ(f.city, "Iptc city");
    // No country is tagged in either IPTC or XMP, so the field stays empty.
    EXPECT_EQ(f.country, "");
}

TEST(ImageReader, HeicExifIsReadThroughLibheif)
{
    // Only convert and exiftool are needed here, since the HEIC file is made and tagged without
    // ffmpeg or exiv2.
    if (const QString m = missingTool({"convert", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.HEIC");
    ASSERT_TRUE(runTool("convert", {"-size", "64x48", "xc:red", path}).ok());
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-Make=Maker", "-Model=M1",
                                     "-DateTimeOriginal=2024:05:01 13:45:00", path})
                    .ok());
    const MetaFields f = FileMetadataReader().readImageOrPDF(path);
    EXPECT_EQ(f.kind, MetaKind::image);
    EXPECT_EQ(f.custom.value("Camera"), "Maker M1");
    EXPECT_EQ(f.date, QDateTime(QDate(2024, 5, 1), QTime(13, 45)));
    // The size comes from the HEIC image itself, 64×48 as convert made it.
    EXPECT_EQ(f.info, QString::fromUtf8("64×48 · Maker M1"));
}

TEST(PdfReader, ReadsTheDocumentInformation)
{
    TestEnv env;
    // The title is padded with spaces, the author is a hex string marked with a byte-order mark,
    // and the keywords are an array with a blank entry.
    const QString path = env.makeFile("a.PDF", handWrittenPdf(
                                                   "/Title (  Call sheet ) /Author <FEFF901A544A5355> /Subject (Day 3) "
                                                   "/Keywords [(red) ( ) (car)]"));
    const MetaFields f = FileMetadataReader().readImageOrPDF(path);
    EXPECT_EQ(f.kind, MetaKind::pdf);
    EXPECT_EQ(f.title, "Call sheet");
    EXPECT_EQ(f.author, QString::fromUtf8("通告单"));
    EXPECT_EQ(f.subject, "Day 3");
    EXPECT_EQ(f.keywords, "red, car");
    // A PDF gets no info line, unlike an image.
    EXPECT_TRUE(f.info.isEmpty());
}

// Documents whose texts another tool wrote into the XMP packet alone (exiftool, then a rewrite by
// qpdf into object streams): each is read where the information dictionary holds none.
TEST(PdfReader, TextsHeldOnlyInXmpAreReadWhereTheInformationHasNone)
{
    if (const QString m = missingTool({"exiftool", "qpdf"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // Each case gives the body of the information dictionary (empty meaning none), the exiftool
    // arguments that write the XMP, and the four texts expected.
    const struct {
        const char* name;
        QByteArray info;
        QStringList tags;
        QString title, author, subject, keywords;
    } cases[] = {
        {"no information dictionary",
         "",
         {"-XMP-dc:Title=XMP Title", "-XMP-dc:Creator=XMP Only Author"},
         "XMP Title",
         "XMP Only Author",
         "",
         ""},
        {"two creators, a description, keywords and a title in two languages",
         "/Producer (Hand)",
         {"-XMP-dc:Title-fr-FR=Titre", "-XMP-dc:Title=Title", "-XMP-dc:Creator=Ann", "-XMP-dc:Creator=Ben",
          "-XMP-dc:Description=About", "-XMP-pdf:Keywords=red, car"},
         "Title",
         "Ann, Ben",
         "About",
         "red, car"},
        {"the information's own text where it has one, the XMP's where it is empty",
         "/Title (Info title) /Author ()",
         {"-XMP-dc:Title=XMP Title", "-XMP-dc:Creator=XMP author", "-XMP-dc:Subject=one", "-XMP-dc:Subject=two"},
         "Info title",
         "XMP author",
         "",
         "one, two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString made = env.makeFile("made.pdf", handWrittenPdf(c.info));
        ASSERT_TRUE(runTool("exiftool", QStringList{"-q", "-overwrite_original"} + c.tags + QStringList{made}).ok());
        const QString path = env.path("a.pdf");
        // qpdf rewrites the tagged file into a second path with object streams, so the reader must
        // find the dictionary and packet inside compressed streams.
        ASSERT_TRUE(runTool("qpdf", {"--object-streams=generate", made, path}).ok());
        const MetaFields f = FileMetadataReader().readImageOrPDF(path);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.author, c.author);
        EXPECT_EQ(f.subject, c.subject);
        EXPECT_EQ(f.keywords, c.keywords);
    }
}

// A clear of the title or subject removes the information's text and every language of the XMP
// packet's; the information's text counts once where the default language holds the same.
TEST(PdfReader, CountsTheLanguageVersionsAClearRemoves)
{
    if (const QString m = missingTool({"exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    const struct {
        const char* name;
        QByteArray info;
        QStringList tags;
        int title, subject;
    } cases[] = {
        {"the information alone", "/Title (Call sheet) /Subject (Day 3)", {}, 1, 1},
        {"the default language repeats the information, two more languages",
         "/Title (Call sheet)",
         {"-XMP-dc:Title=Call sheet", "-XMP-dc:Title-de=Drehplan", "-XMP-dc:Title-fr=Feuille de service"},
         3,
         0},
        {"the information differs from the default language",
         "/Title (Old title)",
         {"-XMP-dc:Title=Title", "-XMP-dc:Title-de=Titel"},
         3,
         0},
        {"the packet holds one language and no default", "/Title (Old title)", {"-XMP-dc:Title-de=Nur Deutsch"}, 2, 0},
        {"no information, a description in two languages",
         "",
         {"-XMP-dc:Description=About", "-XMP-dc:Description-fr=Sujet"},
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString path = env.makeFile("a.pdf", handWrittenPdf(c.info));
        // Cases without XMP tags leave the hand-written file as it is, since exiftool is not run
        // for them.
        if (!c.tags.isEmpty()) {
            ASSERT_TRUE(
                runTool("exiftool", QStringList{"-q", "-overwrite_original"} + c.tags + QStringList{path}).ok());
        }
        const MetaFields f = FileMetadataReader().readImageOrPDF(path);
        EXPECT_EQ(f.textVersions.value(EditedField::title), c.title);
        EXPECT_EQ(f.textVersions.value(EditedField::subject), c.subject);
    }
}

// Files whose contents are not what their extensions say still get a kind, taken from the
// extension, and a Source Path entry, and none of their texts is filled.
TEST(MetadataReading, EveryFileGetsItsKindAndFileFactsWhateverFails)
{
    TestEnv env;
    const QString broken = env.makeFile("broken.pdf", "not a pdf");
    const QString badImage = env.makeFile("bad.jpg", "not a jpeg");
    const QString text = env.makeFile("notes.txt", "hello");
    const QString movie = env.makeFile("clip.mov", "not a movie");
    const std::pair<QString, MetaKind> cases[] = {
        {broken, MetaKind::pdf},
        {badImage, MetaKind::image},
        {text, MetaKind::unsupported},
        {movie, MetaKind::video},
    };
    FileMetadataReader reader;
    for (const auto& [path, kind] : cases) {
        // read returns an asynchronous result, and result() waits for it.
        const MetaFields f = reader.read(path).result();
        EXPECT_EQ(f.kind, kind) << path.toStdString();
        EXPECT_EQ(f.custom.value("Source Path"), path) << path.toStdString();
        EXPECT_TRUE(f.caption.isEmpty() && f.title.isEmpty());
    }
    // The MXF reader decides the kind itself (upper-case extension included).
    const QString mxf = env.makeFile("CLIP.MXF", "not mxf");
    // Only the Source Path is checked for the MXF file, because its kind is left to the MXF
    // reader.
    EXPECT_EQ(reader.read(mxf).result().custom.value("Source Path"), mxf);
    // Called directly on a movie, readImageOrPDF still reports the video kind and fills the file
    // facts.
    const MetaFields direct = reader.readImageOrPDF(movie);
    EXPECT_EQ(direct.kind, MetaKind::video);
    EXPECT_TRUE(direct.custom.contains("File Size"));
}

}  // namespace
