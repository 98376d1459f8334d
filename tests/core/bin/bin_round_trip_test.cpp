/*
 * Checks that each export of the bin reads back through BinImport without changing the bin. A
 * RoundTripFixture lists ten files, sets seventeen custom columns and fills most rows with values
 * chosen to stress the writers. readFacts then adds per-video technical entries, and
 * hideTechnicalColumns can take those columns off view. Each test renders the bin with
 * BinExport::render and writes the text to a file. It then imports that file into the same bin or
 * a fresh one and compares the status line, the column list, every shown cell and every held
 * custom entry with what was there before, so any value on which writer and reader disagree shows
 * as a difference.
 */
#include "bin/bin_columns.h"
#include "bin/bin_export.h"
#include "bin/bin_import.h"
#include "bin_support.h"
#include "interchange/csv_format.h"

#include <gtest/gtest.h>

namespace {

// Six of these are videos (indices 0 to 4 and 9). The two images, the PDF and "notes" give the CSV
// its other four rows, which is why CSV reads back 10 rows and the other formats 6.
const QStringList kNames = {"a001.mov",  "b002.mov", "c003.mp4", "d004.mov", "e005.mov",
                            "photo.jpg", "scan.png", "doc.pdf",  "notes",    "f006.mp4"};

// Ten files of every kind, with values that exercise the writers' fall-backs, quoting, line
// breaks, Chinese text, NTSC rates and durations that fall on a half.
struct RoundTripFixture : BinFixture {
    // Rows are edited only after the bin has appeared and settled, so editRows works by index on
    // the ten listed rows. Row 8 ("notes") keeps only what listing gave it.
    RoundTripFixture()
    {
        list(kNames);
        bin().onAppear();
        settle();
        // This list is the column order the bin shows. The tests compare customCols() before and
        // after each import, so an import that added or reordered a column fails.
        bin().setCustomCols({"Format", "Scene", "Take", "Camera Roll", "Sound Roll", "Lab Roll", "Tape", "Comments",
                             "Description", "Circle", "Start TC", "Frame Rate", "Resolution", "Log Note", "Good",
                             "Reel", "Mood"});
        // The lambda edits the rows in place and returns the indices of the rows it changed; here
        // it returns every index.
        bin().editRows([](QList<BinRow>& rows) {
            // set hands one row's fields to its own lambda below, through the captured reference
            // to the list.
            auto set = [&rows](int i, const std::function<void(MetaFields&)>& change) { change(rows[i].fields); };
            set(0, [](MetaFields& f) {
                f.clipName = "A001 hero";
                // At the NTSC rate 24000/1001 that 23.976 stands for, 125.125 s is exactly 3000
                // frames.
                f.fps = 23.976;
                f.durSec = 125.125;
                f.vidW = 1920;
                f.vidH = 1080;
                // A comma inside the value, which a CSV writer has to quote.
                f.keywords = "harbour, dawn";
                f.custom.insert("Scene", "12");
                f.custom.insert("Take", "3");
                f.custom.insert("Camera Roll", "A001");
                f.custom.insert("Sound Roll", "S01");
                f.custom.insert("Circle", "yes");
                f.custom.insert("Comments", "good take");
                // readFacts gives row 0 no facts, so these typed Start TC and Frame Rate values
                // are never replaced by read ones.
                f.custom.insert("Start TC", "01:00:00:00");
                f.custom.insert("Tape", "T1");
                f.custom.insert("Frame Rate", "23.976 fps");
            });
            set(1, [](MetaFields& f) {  // named by its title; Comments and Description from its description
                f.clipName.clear();
                f.title = "Bay";
                f.desc = "sunset over the bay";
                // At 30000/1001 fps, 10.01 s is exactly 300 frames.
                f.fps = 29.97;
                f.durSec = 10.01;
            });
            set(2, [](MetaFields& f) {  // named by its file; no rate and no length
                f.title.clear();
                // Quotes and a comma in one value: a CSV writer must double the quotes and quote
                // the whole field.
                f.custom.insert("Description", "said \"hi\", twice");
                // The '×' is a non-ASCII character, so the writers' encoding is exercised here as
                // well as by the Chinese rows.
                f.custom.insert("Resolution", "3840×2160");
                f.custom.insert("Lab Roll", "L1");
            });
            set(3, [](MetaFields& f) {
                f.clipName = "镜头四";
                f.fps = 50;
                // 3.333 s at 50 fps is 166.65 frames, a length that falls between frames.
                f.durSec = 3.333;
                f.date = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5));
                f.custom.insert("Scene", "场景一");
                f.custom.insert("Take", "条二");
            });
            set(4, [](MetaFields& f) {
                f.fps = 59.94;
                // 0.125 s at 60000/1001 fps is about 7.49 frames, a clip shorter than a second.
                f.durSec = 0.125;
                // An embedded line break, which must survive in each format's quoting.
                f.custom.insert("Log Note", "line one\nline two");
                f.custom.insert("Good", "1");
                f.custom.insert("Reel", "R9");
                // An entry that is present but empty. entries() compares whole maps, so an import
                // must keep it present rather than drop it.
                f.custom.insert("Comments", "");
            });
            set(5, [](MetaFields& f) {
                f.caption = "Harbour, at dawn";
                f.byline = "Ada";
                f.copyright = "© 2024";
                f.city = "Kiel";
                f.country = "Germany";
                // The position holds a comma, like the keywords.
                f.gps = "54.323300, 10.122800";
                f.keywords = "sea";
                f.date = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
            });
            set(6, [](MetaFields& f) { f.caption = "first line\nsecond \"line\""; });
            set(7, [](MetaFields& f) {
                f.title = "Report";
                f.author = "Bo";
                f.subject = "Budget";
                f.keywords = "q1, q2";
            });
            set(9, [](MetaFields& f) {
                f.fps = 25;
                // 7.5 s at 25 fps is 187.5 frames, a length that falls on a half frame.
                f.durSec = 7.5;
                f.custom.insert("Mood", "calm");
                // "0" here beside row 0's "yes": the same column holds differing forms of a flag.
                f.custom.insert("Circle", "0");
            });
            // Every index is returned, so all ten rows count as changed, including the untouched
            // row 8.
            QList<int> all;
            for (int i = 0; i < rows.size(); ++i)
                all.append(i);
            return all;
        });
    }
    // Shortcut to the controller held by the fixture's store.
    BinController& bin() { return store->bin(); }

    // What reading the videos gives beyond the bin's own fields, in the language of the moment:
    // technical facts (not every file has every one) and a logging entry some cameras record.
    void readFacts(bool zh)
    {
        // The language is set first because two fact values are chosen by it; the test's export,
        // import and expected status then use that same language.
        store->setLangZh(zh);
        bin().editRows([zh](QList<BinRow>& rows) {
            const QList<QPair<QString, QString>> facts = {
                {"Codec", "H.264"},
                {"Video Bit Depth", "10-bit"},
                {"Scan", zh ? "逐行" : "Progressive"},
                {"Data Rate", "45.2 Mb/s"},
                {"Duration TC", "00:02:05:03"},
                {"Start TC", "00:59:59;28"},
                {"Frame Rate", "29.97 fps"},
                {"Audio Codec", "AAC"},
                {"Audio SR", "48 kHz"},
                {"Audio Channels", zh ? "2 (立体声)" : "2 (Stereo)"},
                {"Camera", "Cam, \"B\""},
            };
            // Row 0, also a video, gets none of these facts.
            const QList<int> videos = {1, 2, 3, 4, 9};
            // The n-th video gets the first 11 − n facts: row 1 gets all eleven, row 2 ten (no
            // Camera), and so on down to row 9 with seven, ending at Frame Rate. The files
            // therefore hold differing subsets.
            for (int n = 0; n < videos.size(); ++n)
                for (int i = 0; i < facts.size() - n; ++i)
                    rows[videos[n]].fields.custom.insert(facts[i].first, facts[i].second);
            // Shot is not among the custom columns, so it is held but never shown; entries() still
            // compares it.
            rows[9].fields.custom.insert("Shot", "4B");
            return videos;
        });
    }
    // The bin shows no technical column: they are only read.
    void hideTechnicalColumns()
    {
        QStringList shown = bin().customCols();
        // Whichever shown columns BinColumns::technical() lists are dropped from view; the entries
        // themselves stay in the rows.
        shown.removeIf([](const QString& c) { return BinColumns::technical().contains(c); });
        bin().setCustomCols(shown);
    }
    // Every custom entry of every row, shown or not.
    QList<QMap<QString, QString>> entries()
    {
        QList<QMap<QString, QString>> out;
        for (const BinRow& row : bin().rows())
            out.append(row.fields.custom);
        return out;
    }

    // Every cell the bin shows, row by row.
    QList<QStringList> cells()
    {
        QList<QStringList> out;
        // Each cell is written as key=value, so a failed comparison names the column that changed.
        QStringList keys = binFieldKeys() + QStringList{"name", "date"};
        for (const QString& c : bin().customCols())
            keys.append("custom:" + c);
        for (const BinRow& row : bin().rows()) {
            QStringList values;
            for (const QString& key : keys)
                values.append(key + "=" + row.value(key));
            out.append(values);
        }
        return out;
    }
    void importText(const QString& text, const QString& format)
    {
        // The text is written to back.<format> in the test environment and imported into the same
        // bin it was exported from.
        BinImport::importFile(*store, store->files(), store->bin(), store->intake(),
                              env.makeFile("back." + format, text.toUtf8()), format);
    }
};

// Whether the bin shows the technical columns or only holds what the files gave, and in either
// language.
TEST(BinRoundTrip, TheApplicationsOwnExportsComeBackWithoutNewColumnsOrChangedValues)
{
    // rows is the count the import reports as filled: every row for CSV, the six videos otherwise.
    const struct {
        const char* format;
        const char* name;
        int rows;  // the formats other than CSV write only the videos
    } cases[] = {{"csv", "CSV", 10}, {"ale", "ALE", 6}, {"fcpxml", "FCPXML", 6}, {"xml7", "XML", 6}};
    // Sixteen runs, each on a fresh fixture, so no run sees another run's import.
    for (const bool zh : {false, true})
        for (const bool shown : {true, false})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.format) + (zh ? " zh" : " en") + (shown ? " shown" : " hidden"));
                RoundTripFixture f;
                f.readFacts(zh);
                if (!shown)
                    f.hideTechnicalColumns();
                const QStringList columns = f.bin().customCols();
                const QList<QStringList> before = f.cells();
                const QList<QMap<QString, QString>> entries = f.entries();
                // Export and import into the same bin. A round trip that loses nothing leaves
                // every compared value as it was.
                f.importText(BinExport::render(f.bin().rows(), c.format).text, c.format);
                // %1 takes the format's display name and %2 the row count, for example "Imported
                // ALE — filled 6, added 0 offline row(s)."
                const QString status = zh ? QString::fromUtf8("已导入 %1 —— 填充 %2 个，新增 0 个离线行。")
                                          : QStringLiteral("Imported %1 — filled %2, added 0 offline row(s).");
                EXPECT_EQ(f.store->status(), status.arg(c.name).arg(c.rows));
                EXPECT_EQ(f.bin().customCols(), columns);
                EXPECT_EQ(f.cells(), before);
                // This also covers entries that are not shown, such as Shot and, in the hidden
                // runs, the technical ones.
                EXPECT_EQ(f.entries(), entries);
            }
}

// An edited cell of an exported file comes back into the column it was exported from, under the
// ALE's own logging names and under the headers the CSV column sheet gave.
TEST(BinRoundTrip, EditedCellsComeBackIntoTheirColumns)
{
    // A CSV column sheet that maps bin keys to Chinese headers; the CSV import has to map those
    // headers back to the same keys.
    const QList<Exporter::CSVFieldMap> sheet = {{"name", "文件名"},
                                                {"custom:Scene", "场次"},
                                                {"custom:Take", "条次"},
                                                {"clipName", "剪辑名"}};
    const struct {
        const char* format;
        // nullopt renders with the format's default fields; only the ALE cases use it.
        std::optional<QList<Exporter::CSVFieldMap>> fields;
        const char* column;
    } cases[] = {
        {"ale", std::nullopt, "Camera Roll"},
        {"ale", std::nullopt, "Sound Roll"},
        {"ale", std::nullopt, "Frame Rate"},
        {"csv", sheet, "Take"},
        {"csv", sheet, "Scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.column);
        RoundTripFixture f;
        // The bin is given the same sheet the export uses, so the bin and the exported text agree
        // on the headers.
        f.bin().setCsvFields(c.fields);
        const QString text = BinExport::render(f.bin().rows(), c.format, c.fields).text;
        const QString key = QStringLiteral("custom:") + c.column;
        // Row 0 holds a value in every tested column (Camera Roll A001, Sound Roll S01, Frame Rate
        // 23.976 fps, Take 3, Scene 12); the ASSERT guards that precondition.
        const QString exported = f.bin().rows().first().value(key);
        ASSERT_FALSE(exported.isEmpty());
        // The cell is changed after the export (setValue takes the value first, the key second),
        // so only a value read from the file can restore it.
        f.bin().editRows([&key](QList<BinRow>& rows) {
            rows.first().setValue("changed since", key);
            return QList<int>{0};
        });
        const QStringList columns = f.bin().customCols();
        f.importText(text, c.format);
        // The import replaced the edited cell with the exported value and added no column for the
        // headers it read.
        EXPECT_EQ(f.bin().rows().first().value(key), exported);
        EXPECT_EQ(f.bin().customCols(), columns);
    }
}

// Start TCs at every common rate, drop-frame and not, names with leading blanks, clip names and
// titles: each export format read back fills every row, adds no offline row and no column.
TEST(BinRoundTrip, StartTimecodesAndLeadingBlanksComeBackIntoTheSameRows)
{
    // Leading blanks in two names, and drop-frame start TCs written with ';' before the frames.
    // 23:59:59:24 is the last frame of the day at 25 fps, where frames run 0 to 24. The rows are
    // named by clip name, by title, by both, or by neither.
    const struct {
        const char* name;
        double fps;
        const char* startTC;
        const char* clipName;
        const char* title;
    } files[] = {
        {" lead 23976.mov", 23.976, "01:00:00:00", "Lead", ""},
        {"b25.mov", 25, "23:59:59:24", "", "Title B"},
        {"  c2997df.mov", 29.97, "01:00:00;00", "C drop", "Title C"},
        {"d2997ndf.mov", 29.97, "01:00:00:00", "", ""},
        {"e5994df.mov", 59.94, "00:10:00;00", "E", ""},
    };
    const struct {
        const char* format;
        const char* name;
    } formats[] = {{"csv", "CSV"}, {"ale", "ALE"}, {"fcpxml", "FCPXML"}, {"xml7", "XML"}};
    // Each format gets a fresh BinFixture holding the same five files.
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format);
        BinFixture f;
        QStringList names;
        for (const auto& file : files)
            names << file.name;
        f.list(names);
        f.bin().onAppear();
        ASSERT_TRUE(f.settle());
        // Only two custom columns, so the exact column check after import can be written out.
        f.bin().setCustomCols({"Start TC", "Scene"});
        f.bin().editRows([&files](QList<BinRow>& rows) {
            QList<int> all;
            for (int i = 0; i < rows.size(); ++i) {
                MetaFields& m = rows[i].fields;
                m.fps = files[i].fps;
                m.durSec = 10.01;
                m.clipName = QString::fromUtf8(files[i].clipName);
                m.title = QString::fromUtf8(files[i].title);
                m.custom.insert("Start TC", QString::fromUtf8(files[i].startTC));
                // Scene is the row's position, 1 to 5, so a row read back into another row's place
                // would show different fields.
                m.custom.insert("Scene", QString::number(i + 1));
                all << i;
            }
            return all;
        });
        const QList<BinRow> before = f.bin().rows();
        const QString text = BinExport::render(before, format.format).text;
        BinImport::importFile(*f.store, f.store->files(), f.store->bin(), f.store->intake(),
                              f.env.makeFile(QStringLiteral("back.") + format.format, text.toUtf8()), format.format);
        // "filled 5" means every row was matched, and "added 0" means no exported row came back as
        // an offline row.
        EXPECT_EQ(f.store->status(),
                  QStringLiteral("Imported %1 — filled 5, added 0 offline row(s).").arg(format.name));
        EXPECT_EQ(f.bin().customCols(), QStringList({"Start TC", "Scene"}));
        ASSERT_EQ(f.bin().rows().size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_EQ(f.bin().rows()[i].fields, before[i].fields) << before[i].name.toStdString();
        // The EDL has no reader; it names every file, as the clip name or beside it.
        const QString edl = BinExport::render(before, "edl").text;
        for (const BinRow& row : before)
            EXPECT_TRUE(edl.contains("* FROM CLIP NAME: " + row.name + "\n")
                        || edl.contains("* SOURCE FILE: " + row.name + "\n"))
                << row.name.toStdString();
    }
}

// A clip note comes into the bin's Description column; each export whose import reads it there
// writes it there, so that it comes back into a fresh bin, and goes on into an ALE from there.
TEST(BinRoundTrip, AClipNoteComesBackFromTheExportsThatReadIt)
{
    const QString note = QStringLiteral("Wide, at dawn");
    // Imports the text as in.<format> into the given fixture's own bin.
    const auto importInto = [](BinFixture& f, const QString& text, const QString& format) {
        BinImport::importFile(*f.store, f.store->files(), f.bin(), f.store->intake(),
                              f.env.makeFile("in." + format, text.toUtf8()), format);
    };
    BinFixture first;
    // list() returns the listed items; harbour's url is kept so that a second bin can hold the
    // same file.
    const FileItem harbour = first.list({"harbour.mov"}).first();
    // The file is created at the path the FCPXML's src names.
    first.env.makeFile("harbour.mov");
    first.bin().onAppear();
    ASSERT_TRUE(first.settle());
    // FCPXML 1.10 as its documentation gives a clip with a note.
    const QString fcpxml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n"
                       "  <resources>\n    <format id=\"r1\" frameDuration=\"1/25s\"/>\n"
                       "    <asset id=\"r2\" name=\"harbour\" start=\"0s\" duration=\"250/25s\" hasVideo=\"1\">\n"
                       "      <media-rep kind=\"original-media\" src=\"file://%1\"/>\n    </asset>\n  </resources>\n"
                       "  <library>\n    <event name=\"Day 1\">\n      <asset-clip ref=\"r2\" name=\"Harbour\" "
                       "duration=\"250/25s\">\n        <note>%2</note>\n      </asset-clip>\n    </event>\n"
                       "  </library>\n</fcpxml>\n")
            .arg(first.env.path("harbour.mov"), note);
    importInto(first, fcpxml, "fcpxml");
    ASSERT_EQ(first.bin().rows().size(), 1);
    // The status is printed on failure, to show what the import reported.
    ASSERT_EQ(first.row(0).value("custom:Description"), note) << first.store->status().toStdString();

    const struct {
        const char* format;
        const char* written;  // how the export writes the note
    } cases[] = {
        {"fcpxml", "<note>Wide, at dawn</note>"},
        {"xml7", "<description>Wide, at dawn</description>"},
        {"csv", "\"Wide, at dawn\""},
    };
    // Every format is rendered from the first bin, whose note came from the FCPXML; the CSV writes
    // it quoted because it holds a comma.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString text = BinExport::render(first.bin().rows(), c.format, first.bin().csvFields()).text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.written))) << text.toStdString();
        if (QString::fromUtf8(c.format) == "csv") {
            // The CSV text is also parsed on its own with a comma separator, so the Description
            // header is checked apart from the bin import.
            const ImportedTable table = Exporter::importCSV(text, u',');
            ASSERT_EQ(table.rows.size(), 1);
            EXPECT_EQ(table.rows[0].value(table.header.indexOf("Description")), note);
        }

        BinFixture back;  // a bin of the same file
        // A fresh bin holding only the same file's url, so the import has one row to fill and its
        // Description starts empty.
        back.store->editItems([&harbour](QList<FileItem>& items) { items.append(FileItem::file(harbour.url)); });
        back.bin().onAppear();
        ASSERT_TRUE(back.settle());
        importInto(back, text, c.format);
        ASSERT_EQ(back.bin().rows().size(), 1);
        EXPECT_EQ(back.row(0).value("custom:Description"), note) << back.store->status().toStdString();
        // From the second bin the note goes on into an ALE, which BinImport::parse reads back.
        const ImportedTable ale = BinImport::parse("ale", BinExport::render(back.bin().rows(), "ale").text);
        ASSERT_EQ(ale.rows.size(), 1);
        EXPECT_EQ(ale.rows[0].value(ale.header.indexOf("Description")), note);
    }
}

}  // namespace
