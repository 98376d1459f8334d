/*
 * Tests the ALE export and import of Exporter. The writer emits a fixed heading whose FPS line is
 * the fifth line, then one tab-separated row of 27 cells per video item, with stills left out.
 * Start, End and Duration are counted per row rate, with drop-frame labels where the Start uses
 * them. The reader accepts other line endings, a BOM, blank lines, unnamed columns and Source File
 * given as a path or URL, and puts a derived File Name column first. The helpers cut the text
 * after the Data line and split the first row into cells.
 */
#include "interchange/ale_format.h"
#include "interchange_support.h"

namespace {

const QString heading = QStringLiteral(
    "Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nAUDIO_FORMAT\t48khz\nFPS\t%1\n\nColumn\n"
    "Name\tTracks\tStart\tEnd\tDuration\tTape\tSource File\tScene\tShot\tTake\tSlate\tCamroll\t"
    "Soundroll\tLabroll\tReel\tCamera\tLens\tFPS\tCodec\tAudio SR\tAudio Bit Depth\tComments\t"
    "Description\tKeywords\tCopyright\tCircle\tSource Path\n\nData\n");

QStringList dataLines(const QString& ale)
{
    // Adding 6 skips the length of "\nData\n"; SkipEmptyParts drops the empty piece after the
    // final newline.
    return ale.mid(ale.indexOf(QLatin1String("\nData\n")) + 6).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Writes one item and returns its row split on TAB, or an empty list when the item writes no row,
// as a still does.
QStringList cells(const ExportItem& item)
{
    const QStringList lines = dataLines(Exporter::ale({item}));
    return lines.isEmpty() ? QStringList() : lines.front().split(QLatin1Char('\t'));
}

}  // namespace

TEST(AleWriter, OneVideoLineUnderTheFixedHeading)
{
    // Expected cells: Name from clipName, Tape "A001" like the file's base name, Camroll from
    // "Camera Roll", the description in both Comments and Description, "x" in Circle read as TRUE.
    ExportItem v = videoItem(QStringLiteral("A001.mov"), 25, 10,
                             {{"Scene", "12"}, {"Take", "3"}, {"Circle", "x"}, {"Camera Roll", "A001"}});
    v.f.clipName = QStringLiteral("Wide");
    v.f.desc = QStringLiteral("sunset");
    const QString text = Exporter::ale({stillItem(QStringLiteral("a.jpg")), stillItem("b.pdf", MetaKind::pdf), v});
    EXPECT_EQ(text, heading.arg("25")
                        + "Wide\tV\t00:00:00:00\t00:00:10:00\t00:00:10:00\tA001\tA001.mov\t12\t\t3\t\t"
                          "A001\t\t\t\t\t\t\t\t\t\tsunset\tsunset\t\t\tTRUE\t/media/shoot day/\n");
    // Stills only: no row at all, and the heading falls back to 25 fps.
    EXPECT_EQ(Exporter::ale({stillItem(QStringLiteral("a.jpg"))}), heading.arg("25"));
}

TEST(AleWriter, HeadingRateNamesNtscRates)
{
    // Rates near an NTSC rate take its label (23.98 gives 23.976); 0 falls back to 25, and 12.5
    // rounds to 13.
    const std::pair<double, const char*> cases[] = {
        {23.976, "23.976"}, {23.98, "23.976"},  {24, "24"},   {25, "25"}, {29.97, "29.97"},
        {30, "30"},         {47.952, "47.952"}, {48, "48"},   {50, "50"}, {59.94, "59.94"},
        {60, "60"},         {0, "25"},          {12.5, "13"},
    };
    for (const auto& [fps, text] : cases)
        EXPECT_EQ(Exporter::ale({videoItem("a.mov", fps, 1)}).section('\n', 4, 4), QStringLiteral("FPS\t") + text)
            << fps;
}

// Start TC is used only when it parses within the rate; empty, text, frame 25 at 25 fps and
// out-of-range numbers give 00:00:00:00. At 50 fps, 1.5 s is 75 frames: 10:00:00:49 plus 75 is
// frame 124, 2 s and 24 frames, so End is 10:00:02:24 and Duration 00:00:01:25. Duration is
// written with colons even for drop-frame rows.
TEST(AleWriter, StartEndAndDurationPerRowRate)
{
    struct Case {
        double fps, seconds;
        std::optional<QString> startTC;
        const char *start, *end, *duration;
    } cases[] = {
        {25, 10, std::nullopt, "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {25, 10, "01:00:00:00", "01:00:00:00", "01:00:10:00", "00:00:10:00"},
        {25, 10, "", "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {25, 10, "take two", "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {25, 10, "00:00:00:25", "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {29.97, 10, "00:01:-60;-9223372036854775808", "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {50, 1.5, "10:00:00:49", "10:00:00:49", "10:00:02:24", "00:00:01:25"},
        {24, 2, "00:59:59:23", "00:59:59:23", "01:00:01:23", "00:00:02:00"},
        {23.976, 10, std::nullopt, "00:00:00:00", "00:00:10:00", "00:00:10:00"},
        {29.97, 10, "01:00:00;00", "01:00:00;00", "01:00:10;00", "00:00:10:00"},
        // a drop-frame Start gives a drop-frame End: 2 h 30 min of labels end 9 s later
        {29.97, 270000 / 29.97, "10:00:00;00", "10:00:00;00", "12:30:09;00", "02:30:00:00"},
        {59.94, 60, "00:09:59;56", "00:09:59;56", "00:10:59;52", "00:00:59:56"},
        {29.97, 10, "01:00:00:00", "01:00:00:00", "01:00:10:00", "00:00:10:00"},
        {59.94, 0.5, std::nullopt, "00:00:00:00", "00:00:00:30", "00:00:00:30"},
        // an hour of 29.97 media holds 107892 frames, not 108000
        {29.97, 3600, std::nullopt, "00:00:00:00", "00:59:56:12", "00:59:56:12"},
    };
    for (const Case& c : cases) {
        QMap<QString, QString> custom;
        if (c.startTC)
            custom.insert("Start TC", *c.startTC);
        const QStringList row = cells(videoItem("a.mov", c.fps, c.seconds, custom));
        // Every row has all 27 cells, so mid(2, 3) is Start, End and Duration.
        ASSERT_EQ(row.size(), 27);
        EXPECT_EQ(row.mid(2, 3), QStringList({c.start, c.end, c.duration})) << c.fps << " " << c.seconds;
    }
}

// The first item's rate of 0 is unknown, so the heading and that row take 50: 2 s is 100 frames,
// Duration 00:00:02:00 in cell 4.
TEST(AleWriter, MixedRatesUseTheFirstKnownRateForTheHeadingAndUnknownRows)
{
    const QString text = Exporter::ale(
        {videoItem("a.mov", 0, 2), videoItem("b.mov", 50, 2), videoItem("c.mov", 25, 2)});
    EXPECT_EQ(text.section('\n', 4, 4), QStringLiteral("FPS\t50"));
    const QStringList lines = dataLines(text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].section('\t', 4, 4), QStringLiteral("00:00:02:00"));
    // The other rows use their own rates: End from a zero Start is 2 s at 50 and at 25 alike.
    EXPECT_EQ(lines[1].section('\t', 3, 3), QStringLiteral("00:00:02:00"));
    EXPECT_EQ(lines[2].section('\t', 3, 3), QStringLiteral("00:00:02:00"));
}

// In the description CR LF becomes two spaces and TAB and U+2028 become one each, giving "first
// second third end" in both Comments and Description. Tape drops only the last extension; with no
// Circle value the flag is FALSE.
TEST(AleWriter, FallbacksFlagsAndOneLineValues)
{
    ExportItem v = videoItem(QStringLiteral("B002.v2.mov"), 25, 1);
    v.f.desc = QStringLiteral("first\r\nsecond\tthird\u2028end");
    QStringList row = cells(v);
    EXPECT_EQ(row[0], QStringLiteral("B002.v2.mov"));
    EXPECT_EQ(row[5], QStringLiteral("B002.v2"));
    EXPECT_EQ(row[21], QStringLiteral("first  second third end"));
    EXPECT_EQ(row[22], row[21]);
    EXPECT_EQ(row[25], QStringLiteral("FALSE"));
    // A title takes Name over the file name, custom Tape, Comments and Description replace the
    // fallbacks, and " off " counts as FALSE.
    v.f.title = QStringLiteral("标题");
    v.f.custom = {{"Tape", "T1"}, {"Comments", "c"}, {"Description", "d"}, {"Circle", " off "}};
    row = cells(v);
    EXPECT_EQ(row[0], QStringLiteral("标题"));
    EXPECT_EQ(row[5], QStringLiteral("T1"));
    EXPECT_EQ(row.mid(21, 2), QStringList({"c", "d"}));
    EXPECT_EQ(row[25], QStringLiteral("FALSE"));
}

TEST(AleRoundTrip, WrittenRowsReadBackUnderFileName)
{
    ExportItem a = videoItem(QStringLiteral("镜头_01.mov"), 29.97, 4,
                             {{"Scene", "场景 1"}, {"Take", "2"}, {"Circle", "yes"}, {"Start TC", "01:00:00:00"}});
    a.f.clipName = QStringLiteral("名称\twith tab");
    ExportItem b = videoItem(QStringLiteral("A002.mxf"), 23.976, 1);
    const QList<ExportItem> items{a, stillItem("x.jpg"), b};
    // The reader puts File Name in front of the 27 written columns, so there are 28 headers, and
    // the still gives no row, so two rows come back; the TAB in the clip name was written as a
    // space.
    const ImportedTable back = Exporter::importALE(Exporter::ale(items));
    ASSERT_EQ(back.header.size(), 28);
    EXPECT_EQ(back.header.mid(0, 3), QStringList({"File Name", "Name", "Tracks"}));
    EXPECT_EQ(back.header.mid(26), QStringList({"Circle", "Source Path"}));
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0].mid(0, 3), QStringList({"镜头_01.mov", "名称 with tab", "V"}));
    EXPECT_EQ(back.rows[0][back.header.indexOf("Scene")], QStringLiteral("场景 1"));
    EXPECT_EQ(back.rows[0][back.header.indexOf("Circle")], QStringLiteral("TRUE"));
    EXPECT_EQ(back.rows[1][0], QStringLiteral("A002.mxf"));
}

TEST(AleReader, Table)
{
    const QString ale = Exporter::ale({videoItem(QStringLiteral("a.mov"), 25, 1)});
    const ImportedTable own = Exporter::importALE(ale);
    // CR-only, CRLF and CRLF behind a BOM must each read back as the same table as the LF text.
    QString crOnly = ale;
    crOnly.replace('\n', '\r');
    QString crlf = ale;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    EXPECT_EQ(Exporter::importALE(crOnly), own);
    EXPECT_EQ(Exporter::importALE(QChar(0xFEFF) + crlf), own);

    // Without Column and Data markers the first line with a TAB is the header. Names are trimmed,
    // File Name comes from the last part of a path (Windows or slash, a trailing slash ignored),
    // and lines of only blanks are dropped. With Column but no Data line no rows are read, and
    // text with no named column gives an empty table. In the second case x and y sit under unnamed
    // columns and are dropped, while z, past the last column, stays.
    struct Case {
        const char* text;
        ImportedTable expected;
    } cases[] = {
        // A column without a name goes with its cells: the others stay under their names.
        {"column\nName\t\tTape\n\ndata\nclip\tx\tT\n", {{"File Name", "Name", "Tape"}, {{"clip", "clip", "T"}}}},
        {"Heading\nFPS\t25\n\nColumn\nName\t\tScene\t\n\nData\nA001.mov\tx\t9\ty\tz\n",
         {{"File Name", "Name", "Scene"}, {{"A001.mov", "A001.mov", "9", "z"}}}},
        // Lines that begin with a TAB: an empty first column, in the header as in the data.
        {"\tFile Name\tScene\n\tA001.mov\t9\n", {{"File Name", "File Name", "Scene"}, {{"A001.mov", "A001.mov", "9"}}}},
        {"Column\n\tName\tScene\n\nData\n\tA001.mov\t9\n",
         {{"File Name", "Name", "Scene"}, {{"A001.mov", "A001.mov", "9"}}}},
        {"Column\n Source File \tName\n\nData\n/Vol/a/b.mov\tn\n  \n",
         {{"File Name", "Source File", "Name"}, {{"b.mov", "/Vol/a/b.mov", "n"}}, {"/Vol/a/b.mov"}}},
        {"Column\nA\tB\nData\nx\ty\n", {{"File Name", "A", "B"}, {{"x", "x", "y"}}}},
        {"Column\nA\tB\n\nx\ty\n", {{"File Name", "A", "B"}, {}}},
        {"Column\nA\tB\n\nData", {{"File Name", "A", "B"}, {}}},
        {"Id\tFilename\tNote\n1\tC:\\clips\\c.mov\tok\n",
         {{"File Name", "Id", "Filename", "Note"}, {{"c.mov", "1", "C:\\clips\\c.mov", "ok"}}}},
        {"Id\tName\n2\tdir/sub/\n", {{"File Name", "Id", "Name"}, {{"sub", "2", "dir/sub/"}}}},
        {" A \t\tB\nx\n", {{"File Name", "A", "B"}, {{"x", "x"}}}},
        // Data lines as written: the blanks of a padded name, and the empty cell a leading TAB makes.
        {"File Name\tScene\n  padded  .mov\t1\n\t2\n",
         {{"File Name", "File Name", "Scene"}, {{"  padded  .mov", "  padded  .mov", "1"}, {"", "", "2"}}}},
        {"Column\n\t\n\nData\nz\tq\n", {}},
        {"no tabs here\nat all", {}},
        {"", {}},
        {"Column", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exporter::importALE(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Logs as other tools write them: blank lines around the header line and before the first
// row, and clips logged from an edit list with no file in Source File.
TEST(AleReader, FilesFromOtherTools)
{
    // A heading block of the kind other tools write, put before each body.
    const QString head = QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t23.976\n\n");
    struct Case {
        const char* what;
        const char* body;
        ImportedTable expected;
    } cases[] = {
        {"blank lines around the header and after Data",
         "Column\n\n\nName\tTracks\tSource File\n\n\nData\n\n\nclip\tV\tA001.mov\n\n",
         {{"File Name", "Name", "Tracks", "Source File"}, {{"A001.mov", "clip", "V", "A001.mov"}}}},
        {"blank lines with blanks in them",
         "Column\n \t \nName\tSource File\n \nData\n\t\nn\t/m/B.mov\n",
         {{"File Name", "Name", "Source File"}, {{"B.mov", "n", "/m/B.mov"}}, {"/m/B.mov"}}},
        {"an empty Source File takes the Name, a row with neither keeps an empty file name",
         "Column\nName\tTracks\tStart\tSource File\n\nData\nA001C003\tV\t01:00:00:00\t\n"
         "B002\tV\t01:00:00:00\t  \n\tV\t02:00:00:00\t\nC003\tV\t01:00:00:00\tC003.mov\n",
         {{"File Name", "Name", "Tracks", "Start", "Source File"},
          {{"A001C003", "A001C003", "V", "01:00:00:00", ""},
           {"B002", "B002", "V", "01:00:00:00", "  "},
           {"", "", "V", "02:00:00:00", ""},
           {"C003.mov", "C003", "V", "01:00:00:00", "C003.mov"}}}},
        {"a row too short for Source File keeps its first cell",
         "Column\nName\tTape\tSource File\n\nData\nx\tT\n",
         {{"File Name", "Name", "Tape", "Source File"}, {{"x", "x", "T"}}}},
    };
    // Whitespace-only lines count as blank. An empty or blank-only Source File takes the Name for
    // File Name while the cell keeps its blanks, and a row too short to reach Source File takes
    // its first cell.
    for (const Case& c : cases)
        EXPECT_EQ(Exporter::importALE(head + QString::fromUtf8(c.body)), c.expected) << c.what;
}

// Source File as a path or a file URL, as logs from other pipelines give it: the name is the one
// the path ends in, decoded as a URL is, and the path is where the file is on this computer.
TEST(AleReader, SourceFilePathsAndUrlsGiveTheFileAndWhereItIs)
{
    const struct {
        const char* cell;
        const char* name;
        const char* path;  // "" when the cell says nothing of this computer
    } cases[] = {
        {"file:///Volumes/X/my%20clip%2001.mov", "my clip 01.mov", "/Volumes/X/my clip 01.mov"},
        {"file:///Volumes/X/%E9%95%9C%E5%A4%B4%E4%B8%80.mov", "镜头一.mov", "/Volumes/X/镜头一.mov"},
        {"file://localhost/Volumes/X/PAD_R.mov%20", "PAD_R.mov ", "/Volumes/X/PAD_R.mov "},
        {"file:///Volumes/X/sub/../A001.mov", "A001.mov", "/Volumes/X/A001.mov"},
        {"/media/CARD2/C0001.MP4", "C0001.MP4", "/media/CARD2/C0001.MP4"},
        {"file://otherhost/share/B002.mov", "B002.mov", ""},
        {"http://example.com/media/C003.mov", "C003.mov", ""},
        {"C:\\clips\\c.mov", "c.mov", ""},
        {"C0001.MP4", "C0001.MP4", ""},
    };
    for (const auto& c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        // The second row's bare name says nothing about a place, so each case's paths list can be
        // compared whole.
        const ImportedTable t = Exporter::importALE("Column\nName\tSource File\n\nData\nclip\t" + cell
                                                    + "\nother\tD004.mov\n");
        ASSERT_EQ(t.rows.size(), 2) << c.cell;
        EXPECT_EQ(t.rows[0], QStringList({QString::fromUtf8(c.name), "clip", cell})) << c.cell;
        // paths has one entry per row, "" for a row without a place, or is empty when no row has
        // one. Percent escapes are decoded, ".." is resolved and localhost counts as this
        // computer; another host, http and Windows paths give a name only.
        const QStringList paths = *c.path ? QStringList{QString::fromUtf8(c.path), ""} : QStringList();
        EXPECT_EQ(t.paths, paths) << c.cell;
    }
}

TEST(AleWriter, SourcePathIsTheFolderOfAFileWithAPlace)
{
    ExportItem offline = videoItem(QStringLiteral("C0001.MP4"), 25, 1);
    offline.url = QStringLiteral("/C0001.MP4");  // an offline row whose place is not known
    ExportItem card = videoItem(QStringLiteral("C0001.MP4"), 25, 1);
    card.url = QStringLiteral("/media/CARD2/C0001.MP4");
    // Source Path is the folder of the item's url, ending in a slash.
    EXPECT_EQ(cells(card).value(26), QStringLiteral("/media/CARD2/"));
    // A url whose folder is only the root writes an empty last cell, but the row keeps all 27
    // cells.
    EXPECT_EQ(cells(offline).size(), 27);
    EXPECT_EQ(cells(offline).value(26), QString());
}
