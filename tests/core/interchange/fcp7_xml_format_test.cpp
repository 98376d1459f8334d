/*
 * Checks the FCP7 XML writer and reader. fcp7XML writes one bin clip per video item with its rate,
 * duration, file path URL, optional source timecode, and logging info drawn from custom fields.
 * importFCP7XML reads clip items back into an eight-column table with one row per file, keeps each
 * file's local path in paths and, when given an ImportNotes, reports the document's kind and its
 * clip and generator counts. rateOf and elementText find only the first matching element, by plain
 * string search, which suits the one-clip documents most tests write.
 */
#include "interchange/fcp7_xml_format.h"
#include "interchange_support.h"

#include <cmath>

namespace {

// The first rate element with its tags, or empty; 7 is the length of </rate>.
QString rateOf(const QString& doc)
{
    const qsizetype at = doc.indexOf(QLatin1String("<rate>"));
    return at < 0 ? QString() : doc.mid(at, doc.indexOf(QLatin1String("</rate>"), at) + 7 - at);
}

// Text inside the first <tag>, matched only without attributes, so a tag written with an id is
// never found. An absent element and an empty one both give empty text.
QString elementText(const QString& doc, const QString& tag)
{
    const QString open = "<" + tag + ">";
    const qsizetype at = doc.indexOf(open);
    return at < 0 ? QString() : doc.mid(at + open.size(), doc.indexOf("</" + tag + ">", at) - at - open.size());
}

}  // namespace

// The still is skipped, and 10 s at 29.97 is written as 300 frames at timebase 30 with the NTSC
// flag. Tape fills reel, Take fills shottake and Comments fills lognote, yes becomes TRUE, and the
// caption fills description. The path URL is percent-encoded and the ampersand is escaped.
TEST(Fcp7XmlWriter, OneVideoDocument)
{
    ExportItem v = videoItem(QStringLiteral("A 001.mov"), 29.97, 10,
                             {{"Tape", "T1"}, {"Scene", "5"}, {"Take", "2"}, {"Comments", "c & d"}, {"Good", "yes"}});
    v.f.caption = QStringLiteral("cap");
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
        "  <project>\n    <name>Brindlecove Export</name>\n    <children>\n      <bin>\n"
        "        <name>Brindlecove Bin</name>\n        <children>\n"
        "        <clip id=\"clipitem-1\">\n"
        "          <name>A 001.mov</name>\n"
        "          <duration>300</duration>\n"
        "          <rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>\n"
        "          <media>\n            <video>\n              <track>\n"
        "                <clipitem id=\"masterclip-1\">\n"
        "                  <name>A 001.mov</name>\n"
        "                  <duration>300</duration>\n"
        "                  <rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>\n"
        "                  <file id=\"file-1\">\n"
        "                    <name>A 001.mov</name>\n"
        "                    <pathurl>file://localhost/media/shoot%20day/A%20001.mov</pathurl>\n"
        "                    <rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>\n"
        "                    <duration>300</duration>\n"
        "                    "
        "<media><video><samplecharacteristics><width>1920</width><height>1080</height></samplecharacteristics></"
        "video></media>\n"
        "                  </file>\n"
        "                  <logginginfo>\n"
        "                    <reel>T1</reel>\n"
        "                    <scene>5</scene>\n"
        "                    <shottake>2</shottake>\n"
        "                    <lognote>c &amp; d</lognote>\n"
        "                    <good>TRUE</good>\n"
        "                    <description>cap</description>\n"
        "                  </logginginfo>\n"
        "                </clipitem>\n              </track>\n            </video>\n          </media>\n"
        "        </clip>\n"
        "        </children>\n      </bin>\n    </children>\n  </project>\n</xmeml>");
    const QString doc = Exporter::fcp7XML({stillItem("still.jpg"), v});
    EXPECT_EQ(doc, expected);
    EXPECT_XMLLINT_ACCEPTS(doc);
}

// The timebase is the rate rounded, flagged NTSC at rates of n × 1000/1001 such as 29.97 but not
// at 29.95. A zero rate falls back to 25, so 2 s is 50 frames. Duration is at least one frame, a
// NaN length gives one, and 1e300 s is capped at 10^15 frames.
TEST(Fcp7XmlWriter, RatesNtscFlagAndDuration)
{
    struct Case {
        double fps, seconds;
        const char* rate;
        const char* duration;
    } cases[] = {
        {23.976, 10, "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>", "240"},
        {24, 10, "<rate><timebase>24</timebase><ntsc>FALSE</ntsc></rate>", "240"},
        {25, 10, "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>", "250"},
        {29.97, 10, "<rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>", "300"},
        {30, 10, "<rate><timebase>30</timebase><ntsc>FALSE</ntsc></rate>", "300"},
        {47.952, 1, "<rate><timebase>48</timebase><ntsc>TRUE</ntsc></rate>", "48"},
        {50, 1, "<rate><timebase>50</timebase><ntsc>FALSE</ntsc></rate>", "50"},
        {59.94, 1, "<rate><timebase>60</timebase><ntsc>TRUE</ntsc></rate>", "60"},
        {60, 1, "<rate><timebase>60</timebase><ntsc>FALSE</ntsc></rate>", "60"},
        {29.95, 1, "<rate><timebase>30</timebase><ntsc>FALSE</ntsc></rate>", "30"},
        {0, 2, "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>", "50"},
        {25, 0, "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>", "1"},
        {25, 1e300, "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>", "1000000000000000"},
        {25, std::nan(""), "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>", "1"},
    };
    for (const Case& c : cases) {
        const QString doc = Exporter::fcp7XML({videoItem("a.mov", c.fps, c.seconds)});
        EXPECT_EQ(rateOf(doc), QLatin1String(c.rate)) << c.fps;
        EXPECT_EQ(elementText(doc, "duration"), QLatin1String(c.duration)) << c.fps;
    }
}

// Ids count videos only, so the third item is clipitem-1. An empty Reel falls back to Tape and an
// empty Log Note to Comments, a missing Good is written FALSE, and scene is empty, which
// elementText cannot tell from absent.
TEST(Fcp7XmlWriter, IdsCountVideosOnlyAndLoggingFallsBack)
{
    ExportItem v = videoItem("b.mov", 25, 1, {{"Reel", ""}, {"Tape", "T2"}, {"Log Note", ""}, {"Comments", "cm"}});
    const QString doc = Exporter::fcp7XML({stillItem("a.jpg"), stillItem("c.pdf", MetaKind::pdf), v});
    EXPECT_TRUE(doc.contains(QLatin1String("<clip id=\"clipitem-1\">")));
    EXPECT_TRUE(doc.contains(QLatin1String("<file id=\"file-1\">")));
    EXPECT_EQ(elementText(doc, "reel"), QStringLiteral("T2"));
    EXPECT_EQ(elementText(doc, "lognote"), QStringLiteral("cm"));
    EXPECT_EQ(elementText(doc, "good"), QStringLiteral("FALSE"));
    EXPECT_EQ(elementText(doc, "scene"), QString());
}

// An offline item's relative url still becomes an absolute file URL under localhost, with the
// blank and the Chinese character percent-encoded. Reading it back gives the name as the first
// cell.
TEST(Fcp7XmlWriter, OfflineRowsGetAnAbsoluteFileUrl)
{
    ExportItem offline = videoItem("A001 中.mov", 25, 1);
    offline.url = offline.name;
    const QString url = elementText(Exporter::fcp7XML({offline}), "pathurl");
    EXPECT_TRUE(url.startsWith(QLatin1String("file://localhost/"))) << url.toStdString();
    EXPECT_EQ(url, QStringLiteral("file://localhost/A001%20%E4%B8%AD.mov"));
    EXPECT_EQ(Exporter::importFCP7XML(Exporter::fcp7XML({offline})).rows.value(0).value(0), offline.name);
}

// Tabs, CR LF, Chinese text, the ampersand and the angle brackets come back intact. The clip name
// loses U+FFFF, while the file name keeps U+0001 through the path URL. Good 1 reads back TRUE, and
// a clip with no clip name reads back its file name.
TEST(Fcp7XmlRoundTrip, ChineseAndControlCharactersSurvive)
{
    ExportItem a =
        videoItem(QStringLiteral("镜头 01\x01.mov"), 25, 2,
                  {{"Reel", "卷\t1"}, {"Scene", "场"}, {"Take", "3"}, {"Log Note", "注\r\n释"}, {"Good", "1"}});
    a.f.clipName = QStringLiteral("名 & <称>\uFFFF");
    a.f.desc = QStringLiteral("描述");
    const QString doc = Exporter::fcp7XML({a, videoItem("b.mov", 59.94, 1)});
    const ImportedTable back = Exporter::importFCP7XML(doc);
    EXPECT_EQ(back.header,
              QStringList({"File Name", "Clip Name", "Reel", "Scene", "Take", "Log Note", "Good", "Description"}));
    ASSERT_EQ(back.rows.size(), 2);
    // The file name comes from the path URL, which keeps what a name element cannot carry.
    EXPECT_EQ(back.rows[0],
              QStringList({"镜头 01\x01.mov", "名 & <称>", "卷\t1", "场", "3", "注\r\n释", "TRUE", "描述"}));
    EXPECT_EQ(back.rows[1], QStringList({"b.mov", "b.mov", "", "", "", "", "FALSE", ""}));
    EXPECT_XMLLINT_ACCEPTS(doc);
}

// Each case pairs a document with its rows. Plain text and an unclosed document give an empty
// table with no header, while an empty xmeml gives the header alone. A file read once gives one
// row, so the clip item naming f1 again adds none, and a Good of maybe passes through unchanged. A
// path URL alone supplies both names and a decoded path. Nested element text is joined, so
// r<i>1</i> gives r1, and a file defined before its clip item is still found by id.
TEST(Fcp7XmlReader, Table)
{
    const QString header = "File Name|Clip Name|Reel|Scene|Take|Log Note|Good|Description";
    struct Case {
        const char* text;
        const char* rows;       // rows joined with "\n", cells with "|"; "-" for an empty table
        const char* path = "";  // where the document puts the first row's file on this computer
    } cases[] = {
        {"plain text", "-"},
        {"<xmeml><clipitem>", "-"},
        {"<xmeml/>", ""},
        {"<xmeml><clipitem><name>one</name><file id=\"f1\"><name>a.mov</name></file>"
         "<logginginfo><good>maybe</good></logginginfo></clipitem>"
         "<clipitem><name>two</name><file id=\"f1\"/></clipitem></xmeml>",
         "a.mov|one|||||maybe|"},
        {"<xmeml><clipitem><file id=\"f2\"><pathurl>file://localhost/v/%E4%B8%AD%20x.mov</pathurl></file>"
         "</clipitem></xmeml>",
         "中 x.mov|中 x.mov||||||", "/v/中 x.mov"},
        {"<xmeml><clipitem><name/><file id=\"f3\"/></clipitem><clipitem><file><name>n</name></file>"
         "</clipitem></xmeml>",
         ""},
        {"<xmeml><file id=\"f4\"><name>late.mov</name></file><clipitem><name></name><file id=\"f4\"/>"
         "<logginginfo><reel>r<i>1</i></reel></logginginfo><logginginfo><scene>s</scene></logginginfo>"
         "</clipitem></xmeml>",
         "late.mov||r1|s||||"},
    };
    for (const Case& c : cases) {
        ImportedTable expected;
        if (QLatin1String(c.rows) != QLatin1String("-")) {
            expected.header = header.split('|');
            for (const QString& r : QString::fromUtf8(c.rows).split('\n', Qt::SkipEmptyParts))
                expected.rows << r.split('|');
            // paths holds one entry per row; only the first row's path is given in these cases.
            for (qsizetype r = 0; r < expected.rows.size(); ++r)
                expected.paths << (r == 0 ? QString::fromUtf8(c.path) : QString());
        }
        EXPECT_EQ(Exporter::importFCP7XML(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

// frame counts the start at the timebase: 23:59:59:24 at 25 is 86399 × 25 + 24 = 2159999. Drop
// frame skips two labels a minute at 29.97 and four at 59.94, except on each tenth minute. So an
// hour is 108000 − 54 × 2 = 107892 frames, and ten minutes at 60 are 36000 − 9 × 4 = 35964. A
// colon keeps NDF, 1:0:0:0 is written with two-digit fields, and an unreadable start writes no
// timecode.
TEST(Fcp7XmlWriter, TheFileCarriesItsSourceTimecode)
{
    struct Case {
        double fps;
        const char* startTC;   // nullptr: no entry
        const char* timecode;  // the file's timecode element; empty when none
    } cases[] = {
        {25, nullptr, ""},
        {25, "not a timecode", ""},
        {25, "23:59:59:24",
         "<timecode><rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate><string>23:59:59:24</string>"
         "<frame>2159999</frame><displayformat>NDF</displayformat></timecode>"},
        {23.976, "01:00:00:00",
         "<timecode><rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><string>01:00:00:00</string>"
         "<frame>86400</frame><displayformat>NDF</displayformat></timecode>"},
        {29.97, "01:00:00;00",
         "<timecode><rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate><string>01:00:00;00</string>"
         "<frame>107892</frame><displayformat>DF</displayformat></timecode>"},
        {29.97, "1:0:0:0",
         "<timecode><rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate><string>01:00:00:00</string>"
         "<frame>108000</frame><displayformat>NDF</displayformat></timecode>"},
        {59.94, "00:10:00;00",
         "<timecode><rate><timebase>60</timebase><ntsc>TRUE</ntsc></rate><string>00:10:00;00</string>"
         "<frame>35964</frame><displayformat>DF</displayformat></timecode>"},
    };
    for (const Case& c : cases) {
        QMap<QString, QString> custom;
        if (c.startTC)
            custom.insert("Start TC", c.startTC);
        const QString doc = Exporter::fcp7XML({videoItem("a.mov", c.fps, 1, custom)});
        const QString expected = QString::fromUtf8(c.timecode);
        // The body of the written file element, up to its closing tag.
        const QString file = doc.section("<file id=\"file-1\">\n", 1).section("</file>", 0, 0);
        // When a timecode is expected it must follow duration on its own line; otherwise none may
        // appear.
        if (expected.isEmpty())
            EXPECT_FALSE(file.contains("<timecode>")) << c.startTC;
        else
            EXPECT_TRUE(file.contains("</duration>\n                    " + expected + "\n")) << file.toStdString();
        EXPECT_XMLLINT_ACCEPTS(doc);
    }
}

// Documents written by hand after the format's description: the file named by its path URL,
// generators (a file with a media source and no path) passed over, and another kind refused.
TEST(Fcp7XmlReader, FilesByPathUrlAndGeneratorsPassedOver)
{
    // clips and generators count clip items, where a generator is one whose file has a media
    // source and no path; clips is -1 for the non-xmeml roots. The first file's name comes from
    // its path URL, with the .mxf its name element lacks.
    struct Case {
        const char* what;
        const char* text;
        const char* rows;  // rows joined with "\n", cells with "|"; "-" for an empty table
        ImportNotes::Kind kind;
        int clips, generators;
    } cases[] = {
        {"the path URL before the name",
         "<xmeml version=\"5\"><sequence><media><video><track>"
         "<clipitem id=\"c1\"><name>A160C005</name><file id=\"f1\"><name>A160C005_171213_R0MN</name>"
         "<pathurl>file://localhost/Volumes/R/A160C005_171213_R0MN.mxf</pathurl></file></clipitem>"
         "<clipitem id=\"c2\"><name>A160C005 again</name><file id=\"f1\"/></clipitem>"
         "<clipitem id=\"c3\"><name>Slug</name><file id=\"f2\"><name>Slug</name>"
         "<mediaSource>Slug</mediaSource></file></clipitem>"
         "<clipitem id=\"c4\"><name>Bars</name><file id=\"f3\"><name>Bars and Tone</name>"
         "<mediaSource>Bars</mediaSource></file></clipitem>"
         "<clipitem id=\"c5\"><file id=\"f3\"/></clipitem>"
         "<clipitem id=\"c6\"><name>b</name><file id=\"f4\"><name>b roll.mov</name></file></clipitem>"
         "</track></video></media></sequence></xmeml>",
         "A160C005_171213_R0MN.mxf|A160C005||||||\nb roll.mov|b||||||", ImportNotes::Kind::expected, 3, 3},
        {"an FCPXML document", "<fcpxml version=\"1.10\"><resources/></fcpxml>", "-", ImportNotes::Kind::fcpxml, -1, 0},
        {"another XML", "<plist><dict/></plist>", "-", ImportNotes::Kind::otherXml, -1, 0},
    };
    for (const Case& c : cases) {
        ImportNotes notes;
        const ImportedTable table = Exporter::importFCP7XML(QString::fromUtf8(c.text), &notes);
        QList<QStringList> rows;
        if (QLatin1String(c.rows) != QLatin1String("-"))
            for (const QString& r : QString::fromUtf8(c.rows).split('\n', Qt::SkipEmptyParts))
                rows << r.split('|');
        EXPECT_EQ(table.rows, rows) << c.what;
        EXPECT_EQ(table.header.isEmpty(), QLatin1String(c.rows) == QLatin1String("-")) << c.what;
        EXPECT_EQ(notes.kind, c.kind) << c.what;
        EXPECT_EQ(notes.clips, c.clips) << c.what;
        EXPECT_EQ(notes.generators, c.generators) << c.what;
    }
}

// A bin of master clips as editors write it: the logging on the master clip, and the clip items
// inside it with no logging element (one editor) or with empty ones (another). A sequence's clip
// item names its master clip instead of lying in it. A value the clip item gives is its own.
TEST(Fcp7XmlReader, LoggingOnTheMasterClipFillsTheClipItemsGaps)
{
    const QString doc = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xmeml>
<xmeml version="4">
  <project>
    <name>Shoot</name>
    <children>
      <clip id="masterclip-1">
        <name>A001</name>
        <duration>250</duration>
        <rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>
        <media>
          <video>
            <track>
              <clipitem id="clipitem-1">
                <masterclipid>masterclip-1</masterclipid>
                <name>A001</name>
                <file id="file-1">
                  <name>A001.mov</name>
                  <pathurl>file://localhost/Volumes/X/A001.mov</pathurl>
                </file>
              </clipitem>
            </track>
          </video>
        </media>
        <logginginfo>
          <description>wide</description>
          <scene>S1</scene>
          <shottake>1</shottake>
          <lognote>note one</lognote>
          <good>TRUE</good>
        </logginginfo>
      </clip>
      <clip id="masterclip-2" explodedTracks="true">
        <name>A002</name>
        <logginginfo>
          <description></description>
          <scene>S2</scene>
          <shottake>2</shottake>
          <lognote>note two</lognote>
          <good></good>
        </logginginfo>
        <media>
          <video>
            <track>
              <clipitem id="clipitem-2">
                <masterclipid>masterclip-2</masterclipid>
                <name>A002 cut</name>
                <file id="file-2">
                  <name>A002.mov</name>
                  <pathurl>file://localhost/Volumes/X/A002.mov</pathurl>
                </file>
                <logginginfo>
                  <description></description>
                  <scene>S2b</scene>
                  <shottake></shottake>
                  <lognote></lognote>
                  <good></good>
                </logginginfo>
              </clipitem>
            </track>
          </video>
        </media>
      </clip>
      <clip id="masterclip-3">
        <name>A003</name>
        <logginginfo><reel>R3</reel><scene>S3</scene><lognote>note three</lognote></logginginfo>
      </clip>
      <sequence id="sequence-1">
        <name>Cut</name>
        <media>
          <video>
            <track>
              <clipitem id="clipitem-3">
                <masterclipid>masterclip-3</masterclipid>
                <name>A003</name>
                <file id="file-3">
                  <name>A003.mov</name>
                  <pathurl>file://localhost/Volumes/X/A003.mov</pathurl>
                </file>
                <logginginfo><scene></scene><shottake>3</shottake></logginginfo>
              </clipitem>
              <clipitem id="clipitem-4">
                <masterclipid>masterclip-1</masterclipid>
                <name>A001</name>
                <file id="file-1"/>
              </clipitem>
            </track>
          </video>
        </media>
      </sequence>
    </children>
  </project>
</xmeml>
)");
    const ImportedTable table = Exporter::importFCP7XML(doc);
    ASSERT_EQ(table.rows.size(), 3);
    // File Name, Clip Name, Reel, Scene, Take, Log Note, Good, Description
    EXPECT_EQ(table.rows[0], QStringList({"A001.mov", "A001", "", "S1", "1", "note one", "TRUE", "wide"}));
    // The clip item's own scene S2b wins, and its empty take and note are filled from the master.
    // Description and good are empty in both, and no FALSE is put in.
    EXPECT_EQ(table.rows[1], QStringList({"A002.mov", "A002 cut", "", "S2b", "2", "note two", "", ""}));
    // The sequence's clip item is tied to masterclip-3 by masterclipid. Its own take 3 stays,
    // while its empty scene and its missing reel and note come from the master. clipitem-4 reuses
    // file-1 and adds no row.
    EXPECT_EQ(table.rows[2], QStringList({"A003.mov", "A003", "R3", "S3", "3", "note three", "", ""}));
}
