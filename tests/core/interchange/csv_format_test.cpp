/*
 * Checks Exporter's CSV writer and reader on exact text and against each other. csv() writes
 * export items through column maps, each pairing a key with a header, or through automatic columns
 * when given std::nullopt. importCSV() parses text into a header and rows, and isTabSeparated()
 * chooses between tab and comma. Round trips read written text back with importCSV, and one test
 * compares the result with Python's csv module.
 */
#include "interchange/csv_format.h"
#include "interchange_support.h"

using Exporter::CSVFieldMap;

namespace {

// Fills only the header and rows, so any other member keeps its default.
ImportedTable table(QStringList header, QList<QStringList> rows)
{
    return {std::move(header), std::move(rows)};
}

// Two items whose text covers what a writer must quote or keep: a quote and a line feed, a leading
// blank, CR LF with a tab and a control character, a lone CR, commas, and Chinese names and
// values.
QList<ExportItem> sampleItems()
{
    ExportItem a = videoItem(QStringLiteral("A001_C002.mov"), 25, 10,
                             {{"Scene", "12A"}, {"Take", "3"}, {"Note", "a,b"}});
    a.f.clipName = QStringLiteral("say \"hi\"\nnow");
    a.f.desc = QStringLiteral(" leading blank");
    ExportItem b = stillItem(QStringLiteral("外景_日落.jpg"));
    b.f.caption = QStringLiteral("夕阳\r\n海边\ttab\x07");
    b.f.custom = {{"Note", "line\rbreak"}, {"备注", "中文, 逗号"}};
    return {a, b};
}

}  // namespace

// A cell is quoted only when it holds a comma, quote, line feed or carriage return, and an inner
// quote is doubled, so say "hi" becomes "say ""hi"""; a leading blank and an empty value stay
// bare.
TEST(CsvWriter, QuotesOnlyWhatNeedsIt)
{
    ExportItem item = stillItem(QStringLiteral("x.jpg"));
    // Creates the entry the single column reads; each case overwrites its value.
    item.f.custom = {{"v", ""}};
    const QList<CSVFieldMap> columns{{"custom:v", "value"}};
    const std::pair<const char*, const char*> cases[] = {
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" lead", " lead"},
        {"", ""},
    };
    for (const auto& [value, written] : cases) {
        item.f.custom["v"] = QString::fromUtf8(value);
        EXPECT_EQ(Exporter::csv({item}, columns), QStringLiteral("value\n") + QString::fromUtf8(written) + "\n")
            << value;
    }
}

TEST(CsvWriter, HeadersAreQuotedLikeValues)
{
    const QList<CSVFieldMap> columns{{"name", "Name, full"}, {"kind", "Kind"}};
    const QString text = Exporter::csv({stillItem(QStringLiteral("a.jpg"))}, columns);
    EXPECT_EQ(text, QStringLiteral("\"Name, full\",Kind\na.jpg,image\n"));
    EXPECT_EQ(Exporter::importCSV(text), table({"Name, full", "Kind"}, {{"a.jpg", "image"}}));
}

// Automatic columns are 17 built-ins, then every item's custom names, once each, in code point
// order. U+1F3AC is a surrogate pair starting 0xD83C, so UTF-16 unit order would put it before
// U+FF21; code point order puts it last.
TEST(CsvWriter, AutomaticColumnsAddCustomNamesInCodePointOrder)
{
    ExportItem one = stillItem(QStringLiteral("1.jpg")), two = stillItem(QStringLiteral("2.jpg"));
    one.f.custom = {{"b", "x"}, {"A", ""}, {"\U0001F3AC", ""}};
    two.f.custom = {{"a", "y"}, {"\uFF21", ""}};
    // The same names turned into maps; index 17 is the first custom one, just after the built-ins.
    const QList<CSVFieldMap> fields = Exporter::defaultCSVFields({"A", "a", "b", "\uFF21", "\U0001F3AC"});
    EXPECT_EQ(Exporter::importCSV(Exporter::csv({one, two}, std::nullopt)).header,
              QStringList({"File Name", "Clip Name",   "Extension",   "Kind",       "Date",    "Title",
                           "Author",    "Description", "Copyright",   "Keywords",   "Subject", "City",
                           "Country",   "GPS",         "Duration(s)", "Resolution", "FPS",     "A",
                           "a",         "b",           "\uFF21",      "\U0001F3AC"}));
    EXPECT_EQ(fields[17], (CSVFieldMap{"custom:A", "A"}));
    EXPECT_EQ(fields[0], (CSVFieldMap{"name", "File Name"}));
}

// A custom column named like a built-in one is not repeated: a reader matches columns by header.
TEST(CsvWriter, AutomaticColumnsNameEachColumnOnce)
{
    ExportItem video = stillItem(QStringLiteral("clip.mov"), MetaKind::video);
    video.f.vidW = 1920;
    video.f.vidH = 1080;
    video.f.custom = {{"Resolution", "1920\u00D72160"}, {"description", "logged"}, {"Scene", "12"}};
    const ImportedTable table = Exporter::importCSV(Exporter::csv({video}, std::nullopt));
    // 17 built-ins plus Scene. The custom Resolution and description match built-in headers, the
    // second only when case is ignored, so they add no column, and the cell keeps the built-in
    // value.
    EXPECT_EQ(table.header.size(), 18);
    EXPECT_EQ(table.header.last(), QStringLiteral("Scene"));
    EXPECT_EQ(table.rows.first()[table.header.indexOf("Resolution")], QStringLiteral("1920x1080"));
}

TEST(CsvWriter, MappedColumnsAndEmptyMap)
{
    ExportItem item = stillItem(QStringLiteral("a.jpg"));
    item.f.custom = {{"", "nameless"}};
    // custom:Missing and bogus find nothing and give empty cells, while custom: with no name reads
    // the entry whose name is empty.
    EXPECT_EQ(Exporter::csv({item}, QList<CSVFieldMap>{{"custom:Missing", "M"}, {"custom:", "E"}, {"bogus", "B"}}),
              QStringLiteral("M,E,B\n,nameless,\n"));
    // With no columns every line is still written: a header and two items give three line feeds.
    EXPECT_EQ(Exporter::csv({item, item}, QList<CSVFieldMap>{}), QStringLiteral("\n\n\n"));
}

TEST(CsvWriter, PythonCsvReadsTheSameCellsAsOurReader)
{
    const QString text = Exporter::csv(sampleItems(), std::nullopt);
    const std::optional<ImportedTable> python = pythonCsvTable(text);
    if (!python)
        GTEST_SKIP() << "python3 is not installed";
    const ImportedTable ours = Exporter::importCSV(text);
    EXPECT_EQ(ours, *python);
    ASSERT_EQ(ours.rows.size(), 2);
    EXPECT_EQ(ours.rows[0][1], QStringLiteral("say \"hi\"\nnow"));
    EXPECT_EQ(ours.rows[1][0], QStringLiteral("外景_日落.jpg"));
    // Column 5 is Title, which for a still holds the caption.
    EXPECT_EQ(ours.rows[1][5], QStringLiteral("夕阳\r\n海边\ttab\x07"));
    EXPECT_EQ(ours.rows[1][ours.header.indexOf("备注")], QStringLiteral("中文, 逗号"));
    EXPECT_EQ(ours.rows[1][ours.header.indexOf("Note")], QStringLiteral("line\rbreak"));
}

// Line ends may be CR LF, LF or a lone CR, and a CR inside quotes stays in the cell. Blank lines
// and a final line end add no row, but a lone comma gives two empty cells. A quote inside a field
// opens a quoted stretch and is dropped, so ab"c,d"e is one cell. One byte-order mark is removed
// and a second is kept.
TEST(CsvReader, Table)
{
    struct Case {
        const char* text;
        ImportedTable expected;
    };
    const Case cases[] = {
        {"a,b\r\nc,d", table({"a", "b"}, {{"c", "d"}})},
        {"a,b\rc,d", table({"a", "b"}, {{"c", "d"}})},
        {"a,b\rc,d\r", table({"a", "b"}, {{"c", "d"}})},
        {"a,\"x\ry\"\rc", table({"a", "x\ry"}, {{"c"}})},
        {"x\n\n\ny", table({"x"}, {{"y"}})},
        {"x\ny\n", table({"x"}, {{"y"}})},
        {"h\n,\n", table({"h"}, {{"", ""}})},
        {"a,\"b\nc\",d", table({"a", "b\nc", "d"}, {})},
        {"ab\"c,d\"e", table({"abc,de"}, {})},
        {"\"q\"\"q\"", table({"q\"q"}, {})},
        {"", table({}, {})},
        {"\n\n", table({}, {})},
        {"\xEF\xBB\xBFName,Kind\nx,y", table({"Name", "Kind"}, {{"x", "y"}})},
        {"\xEF\xBB\xBF\xEF\xBB\xBFName", table({"\uFEFFName"}, {})},
        {" a , b ", table({" a ", " b "}, {})},
        {"a,b\nc", table({"a", "b"}, {{"c"}})},
        {"名,\u0301x", table({"名", "\u0301x"}, {})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exporter::importCSV(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(CsvRoundTrip, WrittenItemsReadBackCellForCell)
{
    const QList<ExportItem> items = sampleItems();
    const QList<CSVFieldMap> columns{{"name", "File Name"},
                                     {"clipName", "Clip, Name"},
                                     {"custom:Note", "Note"},
                                     {"desc", "Description"}};
    const ImportedTable back = Exporter::importCSV(Exporter::csv(items, columns));
    // The still has no clip name, and its Description cell reads the caption.
    EXPECT_EQ(back, table({"File Name", "Clip, Name", "Note", "Description"},
                          {{"A001_C002.mov", "say \"hi\"\nnow", "a,b", " leading blank"},
                           {"外景_日落.jpg", "", "line\rbreak", "夕阳\r\n海边\ttab\x07"}}));
}

TEST(TsvReader, TabSeparatedTextByTheSameRules)
{
    const std::pair<const char*, ImportedTable> cases[] = {
        {"File Name\tTitle\n a.mov\t\"x\ty\"\n", table({"File Name", "Title"}, {{" a.mov", "x\ty"}})},
        {"File Name\tNote\nb.mov\tone, two\n", table({"File Name", "Note"}, {{"b.mov", "one, two"}})},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Exporter::importCSV(QString::fromUtf8(text), u'\t'), expected) << text;
    // The decision rests on the first non-blank line after a byte-order mark. A tab there with no
    // comma gives true whatever later lines hold; a comma beside or instead of a tab, or neither,
    // gives false.
    const std::pair<const char*, bool> headers[] = {
        {"File Name\tTitle\na,b\tc\n", true},
        {"\xEF\xBB\xBF\n\nFile Name\tTitle", true},
        {"File Name,Title\tx\n", false},
        {"File Name,Title\na\tb\n", false},
        {"File Name\n", false},
        {"", false},
    };
    for (const auto& [text, tabs] : headers)
        EXPECT_EQ(Exporter::isTabSeparated(QString::fromUtf8(text)), tabs) << text;
}
