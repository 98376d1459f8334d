// A save of one field onto files whose tags other tools wrote: every tag but those of the changed
// field reads the same to exiftool afterwards.
#include "media_tools.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The local zone for one scope; the C library reads TZ again on tzset().
class Zone {
public:
    // Saves the old value and, separately, whether TZ was set at all, since qgetenv gives the same
    // empty value for an unset TZ and an empty one. A null zone leaves TZ as it is, but tzset()
    // still runs so the C library rereads it.
    explicit Zone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        if (zone)
            qputenv("TZ", zone);
        ::tzset();
    }
    // Puts TZ back exactly: unset again if it was unset before, so later tests see the zone they
    // started with. tzset() follows, because the C library keeps the zone it last read until told
    // to read it again.
    ~Zone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    // Copying is refused so that each change of TZ has exactly one object that restores it.
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

// Every tag exiftool finds, by "group:name", duplicates included.
QJsonObject allTags(const QString& path)
{
    // -j gives JSON, -a keeps duplicate tags, and -G1 prefixes each name with its family-1 group,
    // as in "IPTC:City". exiftool returns one object per file in an array. If the run fails or
    // prints no JSON, the array is empty, at(0) is undefined and the result is an empty object;
    // the test asserts against that for the first read.
    const ToolResult r = runTool("exiftool", {"-j", "-a", "-G1", path});
    return QJsonDocument::fromJson(r.out).array().at(0).toObject();
}

QString text(const QJsonValue& value)
{
    // A QJsonDocument holds only an array or an object, so the value is wrapped in a one-element
    // array before it is serialized. Strings, lists and absent values then all compare as text,
    // and a failed expectation prints that text. For example, "Berlin" becomes ["Berlin"], and a
    // two-keyword list becomes [["One","Two"]].
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Set by the file system on any rewrite, whatever was written, or made by exiftool from the
// tags that are compared themselves.
bool fileSystemOrComposite(const QString& key)
{
    // These four change on any rewrite, so the comparison skips them. Every other System tag is
    // still compared.
    static const QStringList tags{"System:FileSize", "System:FileModifyDate", "System:FileAccessDate",
                                  "System:FileInodeChangeDate"};
    return tags.contains(key) || key.startsWith("Composite:");
}

// One expected tag after the write. key is in allTags' "group:name" form. value is the JSON the
// tag must read as: an array for list tags such as keywords, otherwise a string.
struct Tag {
    const char* key;
    QJsonValue value;
};

// One scenario. makeFile uses file, tools, movie and chapters to build the file. valuesOf uses
// field and value to build what is saved. The test checks changed, and skips changed and derived
// when it compares every other tag. zone applies only around the read and the write.
struct Case {
    const char* name;
    const char* file;          // "a.jpg" (made with ffmpeg) or "a.pdf" (written by hand)
    QList<QStringList> tools;  // exiftool runs in order, so that a later one is newer
    const char* zone;          // the local zone during the write; nullptr keeps the test's
    EditedField field;         // the one field changed
    QString value;             // its new value; a date as "yyyy-MM-dd HH:mm:ss" in the zone
    QList<Tag> changed;        // the tags of that field, as they read afterwards
    QStringList derived = {};  // tags a rewrite of those places recomputes (digests, toolkit)
    QStringList movie = {};    // a movie's tags as plain `ffmpeg -metadata` writes them; else as keys
    bool chapters = false;     // the movie has a chapter track, as `ffmpeg -map_chapters` makes one
};

// What other tools commonly leave in a photo: IPTC and XMP texts, a keyword holding a comma,
// two by-lines, a caption in two languages, dates with and without a zone.
const QStringList kPhoto{
    "-IPTC:Keywords=Smith, John",
    "-IPTC:Keywords=Crew",
    "-IPTC:By-line=Alice",
    "-IPTC:By-line=Bob",
    "-IPTC:Caption-Abstract=  Leading blanks and a line feed\n",
    "-IPTC:City=Lyon",
    "-IPTC:CopyrightNotice=(c) Old",
    "-XMP-dc:Description=  Leading blanks and a line feed\n",
    "-XMP-dc:Description-de-DE=Deutsch",
    "-XMP-dc:Creator=Alice",
    "-XMP-dc:Creator=Bob",
    "-XMP-photoshop:City=Lyon",
    "-EXIF:DateTimeOriginal=2021:03:28 02:30:00",
    "-XMP-exif:DateTimeOriginal=2021:03:28 02:30:00.789+02:00",
};

// The XMP texts another tool changed after the IPTC was written.
const QStringList kNewerXmp{
    "-XMP-dc:Description=Newer caption",
    "-XMP-dc:Creator=Carol",
    "-XMP-dc:Subject=Newer",
    "-XMP-dc:Subject=Smith, John",
    "-XMP-photoshop:City=Paris",
    "-XMP-dc:Rights=(c) Newer",
    "-XMP-exif:DateTimeOriginal=2021:03:14 02:30:00.5-05:00",
};

// A movie tagged by plain ffmpeg, to which exiftool added a key table.
const QStringList kFfmpegTexts{"title=FF Title", "artist=FF Artist", "comment=FF Comment"};
// Keys added after the muxer's own tags. Every case that uses them expects them to read the same
// after a save of another field.
const QStringList kKeysByExiftool{"-Keys:Keywords=k1, k2", "-Keys:Director=Dir One"};

// The same three texts in EXIF, IPTC and XMP, as a photo desk leaves them.
const QStringList kExifCopies{"-EXIF:Copyright=(c) Ann Lee",    "-EXIF:Artist=Ann Lee",
                              "-EXIF:ImageDescription=Harbour", "-IPTC:CopyrightNotice=(c) Ann Lee",
                              "-IPTC:By-line=Ann Lee",          "-IPTC:Caption-Abstract=Harbour",
                              "-XMP-dc:Rights=(c) Ann Lee",     "-XMP-dc:Creator=Ann Lee",
                              "-XMP-dc:Description=Harbour"};

// exiftool writes a movie's index before its media data, which then moves with the index's size.
const QStringList kMovedMedia{"QuickTime:MediaDataOffset"};
const QStringList kIptcRewrite{"File:CurrentIPTCDigest"};
const QStringList kXmpRewrite{"XMP-x:XMPToolkit"};
const QStringList kBoth = kIptcRewrite + kXmpRewrite;

// Built afresh on each call. The suite registers indices 0 to size-1, and the test picks its case
// by index, so an entry's position is its test name's number.
QList<Case> cases()
{
    using F = EditedField;
    // The title is in both the PDF info and XMP, but the author is only in XMP.
    const QStringList pdfXmpOnlyAuthor{"-PDF:Title=Call sheet", "-XMP-dc:Creator=Ann Author"};
    // The authors are one PDF string but two XMP creators, and the XMP title has a French
    // alternative beside its default.
    const QStringList pdfTwoCreators{"-PDF:Title=Call sheet",    "-PDF:Author=Ann; Ben",
                                     "-XMP-dc:Creator=Ann",      "-XMP-dc:Creator=Ben",
                                     "-XMP-dc:Title=Call sheet", "-XMP-dc:Title-fr-FR=Feuille de service"};
    // Each entry fills Case in field order. An entry that stops after changed leaves derived
    // empty, which means no digest or toolkit tag may change either. Both DST-gap dates name a
    // local time that does not exist in that zone: 02:30 on 2021-03-28 in Berlin and on 2021-03-14
    // in New York.
    return {
        {"city beside a comma keyword, two by-lines, lang-alt and a DST-gap date (Berlin)",
         "a.jpg",
         {kPhoto},
         "Europe/Berlin",
         F::city,
         "Berlin",
         {{"IPTC:City", "Berlin"}, {"XMP-photoshop:City", "Berlin"}},
         kBoth},
        {"the same under New York",
         "a.jpg",
         {kPhoto},
         "America/New_York",
         F::city,
         "Berlin",
         {{"IPTC:City", "Berlin"}, {"XMP-photoshop:City", "Berlin"}},
         kBoth},
        {"copyright only: the IPTC block alone changes",
         "a.jpg",
         {kPhoto},
         nullptr,
         F::copyright,
         "(c) New",
         {{"IPTC:CopyrightNotice", "(c) New"}},
         kIptcRewrite},
        {"city where the XMP is newer than the IPTC",
         "a.jpg",
         {kPhoto, kNewerXmp},
         nullptr,
         F::city,
         "Berlin",
         {{"IPTC:City", "Berlin"}, {"XMP-photoshop:City", "Berlin"}},
         kBoth},
        {"a caption typed with leading blanks and a line feed keeps them and the other language",
         "a.jpg",
         {kPhoto, kNewerXmp},
         nullptr,
         F::caption,
         QString::fromUtf8("   typed Café\n"),
         {{"IPTC:Caption-Abstract", QString::fromUtf8("   typed Café\n")},
          {"XMP-dc:Description", QString::fromUtf8("   typed Café\n")},
          {"IPTC:CodedCharacterSet", "UTF8"}},
         kBoth},
        {"keywords typed set both places to the new list",
         "a.jpg",
         {kPhoto, kNewerXmp},
         nullptr,
         F::keywords,
         "One, Two",
         {{"IPTC:Keywords", QJsonArray{"One", "Two"}}, {"XMP-dc:Subject", QJsonArray{"One", "Two"}}},
         kBoth},
        {"a date typed in Berlin's DST gap is written as typed, IPTC date and time too",
         "a.jpg",
         {{"-EXIF:DateTimeOriginal=2020:01:01 10:00:00", "-IPTC:Keywords=Smith, John", "-IPTC:DateCreated=2020:01:01",
           "-IPTC:TimeCreated=10:00:00+01:00", "-XMP-photoshop:DateCreated=2020:01:01 10:00:00"}},
         "Europe/Berlin",
         F::date,
         "2021-03-28 02:30:00",
         {{"ExifIFD:DateTimeOriginal", "2021:03:28 02:30:00"},
          {"IPTC:DateCreated", "2021:03:28"},
          {"IPTC:TimeCreated", "02:30:00+01:00"},
          {"XMP-photoshop:DateCreated", "2021:03:28 02:30:00"}},
         kBoth},
        {"a date leaves an IPTC block that holds only its character set",
         "a.jpg",
         {{"-IPTC:CodedCharacterSet=UTF8", "-EXIF:DateTimeOriginal=2020:01:01 10:00:00"},
          {"-IPTC:EnvelopeRecordVersion="}},
         nullptr,
         F::date,
         "2024-05-01 13:45:00",
         {{"ExifIFD:DateTimeOriginal", "2024:05:01 13:45:00"}}},
        {"a date typed in New York's DST gap is written as typed, XMP date too",
         "a.jpg",
         {{"-EXIF:DateTimeOriginal=2020:01:01 10:00:00", "-XMP-exif:DateTimeOriginal=2020:01:01 10:00:00.25+01:00",
           "-IPTC:By-line=Alice", "-IPTC:By-line=Bob"}},
         "America/New_York",
         F::date,
         "2021-03-14 02:30:00",
         {{"ExifIFD:DateTimeOriginal", "2021:03:14 02:30:00"}, {"XMP-exif:DateTimeOriginal", "2021:03:14 02:30:00"}},
         kXmpRewrite},
        {"a position typed goes into EXIF and the XMP that holds one",
         "a.jpg",
         {{"-GPSLatitude=10.5", "-GPSLatitudeRef=S", "-GPSLongitude=20.25", "-GPSLongitudeRef=E",
           "-XMP-exif:GPSLatitude=10.5 S", "-XMP-exif:GPSLongitude=20.25 E", "-IPTC:By-line=Alice",
           "-IPTC:By-line=Bob"}},
         nullptr,
         F::gps,
         "51.5, -0.25",
         {{"GPS:GPSLatitude", "51 deg 30' 0.00\""},
          {"GPS:GPSLatitudeRef", "North"},
          {"GPS:GPSLongitude", "0 deg 15' 0.00\""},
          {"GPS:GPSLongitudeRef", "West"},
          {"XMP-exif:GPSLatitude", "51 deg 30' 0.00\" N"},
          {"XMP-exif:GPSLongitude", "0 deg 15' 0.00\" W"}},
         kXmpRewrite},
        {"a copyright reaches EXIF's copy too",
         "a.jpg",
         {kExifCopies},
         nullptr,
         F::copyright,
         "(c) New",
         {{"IFD0:Copyright", "(c) New"}, {"IPTC:CopyrightNotice", "(c) New"}, {"XMP-dc:Rights", "(c) New"}},
         kBoth},
        {"a by-line reaches EXIF's artist too",
         "a.jpg",
         {kExifCopies},
         nullptr,
         F::byline,
         "Bo Chen",
         {{"IFD0:Artist", "Bo Chen"}, {"IPTC:By-line", "Bo Chen"}, {"XMP-dc:Creator", "Bo Chen"}},
         kBoth},
        {"a caption reaches EXIF's image description too",
         "a.jpg",
         {kExifCopies},
         nullptr,
         F::caption,
         "Quay",
         {{"IFD0:ImageDescription", "Quay"}, {"IPTC:Caption-Abstract", "Quay"}, {"XMP-dc:Description", "Quay"}},
         kBoth},
        {"a HEIC's copyright reaches EXIF's copy too",
         "a.heic",
         {{"-EXIF:Copyright=(c) Ann Lee", "-EXIF:Artist=Ann Lee", "-XMP-dc:Rights=(c) Ann Lee",
           "-XMP-dc:Creator=Ann Lee"}},
         nullptr,
         F::copyright,
         "(c) New",
         {{"IFD0:Copyright", "(c) New"}, {"XMP-dc:Rights", "(c) New"}},
         kXmpRewrite + QStringList{"QuickTime:MediaDataSize"}},
        {"a HEIC's city leaves its other XMP and EXIF",
         "a.heic",
         {{"-XMP-dc:Subject=Smith, John", "-XMP-dc:Subject=Crew", "-XMP-dc:Creator=Alice", "-XMP-dc:Creator=Bob",
           "-XMP-dc:Description=  Leading blanks\n", "-XMP-dc:Description-de-DE=Deutsch", "-XMP-photoshop:City=Lyon",
           "-EXIF:DateTimeOriginal=2021:03:28 02:30:00"}},
         "Europe/Berlin",
         F::city,
         "Berlin",
         {{"XMP-photoshop:City", "Berlin"}},
         // A HEIC keeps its XMP item in the media data, which grows with it.
         kXmpRewrite + QStringList{"QuickTime:MediaDataSize"}},
        {"a HEIC's date typed in Berlin's DST gap goes into EXIF and every XMP date it holds",
         "a.heic",
         {{"-EXIF:DateTimeOriginal=2020:01:01 10:00:00", "-XMP-exif:DateTimeOriginal=2020:01:01 10:00:00",
           "-XMP-photoshop:DateCreated=2020:01:01 10:00:00", "-XMP-dc:Creator=Alice", "-XMP-dc:Creator=Bob"}},
         "Europe/Berlin",
         F::date,
         "2021-03-28 02:30:00",
         {{"ExifIFD:DateTimeOriginal", "2021:03:28 02:30:00"},
          {"XMP-exif:DateTimeOriginal", "2021:03:28 02:30:00"},
          {"XMP-photoshop:DateCreated", "2021:03:28 02:30:00"}},
         kXmpRewrite + QStringList{"QuickTime:MediaDataSize"}},
        {"a HEIC's position goes into GPS and the XMP that holds one",
         "a.heic",
         {{"-GPSLatitude=10.5", "-GPSLatitudeRef=S", "-GPSLongitude=20.25", "-GPSLongitudeRef=E",
           "-XMP-exif:GPSLatitude=10.5 S", "-XMP-exif:GPSLongitude=20.25 E", "-XMP-dc:Creator=Alice",
           "-EXIF:DateTimeOriginal=2020:01:01 10:00:00"}},
         nullptr,
         F::gps,
         "51.5, -0.25",
         {{"GPS:GPSLatitude", "51 deg 30' 0.00\""},
          {"GPS:GPSLatitudeRef", "North"},
          {"GPS:GPSLongitude", "0 deg 15' 0.00\""},
          {"GPS:GPSLongitudeRef", "West"},
          {"XMP-exif:GPSLatitude", "51 deg 30' 0.00\" N"},
          {"XMP-exif:GPSLongitude", "0 deg 15' 0.00\" W"}},
         kXmpRewrite + QStringList{"QuickTime:MediaDataSize"}},
        {"a HEIC's date is not added to an XMP that holds none",
         "a.heic",
         {{"-EXIF:DateTimeOriginal=2020:01:01 10:00:00", "-XMP-photoshop:City=Lyon"}},
         nullptr,
         F::date,
         "2024-05-01 13:45:00",
         {{"ExifIFD:DateTimeOriginal", "2024:05:01 13:45:00"}},
         {"QuickTime:MediaDataSize"}},
        {"a movie's title leaves its other tags",
         "a.mov",
         {},
         nullptr,
         F::title,
         "New title",
         {{"Keys:Title", "New title"}},
         {}},
        {"a movie's copyright leaves the key table another tool added after the muxer's",
         "a.mov",
         {{"-Keys:Keywords=Smith, John", "-Keys:Director=Dee"}},
         nullptr,
         F::copyright,
         "(c) New",
         {{"Keys:Copyright", "(c) New"}},
         kMovedMedia},
        {"a QuickTime movie's title stays in its user-data texts beside another tool's key table and XMP",
         "a.mov",
         {kKeysByExiftool + QStringList{"-XMP-dc:Creator=Crew"}},
         nullptr,
         F::title,
         "New title",
         {{"UserData:Title", "New title"}},
         kMovedMedia,
         kFfmpegTexts},
        {"its description changes both user-data texts that hold it",
         "a.mov",
         {kKeysByExiftool},
         nullptr,
         F::desc,
         "New note",
         {{"UserData:Comment", "New note"}, {"UserData:UserData_des", "New note"}},
         kMovedMedia,
         kFfmpegTexts},
        {"its new copyright goes into the key table",
         "a.mov",
         {kKeysByExiftool},
         nullptr,
         F::copyright,
         "(c) New",
         {{"Keys:Copyright", "(c) New"}},
         kMovedMedia,
         kFfmpegTexts},
        {"a title held as a user-data text and as a key changes in both",
         "a.mov",
         {{"-Keys:Title=Keys title", "-Keys:Director=Dir One"}},
         nullptr,
         F::title,
         "New title",
         {{"UserData:Title", "New title"}, {"Keys:Title", "New title"}},
         kMovedMedia,
         kFfmpegTexts},
        {"an MPEG-4's artist stays in its item list beside another tool's key table",
         "a.mp4",
         {kKeysByExiftool},
         nullptr,
         F::author,
         "New artist",
         {{"ItemList:Artist", "New artist"}},
         kMovedMedia,
         kFfmpegTexts},
        {"an MPEG-4's description leaves the XMP another tool put in a uuid box",
         "a.mp4",
         {{"-XMP-dc:Title=XMP Title", "-XMP-dc:Creator=XMP Creator", "-XMP-xmp:Rating=3"}},
         nullptr,
         F::desc,
         "New note",
         {{"ItemList:Comment", "New note"}},
         kMovedMedia,
         kFfmpegTexts},
        {"an MPEG-4's author leaves its chapter track",
         "a.mp4",
         {},
         nullptr,
         F::author,
         "New artist",
         {{"ItemList:Artist", "New artist"}},
         {},
         kFfmpegTexts,
         true},
        {"a QuickTime movie with chapters takes a title, and its timecode track keeps its handler's name",
         "a.mov",
         {},
         nullptr,
         F::title,
         "New title",
         {{"UserData:Title", "New title"}},
         {},
         kFfmpegTexts,
         true},
        {"a title changes the default language's entries and leaves the French ones",
         "a.mov",
         {{"-UserData:Title=UD Title", "-UserData:Title-fra=Titre FR", "-Keys:Title=Key Title",
           QString::fromUtf8("-Keys:Title-fra-FR=Clé FR")}},
         nullptr,
         F::title,
         "Ed Title",
         {{"UserData:Title", "Ed Title"}, {"Keys:Title", "Ed Title"}},
         kMovedMedia,
         kFfmpegTexts},
        {"a description reaches the 3GPP description too",
         "a.mov",
         {{"-UserData:Description=UD Des", "-UserData:Author=UD Auth"}},
         nullptr,
         F::desc,
         "New note",
         {{"UserData:Comment", "New note"},
          {"UserData:UserData_des", "New note"},
          {"UserData:Description", "New note"}},
         kMovedMedia,
         kFfmpegTexts},
        {"an author reaches the 3GPP author too",
         "a.mov",
         {{"-UserData:Description=UD Des", "-UserData:Author=UD Auth"}},
         nullptr,
         F::author,
         "New author",
         {{"UserData:Artist", "New author"}, {"UserData:Author", "New author"}},
         kMovedMedia,
         kFfmpegTexts},
        {"a PDF title leaves an author held only in XMP",
         "a.pdf",
         {pdfXmpOnlyAuthor},
         nullptr,
         F::title,
         "New title",
         {{"PDF:Title", "New title"}, {"XMP-dc:Title", "New title"}}},
        {"a PDF whose title and author only XMP holds: the author changed, the title left",
         "a.pdf",
         {{"-XMP-dc:Title=XMP Title", "-XMP-dc:Creator=XMP Only Author"}},
         nullptr,
         F::author,
         "New author",
         {{"PDF:Author", "New author"}, {"XMP-dc:Creator", "New author"}}},
        {"a PDF title leaves two creators and keeps the title's other language",
         "a.pdf",
         {pdfTwoCreators},
         nullptr,
         F::title,
         "New title",
         {{"PDF:Title", "New title"}, {"XMP-dc:Title", "New title"}}},
    };
}

// Each case twice: with the change named, as the bin's Save writes, and found by comparing the
// file's record with a copy changed in that field, as the editor's saves do.
class UntouchedTags : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// A movie as makeMovie makes it, with two chapters.
bool makeChapteredMovie(const QString& path, const QStringList& tags, const TestEnv& env)
{
    // An ffmetadata file with two chapters in milliseconds, 0–500 and 500–1000. Together they span
    // the one-second sources below.
    const QString chapters = env.makeFile("chapters.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\n"
                                                          "title=Intro\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\n"
                                                          "END=1000\ntitle=Main\n");
    // Input 0 is a one-second lavfi test pattern and input 1 a one-second sine tone. -map_chapters
    // 2 takes the chapters from the third input, and -timecode gives the movie a start timecode of
    // 01:00:00:00.
    QStringList args{"-v",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc=d=1:s=160x120:r=25",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=d=1",
                     "-i",
                     chapters,
                     "-map",
                     "0",
                     "-map",
                     "1",
                     "-map_chapters",
                     "2",
                     "-c:v",
                     "libx264",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "aac",
                     "-timecode",
                     "01:00:00:00"};
    // Each tag is passed as ffmpeg expects it, a "key=value" string after -metadata.
    for (const QString& t : tags)
        args << "-metadata" << t;
    // The output path comes last, so ffmpeg picks the container from its extension.
    return runTool("ffmpeg", args << path).ok();
}

// The file another tool wrote: exiftool's runs, and for a PDF a rewrite by qpdf, which folds
// exiftool's incremental update into one document with object streams.
bool makeFile(const Case& c, const QString& path, const TestEnv& env)
{
    // The kind comes from the case's file name, not from path.
    const bool pdf = QString(c.file).endsWith(".pdf");
    const bool heic = QString(c.file).endsWith(".heic");
    const bool movie = QString(c.file).endsWith(".mov") || QString(c.file).endsWith(".mp4");
    // With no movie tags given, a movie gets four plain ones, and makeMovie's last argument is
    // true. With tags given, that argument is false.
    const QStringList movieTags = c.movie.isEmpty()
                                    ? QStringList{"title=Old", "artist=Ann", "comment=Scene 4", "copyright=(c) Old"}
                                    : c.movie;
    // At most one of these two makers runs, chosen by chapters. A non-movie file passes both
    // checks untouched.
    if (movie && c.chapters && !makeChapteredMovie(path, movieTags, env))
        return false;
    if (movie && !c.chapters && !makeMovie(path, movieTags, "01:00:00:00", "25", c.movie.isEmpty()))
        return false;
    // For a PDF, exiftool edits made.pdf, which starts as a hand-written document with a Producer
    // entry, and qpdf later writes the result to path. For every other kind, exiftool edits path
    // directly.
    const QString made = pdf ? env.makeFile("made.pdf", handWrittenPdf("/Producer (Hand)")) : path;
    // A 32x32 red canvas, written as HEIC because of the extension.
    if (heic && !runTool("convert", {"-size", "32x32", "xc:red", path}).ok())
        return false;
    // Whatever is neither PDF, HEIC nor movie (the JPEGs) comes from makeImage.
    if (!pdf && !heic && !movie && !makeImage(path))
        return false;
    // The runs go in order, each on the file the last one left. -overwrite_original keeps exiftool
    // from leaving a backup copy beside it. Any failed run fails the whole setup.
    for (const QStringList& run : c.tools)
        if (!runTool("exiftool", QStringList{"-q", "-overwrite_original"} + run + QStringList{made}).ok())
            return false;
    // Non-PDF files are finished here. A PDF succeeds only if qpdf writes path.
    return !pdf || runTool("qpdf", {"--object-streams=generate", made, path}).ok();
}

// Both calls happen inside the test's Zone scope, so a date is built as local time in the case's
// zone.
MetaFields valuesOf(const Case& c)
{
    MetaFields values;
    if (c.field == EditedField::date) {
        // "2021-03-28 02:30:00" splits into "2021-03-28", read as an ISO date, and "02:30:00",
        // read as hours, minutes and seconds.
        const QStringList parts = c.value.split(' ');
        // Built in the zone, as typed: in a DST gap Qt calls it invalid but keeps the date and time.
        values.date = QDateTime(QDate::fromString(parts[0], Qt::ISODate), QTime::fromString(parts[1]));
        return values;
    }
    // Every text field gets the typed value, and copyField then moves only the named field. For
    // example, for gps, "51.5, -0.25" reaches only values.gps, and every other field keeps its
    // default.
    MetaFields text;
    text.caption = text.byline = text.copyright = text.keywords = text.title = text.city = text.gps = text.desc =
        text.author = c.value;
    copyField(values, text, c.field);
    return values;
}

TEST_P(UntouchedTags, OneFieldChangedLeavesEveryOtherTag)
{
    // The skip checks all four tools, even for a case that needs fewer.
    if (const QString m = missingTool({"ffmpeg", "exiftool", "qpdf", "convert"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    // The first parameter is an index into cases(). The second chooses the editor's save over the
    // bin's.
    const Case c = cases().at(std::get<0>(GetParam()));
    const bool asEditor = std::get<1>(GetParam());
    SCOPED_TRACE(c.name);
    TestEnv env;
    const QString path = env.path(c.file);
    ASSERT_TRUE(makeFile(c, path, env));
    // The reference read. It comes after makeFile has finished every tool run and before the
    // writer touches the file.
    const QJsonObject before = allTags(path);
    ASSERT_FALSE(before.isEmpty());
    {
        // The zone covers the read, valuesOf and the write, and is restored before the file is
        // read again.
        const Zone zone(c.zone);
        MetaFields record = FileMetadataReader::readNow(path, false);
        // edited differs from record only in c.field, so the editor path has to find that one
        // field by comparing the two.
        MetaFields edited = record;
        copyField(edited, valuesOf(c), c.field);
        const auto out = asEditor ? MetadataWriter::writeChanges(path, record, edited)
                                  : MetadataWriter::writeChanges(path, {c.field}, valuesOf(c));
        // Any result other than written fails the test, printing the writer's status.
        ASSERT_EQ(out.result, MetadataWriter::WriteOutcome::Result::written) << out.status.toStdString();
    }
    const QJsonObject after = allTags(path);

    // These keys may change. The loop below checks each changed tag's new value, and the later
    // loop skips all of them.
    QStringList expected = c.derived;
    for (const Tag& t : c.changed) {
        expected << t.key;
        EXPECT_EQ(text(after.value(t.key)), text(t.value)) << t.key;
    }
    // The union of both reads, so a tag the write adds or drops shows up too: it is present on one
    // side and undefined on the other.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        if (!fileSystemOrComposite(key) && !expected.contains(key)) {
            EXPECT_EQ(text(after.value(key)), text(before.value(key))) << key.toStdString();
        }
    }
}

// Every case index is paired with false (the bin's save) and true (the editor's). Range's end is
// exclusive, so the indices run from 0 to size-1.
INSTANTIATE_TEST_SUITE_P(Cases, UntouchedTags,
                         ::testing::Combine(::testing::Range(0, int(cases().size())), ::testing::Bool()));

}  // namespace
