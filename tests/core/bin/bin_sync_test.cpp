/*
 * Tests how the bin keeps its rows in step with the store's file list and metadata drafts. Each
 * test builds a BinFixture over a RecordingReader and a ScriptedDesk, lists files that need not
 * exist, calls onAppear so the bin syncs, and waits with settle for reads to end before checking
 * rows, drafts, originals and the paths the reader recorded. Together they pin down read order and
 * slicing, what removed, relinked and reloaded rows keep, Reload's question in both languages, and
 * that a hidden bin neither syncs nor reads until it appears again.
 */
#include "bin_support.h"
#include "files/list_operations.h"
#include "platform/lang.h"

#include <gtest/gtest.h>

namespace {

// Builds count names by putting a zero-padded index into the pattern's %1, so names("S%1.jpg", 3)
// gives S0000.jpg, S0001.jpg and S0002.jpg.
QStringList names(const QString& pattern, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pattern.arg(i, 4, 10, QChar('0')));
    return out;
}

TEST(BinSync, NewFilesGetRowsAndAreReadOnceInListOrder)
{
    BinFixture f;
    const auto items = f.list({"a.jpg", "b.mov", "c.pdf", "d.txt"});
    f.bin().onAppear();
    // Rows exist as soon as onAppear returns, before any read has finished; reads fill in their
    // fields later.
    ASSERT_EQ(f.bin().rows().size(), 4);
    // The txt row's kind is known before any read, and it is the one file that never goes to the
    // reader.
    EXPECT_EQ(f.row(3).kind, MetaKind::unsupported);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.row(0).fields.caption, "read a.jpg");
    EXPECT_EQ(f.row(1).fields.title, "read b.mov");
    // A read result becomes both the draft and the original, which is why the item has nothing
    // unsaved afterwards.
    EXPECT_EQ(f.draft(items[2].id), RecordingReader::fieldsFor(items[2].url));
    EXPECT_EQ(f.original(items[2].id), RecordingReader::fieldsFor(items[2].url));
    EXPECT_EQ(f.row(3).fields, MetaFields{});  // an unsupported file is never read
    EXPECT_EQ(f.reader->paths().size(), 3);
    EXPECT_FALSE(f.reader->paths().contains(items[3].url));
    EXPECT_EQ(f.store->unsavedMetaItems(), 0);

    // Listing more reads only the new file; a file with a draft comes back without a read.
    f.list({"e.png"});
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.reader->paths().size(), 4);
    // Five rows (a to e) less a.jpg's leaves four.
    f.store->list().removeItems({items[0].id});
    EXPECT_EQ(f.bin().rows().size(), 4);
    // The same item, with the same id, comes back at the end; its draft outlived the removal, so
    // its row takes the draft's fields and the reader count stays at 4.
    f.store->editItems([&](QList<FileItem>& list) { list.append(items[0]); });
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.bin().rows().last().fields.caption, "read a.jpg");
    EXPECT_EQ(f.reader->paths().size(), 4);
}

TEST(BinSync, StillsAreReadInSlicesOf64)
{
    BinFixture f;
    f.list(names("S%1.jpg", 130));
    QList<int> slices;
    // Connected before onAppear so the first slice is caught; rowsLoaded fires once per slice, and
    // 130 stills split as 64 + 64 + 2.
    QObject::connect(&f.bin(), &BinController::rowsLoaded, [&](const QList<QUuid>& ids) { slices.append(ids.size()); });
    f.bin().onAppear();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(slices, (QList<int>{64, 64, 2}));
    // Reads go in row order: the recorded paths equal the rows' urls, one for one.
    EXPECT_EQ(f.reader->paths(), [&] {
        QStringList paths;
        for (const BinRow& r : f.bin().rows())
            paths.append(*r.url);
        return paths;
    }());
}

TEST(BinSync, TheStoreCanGoAwayWhileReadsAreInFlight)
{
    auto f = std::make_unique<BinFixture>();
    // Two milliseconds per still keeps the 200 reads in flight long after the first one lands.
    f->reader->delayMs = 2;
    f->list(names("S%1.jpg", 200) + QStringList{"v.mov"});
    f->bin().onAppear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->reader->paths().isEmpty(); }, 30000));
    EXPECT_TRUE(f->bin().loading());
    // A second owner of the reader, so it and its recorded paths outlive the fixture.
    auto reader = f->reader;
    // Destroys the store and its bin while reads are still pending.
    f.reset();
    const qsizetype readsAfter = reader->paths().size();
    // A worker that outlived the bin would hold the reader and read on until its queue ran out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.use_count() == 1; }, 30000));
    EXPECT_EQ(reader->paths().size(), readsAfter);  // the worker stopped with the bin
}

TEST(BinSync, AnEditBeforeTheReadLandsWins)
{
    BinFixture f;
    const auto items = f.list({"a.jpg", "b.jpg"});
    f.bin().onAppear();
    BinRow edited = f.row(0);
    // The "title" column holds the caption field, as the checks on caption show.
    edited.setValue("typed", "title");
    // Written before settle, so the read of a.jpg lands after the edit and must not overwrite it.
    f.bin().writeRow(0, edited);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.row(0).fields.caption, "typed");
    EXPECT_EQ(f.draft(items[0].id).caption, "typed");
    EXPECT_EQ(f.row(1).fields.caption, "read b.jpg");

    // A late result for a row that is gone is dropped.
    f.bin().applyLoadedMetadata(QUuid::createUuid(), MetaFields{});
    EXPECT_EQ(f.bin().rows().size(), 2);
}

TEST(BinSync, RemovedFilesLoseTheirRowsOfflineRowsStay)
{
    BinFixture f;
    const auto items = f.list({"a.jpg", "b.jpg"});
    f.bin().onAppear();
    QList<BinRow> rows = f.bin().rows();
    // An offline row has no listed file behind it, so removing files leaves it alone.
    rows.append(offlineRow("X.mov"));
    f.bin().setRows(rows);
    f.store->list().removeItems({items[0].id});
    ASSERT_EQ(f.bin().rows().size(), 2);
    // b.jpg moves up to index 0, and the offline row follows it.
    EXPECT_EQ(f.row(0).id, items[1].id);
    EXPECT_TRUE(f.row(1).isOffline());
    // Waits for the outstanding read of b.jpg; its result is not checked.
    f.settle();
}

TEST(BinSync, RelinkByNameReadsTheFileAndKeepsImportedCellsAsUnsavedEdits)
{
    BinFixture f;
    f.bin().onAppear();
    BinRow offline = offlineRow("A001.jpg");
    // A pending name and a new extension are both set to show which one survives relinking: the
    // name stays, the extension is cleared.
    offline.pendingName = "Hero.jpg";
    offline.newExt = "png";
    offline.setValue("Imported", "title");
    offline.setValue("12", "custom:Scene");
    // An empty imported cell for a field the reader fills.
    offline.setValue("", "custom:Format");
    // Differs only in case, and the relink below skips it, so the match is by exact name.
    BinRow other = offlineRow("A001.JPG");
    f.bin().setRows({other, offline, offlineRow("A001.jpg")});

    const FileItem item = f.list({"A001.jpg"}).first();
    ASSERT_EQ(f.bin().rows().size(), 3);
    const BinRow& relinked = f.row(1);  // the first offline row of the exact name, in place
    EXPECT_EQ(relinked.id, item.id);
    EXPECT_EQ(relinked.url, item.url);
    EXPECT_EQ(relinked.pendingName, std::optional<QString>("Hero.jpg"));
    EXPECT_FALSE(relinked.newExt);
    EXPECT_TRUE(f.row(2).isOffline());
    // Counts as unsaved at once, from the imported cells, before the read has landed.
    EXPECT_EQ(f.store->unsavedMetaItems(), 1);

    ASSERT_TRUE(f.settle());
    // Only the relinked file is read; the two rows still offline are not.
    EXPECT_EQ(f.reader->paths(), QStringList{item.url});
    MetaFields expected = RecordingReader::fieldsFor(item.url);
    EXPECT_EQ(f.original(item.id), expected);
    expected.caption = "Imported";
    expected.custom.insert("Scene", "12");  // the empty imported Format leaves the file's
    EXPECT_EQ(f.row(1).fields, expected);
    EXPECT_EQ(f.draft(item.id), expected);
    EXPECT_EQ(f.store->unsavedMetaItems(), 1);
}

TEST(BinSync, ReloadDropsOfflineRowsAndPendingNamesAndReadsAgain)
{
    BinFixture f;
    f.list({"a.jpg"});
    f.bin().onAppear();
    ASSERT_TRUE(f.settle());
    BinRow row = f.row(0);
    // A new name becomes a pending name, counted apart from field edits in the question below.
    row.setValue("b.jpg", "name");
    row.setValue("typed", "title");
    f.bin().writeRow(0, row);
    f.bin().setRows({f.row(0), offlineRow("X.mov")});
    // Records a history entry, which the accepted reload must clear.
    f.bin().pushMetaHistory();
    // It asks first, and Cancel (Escape) keeps everything.
    f.desk->confirmAnswer = false;
    f.bin().reloadMetadata();
    ASSERT_EQ(f.desk->confirmations.size(), 1);
    EXPECT_EQ(f.desk->confirmations[0],
              "Reload metadata from disk?|1 row(s) have edits that are not saved. 1 new file name(s) are not saved. "
              "1 offline row(s) will be removed. Reloading reads every file again and discards them.|Reload|Cancel");
    EXPECT_EQ(f.bin().rows().size(), 2);
    EXPECT_EQ(f.row(0).pendingName, "b.jpg");
    EXPECT_EQ(f.row(0).value("title"), "typed");

    // The Chinese question is asked while the answer is still Cancel, so this reload changes
    // nothing either.
    f.store->setLangZh(true);
    f.bin().reloadMetadata();
    EXPECT_EQ(f.desk->confirmations[1],
              QString::fromUtf8(
                  "要从磁盘重新读取元数据吗？|1 行有尚未保存的编辑。1 个新文件名尚未保存。1 个离线行将被移除。"
                  "重新读取会再次读取每个文件，并丢弃这些内容。|重新读取|取消"));
    f.store->setLangZh(false);

    f.desk->confirmAnswer = true;
    f.bin().reloadMetadata();
    // The offline row is gone and the renamed row's pending name is dropped.
    ASSERT_EQ(f.bin().rows().size(), 1);
    EXPECT_FALSE(f.row(0).pendingName);
    EXPECT_TRUE(f.bin().metaHistory().isEmpty());
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.row(0).fields.caption, "read a.jpg");
    // One read from listing and one from the reload.
    EXPECT_EQ(f.reader->paths().size(), 2);

    // Nothing to lose: no question.
    f.bin().reloadMetadata();
    // Still three: the two cancelled questions and the accepted one, with none added for this
    // reload.
    EXPECT_EQ(f.desk->confirmations.size(), 3);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.reader->paths().size(), 3);
}

TEST(BinSync, RowsOutliveTheScreenAndPickUpEditsMadeElsewhere)
{
    BinFixture f;
    const auto items = f.list({"a.jpg"});
    f.bin().onAppear();
    ASSERT_TRUE(f.settle());
    f.bin().setRows({f.row(0), offlineRow("X.mov")});
    // While hidden, the bin neither follows store edits nor reads new files.
    f.bin().onDisappear();
    f.store->editMeta([&](MetaDrafts& m) { m.metaDraft[items[0].id].caption = "from the editor"; });
    f.list({"b.jpg"});
    EXPECT_EQ(f.bin().rows().size(), 2);  // hidden: no sync, no read
    f.bin().onAppear();
    // b.jpg's row is added after the offline row, at the end; the edit made elsewhere reaches
    // a.jpg's row without a read.
    ASSERT_EQ(f.bin().rows().size(), 3);
    EXPECT_EQ(f.row(0).fields.caption, "from the editor");
    EXPECT_TRUE(f.row(1).isOffline());
    ASSERT_TRUE(f.settle());
    // a.jpg was read once before hiding and b.jpg once after appearing.
    EXPECT_EQ(f.reader->paths().size(), 2);
}

TEST(BinSync, CustomColumnsFollowTheStoreBothWays)
{
    BinFixture f;
    f.store->editMeta([](MetaDrafts& m) { m.binCustomCols = {"Scene"}; });
    f.bin().onAppear();
    EXPECT_EQ(f.bin().customCols(), QStringList{"Scene"});
    f.store->editMeta([](MetaDrafts& m) { m.binCustomCols = {"Take", "Scene"}; });
    // The store lists Take before Scene; the bin reports them in another order.
    EXPECT_EQ(f.bin().customCols(), (QStringList{"Scene", "Take"}));
    f.bin().setCustomCols({"Reel"});
    EXPECT_EQ(f.store->meta().binCustomCols, QStringList{"Reel"});
    const auto cols = f.bin().fieldColumns();
    // Ten built-in columns, clipname first and keywords at index 9, then the custom Reel column,
    // whose id carries the custom: prefix and whose title does not.
    ASSERT_EQ(cols.size(), 11);
    EXPECT_EQ(cols[0].id, "clipname");
    EXPECT_EQ(cols[0].title, "Clip Name");
    EXPECT_EQ(cols[9].id, "keywords");
    EXPECT_EQ(cols[10].id, "custom:Reel");
    EXPECT_EQ(cols[10].title, "Reel");
}

TEST(BinStatus, CountsInBothLanguages)
{
    BinFixture f;
    const auto items = f.list({"a.jpg"});
    f.bin().onAppear();
    // One clip uses the singular.
    EXPECT_EQ(f.bin().statusText(), "1 clip");
    f.list({"b.jpg", "c.jpg", "d.jpg"});
    f.bin().setRows(f.bin().rows() + QList<BinRow>{offlineRow("X.mov")});
    // Index 4 is the offline row appended after the four file rows; it counts as a clip as well as
    // being offline.
    f.bin().setSelection({f.row(0).id, f.row(4).id});
    EXPECT_EQ(f.bin().statusText(), QString::fromUtf8("5 clips · 2 selected · 1 offline"));
    f.store->setLangZh(true);
    EXPECT_EQ(f.bin().statusText(), QString::fromUtf8("5 个片段 · 已选 2 · 1 离线"));
    f.store->setLangZh(false);
    f.settle();
}

}  // namespace
