/*
 * Tests MetadataWriter::writeImageOrPDF on images made by outside tools. Results are checked with
 * exiftool or exiv2, and with the program's own ImagePdfReader. imageRecord holds every field,
 * with non-ASCII text, keyword gaps and a south-west position. readBack reads a file into fresh
 * fields. The tests cover where each field lands per format (IPTC, EXIF, XMP), when old values are
 * cleared or kept, GPS and keyword parsing, tags stored in the wrong type, multi-page TIFF,
 * formats decided by content, refusals that leave files byte for byte, and HEIC written through
 * exiftool.
 */
#include "media_tools.h"
#include "metadata/file_swap.h"
#include "metadata/media_bridge.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Title is set, but images are expected to get no Title from it. Keywords carry an empty and a
// blank item that must be dropped, and both coordinates are negative, so they must come out as
// south and west.
MetaFields imageRecord()
{
    MetaFields f;
    f.kind = MetaKind::image;
    f.date = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    f.caption = QString::fromUtf8("批量重命名 Café");
    f.byline = "DIT Jane";
    f.copyright = QString::fromUtf8("© 2024 Brindle");
    f.keywords = "a, b,,  ,c";
    f.city = QString::fromUtf8("上海");
    f.country = "France";
    f.gps = "-33.86, -151.2";
    f.title = "not written for images";
    return f;
}

// Starts from empty fields, so only what the reader finds in the file is set.
MetaFields readBack(const QString& path)
{
    MetaFields f;
    ImagePdfReader::readImage(path, f);
    return f;
}

// The compressed picture: everything from the first start-of-scan marker on.
QByteArray jpegScan(const QByteArray& jpeg)
{
    // Comparing from the scan marker on checks that the compressed pixels stay the same while the
    // metadata segments before them change.
    return jpeg.mid(jpeg.indexOf("\xFF\xDA"));
}

// The parameter is the file name given to makeImage, so JPEG, PNG and TIFF all go through the same
// checks.
class ImageWriter : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageWriter, WritesEveryFieldAsOtherReadersSeeIt)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path(GetParam());
    ASSERT_TRUE(makeImage(path));
    const QByteArray before = fileBytes(path);
    QString status;
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(imageRecord(), path, &status)) << status.toStdString();

    const QJsonObject seen = exiftool(path, {"-IPTC:all", "-ExifIFD:DateTimeOriginal", "-ExifIFD:ExifVersion",
                                             "-Composite:GPSLatitude", "-Composite:GPSLongitude", "-XMP:Title"});
    EXPECT_EQ(seen["Caption-Abstract"].toString(), QString::fromUtf8("批量重命名 Café"));
    EXPECT_EQ(seen["By-line"].toString(), "DIT Jane");
    EXPECT_EQ(seen["CopyrightNotice"].toString(), QString::fromUtf8("© 2024 Brindle"));
    // The empty and blank keyword items are gone: "a, b,,  ,c" leaves three keywords.
    EXPECT_EQ(seen["Keywords"].toArray(), (QJsonArray{"a", "b", "c"}));
    EXPECT_EQ(seen["City"].toString(), QString::fromUtf8("上海"));
    EXPECT_EQ(seen["Country-PrimaryLocationName"].toString(), "France");
    EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2024:03:05 07:08:09");
    EXPECT_EQ(seen["ExifVersion"].toString(), "0232");
    EXPECT_NEAR(seen["GPSLatitude"].toDouble(), -33.86, 1e-9);
    EXPECT_NEAR(seen["GPSLongitude"].toDouble(), -151.2, 1e-9);
    // The record's title never reaches an image's XMP.
    EXPECT_FALSE(seen.contains("Title"));

    const MetaFields back = readBack(path);
    EXPECT_EQ(back.caption, QString::fromUtf8("批量重命名 Café"));
    EXPECT_EQ(back.keywords, "a, b, c");
    EXPECT_EQ(back.city, QString::fromUtf8("上海"));
    // The reader prints positions with six decimals, joined by a comma and a space.
    EXPECT_EQ(back.gps, "-33.860000, -151.200000");
    EXPECT_EQ(back.date, imageRecord().date);
    EXPECT_EQ(back.vidW, 64);
    EXPECT_EQ(back.vidH, 48);
    // Only JPEG gets the pixel check, because jpegScan looks for the JPEG start-of-scan marker.
    if (QString(GetParam()).endsWith(".jpg")) {
        EXPECT_EQ(jpegScan(fileBytes(path)), jpegScan(before));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageWriter, ::testing::Values("a.jpg", "b.png", "c.tif"));

TEST(ImageWriterFields, EmptyTextsClearTheirItemsAndAnAbsentDateKeepsTheOldOne)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    ASSERT_TRUE(setTags(path, {{"Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05"},
                               {"Iptc.Application2.Caption", "Old caption"},
                               {"Iptc.Application2.Keywords", "old"},
                               {"Exif.Image.Artist", "Old by-line"},
                               {"Exif.Image.Make", "Kept"}}));
    // Only the kind is set, so every text is empty and there is no date.
    MetaFields f;
    f.kind = MetaKind::image;
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    const QJsonObject seen = exiftool(path, {"-IPTC:all", "-EXIF:all"});
    EXPECT_FALSE(seen.contains("Caption-Abstract"));
    EXPECT_FALSE(seen.contains("Keywords"));
    // EXIF's artist is the by-line's copy: it goes with it.
    EXPECT_FALSE(seen.contains("Artist"));
    // The absent date leaves the old DateTimeOriginal, and an unrelated tag such as Make survives.
    EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2020:01:02 03:04:05");
    EXPECT_EQ(seen["Make"].toString(), "Kept");
    // Once every IPTC text is cleared, no CodedCharacterSet record is left either.
    EXPECT_FALSE(seen.contains("CodedCharacterSet"));
}

TEST(ImageWriterFields, TextsTheFileAlsoKeepsAsXmpChangeThereToo)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    ASSERT_TRUE(setTags(path, {{"Xmp.dc.description", "lang=x-default Old caption"},
                               {"Xmp.dc.subject", "old"},
                               {"Xmp.photoshop.City", "Old city"},
                               {"Xmp.dc.title", "lang=x-default Kept title"}}));
    MetaFields f = imageRecord();
    // The city alone is cleared. XMP items the file already had take the new texts, or go when
    // empty, and the title it had stays.
    f.city.clear();
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    const QJsonObject seen = exiftool(path, {"-XMP:all"});
    EXPECT_EQ(seen["Description"].toString(), QString::fromUtf8("批量重命名 Café"));
    EXPECT_EQ(seen["Subject"].toArray(), (QJsonArray{"a", "b", "c"}));
    EXPECT_FALSE(seen.contains("City"));
    EXPECT_EQ(seen["Title"].toString(), "Kept title");
    EXPECT_FALSE(seen.contains("Creator")) << "no XMP item is added where the file had none";
}

TEST(ImageWriterFields, GpsOutsideTheGlobeOrNotTwoNumbersLeavesTheOldPosition)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    MetaFields f;
    f.kind = MetaKind::image;
    f.gps = "48.8584, 2.2945";
    // A valid position is written first, so every bad text after it is checked against that
    // position.
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    // Out-of-range latitude or longitude, non-finite numbers, one or three numbers, words, and a
    // value that overflows a double all leave the earlier position, and the write still reports
    // success.
    for (const char* bad :
         {"200, 500", "91, 0", "0, -180.5", "nan, 1", "inf, 2", "48.8", "1, 2, 3", "north, east", "1e999, 0"}) {
        f.gps = bad;
        ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path)) << bad;
        const QJsonObject seen = exiftool(path, {"-GPS:all"});
        EXPECT_NEAR(seen["GPSLatitude"].toDouble(), 48.8584, 1e-9) << bad;
        EXPECT_EQ(seen["GPSLatitudeRef"].toString(), "N") << bad;
        EXPECT_NEAR(seen["GPSLongitude"].toDouble(), 2.2945, 1e-9) << bad;
        EXPECT_EQ(seen["GPSLongitudeRef"].toString(), "E") << bad;
    }
}

TEST(ImageWriterFields, KeywordAndGpsTextsParseAsTheUserTypedThem)
{
    EXPECT_EQ(MetadataWriter::keywordList("a, b,,  ,c"), (QStringList{"a", "b", "c"}));
    // Keywords are trimmed of spaces and tabs, and duplicates are kept in order.
    EXPECT_EQ(MetadataWriter::keywordList(" red\t, red ,car"), (QStringList{"red", "red", "car"}));
    EXPECT_TRUE(MetadataWriter::keywordList(" , ").isEmpty());
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> point;
    };
    // A pair is parsed as follows. A run of separators counts as one, so "4.5e1,,1" gives 45 and
    // 1. Exponents are read. The bounds ±90 and ±180 are inclusive. A decimal comma, a letter,
    // infinity or empty text gives no point.
    const Case cases[] = {
        {"48.8584, 2.2945", std::pair{48.8584, 2.2945}},
        {" -33.86 ,\t-151.2 ", std::pair{-33.86, -151.2}},
        {"90, -180", std::pair{90.0, -180.0}},
        {"4.5e1,,1", std::pair{45.0, 1.0}},
        {"48,8584, 2,2945", std::nullopt},
        {"90.0001, 0", std::nullopt},
        {"-inf, 0", std::nullopt},
        {"12 N, 3 E", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = MetadataWriter::parseGps(c.text);
        ASSERT_EQ(p.has_value(), c.point.has_value()) << c.text;
        if (p) {
            EXPECT_DOUBLE_EQ(p->latitude, c.point->first) << c.text;
            EXPECT_DOUBLE_EQ(p->longitude, c.point->second) << c.text;
        }
    }
}

TEST(ImageWriterFields, LegacyLatin1IptcStaysReadableOnceMarkedUtf8)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.jpg");
    ASSERT_TRUE(makeImage(path));
    // exiftool stores these IPTC texts as Latin-1 with no UTF-8 marker. The reader must still read
    // Zürich, and ObjectName, which is not in the record, must still read Café after the write
    // marks the block UTF-8.
    ASSERT_TRUE(
        runTool("exiftool", {"-q", "-overwrite_original", "-charset", "iptc=Latin",
                             QString::fromUtf8("-IPTC:ObjectName=Café"), QString::fromUtf8("-IPTC:City=Zürich"), path})
            .ok());
    EXPECT_EQ(readBack(path).city, QString::fromUtf8("Zürich"));
    MetaFields f = readBack(path);
    f.caption = QString::fromUtf8("Crème");
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    const QJsonObject seen = exiftool(path, {"-IPTC:all"});
    EXPECT_EQ(seen["ObjectName"].toString(), QString::fromUtf8("Café"));
    EXPECT_EQ(seen["City"].toString(), QString::fromUtf8("Zürich"));
    EXPECT_EQ(seen["Caption-Abstract"].toString(), QString::fromUtf8("Crème"));
}

// exiv2's name of the type a file's EXIF tag is stored in ("Ascii", "Rational", ...).
QString exifType(const QString& path, const QString& key)
{
    // exiv2 -pt prints the key, type name, count and value on one line. simplified() collapses the
    // spacing so the second word is the type, and value(1) gives empty text when nothing was
    // printed.
    const QStringList words = QString::fromUtf8(runTool("exiv2", {"-pt", "-K", key, path}).out).simplified().split(' ');
    return words.value(1);
}

// Text tags of the wrong type, as a fuzzer or a faulty camera leaves them: the save writes each
// in its own type, where every reader finds it, instead of taking the text as numbers.
TEST(ImageWriterFields, TagsStoredInTheWrongTypeAreWrittenAsText)
{
    if (const QString m = missingTool({"ffmpeg", "exiv2", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // Each value starts with the numeric type the text tag is to be stored in.
    const QList<QPair<QString, QString>> damaged{
        {"Exif.Photo.DateTimeOriginal", "Rational 2020/1 1/1"},
        {"Exif.Photo.DateTimeOriginal", "Short 2020"},
        {"Exif.GPSInfo.GPSLatitudeRef", "Short 1"},
    };
    for (const auto& [key, value] : damaged) {
        SCOPED_TRACE((key + ' ' + value).toStdString());
        TestEnv env;
        const QString path = env.path("a.jpg");
        ASSERT_TRUE(makeImage(path));
        ASSERT_TRUE(setTags(path, {{key, value}}));
        // Confirms the wrong type took hold before the write.
        ASSERT_NE(exifType(path, key), "Ascii");
        QString status;
        ASSERT_TRUE(MetadataWriter::writeImageOrPDF(imageRecord(), path, &status)) << status.toStdString();
        // After the write the tag is Ascii again, and both this program's reader and exiftool see
        // the record's date and latitude.
        EXPECT_EQ(exifType(path, key), "Ascii");
        const MetaFields back = readBack(path);
        EXPECT_EQ(back.date, imageRecord().date);
        EXPECT_EQ(back.gps, "-33.860000, -151.200000");
        const QJsonObject seen = exiftool(path, {"-ExifIFD:DateTimeOriginal", "-Composite:GPSLatitude"});
        EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2024:03:05 07:08:09");
        EXPECT_NEAR(seen["GPSLatitude"].toDouble(), -33.86, 1e-9);
    }
}

TEST(ImageWriterFiles, ATwoPageTiffKeepsBothPages)
{
    if (const QString m = missingTool({"convert", "identify"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("two.tif");
    // convert writes one TIFF with a 40×30 page and a 50×20 page. identify prints one line per
    // page with its size and pixel signature, so equal output means both pages kept their pixels.
    ASSERT_TRUE(runTool("convert", {"-size", "40x30", "xc:red", "-size", "50x20", "xc:blue", path}).ok());
    const QStringList pageArgs{"-format", "%w %h %#\n", path};
    const QByteArray pagesBefore = runTool("identify", pageArgs).out;
    ASSERT_EQ(pagesBefore.count('\n'), 2);
    MetaFields f = imageRecord();
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path));
    EXPECT_EQ(runTool("identify", pageArgs).out, pagesBefore);
    EXPECT_EQ(readBack(path).caption, f.caption);
}

TEST(ImageWriterFiles, ContentDecidesTheFormatNotTheName)
{
    if (const QString m = missingTool({"ffmpeg"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString png = env.path("a.png");
    ASSERT_TRUE(makeImage(png));
    const QString path = env.path("really_png.jpg");
    // PNG bytes now carry a .jpg name. The write must keep them PNG and still store the by-line
    // where the reader finds it.
    ASSERT_TRUE(QFile::rename(png, path));
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(imageRecord(), path));
    EXPECT_TRUE(fileBytes(path).startsWith("\x89PNG"));
    EXPECT_EQ(readBack(path).byline, "DIT Jane");
}

TEST(ImageWriterFiles, RefusedFilesAreLeftByteForByte)
{
    TestEnv env;
    const QString fake = env.makeFile("b.jpg", "not an image at all");
    const QString text = env.makeFile("c.txt", "plain");
    const QString movie = env.makeFile("d.mov", "not written here");
    // Text content named .jpg, a .txt file and a .mov are all refused. Each status names the file
    // and ends with the same closing sentence.
    for (const QString& path : {fake, text, movie}) {
        const QByteArray before = fileBytes(path);
        const QStringList entries = folderEntries(env.path());
        // Set inside the loop so the status checks always run in English.
        Lang::setZh(false);
        QString status;
        EXPECT_FALSE(MetadataWriter::writeImageOrPDF(imageRecord(), path, &status)) << path.toStdString();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(folderEntries(env.path()), entries);
        EXPECT_TRUE(status.contains(QFileInfo(path).fileName())) << status.toStdString();
        EXPECT_TRUE(status.endsWith("The file is unchanged.")) << status.toStdString();
    }
    QString status;
    Lang::setZh(true);
    EXPECT_FALSE(MetadataWriter::writeImageOrPDF(imageRecord(), text, &status));
    Lang::setZh(false);
    EXPECT_EQ(status, QString::fromUtf8("元数据未写入 c.txt：此类文件不在此写入。文件未改动。"));
}

// exiftool's view of a HEIC's fields, as the reader of this program sees them too.
TEST(ImageWriterFiles, HeicIsWrittenThroughExiftool)
{
    if (const QString m = missingTool({"convert", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString path = env.path("a.HEIC");
    ASSERT_TRUE(runTool("convert", {"-size", "64x48", "xc:red", path}).ok());
    // Make and an XMP title are set beforehand, to show that the write keeps fields the record
    // does not carry.
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-Make=Maker", "-XMP-dc:Title=Kept", path}).ok());
    // Decoded RGB pixels are compared rather than bytes, because the metadata write changes the
    // container.
    const QByteArray picture = runTool("convert", {path, "rgb:-"}).out;
    ASSERT_FALSE(picture.isEmpty());
    QString status;
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(imageRecord(), path, &status)) << status.toStdString();

    const QJsonObject seen = exiftool(path, {"-XMP:all", "-ExifIFD:DateTimeOriginal", "-IFD0:Make",
                                             "-Composite:GPSLatitude", "-Composite:GPSLongitude", "-FileType"});
    EXPECT_EQ(seen["FileType"].toString(), "HEIC");
    EXPECT_EQ(seen["Description"].toString(), QString::fromUtf8("批量重命名 Café"));
    EXPECT_EQ(seen["Creator"].toString(), "DIT Jane");
    EXPECT_EQ(seen["Rights"].toString(), QString::fromUtf8("© 2024 Brindle"));
    EXPECT_EQ(seen["Subject"].toArray(), (QJsonArray{"a", "b", "c"}));
    EXPECT_EQ(seen["City"].toString(), QString::fromUtf8("上海"));
    EXPECT_EQ(seen["Country"].toString(), "France");
    EXPECT_EQ(seen["DateTimeOriginal"].toString(), "2024:03:05 07:08:09");
    EXPECT_NEAR(seen["GPSLatitude"].toDouble(), -33.86, 1e-9);
    EXPECT_NEAR(seen["GPSLongitude"].toDouble(), -151.2, 1e-9);
    EXPECT_EQ(seen["Make"].toString(), "Maker");
    EXPECT_EQ(seen["Title"].toString(), "Kept");
    EXPECT_EQ(runTool("convert", {path, "rgb:-"}).out, picture);
    // Only the HEIC remains, so the exiftool write left no temporary or backup file.
    EXPECT_EQ(folderEntries(env.path()), QStringList{"a.HEIC"});

    const MetaFields back = readBack(path);
    EXPECT_EQ(back.caption, QString::fromUtf8("批量重命名 Café"));
    EXPECT_EQ(back.byline, "DIT Jane");
    EXPECT_EQ(back.keywords, "a, b, c");
    EXPECT_EQ(back.country, "France");
    EXPECT_EQ(back.date, imageRecord().date);
    EXPECT_EQ(back.gps, "-33.860000, -151.200000");
    EXPECT_EQ(back.vidW, 64);

    // Cleared texts go; an absent date and a position that isn't one leave the file's own.
    MetaFields cleared;
    cleared.kind = MetaKind::image;
    cleared.gps = "north";
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(cleared, path));
    const QJsonObject after = exiftool(path, {"-XMP-dc:all", "-ExifIFD:DateTimeOriginal", "-Composite:GPSLatitude"});
    EXPECT_FALSE(after.contains("Description"));
    EXPECT_FALSE(after.contains("Subject"));
    EXPECT_EQ(after["DateTimeOriginal"].toString(), "2024:03:05 07:08:09");
    EXPECT_NEAR(after["GPSLatitude"].toDouble(), -33.86, 1e-9);
    // The program's own reader also finds the caption gone.
    EXPECT_EQ(readBack(path).caption, "");
}

TEST(ImageWriterFiles, AFailedHeicWriteLeavesTheFileAndNoTemporaryFile)
{
    if (const QString m = missingTool({"convert", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString heic = env.path("a.heic");
    ASSERT_TRUE(runTool("convert", {"-size", "32x32", "xc:red", heic}).ok());
    const QString broken = env.makeFile("b.heif", "not an image at all");
    const QString misnamed = env.path("c.jpg");
    ASSERT_TRUE(QFile::copy(heic, misnamed));
    const QString emptyFolder = env.path("no-tools");
    QDir().mkpath(emptyFolder);
    struct Case {
        const char* what;
        QString path;
        bool failingSwap;
        bool withoutExiftool;
    };
    // Four ways to fail: content that is not HEIC, a rename that fails, exiftool missing from
    // PATH, and HEIC content under a .jpg name.
    const QList<Case> cases{
        {"not a HEIC", broken, false, false},
        {"the swap fails", heic, true, false},
        {"no exiftool", heic, false, true},
        {"a HEIC under another name", misnamed, false, false},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileBytes(c.path);
        const QStringList entries = folderEntries(env.path());
        // PATH is saved and restored right after the call, so the case without exiftool does not
        // affect the cases after it.
        const QByteArray path = qgetenv("PATH");
        if (c.withoutExiftool)
            qputenv("PATH", emptyFolder.toLocal8Bit());
        // A fresh failing swap is made for each case, but it is passed only where failingSwap is
        // set. Other cases pass nullptr.
        RenameFailsSwap failing;
        QString status;
        const bool ok = MetadataWriter::writeImageOrPDF(imageRecord(), c.path, &status,
                                                        c.failingSwap ? &failing : nullptr);
        qputenv("PATH", path);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(status.endsWith("The file is unchanged.")) << c.what << ": " << status.toStdString();
        EXPECT_EQ(fileBytes(c.path), before) << c.what;
        EXPECT_EQ(folderEntries(env.path()), entries) << c.what;
    }
}

// The places are those of the content's kind: a WebP keeps no IPTC, so its texts go to XMP, and
// each reads back.
TEST(ImageWriterFiles, AWebPNamedJpgKeepsItsTextsInXmp)
{
    if (const QString m = missingTool({"ffmpeg", "exiftool"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString webp = env.path("made.webp");
    ASSERT_TRUE(makeImage(webp));
    const QString path = env.path("a.jpg");
    // makeImage wrote WebP content, which then gets a .jpg name.
    ASSERT_TRUE(QFile::rename(webp, path));
    const MetaFields f = imageRecord();
    QString status;
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(f, path, &status)) << status.toStdString();
    // Still RIFF after the write, so the file was not turned into a JPEG.
    EXPECT_TRUE(fileBytes(path).startsWith("RIFF"));
    const MetaFields back = readBack(path);
    EXPECT_EQ(back.caption, f.caption);
    EXPECT_EQ(back.byline, f.byline);
    EXPECT_EQ(back.copyright, f.copyright);
    EXPECT_EQ(back.keywords, "a, b, c");
    EXPECT_EQ(back.city, f.city);
    EXPECT_EQ(back.country, f.country);
    // exiftool finds the caption in XMP-dc and the city in XMP-photoshop.
    const QJsonObject tool = exiftool(path, {"-XMP-dc:Description", "-XMP-photoshop:City"});
    EXPECT_EQ(tool["Description"].toString(), f.caption);
    EXPECT_EQ(tool["City"].toString(), f.city);
}

}  // namespace
