// Exporting the bin: rows whose file is gone go offline first, and what a one-rate file cannot
// hold is said in the status.
#include "bin/bin_export.h"
#include "bin_support.h"

#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Reads as RecordingReader does, and finds a file gone as the real reader does.
class DiskReader : public RecordingReader {
public:
    bool isGone(const QString& path) const override { return MetadataReader::isGone(path); }
};

struct ExportFixture : BinFixture {
    QList<FileItem> items;
    explicit ExportFixture(const QStringList& names)
    {
        auto disk = std::make_shared<DiskReader>();
        reader = disk;
        store.reset();  // one Store at a time holds the support folder
        StoreServices s = env.services();
        s.metadataReader = disk;
        store = launchStore(std::move(s));
        bin().setDesk(desk);
        for (const QString& name : names)
            env.makeFile(name);
        items = list(names);
        bin().onAppear();
        EXPECT_TRUE(settle());
    }
    void setRates(const QList<double>& rates)
    {
        bin().editRows([&rates](QList<BinRow>& rows) {
            QList<int> changed;
            for (int i = 0; i < rates.size(); ++i) {
                rows[i].fields.fps = rates[i];
                rows[i].fields.durSec = 10;
                changed << i;
            }
            return changed;
        });
    }
};

TEST(BinExport, ARowWhoseFileIsGoneGoesOfflineAndIsCounted)
{
    for (const bool zh : {false, true}) {
        ExportFixture f({"a.mov", "b.mov", "c.mov"});
        f.store->setLangZh(zh);
        ASSERT_TRUE(QFile::remove(f.env.path("b.mov")));
        const BinExport::FileText file = BinExport::exportText(f.store->bin(), "fcpxml");
        EXPECT_EQ(file.wentOffline, 1);
        EXPECT_FALSE(f.row(0).isOffline());
        EXPECT_TRUE(f.row(1).isOffline());
        EXPECT_EQ(f.row(1).name, "b.mov");
        EXPECT_EQ(f.store->items().size(), 2);
        EXPECT_FALSE(file.text.contains(QUrl::toPercentEncoding(f.env.path("b.mov"), "/")));
        EXPECT_TRUE(file.text.contains(QUrl::toPercentEncoding(f.env.path("c.mov"), "/")));
        ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("out.fcpxml"), file));
        EXPECT_EQ(f.store->status(),
                  zh ? QString::fromUtf8("已导出 out.fcpxml —— 1 行的文件已不在，已转为离线行。")
                     : QStringLiteral("Exported out.fcpxml — 1 row(s) whose file is gone were taken offline."));

        // Nothing gone the next time: the plain status.
        ASSERT_TRUE(
            BinExport::writeFile(*f.store, f.env.path("out.csv"), BinExport::exportText(f.store->bin(), "csv")));
        EXPECT_EQ(f.store->status(), zh ? QString::fromUtf8("已导出 out.csv。") : QStringLiteral("Exported out.csv."));
    }
}

TEST(BinExport, ClipsAtAnotherRateThanAnAleOrEdlHoldsAreCounted)
{
    struct Case {
        const char* format;
        QList<double> rates;
        int other;
        const char* en;
    } cases[] = {
        {"ale", {23.976, 25, 29.97, 50}, 3, " — 3 clip(s) at another frame rate than the file's 23.976 fps."},
        {"edl", {0, 50, 25, 50.0001}, 1, " — 1 clip(s) at another frame rate than the file's 50 fps."},
        {"ale", {29.97, 29.97002997, 0}, 0, "."},
        {"fcpxml", {23.976, 25}, 0, "."},
        {"csv", {23.976, 25}, 0, "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExportFixture f({"a.mov", "b.mov", "c.mov", "d.mov"});
        f.setRates(c.rates);
        const BinExport::FileText file = BinExport::exportText(f.store->bin(), c.format);
        EXPECT_EQ(file.otherRate, c.other);
        ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("out.txt"), file));
        EXPECT_EQ(f.store->status(), "Exported out.txt" + QString::fromUtf8(c.en));
    }
    ExportFixture f({"a.mov", "b.mov"});
    f.setRates({59.94, 25});
    f.store->setLangZh(true);
    ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("x.edl"), BinExport::exportText(f.store->bin(), "edl")));
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已导出 x.edl —— 1 个片段的帧率与文件的 59.94 fps 不同。"));
}

// ---- readers of the test's own, after each format's documentation ----

// A timecode a reader takes at `rate` frames per second: HH:MM:SS:FF, ";" before the frames only
// at the NTSC rates 30 and 60 counted drop-frame, the frames below the rate.
bool isTimecodeAt(const QString& tc, int rate, bool dropFrameAllowed)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):([0-5]\\d):([0-5]\\d)([:;])(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(tc);
    if (!m.hasMatch())
        return false;
    if (m.captured(4) == ";" && !dropFrameAllowed)
        return false;
    return m.captured(5).toInt() < rate;
}

// ALE: a Heading of key TAB value lines (FPS among them), a Column line of TAB-separated names
// and Data lines of TAB-separated values, one per clip, under those names.
struct AleText {
    QString fps;
    QList<QHash<QString, QString>> clips;
};

AleText readAle(const QString& text)
{
    AleText out;
    const QStringList lines = text.split('\n');
    QStringList columns;
    QString section;
    for (const QString& line : lines) {
        if (line == "Heading" || line == "Column" || line == "Data") {
            section = line;
            continue;
        }
        if (line.isEmpty())
            continue;
        if (section == "Heading" && line.startsWith("FPS\t"))
            out.fps = line.mid(4);
        else if (section == "Column")
            columns = line.split('\t');
        else if (section == "Data") {
            const QStringList cells = line.split('\t');
            EXPECT_EQ(cells.size(), columns.size()) << line.toStdString();
            QHash<QString, QString> clip;
            for (qsizetype i = 0; i < columns.size(); ++i)
                clip.insert(columns[i], cells.value(i));
            out.clips << clip;
        }
    }
    return out;
}

// CMX 3600 EDL: "FCM:" says whether the list counts drop-frame; each event line holds the
// number, reel, track, transition and four timecodes; "* FROM CLIP NAME:" and "* SOURCE FILE:"
// comments name its clip and file.
struct EdlText {
    bool dropFrame = false;
    QStringList timecodes;
    QStringList files;  // the source file of each event, else its clip name
};

EdlText readEdl(const QString& text)
{
    EdlText out;
    static const QRegularExpression event(QStringLiteral("^\\d{3}\\s+\\S+\\s+V\\s+C\\s+(\\S+) (\\S+) (\\S+) (\\S+)$"));
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("FCM: "))
            out.dropFrame = line == "FCM: DROP FRAME";
        else if (const QRegularExpressionMatch m = event.match(line); m.hasMatch()) {
            for (int i = 1; i <= 4; ++i)
                out.timecodes << m.captured(i);
            out.files << QString();
        } else if (line.startsWith("* FROM CLIP NAME: ") && !out.files.isEmpty())
            out.files.last() = line.mid(18);
        else if (line.startsWith("* SOURCE FILE: ") && !out.files.isEmpty())
            out.files.last() = line.mid(15);
    }
    return out;
}

// A file URL's path: "file://" and an optional host, then the path with %XX escapes.
QString pathOfUrl(const QString& url)
{
    QString rest = url.mid(7);
    rest = rest.mid(rest.indexOf('/'));
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

// FCPXML times are rational seconds, "N/Ds" or "Ns".
std::pair<qint64, qint64> rational(const char* text)
{
    const QString t = QString::fromUtf8(text).chopped(1);
    const qsizetype slash = t.indexOf('/');
    return slash < 0 ? std::pair<qint64, qint64>{t.toLongLong(), 1}
                     : std::pair<qint64, qint64>{t.left(slash).toLongLong(), t.mid(slash + 1).toLongLong()};
}

// FCPXML: each asset names its file in a media-rep's src; an asset's start and duration lie on
// the frame boundaries of its format's frameDuration.
QStringList readFcpxmlFiles(const QString& text)
{
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    EXPECT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    QHash<QString, std::pair<qint64, qint64>> frames;
    for (const pugi::xpath_node& f : doc.select_nodes("//resources/format"))
        frames.insert(f.node().attribute("id").value(), rational(f.node().attribute("frameDuration").value()));
    QStringList files;
    for (const pugi::xpath_node& a : doc.select_nodes("//resources/asset")) {
        const pugi::xml_node asset = a.node();
        files << pathOfUrl(QString::fromUtf8(asset.child("media-rep").attribute("src").value()));
        const auto [fn, fd] = frames.value(asset.attribute("format").value());
        for (const char* time : {"start", "duration"}) {
            const auto [n, d] = rational(asset.attribute(time).value());
            // n/d is a whole number of fn/fd frames: n * fd divisible by d * fn
            EXPECT_EQ((n * fd) % (d * fn), 0) << asset.attribute(time).value();
        }
    }
    return files;
}

// FCP7 XML: each clip item's file has a pathurl and, where it has a source timecode, a string
// at the timecode's rate (timebase, ntsc) in its display format.
QStringList readXmemlFiles(const QString& text)
{
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    EXPECT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    QStringList files;
    for (const pugi::xpath_node& f : doc.select_nodes("//clipitem/file")) {
        files << pathOfUrl(QString::fromUtf8(f.node().child("pathurl").text().get()));
        if (const pugi::xml_node tc = f.node().child("timecode")) {
            const int timebase = tc.child("rate").child("timebase").text().as_int();
            const bool ntsc = QString::fromUtf8(tc.child("rate").child("ntsc").text().get()) == "TRUE";
            const QString string = QString::fromUtf8(tc.child("string").text().get());
            EXPECT_TRUE(isTimecodeAt(string, timebase, ntsc && (timebase == 30 || timebase == 60)))
                << string.toStdString();
            EXPECT_EQ(string.contains(';'), QString::fromUtf8(tc.child("displayformat").text().get()) == "DF");
        }
    }
    return files;
}

// A 29.97 drop-frame clip among 25 fps clips, a movie whose name ends in a blank and a still:
// every export that holds movies writes all three, each timecode one its file's readers take at
// the rate it gives, and the still left out is said by name.
TEST(BinExport, EveryExportWritesEveryMovieAsItsReadersTakeItAndSaysWhatItLeavesOut)
{
    for (const bool zh : {false, true}) {
        ExportFixture f({"A25.mov", "D2997.mov", "PAD_R.mov ", "still.jpg"});
        f.store->setLangZh(zh);
        EXPECT_EQ(f.row(2).kind, MetaKind::video);
        f.bin().editRows([](QList<BinRow>& rows) {
            const struct {
                double fps;
                const char* start;
            } timing[] = {{25, "10:00:00:00"}, {29.97, "06:00:00;00"}, {25, "01:00:00:00"}};
            for (int i = 0; i < 3; ++i) {
                rows[i].fields.fps = timing[i].fps;
                rows[i].fields.durSec = 10;
                rows[i].fields.custom.insert("Start TC", timing[i].start);
            }
            return QList<int>{0, 1, 2};
        });
        const QStringList movies = {"A25.mov", "D2997.mov", "PAD_R.mov "};
        QStringList paths;
        for (const QString& m : movies)
            paths << f.env.path(m);
        const QString leftOut = zh ? QString::fromUtf8("1 行未写入，该文件只收影片：still.jpg。")
                                   : QStringLiteral("1 row(s) left out, as the file holds movies only: still.jpg.");
        const QString otherRate = zh ? QString::fromUtf8("1 个片段的帧率与文件的 25 fps 不同。")
                                     : QStringLiteral("1 clip(s) at another frame rate than the file's 25 fps.");
        for (const char* format : {"ale", "edl", "fcpxml", "xml7", "csv"}) {
            SCOPED_TRACE(std::string(format) + (zh ? " zh" : ""));
            const BinExport::FileText file = BinExport::exportText(f.store->bin(), format);
            const QString id = QString::fromUtf8(format);
            if (id == "ale") {
                const AleText ale = readAle(file.text);
                EXPECT_EQ(ale.fps, "25");
                QStringList names;
                for (const auto& clip : ale.clips) {
                    names << clip.value("Source File");
                    for (const char* column : {"Start", "End", "Duration"})
                        EXPECT_TRUE(isTimecodeAt(clip.value(column), 25, false)) << clip.value(column).toStdString();
                }
                EXPECT_EQ(names, movies);
            } else if (id == "edl") {
                const EdlText edl = readEdl(file.text);
                EXPECT_EQ(edl.files, movies);
                for (const QString& tc : edl.timecodes)
                    EXPECT_TRUE(isTimecodeAt(tc, 25, edl.dropFrame)) << tc.toStdString();
            } else if (id == "fcpxml") {
                EXPECT_EQ(readFcpxmlFiles(file.text), paths);
            } else if (id == "xml7") {
                EXPECT_EQ(readXmemlFiles(file.text), paths);
            } else {
                EXPECT_EQ(file.text.count('\n'), 5) << file.text.toStdString();
                EXPECT_TRUE(file.text.contains("PAD_R.mov ,")) << file.text.toStdString();
            }
            ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("out.txt"), file));
            const bool oneRate = id == "ale" || id == "edl";
            const QString exported = zh ? QString::fromUtf8("已导出 out.txt") : QStringLiteral("Exported out.txt");
            QStringList notes;
            if (oneRate)
                notes << otherRate;
            if (id != "csv")
                notes << leftOut;
            const QString dash = zh ? QString::fromUtf8(" —— ") : QString::fromUtf8(" — ");
            const QString stop = zh ? QString::fromUtf8("。") : QStringLiteral(".");
            EXPECT_EQ(f.store->status(), exported + (notes.isEmpty() ? stop : dash + notes.join(zh ? "" : " ")));
        }
    }
}

}  // namespace
