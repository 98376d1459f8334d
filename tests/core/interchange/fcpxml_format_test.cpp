/*
 * Tests the FCPXML writer and reader on Exporter. They compare its output with exact text, check
 * that xmllint accepts it, and read written documents back. Writer tests build items with the
 * videoItem and stillItem helpers, pass them to Exporter::fcpxml, and check either the whole
 * document or single lines found by lineWith; in every case here, still items produce no asset or
 * clip. Reader tests give hand-written text to importFCPXML and check the ImportedTable header,
 * rows and paths, plus the ImportNotes counters and document kind.
 */
#include "interchange/fcpxml_format.h"
#include "interchange/xml_text.h"
#include "interchange_support.h"

namespace {

// Returns the first line whose trimmed text starts with start, itself trimmed so the writer's
// indentation does not matter, or an empty string when no line matches.
QString lineWith(const QString& doc, const QString& start)
{
    for (const QString& line : doc.split('\n'))
        if (line.trimmed().startsWith(start))
            return line.trimmed();
    return {};
}

}  // namespace

// Text escaping must make &, < and > safe and drop characters XML 1.0 cannot hold, while keeping
// tabs, newlines, astral characters and CJK text.
TEST(XmlEscape, EscapesAndStripsWhatXmlCannotCarry)
{
    // The apostrophe stays literal; only the double quote is turned into an entity.
    EXPECT_EQ(Exporter::xmlEscape(QStringLiteral("a & b < c > d \"e\" 'f'")),
              QStringLiteral("a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"));
    // This mixes allowed whitespace, control characters, two noncharacters, an astral character, a
    // CJK character and a lone surrogate before the final "!".
    const QString hostile = QStringLiteral("x\ty\nz\r\x07\x1B\uFFFE\uFFFF\U0001F3AC中") + QChar(0xD800) + "!";
    // In text, tab and newline stay literal and carriage return becomes a character reference, so
    // a parser's line-end handling cannot turn it into a newline; everything XML cannot hold is
    // dropped.
    EXPECT_EQ(Exporter::xmlEscape(hostile), QStringLiteral("x\ty\nz&#13;\U0001F3AC中!"));
    // In attributes, tab and newline also become references, because attribute-value normalisation
    // would otherwise turn them into spaces.
    EXPECT_EQ(Exporter::xmlAttributeEscape(hostile), QStringLiteral("x&#9;y&#10;z&#13;\U0001F3AC中!"));
    // Only C0 controls other than tab are removed; DEL survives.
    EXPECT_EQ(Exporter::stripControlCharacters(QStringLiteral("a\x01\tb\x7F")), QStringLiteral("a\tb\x7F"));
}

// Checks the full document for one video after a still: ampersands escaped in names and
// percent-encoded in the media URL, and studio fields mapped into a note, keywords and metadata.
TEST(FcpxmlWriter, OneVideoDocument)
{
    // At 25 fps for 10 seconds the duration is 250 frames, written as 250/25s.
    ExportItem v = videoItem(QStringLiteral("A001 & B.mov"), 25, 10,
                             {{"Scene", "12"}, {"Tape", "T7"}, {"Take", "3"}, {"Comments", "ok <good>"}});
    v.f.clipName = QStringLiteral("Wide \"1\"");
    // Keywords are split at commas and trimmed, and empty pieces are dropped, so this yields a, b
    // and c.
    v.f.keywords = QStringLiteral("a, b,,  c  ");
    // Comments goes to the note, Tape becomes the reel key, and the metadata is ordered scene,
    // take, reel whatever the order of the input map.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n"
        "  <resources>\n"
        "    <format id=\"r1\" name=\"FFVideoFormat\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n"
        "    <asset id=\"a1\" name=\"A001 &amp; B.mov\" start=\"0s\" duration=\"250/25s\" hasVideo=\"1\" "
        "format=\"r1\">\n"
        "      <media-rep kind=\"original-media\" src=\"file:///media/shoot%20day/A001%20&amp;%20B.mov\"/>\n"
        "    </asset>\n"
        "  </resources>\n  <library>\n    <event name=\"Wendlethorpe Export\">\n"
        "      <project name=\"Metadata\">\n        <sequence format=\"r1\">\n          <spine>\n"
        "        <asset-clip ref=\"a1\" name=\"Wide &quot;1&quot;\" duration=\"250/25s\" format=\"r1\">\n"
        "          <note>ok &lt;good&gt;</note>\n"
        "          <keyword start=\"0s\" duration=\"250/25s\" value=\"a\"/>\n"
        "          <keyword start=\"0s\" duration=\"250/25s\" value=\"b\"/>\n"
        "          <keyword start=\"0s\" duration=\"250/25s\" value=\"c\"/>\n"
        "          <metadata>\n"
        "            <md key=\"com.apple.proapps.studio.scene\" value=\"12\"/>\n"
        "            <md key=\"com.apple.proapps.studio.take\" value=\"3\"/>\n"
        "            <md key=\"com.apple.proapps.studio.reel\" value=\"T7\"/>\n"
        "          </metadata>\n"
        "        </asset-clip>\n"
        "        </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>");
    // The still comes first to show that it adds nothing and does not move the video's asset away
    // from id a1.
    const QString doc = Exporter::fcpxml({stillItem("a.jpg"), v});
    EXPECT_EQ(doc, expected);
    EXPECT_XMLLINT_ACCEPTS(doc);
}

// Without any video, the r1 format falls back to 25 fps at 1920x1080, so the sequence's format
// reference still resolves and the spine is empty.
TEST(FcpxmlWriter, WithoutVideoTheSequenceStillHasAFormat)
{
    const QString doc = Exporter::fcpxml({stillItem("a.jpg"), stillItem("b.pdf", MetaKind::pdf)});
    EXPECT_TRUE(
        doc.contains(QLatin1String("  <resources>\n    <format id=\"r1\" name=\"FFVideoFormat\" "
                                   "frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n  </resources>\n")));
    EXPECT_TRUE(doc.contains(QLatin1String("<sequence format=\"r1\">\n          <spine>\n        </spine>\n")));
    EXPECT_XMLLINT_ACCEPTS(doc);
}

// Frame durations are derived from the rate: NTSC rates use 1001 over the nominal rate times 1000,
// and durations are whole frames times the frame duration. For example, 23.976 fps for 10 s is 240
// frames, giving 240 × 1001 = 240240/24000s.
TEST(FcpxmlWriter, RatesAndDurations)
{
    // A zero length still gets one frame, and a rate of 0 or 0.3 falls back to 25, so 2 s becomes
    // 50/25s.
    struct Case {
        double fps, seconds;
        const char *frameDuration, *duration;
    } cases[] = {
        {23.976, 10, "1001/24000s", "240240/24000s"},
        {24, 10, "1/24s", "240/24s"},
        {25, 10, "1/25s", "250/25s"},
        {25, 0, "1/25s", "1/25s"},
        {0, 2, "1/25s", "50/25s"},
        {0.3, 2, "1/25s", "50/25s"},
        {29.97, 10, "1001/30000s", "300300/30000s"},
        {30, 10, "1/30s", "300/30s"},
        {50, 1, "1/50s", "50/50s"},
        {59.94, 1, "1001/60000s", "60060/60000s"},
        {60, 1, "1/60s", "60/60s"},
    };
    for (const Case& c : cases) {
        const QString doc = Exporter::fcpxml({videoItem("a.mov", c.fps, c.seconds)});
        EXPECT_EQ(lineWith(doc, "<format"),
                  QStringLiteral(
                      "<format id=\"r1\" name=\"FFVideoFormat\" frameDuration=\"%1\" width=\"1920\" height=\"1080\"/>")
                      .arg(c.frameDuration))
            << c.fps;
        // Only the clip line is checked for the duration, since the asset line carries the same
        // value.
        EXPECT_TRUE(lineWith(doc, "<asset-clip").contains(QStringLiteral("duration=\"%1\"").arg(c.duration))) << c.fps;
    }
}

// Note priority: an explicit Log Note wins even when it is empty and so suppresses the note, then
// Comments, then the item's description. Frame size comes from the item.
TEST(FcpxmlWriter, NoteFallbacksAndSize)
{
    ExportItem v = videoItem("a.mov", 25, 1, {{"Log Note", ""}, {"Comments", "c"}});
    v.f.desc = QStringLiteral("desc");
    v.f.vidW = 3840;
    v.f.vidH = 2160;
    QString doc = Exporter::fcpxml({v});
    // Neither Log Note nor Comments has a metadata key, so no metadata element is written.
    EXPECT_FALSE(doc.contains(QLatin1String("<note>")));
    EXPECT_FALSE(doc.contains(QLatin1String("<metadata>")));
    EXPECT_TRUE(doc.contains(QLatin1String("width=\"3840\" height=\"2160\"")));
    v.f.custom.remove("Log Note");
    // With Log Note gone, Comments comes before desc.
    EXPECT_EQ(lineWith(Exporter::fcpxml({v}), "<note>"), QStringLiteral("<note>c</note>"));
    v.f.custom.clear();
    EXPECT_EQ(lineWith(Exporter::fcpxml({v}), "<note>"), QStringLiteral("<note>desc</note>"));
    // The reader puts a note into the Description column, which therefore goes out first.
    v.f.custom = {{"Description", "d"}, {"Log Note", "ln"}};
    EXPECT_EQ(lineWith(Exporter::fcpxml({v}), "<note>"), QStringLiteral("<note>d</note>"));
}

// Round trip through the writer and reader: CJK text, tabs, embedded newlines and CR/LF survive,
// while a bell character in the clip name is lost, because the writer strips it.
TEST(FcpxmlRoundTrip, ChineseAndControlCharactersSurvive)
{
    ExportItem a = videoItem(QStringLiteral("外景 日落#1%.mov"), 29.97, 3,
                             {{"Scene", "场景\t1"},
                              {"Shot", "B"},
                              {"Reel", "R1"},
                              {"Camera", "A\nB"},
                              {"Camera Roll", "CR"},
                              {"Sound Roll", "SR"},
                              {"Take", "2"}});
    a.f.clipName = QStringLiteral("名称\x07 \"q\" & <x>\r\nnext");
    a.f.desc = QStringLiteral("描述\r\nline\ttab");
    a.f.keywords = QStringLiteral("夜景, 外景");
    ExportItem b = videoItem(QStringLiteral("B.mov"), 50, 1);
    // The still in the middle yields no row, so only two rows come back, in input order.
    const QString doc = Exporter::fcpxml({a, stillItem("x.png"), b});
    const ImportedTable back = Exporter::importFCPXML(doc);
    // The reader's header order is fixed and independent of which fields the writer emitted.
    EXPECT_EQ(back.header, QStringList({"File Name", "Clip Name", "Description", "Keywords", "Scene", "Shot", "Take",
                                        "Reel", "Camera", "Camera Roll", "Sound Roll"}));
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0], QStringList({"外景 日落#1%.mov", "名称 \"q\" & <x>\r\nnext", "描述\r\nline\ttab",
                                         "夜景, 外景", "场景\t1", "B", "2", "R1", "A\nB", "CR", "SR"}));
    // A video without a clip name reads back with its file name as the clip name.
    EXPECT_EQ(back.rows[1], QStringList({"B.mov", "B.mov", "", "", "", "", "", "", "", "", ""}));
    EXPECT_XMLLINT_ACCEPTS(doc);
}

// Covers malformed input, unresolved refs, duplicate ids, nested markup and percent-decoded paths.
// Unparsable or truncated text yields an empty table without a header; a well-formed fcpxml with
// no resolvable clip yields only the header.
TEST(FcpxmlReader, Table)
{
    const QString header =
        "File Name|Clip Name|Description|Keywords|Scene|Shot|Take|Reel|Camera|Camera Roll|Sound Roll";
    struct Case {
        const char* text;
        const char* rows;       // rows joined with "\n", cells with "|"; "-" for an empty table
        const char* path = "";  // where the document puts the first row's file on this computer
    } cases[] = {
        {"not xml at all", "-"},
        {"<fcpxml><resources>", "-"},
        {"<fcpxml/>", ""},
        {"<fcpxml><asset-clip ref=\"zz\" name=\"Named\"/></fcpxml>", ""},
        {"<fcpxml><asset id=\"a1\" name=\"n.mov\"><media-rep src=\"not a url\"/></asset>"
         "<asset id=\"a1\" name=\"m\" src=\"file:///v/m.mov\"/><x><asset-clip ref=\"a1\"><note>n<b>o</b>te</note>"
         "<keyword value=\"k1\"/><keyword/><keyword value=\"k2\"/>"
         "<metadata><md key=\"com.apple.proapps.studio.take\" value=\"1\"/><md value=\"orphan\"/>"
         "<md key=\"com.apple.proapps.studio.take\"><value>2</value></md></metadata></asset-clip></x>"
         "<asset-clip ref=\"a1\" name=\"again\"/></fcpxml>",
         "m.mov|again|note|k1, k2|||2||||", "/v/m.mov"},
        {"<fcpxml><asset id=\"a\" name=\"x\"><media-rep src=\"file:///v/%E4%B8%AD.mov\"/></asset>"
         "<asset-clip ref=\"a\" name=\"c\"/></fcpxml>",
         "中.mov|c|||||||||", "/v/中.mov"},
    };
    for (const Case& c : cases) {
        ImportedTable expected;
        // "-" stands for a completely empty table; any other value gets the header, and an empty
        // string gives a header with no rows.
        if (QLatin1String(c.rows) != QLatin1String("-")) {
            expected.header = header.split('|');
            for (const QString& r : QString::fromUtf8(c.rows).split('\n', Qt::SkipEmptyParts))
                expected.rows << r.split('|');
            // Only the first row's path is given; every other expected row has an empty path.
            for (qsizetype r = 0; r < expected.rows.size(); ++r)
                expected.paths << (r == 0 ? QString::fromUtf8(c.path) : QString());
        }
        // In the long case, the second a1 definition wins; the note keeps only its text; keywords
        // without a value and md entries without a key are skipped; a later take written as a
        // child value replaces the earlier one; and the second clip fills the empty clip name of
        // the same row.
        EXPECT_EQ(Exporter::importFCPXML(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

// The asset and its clip start at the row's Start TC, in frames of the row's rate; a
// drop-frame label counts the frames drop-frame numbering skips.
TEST(FcpxmlWriter, SourceTimecodeStartsTheAssetAndItsClip)
{
    struct Case {
        double fps;
        const char* startTC;  // nullptr: no entry
        const char* start;    // the asset's start; the clip has none for "0s"
        bool dropFrame;
    } cases[] = {
        {25, nullptr, "0s", false},
        {25, "take two", "0s", false},
        {25, "01:00:00:00", "90000/25s", false},
        {25, "01:00:00;00", "90000/25s", false},
        {23.976, "23:59:59:23", "2075672599/24000s", false},
        {29.97, "01:00:00:00", "108108000/30000s", false},
        {29.97, "01:00:00;00", "107999892/30000s", true},
        {59.94, "00:10:00;00", "35999964/60000s", true},
    };
    for (const Case& c : cases) {
        QMap<QString, QString> custom;
        // Without a Start TC entry, or when it does not parse as a timecode, the start is 0s.
        if (c.startTC)
            custom.insert("Start TC", c.startTC);
        ExportItem v = videoItem("a.mov", c.fps, 1, custom);
        // A keyword is added so that its start, which must equal the clip's, can be checked as
        // well.
        v.f.keywords = QStringLiteral("k");
        const QString doc = Exporter::fcpxml({v});
        const QString start = QString::fromUtf8(c.start);
        EXPECT_TRUE(lineWith(doc, "<asset ").contains(" start=\"" + start + "\" ")) << c.startTC;
        const QString clip = lineWith(doc, "<asset-clip");
        // A start of 0s is left off the clip, but it is always written on the asset.
        EXPECT_EQ(clip.contains(" start=\"" + start + "\" "), start != "0s") << clip.toStdString();
        // tcFormat="DF" closes the clip tag only for drop-frame starts.
        EXPECT_EQ(clip.endsWith(" tcFormat=\"DF\">"), c.dropFrame) << clip.toStdString();
        EXPECT_TRUE(lineWith(doc, "<keyword").startsWith("<keyword start=\"" + start + "\" ")) << c.startTC;
        EXPECT_XMLLINT_ACCEPTS(doc);
    }
}

// Documents written by hand after the format's own description, 1.8 (the file on the asset)
// and 1.10 (the file on a media-rep), with the clip kinds an edit holds.
TEST(FcpxmlReader, EveryClipIsReadByItsMediaFile)
{
    const QString header =
        "File Name|Clip Name|Description|Keywords|Scene|Shot|Take|Reel|Camera|Camera Roll|Sound Roll";
    struct Case {
        const char* what;
        const char* text;
        const char* rows;  // rows joined with "\n", cells with "|"
        int clips, noMedia, generators;
    } cases[] = {
        {"1.10: asset-clip and clip through its video",
         "<fcpxml version=\"1.10\"><resources>"
         "<asset id=\"r2\" name=\"A001\"><media-rep kind=\"original-media\" src=\"file:///m/A001.mov\"/></asset>"
         "<asset id=\"r3\" name=\"B002\"><media-rep kind=\"proxy-media\" src=\"file:///p/B002_proxy.mov\"/>"
         "<media-rep kind=\"original-media\" src=\"file:///m/B002.mov\"/></asset></resources>"
         "<library><event><project><sequence><spine>"
         "<asset-clip ref=\"r2\" name=\"Wide\"/>"
         "<clip name=\"Close\"><note>n</note><video ref=\"r3\"/><audio ref=\"r3\"/></clip>"
         "</spine></sequence></project></event></library></fcpxml>",
         "A001.mov|Wide|||||||||\nB002.mov|Close|n||||||||", 2, 0, 0},
        {"1.8: the file on the asset, named without its extension",
         "<fcpxml version=\"1.8\"><resources><format id=\"r1\"/>"
         "<asset id=\"r2\" name=\"IMG_0715\" src=\"file:///Users/a/IMG_0715.MOV\"/>"
         "<asset id=\"r3\" name=\"IMG 0716\" src=\"file:///Users/a/IMG%200716.MOV\"/></resources>"
         "<library><event><project><sequence><spine>"
         "<asset-clip ref=\"r2\" name=\"IMG_0715\"><keyword value=\"k\"/></asset-clip>"
         "<asset-clip ref=\"r2\" name=\"again\"><note>later</note></asset-clip>"
         "<clip name=\"c\"><video ref=\"r3\"/></clip>"
         "</spine></sequence></project></event></library></fcpxml>",
         "IMG_0715.MOV|IMG_0715|later|k|||||||\nIMG 0716.MOV|c|||||||||", 3, 0, 0},
        {"sync, multicam and compound clips, connected clips, generators and titles",
         "<fcpxml version=\"1.10\"><resources>"
         "<asset id=\"a1\" src=\"file:///m/A.mov\"/><asset id=\"a2\" src=\"file:///m/B.wav\"/>"
         "<asset id=\"a3\" src=\"file:///m/C.mov\"/><asset id=\"a4\" name=\"no file\"/>"
         "<effect id=\"e1\" name=\"Basic Title\"/><effect id=\"e2\" name=\"Solid\"/>"
         "<media id=\"m1\"><sequence><spine><asset-clip ref=\"a3\" name=\"inside\"/></spine></sequence></media>"
         "<media id=\"m2\"><multicam><mc-angle><asset-clip ref=\"a1\" name=\"angle\"/></mc-angle></multicam></media>"
         "</resources><library><event><project><sequence><spine>"
         "<sync-clip name=\"s\"><asset-clip ref=\"a1\" name=\"synced\"/><audio ref=\"a2\" name=\"sound\"/></sync-clip>"
         "<clip name=\"with music\"><video ref=\"a1\"/><audio lane=\"-1\" ref=\"a2\" name=\"music\"/></clip>"
         "<ref-clip ref=\"m1\" name=\"compound\"/><mc-clip ref=\"m2\" name=\"multi\"/>"
         "<title ref=\"e1\" name=\"Title\"/><video ref=\"e2\" name=\"Solid\"/>"
         "<gap><asset-clip lane=\"1\" ref=\"a4\" name=\"offline\"/></gap>"
         "</spine></sequence></project></event></library></fcpxml>",
         "C.mov|inside|||||||||\nA.mov|angle|||||||||\nB.wav|sound|||||||||", 6, 1, 2},
        {"a clip whose ref names no asset", "<fcpxml><asset-clip ref=\"zz\" name=\"Named\"/></fcpxml>", "", 0, 1, 0},
    };
    // Rows follow the order in which files first appear, so clips inside media resources come
    // before those in the spine.
    for (const Case& c : cases) {
        ImportNotes notes;
        const ImportedTable table = Exporter::importFCPXML(QString::fromUtf8(c.text), &notes);
        EXPECT_EQ(table.header, header.split('|')) << c.what;
        QList<QStringList> rows;
        for (const QString& r : QString::fromUtf8(c.rows).split('\n', Qt::SkipEmptyParts))
            rows << r.split('|');
        EXPECT_EQ(table.rows, rows) << c.what;
        EXPECT_EQ(notes.kind, ImportNotes::Kind::expected) << c.what;
        EXPECT_EQ(notes.clips, c.clips) << c.what;
        EXPECT_EQ(notes.noMedia, c.noMedia) << c.what;
        EXPECT_EQ(notes.generators, c.generators) << c.what;
    }
}

// The root element decides the kind; only an fcpxml root gets a table header.
TEST(FcpxmlReader, ADocumentOfAnotherKindIsNamed)
{
    const std::pair<const char*, ImportNotes::Kind> cases[] = {
        {"<xmeml version=\"5\"><clipitem/></xmeml>", ImportNotes::Kind::xmeml},
        {"<html><body/></html>", ImportNotes::Kind::otherXml},
        {"<fcpxml version=\"1.10\"/>", ImportNotes::Kind::expected},
    };
    for (const auto& [text, kind] : cases) {
        ImportNotes notes;
        const ImportedTable table = Exporter::importFCPXML(QString::fromUtf8(text), &notes);
        EXPECT_EQ(notes.kind, kind) << text;
        EXPECT_EQ(table.header.isEmpty(), kind != ImportNotes::Kind::expected) << text;
    }
}
