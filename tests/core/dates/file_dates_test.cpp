/*
 * Tests how a Store's date service turns an item's capture date, modification time or birth time
 * into the date text used in new names. It also covers how that text and each file's date are
 * cached and dropped, and how capture-date extraction and file-date stamping run in the background
 * and report in the status line. DateFixture builds a Store whose metadata reader is a FakeReader
 * answering from a fixed path-to-date map, so a test that fills metadataDates must call makeStore
 * again before adding files. Each file is created with kModified as its modification time and
 * listed through editItems; capture dates are set on the list afterwards. The last tests cover the
 * free function ruleSetDateText and DateFormatterCache's pattern formatting and its size limit.
 */
#include "dates/file_dates.h"
#include "metadata/metadata_reader.h"
#include "model/rule_engine.h"
#include "preview/name_preview.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Dates by file path; safe from several threads because it never changes after setup.
class FakeReader : public MetadataReader {
public:
    explicit FakeReader(QHash<QString, QDateTime> dates) : m_dates(std::move(dates)) {}
    // A path missing from the map gives a MetaFields with no date; the extraction test relies on
    // this to clear blank.jpg's capture date.
    MetaFields readImageOrPDF(const QString& path) const override
    {
        MetaFields f;
        if (m_dates.contains(path))
            f.date = m_dates.value(path);
        return f;
    }
    QFuture<MetaFields> read(const QString& path) const override
    {
        // The task runs on Qt's global thread pool and captures this, so the reader must outlive
        // the future; the Store gets it as a shared_ptr in makeStore.
        return QtConcurrent::run([this, path] { return readImageOrPDF(path); });
    }

private:
    QHash<QString, QDateTime> m_dates;
};

// The two dates differ in every part, so each expected text shows its source: "2024-05-31" means
// the capture date and "2023-01-02" the modification date.
const QDateTime kCapture(QDate(2024, 5, 31), QTime(14, 25, 1));
const QDateTime kModified(QDate(2023, 1, 2), QTime(3, 4, 5));

void setModified(const QString& path, const QDateTime& when)
{
    // The first timespec is the access time, left untouched by UTIME_OMIT. The second sets the
    // modification time in whole seconds with no nanoseconds, so kModified reads back exactly.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(when.toSecsSinceEpoch()), 0}};
    // A failed ASSERT in this void helper only returns from the helper; the calling test goes on
    // but is marked failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void waitFor(const QFuture<void>& f)
{
    // qWaitFor keeps the event loop running for up to 10 seconds, so finishing work queued to the
    // main thread can run; the test fails on timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 10000));
}

struct DateFixture : testing::Test {
    TestEnv env;
    std::unique_ptr<Store> store;
    QHash<QString, QDateTime> metadataDates;

    void makeStore()
    {
        StoreServices s = env.services();
        s.metadataReader = std::make_shared<FakeReader>(metadataDates);
        store.reset();  // one Store at a time holds the support folder, as one process does
        store = launchStore(std::move(s));
    }
    FileItem& add(const QString& relative)
    {
        // Every added file gets kModified at once, so a modified-date text for it reads
        // "2023-01-02" unless a test changes the time again.
        const QString path = env.makeFile(relative);
        setModified(path, kModified);
        store->editItems([&](QList<FileItem>& items) { items.append(FileItem::file(path)); });
        // No caller in this file uses the returned reference.
        return const_cast<FileItem&>(store->items().last());
    }
    void setCapture(int i, std::optional<QDateTime> d)
    {
        // The index must be a valid position in the current list; nullopt clears the capture date.
        store->editItems([&](QList<FileItem>& items) { items[i].captureDate = d; });
    }
    void SetUp() override { makeStore(); }
};

// Default source: item 0 shows its capture date, and item 1, which has none, falls back to its
// modification date. The modified source ignores the capture date. An empty format gives
// yyyy-MM-dd, and yyyy-MM-dd_HHmmss on kCapture gives "2024-05-31_142501".
TEST_F(DateFixture, CaptureDateElseModificationDate)
{
    add("a.mov");
    add("b.mov");
    setCapture(0, kCapture);
    store->editRules([](RuleSettings& r) { r.dateEnabled = true; });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2024-05-31");
    EXPECT_EQ(store->dates().dateText(store->items().at(1)), "2023-01-02");
    // The date is put before the name with an underscore: "2024-05-31" plus "a.mov".
    EXPECT_EQ(store->preview().newName(store->items().at(0), 0, {}), "2024-05-31_a.mov");
    store->editRules([](RuleSettings& r) {
        r.dateSource = DateSource::modified;
        r.dateFormat = "yyyy-MM-dd_HHmmss";
    });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2023-01-02_030405");
    store->editRules([](RuleSettings& r) {
        r.dateSource = DateSource::capture;
        r.dateFormat = "";
    });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2024-05-31");
    store->editRules([](RuleSettings& r) { r.dateFormat = "yyyy-MM-dd_HHmmss"; });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2024-05-31_142501");
}

TEST_F(DateFixture, CreationDateWhenTheFileSystemKeepsOne)
{
    add("a.mov");
    store->editRules([](RuleSettings& r) {
        r.dateEnabled = true;
        r.dateSource = DateSource::created;
    });
    // birthTime is invalid where the file system keeps no creation time; the expected text is then
    // empty.
    const QDateTime born = QFileInfo(store->items().at(0).url).birthTime();
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), born.isValid() ? born.toString("yyyy-MM-dd") : QString());
}

TEST_F(DateFixture, TextsAreCachedUntilAKeyPartOrTheCountChanges)
{
    add("a.mov");
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "");
    EXPECT_TRUE(store->dates().dateStringCache().isEmpty());  // rule off: nothing cached
    store->editRules([](RuleSettings& r) { r.dateEnabled = true; });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2023-01-02");
    // Changing the time on disk does not change the text, because the cached entry for the same
    // URL is used.
    setModified(store->items().at(0).url, kCapture);
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2023-01-02");  // cached
    // A move gives a new URL and so a new key.
    const QString moved = env.path("moved.mov");
    ASSERT_TRUE(QFile::rename(store->items().at(0).url, moved));
    store->editItems([&](QList<FileItem>& items) {
        items[0] = [&] {
            FileItem f = FileItem::file(moved);
            // Keeping the id makes this the same item with only its URL changed; the new URL is a
            // new cache key, so the moved file's date (now kCapture) is read fresh.
            f.id = items[0].id;
            return f;
        }();
    });
    EXPECT_EQ(store->dates().dateText(store->items().at(0)), "2024-05-31");
    // Two entries: the old URL's and the new one's; the old entry is not removed on its own.
    EXPECT_EQ(store->dates().fileDateCache().size(), 2);
    // A change in the item count drops both caches whole.
    add("b.mov");
    EXPECT_TRUE(store->dates().fileDateCache().isEmpty());
    EXPECT_TRUE(store->dates().dateStringCache().isEmpty());
}

// The dates a check read are kept for the next one, unless the caches were dropped meanwhile (a
// file moved or changed while the check ran).
TEST_F(DateFixture, ACheckKeepsItsDatesOnlyWhenNothingWasDroppedMeanwhile)
{
    add("a.mov");
    store->editRules([](RuleSettings& r) { r.dateEnabled = true; });
    for (const bool droppedMeanwhile : {true, false}) {
        SCOPED_TRACE(droppedMeanwhile);
        // Clearing first makes each pass start from empty caches, so the counts below only reflect
        // what keepResults stored.
        store->dates().clearCaches();
        // The check runs on a snapshot of the preview and reads the dates it needs on its own.
        std::optional<NamePreview::ConflictResult> checked = checkConflicts(store->preview().snapshot({}),
                                                                            store->preview().listings());
        ASSERT_TRUE(checked.has_value());
        // This stands for a drop that happens while a check is running.
        if (droppedMeanwhile)
            store->dates().clearCaches();
        // With no drop since the snapshot, the check's one date text and one file date are stored;
        // after a drop, nothing is.
        store->preview().keepResults(*checked);
        EXPECT_EQ(store->dates().dateStringCache().size(), droppedMeanwhile ? 0 : 1);
        EXPECT_EQ(store->dates().fileDateCache().size(), droppedMeanwhile ? 0 : 1);
    }
}

TEST_F(DateFixture, MissingFileGivesNoDateAndNameIsUnchanged)
{
    add("a.mov");
    QFile::remove(store->items().at(0).url);
    store->editRules([](RuleSettings& r) { r.dateEnabled = true; });
    EXPECT_EQ(store->preview().newName(store->items().at(0), 0, {}), "a.mov");
    // The failed lookup for the missing file is still stored as one entry.
    EXPECT_EQ(store->dates().fileDateCache().size(), 1);
}

TEST(RuleSetDateText, ChoosesBySourceAndDefaultsToNow)
{
    TestEnv env;
    const QString path = env.makeFile("a.mov");
    setModified(path, kModified);
    RuleSettings p;
    // A rule that is off gives empty text even when a capture date is given.
    EXPECT_EQ(ruleSetDateText(p, path, kCapture), "");
    p.dateEnabled = true;
    EXPECT_EQ(ruleSetDateText(p, path, kCapture), "2024-05-31");
    // With no capture date, the default source falls back to the file's modification time.
    EXPECT_EQ(ruleSetDateText(p, path, std::nullopt), "2023-01-02");
    p.dateSource = DateSource::modified;
    p.dateFormat = "";
    EXPECT_EQ(ruleSetDateText(p, path, kCapture), "2023-01-02");
    p.dateFormat = "yyyy";
    // The year is read before and after the call, so the check passes even if the year changes
    // between the two reads.
    const QString before = QString::number(QDate::currentDate().year());
    // With neither a path nor a capture date, the text comes from the current time.
    const QString now = ruleSetDateText(p, std::nullopt, std::nullopt);
    EXPECT_TRUE(now == before || now == QString::number(QDate::currentDate().year()));
}

TEST_F(DateFixture, ExtractionReadsStillsAndVideosAndClearsMissingDates)
{
    // blank.jpg has no entry in this map, so reading it finds no date.
    metadataDates.insert(env.path("still.jpg"), kCapture);
    metadataDates.insert(env.path("clip.mov"), kModified);
    metadataDates.insert(env.path("doc.pdf"), kModified);
    // The Store is rebuilt so the FakeReader is made from the map filled above.
    makeStore();
    add("still.jpg");
    add("blank.jpg");
    add("clip.mov");
    add("doc.pdf");
    // This date on blank.jpg is expected to be cleared, because its read finds nothing.
    setCapture(1, kModified);
    setCapture(3, kCapture);
    const QFuture<void> done = store->dates().extractCaptureDates();
    // dateBusy is already true when the call returns; the work finishes later.
    EXPECT_TRUE(store->activity().dateBusy);
    waitFor(done);
    EXPECT_EQ(store->items().at(0).captureDate, kCapture);
    EXPECT_EQ(store->items().at(1).captureDate, std::nullopt);
    EXPECT_EQ(store->items().at(2).captureDate, kModified);
    // doc.pdf keeps the date set in the list, although the reader has a different date for its
    // path.
    EXPECT_EQ(store->items().at(3).captureDate, kCapture);  // PDFs are not read
    EXPECT_FALSE(store->activity().dateBusy);
    EXPECT_EQ(store->status(), "Capture dates extracted.");
}

TEST_F(DateFixture, ExtractionOnPdfsOnlyStillReports)
{
    // With Chinese selected, the finished status is in Chinese.
    store->setLangZh(true);
    add("a.pdf");
    waitFor(store->dates().extractCaptureDates());
    // The PDF is not read, so its capture date stays unset; the status is still set.
    EXPECT_EQ(store->items().at(0).captureDate, std::nullopt);
    EXPECT_EQ(store->status(), "已提取拍摄/创建日期。");
}

TEST_F(DateFixture, StampingCountsOnlyFilesDone)
{
    metadataDates.insert(env.path("clip.mov"), kCapture);
    makeStore();
    add("a.jpg");     // no date anywhere
    add("b.mxf");     // capture date, but the file is gone
    add("clip.mov");  // date read from the video now
    add("d.txt");     // capture date in the list
    // Items 1 and 3 get capture dates in the list; item 2 gets its date only from the reader.
    setCapture(1, kCapture);
    setCapture(3, kCapture);
    // b.mxf is removed, so its listed capture date cannot be stamped and it is not counted.
    QFile::remove(store->items().at(1).url);
    store->editRules([](RuleSettings& r) {
        r.dateEnabled = true;
        r.dateSource = DateSource::modified;
    });
    // This puts d.txt's old modified date into the cache before stamping.
    EXPECT_EQ(store->dates().dateText(store->items().at(3)), "2023-01-02");
    waitFor(store->dates().setFileDatesFromCapture());
    // Two files are counted: clip.mov and d.txt; a.jpg has no date and b.mxf is gone.
    EXPECT_EQ(store->status(), "Set file date on 2 file(s) from capture date.");
    EXPECT_EQ(QFileInfo(store->items().at(2).url).lastModified(), kCapture);
    EXPECT_EQ(QFileInfo(store->items().at(3).url).lastModified(), kCapture);
    EXPECT_EQ(store->items().at(2).captureDate, std::nullopt);  // dates read here are not kept
    // The stamped date shows at once, not the cached old one.
    EXPECT_EQ(store->dates().dateText(store->items().at(3)), "2024-05-31");
    // A second run in Chinese stamps the same two files and reports in that language.
    store->setLangZh(true);
    waitFor(store->dates().setFileDatesFromCapture());
    EXPECT_EQ(store->status(), "已把 2 个文件的日期设为拍摄/创建日期。");
}

TEST(DateFormatterCache, PosixPatternLettersAndQuotedText)
{
    EXPECT_EQ(DateFormatterCache::format(kCapture, "yyyy-MM-dd HH:mm"), "2024-05-31 14:25");
    // Quoted text is copied as it is, without its quotes.
    EXPECT_EQ(DateFormatterCache::format(kCapture, "'clip'_yyyy"), "clip_2024");
    // An invalid QDateTime gives empty text for any pattern.
    EXPECT_EQ(DateFormatterCache::format(QDateTime(), "yyyy"), "");
}

TEST(DateFormatterCache, EmptiedWholeWhenANewPatternFindsMoreThanFifty)
{
    // A thread of its own, so the count starts from an empty cache.
    std::thread([] {
        // Each pattern quotes a different number, so each is a new cache key; pattern(51) on
        // kCapture formats to "2024" plus "51".
        const auto pattern = [](int i) { return QStringLiteral("yyyy'%1'").arg(i); };
        for (int i = 0; i < 51; ++i)
            DateFormatterCache::format(kCapture, pattern(i));
        EXPECT_EQ(DateFormatterCache::cachedFormatterCount(), 51);
        // Asking again for a cached pattern gives the same formatter.
        EXPECT_EQ(DateFormatterCache::formatter(pattern(3)), DateFormatterCache::formatter(pattern(3)));
        EXPECT_EQ(DateFormatterCache::format(kCapture, pattern(51)), "202451");
        // The 52nd pattern finds more than fifty cached, so the cache is emptied and holds only
        // the new one.
        EXPECT_EQ(DateFormatterCache::cachedFormatterCount(), 1);
    }).join();
}

}  // namespace
