// The bin over the real readers: technical facts and metadata of made files land in the rows.
#include "../metadata/media_tools.h"
#include "bin/bin_controller.h"
#include "test_support.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(BinRealReaders, StillsPdfsAndVideosLandWithTheirFacts)
{
    // Skipped rather than failed when ffmpeg or exiv2 cannot be found; the message names what is
    // missing.
    if (const QString missing = missingTool({"ffmpeg", "exiv2"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TestEnv env;
    const QString still = env.path("A001.jpg");
    const QString movie = env.path("B002.mov");
    const QString pdf = env.path("C003.pdf");
    // Each file carries a title in its own format: an IPTC caption on the still, a title tag on
    // the movie and a /Title in the PDF.
    ASSERT_TRUE(makeImage(still));
    ASSERT_TRUE(setTags(still, {{"Iptc.Application2.Caption", "On set"}}));
    ASSERT_TRUE(makeMovie(movie, {"title=Wide shot"}));
    QFile doc(pdf);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(handWrittenPdf("/Title (Call sheet)"));
    doc.close();

    auto store = env.makeStore();  // the production reader
    store->setItems({FileItem::file(still), FileItem::file(movie), FileItem::file(pdf)});
    BinController& bin = store->bin();
    bin.onAppear();
    // Rows fill in while the bin loads, so the test waits up to 30 seconds for loading to end
    // before reading them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bin.loading(); }, 30000));
    const QList<BinRow>& rows = bin.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("title"), "On set");
    EXPECT_EQ(rows[1].value("title"), "Wide shot");
    EXPECT_EQ(rows[2].value("title"), "Call sheet");
    for (const BinRow& row : rows) {
        // Every row also gets its path and file size as custom columns.
        EXPECT_EQ(row.value("custom:Source Path"), *row.url);
        EXPECT_FALSE(row.value("custom:File Size").isEmpty()) << row.name.toStdString();
    }
    EXPECT_EQ(rows[1].value("custom:Start TC"), "01:00:00:00");
    // Values read from files count as no unsaved metadata edits.
    EXPECT_EQ(store->unsavedMetaItems(), 0);
}

// A blank after the extension is no part of it: the movie is read as one.
TEST(BinRealReaders, AMovieWhoseNameEndsInABlankIsReadAsAMovie)
{
    if (const QString missing = missingTool({"ffmpeg"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TestEnv env;
    const QString movie = env.path("PAD_R.mov ");
    ASSERT_TRUE(makeMovie(env.path("pad.mov"), {"title=Padded"}));  // ffmpeg picks its muxer by the extension
    // The made movie is renamed to a name ending in a blank after .mov; the row must still be
    // video, keep its title and timecode, and record the path with the blank.
    ASSERT_TRUE(QFile::rename(env.path("pad.mov"), movie));
    auto store = env.makeStore();
    store->setItems({FileItem::file(movie)});
    BinController& bin = store->bin();
    bin.onAppear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bin.loading(); }, 30000));
    ASSERT_EQ(bin.rows().size(), 1);
    const BinRow& row = bin.rows().front();
    EXPECT_EQ(row.kind, MetaKind::video);
    EXPECT_EQ(row.value("title"), "Padded");
    EXPECT_EQ(row.value("custom:Source Path"), movie);
    EXPECT_EQ(row.value("custom:Start TC"), "01:00:00:00");
}

}  // namespace
