#include "bin/bin_export.h"
#include "bin/bin_import.h"
#include "bin_support.h"
#include "files/intake.h"
#include "interchange/ale_format.h"
#include "interchange/csv_format.h"
#include "interchange/fcp7_xml_format.h"
#include "interchange/fcpxml_format.h"
#include "otio_sample_ale.h"

#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A read bin of files named as given; imports come from real files in the test folder.
struct ImportFixture : BinFixture {
    QList<FileItem> items;
    explicit ImportFixture(const QStringList& names)
    {
        items = list(names);
        bin().onAppear();
        settle();
    }
    void importBytes(const QByteArray& bytes, const QString& format = "csv")
    {
        BinImport::importFile(*store, store->files(), store->bin(), store->intake(),
                              env.makeFile("import." + format, bytes), format);
    }
    QStringList column(const QString& key)
    {
        QStringList out;
        for (const BinRow& r : bin().rows())
            out.append(r.value(key));
        return out;
    }
};

// The merge's counts, with the Relink advice only when offline rows were added.
QString importedStatus(bool zh, const QString& name, int filled, int added)
{
    const QString counts = zh ? QString::fromUtf8("已导入 %1 —— 填充 %2 个，新增 %3 个离线行。")
                              : QString::fromUtf8("Imported %1 — filled %2, added %3 offline row(s).");
    const QString relink = added == 0 ? QString()
                         : zh         ? QString::fromUtf8("用「关联文件」关联文件。")
                                      : QStringLiteral(" Use Relink to link files.");
    return counts.arg(name).arg(filled).arg(added) + relink;
}

TEST(BinImport, AFileThatGivesNoUsableTableChangesNothingAndSaysWhy)
{
    struct Case {
        const char* what;
        QByteArray bytes;  // empty with `unreadable`: no file at all
        QString format;
        bool unreadable;
        const char* en;
        const char* zh;
    };
    const QList<Case> cases = {
        {"empty csv", "", "csv", false, "CSV: couldn't parse this file — check it's a valid CSV export.",
         "CSV：无法解析该文件 —— 请确认它是有效的 CSV 导出文件。"},
        {"broken xml7", "<xmeml><bin", "xml7", false, "XML: couldn't parse this file — check it's a valid XML export.",
         "XML：无法解析该文件 —— 请确认它是有效的 XML 导出文件。"},
        {"file name with a leading blank", " File Name,Title\nc.mov,T\n", "csv", false,
         "CSV: no \"File Name\" column found.", "CSV：未找到「File Name」列。"},
        {"no table in an ale", "just words\n", "ale", false,
         "ALE: couldn't parse this file — check it's a valid ALE export.",
         "ALE：无法解析该文件 —— 请确认它是有效的 ALE 导出文件。"},
        {"unreadable", "", "fcpxml", true, "Couldn't read the file.", "无法读取该文件。"},
    };
    for (const bool zh : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (zh ? " zh" : " en"));
            ImportFixture f({"c.mov"});
            f.store->setLangZh(zh);
            const QList<BinRow> rows = f.bin().rows();
            const QStringList customCols = f.bin().customCols();
            if (c.unreadable)
                BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                                      f.env.path("missing.fcpxml"), c.format);
            else
                f.importBytes(c.bytes, c.format);
            EXPECT_EQ(f.store->status(), QString::fromUtf8(zh ? c.zh : c.en));
            EXPECT_EQ(f.bin().rows(), rows);
            EXPECT_EQ(f.bin().customCols(), customCols);
            EXPECT_TRUE(f.bin().metaHistory().isEmpty());
        }
}

TEST(BinImport, ColumnsAreMappedIgnoredOrMadeCustomAndWrittenWhereTheKindHoldsThem)
{
    ImportFixture f({"a.jpg", "c.mov", "d.pdf"});
    f.bin().setCustomCols({"Mood"});
    f.bin().commitFieldEdit("2020-01-02 03:04:05", f.items[1].id, "date");
    const QByteArray csv = "Name,FILE NAME,Creation Date,Ext,Title,City,Keywords,Duration,FPS,Kind,Resolution,"
                           "Start,End,Tracks,Source File,File Name,scene,MOOD,Weather,format\n"
                           "clipA,a.jpg,2024-05-01 10:00:00,jpg,,Berlin,k1,9,25,x,x,x,x,x,x,x,12,calm,sun,F\n"
                           "clipC,c.mov,,MOV,T,Paris,kw,9,25,x,x,x,x,x,x,x,13\n"
                           "clipD,d.pdf,2024-01-01 00:00:00,,P,Rome,pk\n"
                           "clipN,new.mov,,,N\n"
                           "clipX,notes,,,X,,,,,,,,,,,,,,rain\n"
                           "again,\t new.mov \t\n"
                           "short\n"
                           "blank, \t\n";
    f.importBytes(csv);
    // The two lines of new.mov name no path: neither is written over the other, each has its row,
    // named as the document writes it so that Relink can find the file.
    EXPECT_EQ(f.store->status(),
              importedStatus(false, "CSV", 3, 3) + " Passed over 2 row(s) with no file name: row(s) 7, 8.");

    EXPECT_EQ(f.column("name"), (QStringList{"a.jpg", "c.mov", "d.pdf", "new.mov", "notes", "\t new.mov \t"}));
    EXPECT_EQ(f.bin().customCols(), (QStringList{"Mood", "Scene", "Weather", "Format"}));
    struct Cell {
        const char* key;
        QStringList values;  // a.jpg, c.mov, d.pdf, new.mov, notes, new.mov again
    };
    const QList<Cell> cells = {
        {"clipname", {"clipA", "clipC", "clipD", "clipN", "clipX", "again"}},
        {"date", {"2024-05-01 10:00:00", "", "", "", "", ""}},  // cleared on the video, never on a pdf
        {"ext", {"jpg", "MOV", "pdf", "mov", "", "mov \t"}},    // "jpg" equals the file's: no change
        {"title", {"", "T", "P", "N", "", ""}},                 // empty clears; notes holds no title
        {"city", {"Berlin", "", "", "", "", ""}},               // images only
        {"keywords", {"k1", "", "pk", "", "", ""}},             // images and pdfs
        {"custom:Scene", {"12", "13", "", "", "", ""}},
        {"custom:Mood", {"calm", "", "", "", "", ""}},
        {"custom:Weather", {"sun", "", "", "", "rain", ""}},
        {"custom:Format", {"F", "fmt", "fmt", "", "", ""}},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(f.column(c.key), c.values) << c.key;
    EXPECT_FALSE(f.row(0).newExt.has_value());
    EXPECT_FALSE(f.row(0).fields.custom.contains("Duration"));
    EXPECT_EQ(f.row(3).kind, MetaKind::video);
    EXPECT_EQ(f.row(4).kind, MetaKind::unsupported);
    EXPECT_TRUE(f.row(3).isOffline());
    EXPECT_TRUE(f.row(4).isOffline());
}

// Headers equal but for letter case share one column, spelled as the bin or the first header
// spells it; the fold is Unicode's, one code point at a time, so ß never matches SS.
TEST(BinImport, HeadersThatDifferOnlyInCaseShareOneColumn)
{
    ImportFixture f({"c.mov"});
    f.bin().setCustomCols({"Mood", QString::fromUtf8("éclairage")});
    f.importBytes(QString::fromUtf8("File Name,MOOD,ÉCLAIRAGE,Weather,WEATHER,Straße,STRASSE,CAMERA ROLL,𐐨x,𐐀X\n"
                                    "c.mov,calm,soft,sun,rain,a,b,A1,d1,d2\n")
                      .toUtf8());
    EXPECT_EQ(f.bin().customCols(),
              (QStringList{"Mood", QString::fromUtf8("éclairage"), "Weather", QString::fromUtf8("Straße"), "STRASSE",
                           "Camera Roll", QString::fromUtf8("𐐨x")}));
    EXPECT_EQ(f.row(0).value("custom:Weather"), "rain");
    EXPECT_EQ(f.row(0).value(QString::fromUtf8("custom:𐐨x")), "d2");
    EXPECT_EQ(f.row(0).value("custom:Camera Roll"), "A1");
}

// Technical columns hold what the file gave: a cell that repeats it, or an empty cell where the
// file gave nothing, is no edit and shows no column; a different value fills it like any cell.
TEST(BinImport, ATechnicalCellThatRepeatsTheFileIsNoEdit)
{
    const struct {
        const char* csv;
        QStringList columns;
        QStringList format;  // c.mov, a.jpg
        bool codecEntry;     // c.mov holds a Codec entry afterwards
    } cases[] = {
        {"File Name,Format,Codec\nc.mov,fmt,\na.jpg,fmt,\n", {}, {"fmt", "fmt"}, false},
        {"File Name,format,CODEC\nc.mov,fmt,\n", {}, {"fmt", "fmt"}, false},
        {"File Name,Format,Codec\nc.mov,ProRes,\na.jpg,fmt,\n", {"Format"}, {"ProRes", "fmt"}, false},
        {"File Name,Codec\nc.mov,H.264\n", {"Codec"}, {"fmt", "fmt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        ImportFixture f({"c.mov", "a.jpg"});
        f.importBytes(c.csv);
        EXPECT_EQ(f.bin().customCols(), c.columns);
        EXPECT_EQ(f.column("custom:Format"), c.format);
        EXPECT_EQ(f.row(0).fields.custom.contains("Codec"), c.codecEntry);
    }
}

TEST(BinImport, AnExactNameIsMatchedBeforeAnEarlierOneThatDiffersInCase)
{
    ImportFixture f({"A001.MOV", "a001.mov", "B.mov"});
    f.importBytes("File Name,Title\na001.mov,exact\nb.MOV,caseless\nA001.mov,first caseless\n");
    EXPECT_EQ(f.column("title"), (QStringList{"first caseless", "exact", "caseless"}));
    EXPECT_EQ(f.store->status(), importedStatus(false, "CSV", 3, 0));
}

TEST(BinImport, TextThatIsNotUtf8IsReadAsLatin1)
{
    const QList<QPair<QByteArray, QString>> cases = {
        {"File Name,Title\nc.mov,caf\xe9\n", QString::fromUtf8("café")},
        {"File Name,Title\nc.mov,caf\xc3\xa9\n", QString::fromUtf8("café")},
        {"\xef\xbb\xbf"
         "File Name,Title\nc.mov,\xe4\xb8\xad\n",
         QString::fromUtf8("中")},
    };
    for (const auto& [bytes, title] : cases) {
        ImportFixture f({"c.mov"});
        f.importBytes(bytes);
        EXPECT_EQ(f.row(0).fields.title, title) << bytes.toStdString();
    }
}

TEST(BinImport, EveryReaderFeedsTheMergeUnderItsName)
{
    const QList<QPair<QString, QString>> formats = {{"csv", "CSV"},
                                                    {"ale", "ALE"},
                                                    {"fcpxml", "FCPXML"},
                                                    {"xml7", "XML"}};
    for (const auto& [format, name] : formats) {
        ImportFixture f({"c.mov"});
        f.store->setLangZh(format == "ale");
        QList<ExportItem> items = {BinExport::exportItem(f.row(0), f.row(0).fields)};
        items[0].f.durSec = 2;
        items[0].f.fps = 25;
        const QString text = format == "csv"    ? Exporter::csv(items, std::nullopt)
                           : format == "ale"    ? Exporter::ale(items)
                           : format == "fcpxml" ? Exporter::fcpxml(items)
                                                : Exporter::fcp7XML(items);
        f.importBytes(text.toUtf8(), format);
        EXPECT_EQ(f.store->status(), importedStatus(format == "ale", name, 1, 0)) << format.toStdString();
    }
}

// Relink is advised only when the import left offline rows for it to link: a CSV and an ALE
// written by hand, once naming only files in the bin and once naming two it lacks.
TEST(BinImport, RelinkIsAdvisedOnlyWhenOfflineRowsWereAdded)
{
    const QByteArray ale = "Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t25\n\nColumn\nName\tScene\n\nData\n"
                           "%1\t1\n%2\t2\n";
    const struct {
        const char* format;
        QByteArray bytes;  // %1 and %2 stand for the two names
        const char* names[2];
        const char* en;
        const char* zh;
    } cases[] = {
        {"csv",
         "File Name,Scene\n%1,1\n%2,2\n",
         {"A001.mov", "B002.mov"},
         "Imported CSV — filled 2, added 0 offline row(s).",
         "已导入 CSV —— 填充 2 个，新增 0 个离线行。"},
        {"csv",
         "File Name,Scene\n%1,1\n%2,2\n",
         {"C003.mov", "D004.mov"},
         "Imported CSV — filled 0, added 2 offline row(s). Use Relink to link files.",
         "已导入 CSV —— 填充 0 个，新增 2 个离线行。用「关联文件」关联文件。"},
        {"ale",
         ale,
         {"A001.mov", "B002.mov"},
         "Imported ALE — filled 2, added 0 offline row(s).",
         "已导入 ALE —— 填充 2 个，新增 0 个离线行。"},
        {"ale",
         ale,
         {"A001.mov", "D004.mov"},
         "Imported ALE — filled 1, added 1 offline row(s). Use Relink to link files.",
         "已导入 ALE —— 填充 1 个，新增 1 个离线行。用「关联文件」关联文件。"},
    };
    for (const bool zh : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.format) + " " + c.names[1] + (zh ? " zh" : " en"));
            ImportFixture f({"A001.mov", "B002.mov"});
            f.store->setLangZh(zh);
            const QByteArray bytes = QString::fromUtf8(c.bytes).arg(c.names[0], c.names[1]).toUtf8();
            f.importBytes(bytes, c.format);
            EXPECT_EQ(f.store->status(), QString::fromUtf8(zh ? c.zh : c.en));
        }
}

// Files other tools write, and what the merge says of each: every clip taken by its file, what
// was passed over counted, a document of another kind refused by name.
TEST(BinImport, WhatAReaderPassesOverOrRefusesIsSaid)
{
    const QByteArray fcpxml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\"><resources>"
        "<asset id=\"r2\" name=\"A001\"><media-rep kind=\"original-media\" src=\"file:///m/A001.mov\"/></asset>"
        "<asset id=\"r3\" name=\"B002\"><media-rep kind=\"original-media\" src=\"file:///m/B002.mov\"/></asset>"
        "</resources><library><event><project><sequence><spine>"
        "<asset-clip ref=\"r2\" name=\"one\"/><clip name=\"two\"><video ref=\"r3\"/></clip>"
        "</spine></sequence></project></event></library></fcpxml>";
    const QByteArray fcpxml18 =
        "<fcpxml version=\"1.8\"><resources><asset id=\"r2\" name=\"A001\" src=\"file:///m/A001.mov\"/>"
        "<asset id=\"r4\" name=\"gone\"/><effect id=\"e1\" name=\"Basic Title\"/></resources>"
        "<library><event><project><sequence><spine><asset-clip ref=\"r2\"/><asset-clip ref=\"r2\"/>"
        "<title ref=\"e1\"/><asset-clip ref=\"r4\"/></spine></sequence></project></event></library></fcpxml>";
    const QByteArray xmeml = "<xmeml version=\"5\"><clipitem><file id=\"f\"><pathurl>file://localhost/m/A001.mov"
                             "</pathurl></file></clipitem></xmeml>";
    const QByteArray ale = "Heading\nFIELD_DELIM\tTABS\nFPS\t25\n\nColumn\n\nName\tTracks\tSource File\n\nData\n\n"
                           "Clip A\tV\tA001.mov\nC003\tV\t\n\tV\t\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* file;
        const char* format;
        const char* en;
        const char* zh;
        QStringList names;  // the bin's rows after it
    };
    const QStringList bin = {"A001.mov", "B002.mov", " lead.mov"};
    const QList<Case> cases = {
        {"fcpxml clips by their files", fcpxml, "a.fcpxml", "fcpxml",
         "Imported FCPXML — filled 2, added 0 offline row(s).", "已导入 FCPXML —— 填充 2 个，新增 0 个离线行。", bin},
        {"fcpxml 1.8 with clips passed over", fcpxml18, "a.fcpxml", "fcpxml",
         "Imported FCPXML — filled 1, added 0 offline row(s). Read 2 clip(s); passed over "
         "2: 1 with no media file, 1 generator(s) or title(s).",
         "已导入 FCPXML —— 填充 1 个，新增 0 个离线行。读取 2 个片段；跳过 2 个：1 "
         "个没有媒体文件，1 个生成器或字幕。",
         bin},
        {"fcpxml with a title only passed over",
         QByteArray(fcpxml).replace("<clip name=\"two\"><video ref=\"r3\"/></clip>", "<title ref=\"e9\"/>"), "a.fcpxml",
         "fcpxml",
         "Imported FCPXML — filled 1, added 0 offline row(s). Read 1 clip(s); passed over "
         "1: 1 generator(s) or title(s).",
         "已导入 FCPXML —— 填充 1 个，新增 0 个离线行。读取 1 个片段；跳过 1 个：1 "
         "个生成器或字幕。",
         bin},
        {"xmeml to the fcpxml import", xmeml, "a.xml", "fcpxml", "This is an FCP7 XML file — use Import ▸ XML (FCP 7).",
         "这是 FCP7 XML 文件 —— 请用「导入 ▸ XML（FCP 7）」。", bin},
        {"fcpxml to the xml import", fcpxml, "a.fcpxml", "xml7", "This is an FCPXML file — use Import ▸ FCPXML.",
         "这是 FCPXML 文件 —— 请用「导入 ▸ FCPXML」。", bin},
        {"other xml to the xml import", "<plist/>", "a.xml", "xml7", "Not an FCP7 XML (xmeml) file.",
         "不是 FCP7 XML（xmeml）文件。", bin},
        {"other xml to the fcpxml import", "<plist/>", "a.xml", "fcpxml", "Not an FCPXML file.", "不是 FCPXML 文件。",
         bin},
        {"ale rows named by Name, one with neither", ale, "a.ale", "ale",
         "Imported ALE — filled 1, added 1 offline row(s). Use Relink to link files. Passed over 1 row(s) with no "
         "file name: row(s) 3.",
         "已导入 ALE —— 填充 1 个，新增 1 个离线行。用「关联文件」关联文件。跳过 1 个没有文件名的行：第 3 行。",
         bin + QStringList{"C003"}},
        {"a .tsv file", "File Name\tTitle\nA001.mov\tT, too\n", "a.tsv", "csv",
         "Imported CSV — filled 1, added 0 offline row(s).", "已导入 CSV —— 填充 1 个，新增 0 个离线行。", bin},
        {"a tab-separated .csv file", "File Name\tTitle\nB002.mov\tT\n", "a.csv", "csv",
         "Imported CSV — filled 1, added 0 offline row(s).", "已导入 CSV —— 填充 1 个，新增 0 个离线行。", bin},
        {"an ALE Name cell with a leading blank is matched as written",
         "Heading\nFIELD_DELIM\tTABS\nFPS\t25\n\nColumn\nName\tScene\n\nData\n lead.mov\t7\n", "a.ale", "ale",
         "Imported ALE — filled 1, added 0 offline row(s).", "已导入 ALE —— 填充 1 个，新增 0 个离线行。", bin},
        {"a name with a leading blank is matched as written", "File Name,Title\n lead.mov,x\n A001.mov ,y\n", "a.csv",
         "csv", "Imported CSV — filled 2, added 0 offline row(s).", "已导入 CSV —— 填充 2 个，新增 0 个离线行。", bin},
    };
    for (const bool zh : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (zh ? " zh" : " en"));
            ImportFixture f(bin);
            f.store->setLangZh(zh);
            BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                                  f.env.makeFile(c.file, c.bytes), c.format);
            EXPECT_EQ(f.store->status(), QString::fromUtf8(zh ? c.zh : c.en));
            EXPECT_EQ(f.column("name"), c.names);
        }
}

// Documents written by hand after the formats' descriptions, one file at the path each gives and
// one not: the file that is there is listed and read, its row online with the imported cells
// over what the file holds; the other becomes an offline row.
TEST(BinImport, FilesAtThePathsTheDocumentGivesComeInOnlineAndAreRead)
{
    const auto fcpxml = [](const QString& folder) {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.9\">\n"
                   "  <resources>\n"
                   "    <format id=\"r1\" name=\"FFVideoFormat1080p2398\" frameDuration=\"1001/24000s\"/>\n"
                   "    <asset id=\"r2\" name=\"R23976_C003 long#1\" start=\"0s\" duration=\"240240/24000s\" "
                   "hasVideo=\"1\" format=\"r1\">\n"
                   "      <media-rep kind=\"original-media\" src=\"file://%1/R23976_C003 long#1.mov\"/>\n"
                   "    </asset>\n"
                   "    <asset id=\"r3\" name=\"C004\" start=\"0s\" duration=\"240240/24000s\" hasVideo=\"1\">\n"
                   "      <media-rep kind=\"original-media\" src=\"file://%1/C004.mov\"/>\n"
                   "    </asset>\n"
                   "  </resources>\n"
                   "  <library>\n    <event name=\"Day 1\">\n      <project name=\"Selects\">\n"
                   "        <sequence format=\"r1\">\n          <spine>\n"
                   "            <asset-clip ref=\"r2\" name=\"Long take\" duration=\"240240/24000s\">\n"
                   "              <metadata><md key=\"com.apple.proapps.studio.scene\" value=\"12\"/></metadata>\n"
                   "            </asset-clip>\n"
                   "            <asset-clip ref=\"r3\" name=\"Pickup\" duration=\"240240/24000s\"/>\n"
                   "          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n"
                   "</fcpxml>\n")
            .arg(folder);
    };
    const auto xmeml = [](const QString& folder) {
        const QString url = "file://localhost" + QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
                   "  <bin>\n    <name>Day 1</name>\n    <children>\n"
                   "      <clip id=\"b roll\">\n        <name>B roll</name>\n        <duration>240</duration>\n"
                   "        <media>\n          <video>\n            <track>\n"
                   "              <clipitem id=\"b roll1\">\n                <name>B roll</name>\n"
                   "                <file id=\"b roll2\">\n                  <name>b roll 100%.mov</name>\n"
                   "                  <pathurl>%1/b%20roll%20100%25.mov</pathurl>\n                </file>\n"
                   "                <logginginfo><scene>7</scene><shottake>2</shottake></logginginfo>\n"
                   "              </clipitem>\n"
                   "              <clipitem id=\"c0041\">\n                <name>Pickup</name>\n"
                   "                <file id=\"c0042\">\n                  <name>C004.mov</name>\n"
                   "                  <pathurl>%1/C004.mov</pathurl>\n                </file>\n"
                   "              </clipitem>\n"
                   "            </track>\n          </video>\n        </media>\n      </clip>\n"
                   "    </children>\n  </bin>\n</xmeml>\n")
            .arg(url);
    };
    const struct {
        const char* format;
        const char* name;
        std::function<QString(const QString&)> text;
        const char* file;  // the one that is there
        const char* clipName;
        const char* custom;  // the logging column the document fills
        const char* value;
    } cases[] = {
        {"fcpxml", "FCPXML", fcpxml, "R23976_C003 long#1.mov", "Long take", "custom:Scene", "12"},
        {"xml7", "XML", xmeml, "b roll 100%.mov", "B roll", "custom:Take", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ImportFixture f({"a.jpg"});
        const QString path = f.env.makeFile(QStringLiteral("media/") + QString::fromUtf8(c.file));
        const QString doc = c.text(f.env.path("media"));
        BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                              f.env.makeFile("import.xml", doc.toUtf8()), c.format);
        EXPECT_EQ(f.store->status(),
                  QStringLiteral("Imported %1 — filled 0, added 1 offline row(s). Use Relink to link "
                                 "files. 1 row(s) online: their files are where the %1 file says.")
                      .arg(c.name));
        ASSERT_TRUE(f.settle());
        ASSERT_EQ(f.bin().rows().size(), 3);
        const BinRow& online = f.row(1);
        EXPECT_EQ(online.name, QString::fromUtf8(c.file));
        EXPECT_EQ(online.url, path);
        EXPECT_EQ(online.fields.title, "read " + QString::fromUtf8(c.file));  // what the file holds
        EXPECT_EQ(online.fields.clipName, QString::fromUtf8(c.clipName));
        EXPECT_EQ(online.value(c.custom), QString::fromUtf8(c.value));
        EXPECT_EQ(f.store->items().size(), 2);
        EXPECT_EQ(f.row(2).name, "C004.mov");
        EXPECT_TRUE(f.row(2).isOffline());
    }
}

// Media references as other pipelines write them, in documents written by hand after the formats'
// descriptions: relative URLs (from the document's folder), http: URLs and names with blanks
// around them, the file each names listed in the bin, only beside the document, or nowhere.
TEST(BinImport, RelativeRemoteAndPaddedReferencesFindTheirRows)
{
    // Each document with %1 for the reference.
    const QHash<QString, QString> documents = {
        {"fcpxml",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.9\">\n"
                        "  <resources>\n    <format id=\"r1\" frameDuration=\"1/25s\"/>\n"
                        "    <asset id=\"r2\" name=\"clip\" start=\"0s\" duration=\"250/25s\" hasVideo=\"1\" "
                        "format=\"r1\">\n      <media-rep kind=\"original-media\" src=\"%1\"/>\n    </asset>\n"
                        "  </resources>\n  <library>\n    <event name=\"ALE\">\n      <project name=\"ALE\">\n"
                        "        <sequence format=\"r1\">\n          <spine>\n"
                        "            <asset-clip ref=\"r2\" name=\"Take one\" duration=\"250/25s\">\n"
                        "              <metadata><md key=\"com.apple.proapps.studio.scene\" value=\"9\"/>"
                        "</metadata>\n            </asset-clip>\n"
                        "          </spine>\n        </sequence>\n      </project>\n    </event>\n"
                        "  </library>\n</fcpxml>\n")},
        {"xml7",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
                        "  <sequence>\n    <media>\n      <video>\n        <track>\n"
                        "          <clipitem id=\"c1\">\n            <name>Take one</name>\n"
                        "            <file id=\"f1\">\n              <pathurl>%1</pathurl>\n            </file>\n"
                        "            <logginginfo><scene>9</scene></logginginfo>\n          </clipitem>\n"
                        "        </track>\n      </video>\n    </media>\n  </sequence>\n</xmeml>\n")},
        {"ale", QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t25\n\nColumn\n"
                               "Name\tTracks\tStart\tEnd\tSource File\tScene\n\nData\n"
                               "Take one\tV\t01:00:00:00\t01:00:10:00\t%1\t9\n")},
    };
    enum Where { inBin, beside, nowhere };
    const struct {
        const char* format;
        const char* ref;   // the src, pathurl or Source File as written
        const char* file;  // the file it names, listed in the bin or made beside the document
        Where where;
        int filled, added, online;
        const char* passed;  // what the status adds on clips passed over
        const char* row;     // the row that takes the scene; "" when none does
    } cases[] = {
        // Each "xml" case is read as FCPXML and as FCP7 XML.
        {"xml", "R25_A001.mov", "R25_A001.mov", inBin, 1, 0, 0, "", "R25_A001.mov"},
        {"xml", "R25_A001.mov", "R25_A001.mov", beside, 0, 0, 1, "", "R25_A001.mov"},
        {"xml", "R25_A001.mov", "R25_A001.mov", nowhere, 0, 1, 0, "", "R25_A001.mov"},
        {"xml", "media/R25%20A002.mov", "media/R25 A002.mov", beside, 0, 0, 1, "", "R25 A002.mov"},
        {"xml", "media/R25%20A002.mov", "R25 A002.mov", nowhere, 0, 1, 0, "", "R25 A002.mov"},
        {"xml", "http://example.com/media/R25_A003.mov", "R25_A003.mov", inBin, 0, 0, 0,
         " Read 0 clip(s); passed over 1: 1 whose URL is not a local file.", ""},
        {"xml", "padded  .mov", "  padded  .mov", inBin, 1, 0, 0, "", "  padded  .mov"},
        {"xml", "file://localhost/elsewhere/padded%20%20.mov", "  padded  .mov", inBin, 1, 0, 0, "", "  padded  .mov"},
        {"xml", "  padded  .mov", "  padded  .mov", beside, 0, 0, 1, "", "  padded  .mov"},
        {"xml", "  padded  .mov", "  padded  .mov", nowhere, 0, 1, 0, "", "  padded  .mov"},
        // An ALE names files only: a file beside it is no more found than one nowhere.
        {"ale", "R25_A001.mov", "R25_A001.mov", inBin, 1, 0, 0, "", "R25_A001.mov"},
        {"ale", "R25_A001.mov", "R25_A001.mov", beside, 0, 1, 0, "", "R25_A001.mov"},
        {"ale", "media/R25 A002.mov", "R25 A002.mov", nowhere, 0, 1, 0, "", "R25 A002.mov"},
        {"ale", "http://example.com/media/R25_A003.mov", "R25_A003.mov", inBin, 1, 0, 0, "", "R25_A003.mov"},
        {"ale", "padded  .mov", "  padded  .mov", inBin, 1, 0, 0, "", "  padded  .mov"},
        {"ale", "  padded  .mov", "  padded  .mov", inBin, 1, 0, 0, "", "  padded  .mov"},
        {"ale", "  padded  .mov", "  padded  .mov", nowhere, 0, 1, 0, "", "  padded  .mov"},
    };
    const QHash<QString, QString> names = {{"fcpxml", "FCPXML"}, {"xml7", "XML"}, {"ale", "ALE"}};
    for (const auto& c : cases)
        for (const QString& format :
             QString::fromUtf8(c.format) == "xml" ? QStringList{"fcpxml", "xml7"} : QStringList{c.format}) {
            SCOPED_TRACE(format.toStdString() + " " + c.ref + " " + std::to_string(c.where));
            const QString file = QString::fromUtf8(c.file);
            ImportFixture f(c.where == inBin ? QStringList{"a.jpg", file} : QStringList{"a.jpg"});
            if (c.where == beside)
                f.env.makeFile("docs/" + file);
            const QString doc = documents[format].arg(QString::fromUtf8(c.ref));
            BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                                  f.env.makeFile("docs/import." + format, doc.toUtf8()), format);
            const QString name = names[format];
            QString status = importedStatus(false, name, c.filled, c.added);
            if (c.online > 0)
                status += QStringLiteral(" %1 row(s) online: their files are where the %2 file says.")
                              .arg(c.online)
                              .arg(name);
            EXPECT_EQ(f.store->status(), status + QString::fromUtf8(c.passed));
            ASSERT_TRUE(f.settle());
            QStringList scened;  // the rows that took the scene
            for (const BinRow& row : f.bin().rows())
                if (row.value("custom:Scene") == "9")
                    scened << row.name;
            EXPECT_EQ(scened, *c.row ? QStringList{QString::fromUtf8(c.row)} : QStringList());
            const qsizetype expectedRows = 1 + (c.where == inBin ? 1 : 0) + c.added + c.online;
            EXPECT_EQ(f.bin().rows().size(), expectedRows);
            if (c.where == beside && c.online > 0) {
                EXPECT_EQ(f.bin().rows().last().url, f.env.path("docs/" + file));
            }
        }
}

TEST(BinImport, AMergeIsOneUndoableEditKeptAsDraftsAcrossModes)
{
    ImportFixture f({"a.jpg", "c.mov"});
    const QList<BinRow> before = f.bin().rows();
    const qsizetype snapshots = f.bin().metaHistory().size();
    f.importBytes("File Name,Title,Scene\na.jpg,Sunset,1\nc.mov,Pier,2\nnew.mov,Gone,3\n");
    EXPECT_EQ(f.bin().metaHistory().size(), snapshots + 1);
    EXPECT_EQ(f.store->unsavedMetaItems(), 2);
    EXPECT_EQ(f.draft(f.items[0].id).caption, "Sunset");

    f.bin().onDisappear();
    f.bin().onAppear();
    EXPECT_EQ(f.column("title"), (QStringList{"Sunset", "Pier", "Gone"}));
    EXPECT_EQ(f.column("custom:Scene"), (QStringList{"1", "2", "3"}));

    f.bin().undoMetaEdit();
    EXPECT_EQ(f.bin().rows(), before);
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    EXPECT_EQ(f.draft(f.items[1].id), before[1].fields);
}

// ---- files of one name in several folders ----

// A clip as a document gives it: its file relative to the test folder (or, where it starts with
// "/", a path on another volume) and its values.
struct Clip {
    QString file;
    QString clipName;
    QString scene;
};

QString fileUrl(const QString& path, bool localhost = false)
{
    return QStringLiteral("file://") + (localhost ? QStringLiteral("localhost") : QString())
         + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// FCPXML as its documentation gives it: 1.8 names the file in the asset's src, 1.9 and later in
// a media-rep.
QString fcpxmlOf(const QString& version, const QList<Clip>& clips, const QString& root)
{
    QString assets, spine;
    for (int i = 0; i < clips.size(); ++i) {
        const QString id = QStringLiteral("r%1").arg(i + 2);
        const QString path = clips[i].file.startsWith('/') ? clips[i].file : root + '/' + clips[i].file;
        if (version == "1.8")
            assets += QStringLiteral("    <asset id=\"%1\" name=\"%2\" src=\"%3\" start=\"0s\" duration=\"250/25s\" "
                                     "hasVideo=\"1\" format=\"r1\"/>\n")
                          .arg(id, PathText::withoutExtension(PathText::lastComponent(path)), fileUrl(path));
        else
            assets += QStringLiteral(
                          "    <asset id=\"%1\" name=\"%2\" start=\"0s\" duration=\"250/25s\" hasVideo=\"1\" "
                          "format=\"r1\">\n      <media-rep kind=\"original-media\" src=\"%3\"/>\n"
                          "    </asset>\n")
                          .arg(id, PathText::withoutExtension(PathText::lastComponent(path)), fileUrl(path));
        spine += QStringLiteral("            <asset-clip ref=\"%1\" name=\"%2\" duration=\"250/25s\">\n"
                                "              <metadata><md key=\"com.apple.proapps.studio.scene\" value=\"%3\"/>"
                                "</metadata>\n            </asset-clip>\n")
                     .arg(id, clips[i].clipName, clips[i].scene);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"%1\">\n"
                          "  <resources>\n    <format id=\"r1\" frameDuration=\"1/25s\" width=\"1920\" "
                          "height=\"1080\"/>\n%2  </resources>\n  <library>\n    <event name=\"Day 1\">\n"
                          "      <project name=\"Cards\">\n        <sequence format=\"r1\">\n          <spine>\n"
                          "%3          </spine>\n        </sequence>\n      </project>\n    </event>\n"
                          "  </library>\n</fcpxml>\n")
        .arg(version, assets, spine);
}

// FCP7 XML (xmeml): a clip item per clip, each with a file element of its own.
QString xmemlOf(const QList<Clip>& clips, const QString& root)
{
    QString items;
    for (int i = 0; i < clips.size(); ++i) {
        const QString path = clips[i].file.startsWith('/') ? clips[i].file : root + '/' + clips[i].file;
        items += QStringLiteral("          <clipitem id=\"item-%1\">\n            <name>%2</name>\n"
                                "            <file id=\"file-%1\">\n              <name>%3</name>\n"
                                "              <pathurl>%4</pathurl>\n            </file>\n"
                                "            <logginginfo><scene>%5</scene></logginginfo>\n"
                                "          </clipitem>\n")
                     .arg(QString::number(i + 1), clips[i].clipName, PathText::lastComponent(path), fileUrl(path, true),
                          clips[i].scene);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
                          "  <sequence id=\"cards\">\n    <name>Cards</name>\n    <media>\n      <video>\n"
                          "        <track>\n%1        </track>\n      </video>\n    </media>\n  </sequence>\n"
                          "</xmeml>\n")
        .arg(items);
}

// A spreadsheet with the bin's path column, quoted as RFC 4180 quotes a cell.
QString csvOf(const QList<Clip>& clips, const QString& root)
{
    QString out = QStringLiteral("File Name,Clip Name,Scene,Source Path\r\n");
    for (const Clip& c : clips) {
        const QString path = c.file.startsWith('/') ? c.file : root + '/' + c.file;
        out += QStringLiteral("%1,\"%2\",%3,\"%4\"\r\n").arg(PathText::lastComponent(path), c.clipName, c.scene, path);
    }
    return out;
}

// Logs as three tools write them: Avid gives the folder in Source Path (with its closing
// separator) and the name in Source File; others give the file's own path in Source Path, or a
// file URL in Source File and no Source Path.
enum class AleStyle { folder, filePath, url };

QString aleOf(AleStyle style, const QList<Clip>& clips, const QString& root)
{
    QString out = QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nAUDIO_FORMAT\t48khz\nFPS\t25\n\n"
                                 "Column\nName\tTracks\tStart\tEnd\tSource File\tScene%1\n\nData\n")
                      .arg(style == AleStyle::url ? "" : "\tSource Path");
    for (const Clip& c : clips) {
        const QString path = c.file.startsWith('/') ? c.file : root + '/' + c.file;
        const QString name = PathText::lastComponent(path);
        const QString sourceFile = style == AleStyle::url ? fileUrl(path) : name;
        const QString sourcePath = style == AleStyle::folder   ? "\t" + PathText::parent(path) + '/'
                                 : style == AleStyle::filePath ? "\t" + path
                                                               : QString();
        out += QStringLiteral("%1\tV\t01:00:00:00\t01:00:10:00\t%2\t%3%4\n")
                   .arg(c.clipName, sourceFile, c.scene, sourcePath);
    }
    return out;
}

struct Document {
    const char* what;
    const char* format;
    const char* name;
    std::function<QString(const QList<Clip>&, const QString&)> text;
};

const QList<Document>& documentsWithPaths()
{
    static const QList<Document> documents = {
        {"FCPXML 1.8", "fcpxml", "FCPXML",
         [](const QList<Clip>& c, const QString& r) { return fcpxmlOf("1.8", c, r); }},
        {"FCPXML 1.9", "fcpxml", "FCPXML",
         [](const QList<Clip>& c, const QString& r) { return fcpxmlOf("1.9", c, r); }},
        {"FCPXML 1.10", "fcpxml", "FCPXML",
         [](const QList<Clip>& c, const QString& r) { return fcpxmlOf("1.10", c, r); }},
        {"FCP7 XML", "xml7", "XML", xmemlOf},
        {"CSV with paths", "csv", "CSV", csvOf},
        {"ALE with the folder in Source Path", "ale", "ALE",
         [](const QList<Clip>& c, const QString& r) { return aleOf(AleStyle::folder, c, r); }},
        {"ALE with the file's path in Source Path", "ale", "ALE",
         [](const QList<Clip>& c, const QString& r) { return aleOf(AleStyle::filePath, c, r); }},
        {"ALE with a file URL in Source File", "ale", "ALE",
         [](const QList<Clip>& c, const QString& r) { return aleOf(AleStyle::url, c, r); }},
    };
    return documents;
}

QString onlineStatus(bool zh, const QString& name, int online)
{
    if (online == 0)
        return {};
    return zh ? QString::fromUtf8("%1 行已在线：文件位于 %2 文件所写的位置。").arg(online).arg(name)
              : QStringLiteral(" %1 row(s) online: their files are where the %2 file says.").arg(online).arg(name);
}

// Cards restart their numbering: each clip's values go to its own file's row, into an empty bin
// and into one that holds some of the files, and a file the bin lacks is listed, never merged
// into the row of another file of its name.
TEST(BinImport, FilesOfOneNameInSeveralFoldersEachTakeTheirOwnClip)
{
    const QList<Clip> all = {
        {"A001.mov", "Clip A one", "1"},
        {"sub/A001.mov", "Clip A sub", "2"},
        {"cards/CARD1/C0001.MP4", "Card one", "3"},
        {"cards/CARD2/C0001.MP4", "Card two", "4"},
        {"cards/CARD3/C0001.MP4", "Card three", "5"},
        {"B002.mov", "B two", "6"},
    };
    const QList<Clip> others = {all[1], all[3]};  // the files of the names the bin holds elsewhere
    const struct {
        const char* what;
        QStringList inBin;
        QList<Clip> clips;
        int filled;
    } cases[] = {
        {"into an empty bin", {}, all, 0},
        {"into a bin holding some", {"A001.mov", "cards/CARD1/C0001.MP4"}, all, 2},
        {"only the others of the names", {"A001.mov", "cards/CARD1/C0001.MP4"}, others, 0},
        {"into a bin holding all",
         {"B002.mov", "cards/CARD3/C0001.MP4", "cards/CARD2/C0001.MP4", "cards/CARD1/C0001.MP4", "sub/A001.mov",
          "A001.mov"},
         all,
         6},
    };
    for (const Document& doc : documentsWithPaths())
        for (const auto& c : cases)
            for (const bool zh : {false, true}) {
                SCOPED_TRACE(std::string(doc.what) + " " + c.what + (zh ? " zh" : ""));
                ImportFixture f(c.inBin);
                f.store->setLangZh(zh);
                for (const Clip& clip : all)
                    f.env.makeFile(clip.file);
                const QString text = doc.text(c.clips, f.env.path());
                BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                                      f.env.makeFile(QStringLiteral("docs/import.") + doc.format, text.toUtf8()),
                                      QString::fromUtf8(doc.format));
                const int online = int(c.clips.size()) - c.filled;
                EXPECT_EQ(f.store->status(),
                          importedStatus(zh, doc.name, c.filled, 0) + onlineStatus(zh, doc.name, online));
                ASSERT_TRUE(f.settle());
                const qsizetype rows = c.inBin.size() + online;
                ASSERT_EQ(f.bin().rows().size(), rows);
                EXPECT_EQ(f.store->items().size(), rows);
                for (const Clip& clip : all) {
                    const QString path = f.env.path(clip.file);
                    const auto row = std::find_if(f.bin().rows().cbegin(), f.bin().rows().cend(),
                                                  [&path](const BinRow& r) { return r.url == path; });
                    const bool named = std::any_of(c.clips.cbegin(), c.clips.cend(),
                                                   [&clip](const Clip& d) { return d.file == clip.file; });
                    if (!named) {
                        EXPECT_EQ(row != f.bin().rows().cend(), c.inBin.contains(clip.file)) << clip.file.toStdString();
                        if (row != f.bin().rows().cend()) {
                            EXPECT_EQ(row->fields.clipName, "") << clip.file.toStdString();
                            EXPECT_EQ(row->value("custom:Scene"), "") << clip.file.toStdString();
                        }
                        continue;
                    }
                    ASSERT_NE(row, f.bin().rows().cend()) << clip.file.toStdString();
                    EXPECT_EQ(row->fields.clipName, clip.clipName) << clip.file.toStdString();
                    EXPECT_EQ(row->value("custom:Scene"), clip.scene) << clip.file.toStdString();
                }
            }
}

// A name that several rows share is filled by the path the document gives, or where its folders
// end the same way (the media on another volume); where nothing tells the rows apart none is
// filled, and the status names them. A document of names alone (ALE, CSV) settles nothing.
TEST(BinImport, ANameNoPathSettlesIsFilledInNoneAndSaid)
{
    const QStringList cards = {"cards/CARD1/C0001.MP4", "cards/CARD2/C0001.MP4", "cards/CARD3/C0001.MP4"};
    const QString ale = QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t25\n\nColumn\n"
                                       "Name\tSource File\tScene\n\nData\nCard\tC0001.MP4\t7\nLead\tA001.mov\t8\n");
    const QString csv = QStringLiteral("File Name,Scene\nC0001.MP4,7\nA001.mov,8\n");
    const QString elsewhere =
        fcpxmlOf("1.10", {{"/Volumes/SHOOT/C0001.MP4", "Card", "7"}, {"/Volumes/SHOOT/A001.mov", "Lead", "8"}}, "");
    const QString otherVolume =
        fcpxmlOf("1.10",
                 {{"/Volumes/SHOOT/cards/CARD2/C0001.MP4", "Card", "7"}, {"/Volumes/SHOOT/A001.mov", "Lead", "8"}}, "");
    const struct {
        const char* format;
        const char* name;
        QString text;
        const char* filledCard;  // the card whose row takes scene 7; "" for none
    } cases[] = {
        {"ale", "ALE", ale, ""},
        {"csv", "CSV", csv, ""},
        {"fcpxml", "FCPXML", elsewhere, ""},
        {"fcpxml", "FCPXML", otherVolume, "cards/CARD2/C0001.MP4"},
    };
    for (const auto& c : cases)
        for (const bool zh : {false, true}) {
            SCOPED_TRACE(std::string(c.format) + " " + c.filledCard + (zh ? " zh" : ""));
            ImportFixture f(cards + QStringList{"A001.mov"});
            f.store->setLangZh(zh);
            f.importBytes(c.text.toUtf8(), c.format);
            const bool settled = *c.filledCard != '\0';
            QString status = importedStatus(zh, c.name, settled ? 2 : 1, 0);
            if (!settled) {
                QStringList paths;
                for (const QString& card : cards)
                    paths << f.env.path(card);
                status += zh ? QString::fromUtf8("未填充名为 C0001.MP4 的 3 行（%1）：文件中没有能区分它们的路径。")
                                   .arg(paths.join(QString::fromUtf8("、")))
                             : QStringLiteral(" Filled none of the 3 rows named C0001.MP4 (%1): no path in the file "
                                              "tells them apart.")
                                   .arg(paths.join(", "));
            }
            EXPECT_EQ(f.store->status(), status);
            EXPECT_EQ(f.column("custom:Scene"),
                      (QStringList{c.filledCard == cards[0] ? "7" : "", c.filledCard == cards[1] ? "7" : "",
                                   c.filledCard == cards[2] ? "7" : "", "8"}));
            EXPECT_EQ(f.bin().rows().size(), 4);
        }
}

// "sub/../lead.mov" in an absolute URL is the file lead.mov beside sub, there and listed, as a URL
// resolver reads it, whether or not a folder sub is there.
TEST(BinImport, DotSegmentsInAbsoluteUrlsAreResolved)
{
    for (const char* format : {"fcpxml", "xml7"}) {
        SCOPED_TRACE(format);
        ImportFixture f(QStringList{});
        const QString lead = f.env.makeFile("media/lead.mov");  // and no folder sub: the path is resolved by its text
        const QList<Clip> clips = {{"media/sub/../lead.mov", "Lead", "3"}};
        const QString text = QString::fromUtf8(format) == "xml7" ? xmemlOf(clips, f.env.path())
                                                                 : fcpxmlOf("1.10", clips, f.env.path());
        f.importBytes(text.toUtf8(), format);
        ASSERT_TRUE(f.settle());
        ASSERT_EQ(f.bin().rows().size(), 1);
        EXPECT_EQ(f.row(0).url, lead);
        EXPECT_EQ(f.row(0).value("custom:Scene"), "3");
    }
}

// A log another tool rewrote with Source File first: the line starts with the blanks of the name.
TEST(BinImport, ANameThatBeginsWithBlanksComesBackFromALogThatStartsWithIt)
{
    ImportFixture f({"  padded  .mov", "padded.mov"});
    f.importBytes("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t25\n\nColumn\n"
                  "Source File\tName\tTracks\tStart\tEnd\tScene\n\nData\n"
                  "  padded  .mov\t  padded  .mov\tV\t01:00:00:00\t01:00:10:00\t9\n",
                  "ale");
    EXPECT_EQ(f.store->status(), importedStatus(false, "ALE", 1, 0));
    EXPECT_EQ(f.column("custom:Scene"), (QStringList{"9", ""}));
}

// The rows' names, each with the scene it holds and whether it is online, in a stable order: what
// an import must leave whatever the order of the document's lines.
QStringList sceneRows(const BinController& bin, const QString& root)
{
    QStringList out;
    for (const BinRow& r : bin.rows())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.name, r.value("custom:Scene"), r.isOffline() ? "offline" : "online",
                        r.url.value_or(QString()).remove(root));
    out.sort();
    return out;
}

QString keptNote(bool zh, const QString& name, int clips)
{
    return zh
             ? QString::fromUtf8("名为 %2 的 %1 个片段各自放入新的离线行：文件中没有能说明哪一个是表中已有文件的路径。")
                   .arg(clips)
                   .arg(name)
             : QStringLiteral(" Kept the %1 clips named %2 in offline rows of their own: no path in the file tells "
                              "which of them is the file the bin holds.")
                   .arg(clips)
                   .arg(name);
}

// A log of names alone that names one file several times (three cards' C0001.MP4, two A001.mov):
// no clip is written into a row another clip claims as much, none overwrites another; each
// is kept in an offline row of its own and said, and the lines' order changes nothing.
TEST(BinImport, ANameTheDocumentRepeatsKeepsEveryClipInARowOfItsOwn)
{
    const QStringList lines = {"Card one\tC0001.MP4\tS1", "Card two\tC0001.MP4\tS2", "Card three\tC0001.MP4\tS3",
                               "Lead\tA001.mov\tS4",      "Sub\tA001.mov\tS5",       "Other\tB002.mov\tS6"};
    const QStringList cards = {"cards/CARD1/C0001.MP4", "cards/CARD2/C0001.MP4", "cards/CARD3/C0001.MP4"};
    const struct {
        const char* what;
        QStringList inBin;
        int filled, added;
        QStringList kept;  // the names said to be kept, with their clips
    } cases[] = {
        {"into an empty bin", {}, 0, 6, {}},
        {"into a bin holding card one", {cards[0]}, 0, 6, {"C0001.MP4"}},
        {"into a bin holding all",
         cards + QStringList{"A001.mov", "sub/A001.mov", "B002.mov"},
         1,
         5,
         {"C0001.MP4", "A001.mov"}},
    };
    for (const auto& c : cases)
        for (const bool zh : {false, true}) {
            QStringList first;
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (zh ? " zh" : "") + (reversed ? " reversed" : ""));
                ImportFixture f(c.inBin);
                f.store->setLangZh(zh);
                QStringList data = lines;
                if (reversed)
                    std::reverse(data.begin(), data.end());
                f.importBytes(("Heading\nFIELD_DELIM\tTABS\nFPS\t25\n\nColumn\nName\tSource File\tScene\n\nData\n"
                               + data.join('\n') + '\n')
                                  .toUtf8(),
                              "ale");
                QString status = importedStatus(zh, "ALE", c.filled, c.added);
                for (const QString& name : c.kept)
                    status += keptNote(zh, name, name == "C0001.MP4" ? 3 : 2);
                if (reversed) {
                    // The notes follow the document's order.
                    status = importedStatus(zh, "ALE", c.filled, c.added);
                    for (auto it = c.kept.crbegin(); it != c.kept.crend(); ++it)
                        status += keptNote(zh, *it, *it == "C0001.MP4" ? 3 : 2);
                }
                EXPECT_EQ(f.store->status(), status);
                ASSERT_TRUE(f.settle());
                ASSERT_EQ(f.bin().rows().size(), c.inBin.size() + c.added);
                // Each scene in one row, and none in a row the bin held but B002.mov's.
                QStringList scenes = f.column("custom:Scene");
                for (int i = 0; i < c.inBin.size(); ++i)
                    EXPECT_EQ(scenes[i], f.row(i).name == "B002.mov" ? "S6" : "") << f.row(i).name.toStdString();
                scenes.removeAll("");
                scenes.sort();
                EXPECT_EQ(scenes, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
                if (reversed)
                    EXPECT_EQ(sceneRows(f.bin(), f.env.path()), first);
                else
                    first = sceneRows(f.bin(), f.env.path());
            }
        }
}

// The document's media on a volume this computer lacks, the bin holding both A001.mov: the one
// whose folders the path ends in takes its clip, the other the one left, whatever the order, and
// the status says nothing untrue.
TEST(BinImport, TheWholeDocumentIsSettledBeforeAnyRowIsFilled)
{
    const Clip top{"/Volumes/X/A001.mov", "Top", "1"};
    const Clip sub{"/Volumes/X/sub/A001.mov", "Sub", "2"};
    for (const Document& doc : documentsWithPaths())
        for (const QList<Clip>& clips : {QList<Clip>{top, sub}, QList<Clip>{sub, top}}) {
            SCOPED_TRACE(std::string(doc.what) + " " + clips.front().clipName.toStdString());
            ImportFixture f({"media/A001.mov", "media/sub/A001.mov"});
            f.importBytes(doc.text(clips, f.env.path()).toUtf8(), doc.format);
            EXPECT_EQ(f.store->status(), importedStatus(false, doc.name, 2, 0));
            EXPECT_EQ(f.column("custom:Scene"), (QStringList{"1", "2"}));
            EXPECT_EQ(f.column("clipname"), (QStringList{"Top", "Sub"}));
        }
}

// A name written decomposed, as Mac tools write it, is the file whose name is composed on disk,
// and the other way round; each string stays as written.
TEST(BinImport, NamesInEitherUnicodeFormAreOneFile)
{
    const QString nfc = QString::fromUtf8("Caf\u00e9.mov");
    const QString nfd = QString::fromUtf8("Cafe\u0301.mov");
    for (const auto& [onDisk, inDocument] : {std::pair{nfc, nfd}, std::pair{nfd, nfc}}) {
        const std::string trace = onDisk == nfc ? "file composed" : "file decomposed";
        const QList<std::pair<const char*, QByteArray>> documents = {
            {"csv", ("File Name,Scene\n" + inDocument + ",7\n").toUtf8()},
            {"ale", ("Column\nName\tSource File\tScene\n\nData\nc\t" + inDocument + "\t7\n").toUtf8()},
        };
        for (const auto& [format, bytes] : documents) {
            SCOPED_TRACE(trace + " " + format);
            ImportFixture f({onDisk});
            f.importBytes(bytes, format);
            EXPECT_EQ(f.store->status(), importedStatus(false, QString::fromLatin1(format).toUpper(), 1, 0));
            ASSERT_EQ(f.bin().rows().size(), 1);
            EXPECT_EQ(f.row(0).name, onDisk);
            EXPECT_EQ(f.row(0).value("custom:Scene"), "7");
        }
        {
            SCOPED_TRACE(trace + " fcpxml");
            ImportFixture f({"media/" + onDisk});
            f.importBytes(fcpxmlOf("1.10", {{"media/" + inDocument, "Cafe", "7"}}, f.env.path()).toUtf8(), "fcpxml");
            EXPECT_EQ(f.store->status(), importedStatus(false, "FCPXML", 1, 0));
            ASSERT_EQ(f.bin().rows().size(), 1);
            EXPECT_EQ(f.row(0).value("custom:Scene"), "7");
        }
        {
            SCOPED_TRACE(trace + " fcpxml into an empty bin");
            ImportFixture f(QStringList{});
            const QString file = f.env.makeFile("media/" + onDisk);
            f.importBytes(fcpxmlOf("1.10", {{"media/" + inDocument, "Cafe", "7"}}, f.env.path()).toUtf8(), "fcpxml");
            ASSERT_TRUE(f.settle());
            ASSERT_EQ(f.bin().rows().size(), 1);
            EXPECT_EQ(f.row(0).url, file);
            EXPECT_EQ(f.row(0).value("custom:Scene"), "7");
        }
        {
            // The offline row keeps the name as written, and the file listed later is its file.
            SCOPED_TRACE(trace + " row sync");
            ImportFixture f(QStringList{});
            f.importBytes(("File Name,Scene\n" + inDocument + ",7\n").toUtf8());
            ASSERT_EQ(f.bin().rows().size(), 1);
            EXPECT_EQ(f.row(0).name, inDocument);
            f.list({onDisk});
            ASSERT_TRUE(f.settle());
            ASSERT_EQ(f.bin().rows().size(), 1);
            EXPECT_FALSE(f.row(0).isOffline());
            EXPECT_EQ(f.row(0).value("custom:Scene"), "7");
        }
    }
}

// Source Path cells say where files are; they are no values to write. An online row's path is its
// file's; an offline row remembers the path resolved, and only a path that names its file.
TEST(BinImport, SourcePathCellsNeverOverwriteWhereARowsFileIs)
{
    ImportFixture f({"media/lead.mov"});
    const QString onlinePath = f.row(0).value("custom:Source Path");
    const QString elsewhere = f.env.path("elsewhere");
    f.importBytes(("File Name,Scene,Source Path\nlead.mov,1," + elsewhere + "/lead.mov\nC0001.MP4,2," + elsewhere
                   + "/CARD1/sub/../C0001.MP4\nB002.mov,3,\n")
                      .toUtf8());
    EXPECT_EQ(f.store->status(), importedStatus(false, "CSV", 1, 2));
    ASSERT_EQ(f.bin().rows().size(), 3);
    EXPECT_EQ(f.row(0).value("custom:Source Path"), onlinePath);
    EXPECT_EQ(f.row(1).value("custom:Source Path"), elsewhere + "/CARD1/C0001.MP4");
    EXPECT_EQ(f.row(2).value("custom:Source Path"), "");

    // The card's file is there now, not listed: an empty cell keeps the row on it, and another
    // card's file of that name gets a row of its own. b002.MOV names another file than B002.mov:
    // its clip fills the row, its path is not the row's.
    f.env.makeFile("elsewhere/CARD1/C0001.MP4");
    const QString card2 = f.env.makeFile("elsewhere/CARD2/C0001.MP4");
    f.importBytes(("File Name,Scene,Source Path\nc0001.mp4,m0,\nC0001.MP4,m1," + card2 + "\nb002.MOV,4," + elsewhere
                   + "/b002.MOV\n")
                      .toUtf8());
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.bin().rows().size(), 4);
    EXPECT_EQ(f.row(1).value("custom:Source Path"), elsewhere + "/CARD1/C0001.MP4");
    EXPECT_EQ(f.row(1).value("custom:Scene"), "m0");
    EXPECT_EQ(f.row(2).value("custom:Source Path"), "");
    EXPECT_EQ(f.row(2).value("custom:Scene"), "4");
    EXPECT_EQ(f.row(3).url, card2);
    EXPECT_EQ(f.row(3).value("custom:Scene"), "m1");

    // Card one's file, listed, comes into the row that remembers it.
    f.store->intake().addURLs({elsewhere + "/CARD1/C0001.MP4"});
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.bin().rows().size(), 4);
    EXPECT_EQ(f.row(1).url, elsewhere + "/CARD1/C0001.MP4");
    EXPECT_EQ(f.row(1).value("custom:Scene"), "m0");
}

// OpenTimelineIO's own ALE sample: four clips in one folder, as Avid logs them.
TEST(BinImport, AnAvidLogWithTheFolderInSourcePathGivesEveryClipItsRow)
{
    ImportFixture f(QStringList{});
    f.importBytes(kOtioSampleAle, "ale");
    EXPECT_EQ(f.store->status(), importedStatus(false, "ALE", 0, 4));
    QStringList paths;
    for (const BinRow& r : f.bin().rows())
        paths << r.value("custom:Source Path");
    const QStringList names = {"test_017056.aaf", "test_017057.aaf", "test_017058.aaf", "output.aaf"};
    EXPECT_EQ(f.column("name"), names);
    EXPECT_EQ(f.column("clipname"), (QStringList{"test_017056", "test_017057", "test_017058", "Something"}));
    QStringList expected;
    for (const QString& n : names)
        expected << "/Users/zzz/Desktop/" + n;
    EXPECT_EQ(paths, expected);
}

// Our own ALE names each card's folder, so the log comes back into the rows it came from; a log
// of file URLs as OpenTimelineIO writes them names each file by its decoded path.
TEST(BinImport, LogsThatGiveFoldersOrUrlsComeBackIntoTheirOwnRows)
{
    const QStringList cards = {"cards/CARD1/C0001.MP4", "cards/CARD2/C0001.MP4", "cards/CARD3/C0001.MP4"};
    ImportFixture out(cards);
    for (int i = 0; i < cards.size(); ++i)
        out.bin().commitFieldEdit(QStringLiteral("S%1").arg(i + 1), out.items[i].id, "custom:Scene");
    QString ownLog = BinExport::render(out.bin().rows(), "ale").text;
    {
        SCOPED_TRACE("our own ALE");
        ImportFixture f(cards);
        f.importBytes(ownLog.replace(out.env.path(), f.env.path()).toUtf8(), "ale");
        EXPECT_EQ(f.store->status(), importedStatus(false, "ALE", 3, 0));
        EXPECT_EQ(f.column("custom:Scene"), (QStringList{"S1", "S2", "S3"}));
    }
    const QStringList names = {"my clip 01.mov", QString::fromUtf8("镜头一.mov"), "PAD_R.mov "};
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "URLs zh" : "URLs");
        ImportFixture f(names);
        f.store->setLangZh(zh);
        QString log = "Column\nName\tSource File\tScene\n\nData\n";
        for (int i = 0; i < names.size(); ++i)
            log += QStringLiteral("c%1\t%2\t%1\n").arg(QString::number(i), fileUrl(f.env.path(names[i])));
        f.importBytes(log.toUtf8(), "ale");
        EXPECT_EQ(f.store->status(), importedStatus(zh, "ALE", 3, 0));
        EXPECT_EQ(f.column("custom:Scene"), (QStringList{"0", "1", "2"}));
        EXPECT_EQ(f.bin().rows().size(), 3);
    }
}

}  // namespace
