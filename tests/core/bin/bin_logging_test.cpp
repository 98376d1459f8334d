/*
 * Exercises BinLogging over a store whose metadata reader is a DeferredReader, so a movie's file
 * read stays pending until a test lands it, while a still is read at once. Tests load a clip,
 * write logged keys into its draft, then land the read and check that typed values survive, the
 * baseline takes the file's fields, and bin rows show logged values without counting them as file
 * edits. LogTake::next is checked on its own.
 */
#include "bin/bin_logging.h"
#include "bin/bin_save.h"
#include "bin/log_take.h"
#include "bin_support.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct LoggingFixture : BinFixture {
    std::shared_ptr<DeferredReader> deferred = std::make_shared<DeferredReader>();
    // Drops the store BinFixture built and launches a new one from the same services with only the
    // metadata reader swapped for the shared DeferredReader, which the fixture keeps so tests can
    // land reads.
    LoggingFixture()
    {
        store.reset();
        StoreServices s = env.services();
        s.metadataReader = deferred;
        store = launchStore(std::move(s));
    }
    BinLogging& logging() { return bin().logging(); }
    // Fields a landed movie read reports, so a test can tell the file's Scene from a typed one.
    static MetaFields fileFields(const QString& scene)
    {
        MetaFields f;
        f.kind = MetaKind::video;
        f.title = "on disk";
        f.custom.insert(BinLogging::kScene, scene);
        return f;
    }
    // The bin's row holds what was logged; logged values stay in the bin and its exports and are
    // never written into the file.
    bool changedInBin(const QUuid& id)
    {
        // Rebuilds the rows first so the check sees a row made after logging; with no row for the
        // id the result is false.
        bin().onAppear();
        for (const BinRow& row : bin().rows())
            if (row.id == id)
                return row.fields != store->meta().metaOriginal.value(id)
                    && !BinSave::hasMetadataChange(row, store->meta());
        return false;
    }
};

}  // namespace

TEST(LogTake, StepsWholeDecimalNumbersAndKeepsEverythingElse)
{
    // Only a whole decimal with an optional sign steps up, dropping leading zeros and a plus sign
    // ("07" → "8", "+4" → "5", "-0" → "1"); blanks, fractions, other digits, a lone sign, an
    // overflowing value or an empty string come back as given.
    const QList<QPair<QString, QString>> cases = {
        {"1", "2"},
        {"07", "8"},
        {"-1", "0"},
        {"+4", "5"},
        {"-0", "1"},
        {"-9223372036854775808", "-9223372036854775807"},
        {"9223372036854775807", "9223372036854775807"},  // one more would leave 64 bits
        {"99999999999999999999", "99999999999999999999"},
        {"A", "A"},
        {"3b", "3b"},
        {" 7", " 7"},
        {"7 ", "7 "},
        {"+", "+"},
        {"-", "-"},
        {"1.5", "1.5"},
        {QString::fromUtf8("٣"), QString::fromUtf8("٣")},
        {"", ""},
    };
    for (const auto& [previous, next] : cases)
        EXPECT_EQ(LogTake::next(previous), next) << previous.toStdString();
}

TEST(BinLogging, AStillIsReadAsItsDraftAndBaselineSoWhatIsLoggedStaysInTheBin)
{
    LoggingFixture f;
    const FileItem still = f.list({"still.jpg"}).first();
    // A still is read during load itself: reading is false and its draft and original already hold
    // the same read fields.
    const BinLogging::Loaded loaded = f.logging().load(still);
    EXPECT_FALSE(loaded.reading);
    EXPECT_EQ(f.draft(still.id).title, "read still.jpg");
    EXPECT_EQ(f.original(still.id), f.draft(still.id));

    // Writing sets only Scene in the draft, keeps the title read from the file and adds Scene to
    // the bin's custom columns.
    f.logging().write(still.id, BinLogging::kScene, "12");
    EXPECT_EQ(f.draft(still.id).custom.value("Scene"), "12");
    EXPECT_EQ(f.draft(still.id).title, "read still.jpg");
    EXPECT_TRUE(f.store->meta().binCustomCols.contains("Scene"));
    // A bin built after logging must still hold the logged Scene.
    EXPECT_TRUE(f.changedInBin(still.id));
}

TEST(BinLogging, WritingStartsFromAnEmptyRecordAndKeepsAnErasedKey)
{
    LoggingFixture f;
    const QUuid id = QUuid::createUuid();
    // An id with no record starts from an empty MetaFields; writing "" later keeps Take with an
    // empty value instead of removing it.
    f.logging().write(id, BinLogging::kTake, "3");
    MetaFields expected;
    expected.custom.insert("Take", "3");
    EXPECT_EQ(f.draft(id), expected);
    f.logging().write(id, BinLogging::kTake, "");
    EXPECT_TRUE(f.draft(id).custom.contains("Take"));
    EXPECT_EQ(f.draft(id).custom.value("Take"), "");
}

TEST(BinLogging, ALateMovieReadKeepsTheSceneAndTakeTypedMeanwhile)
{
    LoggingFixture f;
    const FileItem clip = f.list({"A001.mov"}).first();
    QList<QUuid> read;
    QObject::connect(&f.logging(), &BinLogging::clipRead, [&read](const QUuid& id) { read.append(id); });
    EXPECT_TRUE(f.logging().load(clip).reading);
    f.logging().write(clip.id, BinLogging::kScene, "12");
    f.logging().write(clip.id, BinLogging::kTake, "4");
    ASSERT_TRUE(f.deferred->land("A001.mov", LoggingFixture::fileFields("9"),
                                 [&f, &clip] { return !f.logging().isReading(clip.id); }));

    // After landing, the title comes from the file but typed Scene 12 and Take 4 win over the
    // file's Scene 9, the original holds exactly the file's fields, and clipRead fired once.
    EXPECT_EQ(f.draft(clip.id).title, "on disk");
    EXPECT_EQ(f.draft(clip.id).custom.value("Scene"), "12");
    EXPECT_EQ(f.draft(clip.id).custom.value("Take"), "4");
    EXPECT_EQ(f.original(clip.id), LoggingFixture::fileFields("9"));
    EXPECT_EQ(read, QList<QUuid>{clip.id});
    EXPECT_TRUE(f.changedInBin(clip.id));
}

TEST(BinLogging, ALateReadReachesABinRowBuiltWhileItRan)
{
    LoggingFixture f;
    const FileItem clip = f.list({"A001.mov"}).first();
    f.logging().load(clip);
    f.logging().write(clip.id, BinLogging::kTake, "4");
    // With no clip current, the bin builds its row now and an author edit is committed there
    // before the read lands.
    f.logging().setCurrent(std::nullopt);
    f.bin().onAppear();  // the row is built from the record typed into
    f.bin().commitFieldEdit("Pier", clip.id, "author");
    ASSERT_TRUE(f.deferred->land("A001.mov", LoggingFixture::fileFields("9"),
                                 [&f, &clip] { return !f.logging().isReading(clip.id); }));

    ASSERT_EQ(f.bin().rows().size(), 1);
    EXPECT_EQ(f.row(0).fields.title, "on disk");
    EXPECT_EQ(f.row(0).fields.custom.value("Take"), "4");
    // An edit made in the bin while the file was read is not taken back by the read.
    EXPECT_EQ(f.row(0).fields.author, "Pier");
    EXPECT_EQ(f.draft(clip.id).author, "Pier");
    // Unlike logged values, the author edit counts as a metadata change for saving.
    EXPECT_TRUE(BinSave::hasMetadataChange(f.row(0), f.store->meta()));
}

TEST(BinLogging, AReadForAClipLeftUntouchedIsDroppedOnceAnotherIsCurrent)
{
    LoggingFixture f;
    const QList<FileItem> clips = f.list({"A001.mov", "still.jpg"});
    f.logging().load(clips[0]);
    f.logging().load(clips[1]);
    // The still became current and A001.mov was never written to, so landing its read records no
    // draft and ends its reading state.
    ASSERT_TRUE(f.deferred->land("A001.mov", LoggingFixture::fileFields("9"),
                                 [&f, &clips] { return !f.logging().isReading(clips[0].id); }));
    EXPECT_FALSE(f.store->meta().metaDraft.contains(clips[0].id));
    EXPECT_FALSE(f.logging().isReading(clips[0].id));
}
