// Exporting the bin: rows whose file is gone go offline first, and what a one-rate file cannot
// hold is said in the status.
#include "bin/bin_export.h"
#include "bin_support.h"

#include <gtest/gtest.h>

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
        store = std::make_unique<Store>(std::move(s));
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
        const BinExport::FileText file = BinExport::exportText(*f.store, "fcpxml");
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
        ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("out.csv"), BinExport::exportText(*f.store, "csv")));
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
        const BinExport::FileText file = BinExport::exportText(*f.store, c.format);
        EXPECT_EQ(file.otherRate, c.other);
        ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("out.txt"), file));
        EXPECT_EQ(f.store->status(), "Exported out.txt" + QString::fromUtf8(c.en));
    }
    ExportFixture f({"a.mov", "b.mov"});
    f.setRates({59.94, 25});
    f.store->setLangZh(true);
    ASSERT_TRUE(BinExport::writeFile(*f.store, f.env.path("x.edl"), BinExport::exportText(*f.store, "edl")));
    EXPECT_EQ(f.store->status(), QString::fromUtf8("已导出 x.edl —— 1 个片段的帧率与文件的 59.94 fps 不同。"));
}

}  // namespace
