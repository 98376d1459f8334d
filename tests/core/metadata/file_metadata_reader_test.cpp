/*
 * Tests FileMetadataReader on small generated files, and the store's capture-date path. A fixture
 * makes each movie in a TestEnv folder from a 0.12 s, 160×120, 25 fps test pattern, plus options
 * given per test. One test checks the format, start timecode, summary and channel wording that the
 * reader reports. It also checks that the language in effect when read() starts sets that wording.
 * The other test extracts capture dates into the store, uses one in a name preview, then stamps it
 * as a file date.
 */
#include "dates/file_dates.h"
#include "media_fixture.h"
#include "metadata/file_metadata_reader.h"
#include "platform/lang.h"
#include "preview/name_preview.h"
#include "root/store.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FileMetadataReaderTest : testing::Test {
    TestEnv env;

    // extra goes before the output path, so its options (container, timecode, metadata, a second
    // input) apply to that output.
    QString movie(const QString& name, const QStringList& extra = {})
    {
        const QString path = env.path(name);
        EXPECT_TRUE(makeMedia(QStringList{"-f", "lavfi", "-i", "testsrc=d=0.12:s=160x120:r=25", "-c:v", "mpeg2video"}
                              + extra + QStringList{path}));
        return path;
    }
};

TEST_F(FileMetadataReaderTest, PicksTheReaderByExtension)
{
    const QString mxf = movie("A001.MXF", {"-f", "mxf", "-timecode", "10:00:00:00"});
    const QString mov = movie("clip.mov", {"-timecode", "01:00:00:00"});
    const QString text = env.makeFile("notes.txt", "hello");
    FileMetadataReader reader;

    const MetaFields m = reader.read(mxf).result();
    EXPECT_EQ(m.custom.value("Format"), "MXF");
    EXPECT_EQ(m.custom.value("Start TC"), "10:00:00:00");
    const MetaFields v = reader.read(mov).result();
    EXPECT_EQ(v.kind, MetaKind::video);
    EXPECT_EQ(v.custom.value("Start TC"), "01:00:00:00");
    // 0.12 s shows as 0.1s, and the summary joins duration, frame size and rate with middle dots.
    EXPECT_EQ(v.info, "0.1s · 160×120 · 25fps");
    const MetaFields t = reader.read(text).result();
    EXPECT_EQ(t.kind, MetaKind::unsupported);
    EXPECT_EQ(t.custom.value("File Size"), "5 bytes");
    EXPECT_EQ(reader.readImageOrPDF(mov).info, "");  // the still-image path gives a movie only its file facts

    const QString sound = movie("s.mov", {"-f", "lavfi", "-i", "sine=d=0.1", "-c:a", "pcm_s16le"});
    // The language is switched back before result() is awaited. The Chinese answer therefore shows
    // that the language is taken when read() starts, not when the future finishes.
    Lang::setZh(true);
    const QFuture<MetaFields> inChinese = reader.read(sound);
    Lang::setZh(false);
    EXPECT_EQ(inChinese.result().custom.value("Audio Channels"), "1 (单声道)");
    EXPECT_EQ(reader.read(sound).result().custom.value("Audio Channels"), "1 (Mono)");
}

TEST_F(FileMetadataReaderTest, CaptureDatesOfMoviesSetTheirFileDates)
{
    auto store = env.makeStore();  // the application's own reader
    const QString dated = movie("dated.mov", {"-metadata", "creation_time=2024-05-06T07:08:09Z"});
    const QString plain = movie("plain.mts", {"-f", "mpegts"});
    store->editItems([&](QList<FileItem>& items) { items << FileItem::file(dated) << FileItem::file(plain); });

    // Extraction runs in the background. The test polls the future for up to 20 s instead of
    // blocking on it.
    const QFuture<void> extracted = store->dates().extractCaptureDates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return extracted.isFinished(); }, 20000));
    const QDateTime capture(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    ASSERT_TRUE(store->items().at(0).captureDate);
    EXPECT_EQ(*store->items().at(0).captureDate, capture);
    // The .mts movie was made without creation_time, so it gets no capture date.
    EXPECT_FALSE(store->items().at(1).captureDate);
    store->editRules([](RuleSettings& r) {
        r.dateEnabled = true;
        r.dateFormat = "yyyy";
    });
    // With the date rule on and format "yyyy", the preview puts the capture year and an underscore
    // before the name: 2024 + "_" + dated.mov.
    EXPECT_EQ(store->preview().newName(store->items().at(0), 0, {}), "2024_dated.mov");

    const QDateTime plainBefore = QFileInfo(plain).lastModified();
    const QFuture<void> stamped = store->dates().setFileDatesFromCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stamped.isFinished(); }, 20000));
    EXPECT_EQ(QFileInfo(dated).lastModified().toUTC(), capture);
    // The file with no capture date keeps its modification time, and the status counts only the
    // one file that was stamped.
    EXPECT_EQ(QFileInfo(plain).lastModified(), plainBefore);
    EXPECT_EQ(store->status(), "Set file date on 1 file(s) from capture date.");
}

}  // namespace
