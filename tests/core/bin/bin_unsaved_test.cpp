// What counts as unsaved, and what Save writes: only a new name, a new extension or a field the
// writers put into files. Values that stay in the bin (tool columns, imported logging values,
// blank cells) leave the files alone; a Save runs off the GUI thread.
#include "../metadata/media_tools.h"
#include "bin/bin_duplicates.h"
#include "bin/bin_import.h"
#include "bin/bin_save.h"
#include "bin_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct StillsFixture : BinFixture {
    QList<FileItem> items;
    explicit StillsFixture(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("s%1.jpg").arg(i);
            EXPECT_TRUE(makeImage(env.path(names.last())));
        }
        items = list(names);
        bin().onAppear();
        EXPECT_TRUE(settle());
    }
    QList<QByteArray> contents() const
    {
        QList<QByteArray> out;
        for (const FileItem& item : items)
            out << readFile(item.url);
        return out;
    }
    void saveAndWait()
    {
        bin().saver().saveAll();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bin().saver().running(); }, 30000));
    }
};

TEST(BinUnsaved, ValuesThatStayInTheBinAreNothingToSave)
{
    const QList<std::pair<const char*, std::function<void(StillsFixture&)>>> cases = {
        {"Find duplicates",
         [](StillsFixture& f) { runTool(f.bin().duplicates(), [&] { f.bin().duplicates().findDuplicates(); }); }},
        {"CSV import of logging values with blank cells",
         [](StillsFixture& f) {
             BinImport::importFile(*f.store,
                                   f.env.makeFile("in.csv", "File Name,Scene,Take,Good\ns0.jpg,4,,\ns1.jpg,,,1\n"),
                                   "csv");
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        StillsFixture f(3);
        const QList<QByteArray> before = f.contents();
        act(f);
        EXPECT_NE(f.bin().rows()[0].fields, f.original(f.items[0].id));  // the bin holds the values
        EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 0);
        EXPECT_EQ(f.store->unsavedMetaItems(), 0);
        f.saveAndWait();
        EXPECT_EQ(f.store->status(), "Saved 0 file(s).");
        EXPECT_EQ(f.contents(), before);
    }
}

// A written field counts and is written; the save returns at once and the files are written
// while the event loop runs.
TEST(BinUnsaved, WrittenFieldsCountAndAreSavedOffTheGuiThread)
{
    if (const QString missing = missingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    StillsFixture f(20);
    f.bin().editRows([](QList<BinRow>& rows) {
        QList<int> all;
        for (int i = 0; i < rows.size(); ++i) {
            rows[i].fields.caption = "Take";
            rows[i].fields.custom.insert("Scene", "1");
            all << i;
        }
        return all;
    });
    EXPECT_EQ(BinSave::pendingCount(f.bin().rows(), f.store->meta()), 20);
    EXPECT_EQ(f.store->unsavedMetaItems(), 20);
    const QList<QByteArray> before = f.contents();
    f.bin().saver().saveAll();
    EXPECT_TRUE(f.bin().saver().running());
    EXPECT_TRUE(f.bin().busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bin().saver().running(); }, 30000));
    EXPECT_FALSE(f.bin().busy());
    EXPECT_EQ(f.store->status(), "Saved 20 file(s).");
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);
    EXPECT_NE(f.contents(), before);
    EXPECT_EQ(exiftool(f.items[3].url, {"-IPTC:all"}).value("Caption-Abstract").toString(), "Take");
}

}  // namespace
