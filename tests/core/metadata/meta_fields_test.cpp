#include "bin/bin_row.h"
#include "metadata/media_texts.h"
#include "metadata/meta_fields.h"
#include "platform/date_text.h"
#include "test_support.h"

#include <QDateTime>
#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(MetaKindTest, DecidedByTheLowerCasedLastExtensionAlone)
{
    const struct {
        const char* path;
        MetaKind kind;
    } cases[] = {
        {"/m/Photo.JPG", MetaKind::image},
        {"/m/scan.Tif", MetaKind::image},
        {"/m/a.HEIF", MetaKind::image},
        {"/m/doc.PDF", MetaKind::pdf},
        {"/m/clip.M2TS", MetaKind::video},
        {"/m/x.ts", MetaKind::video},
        {"/m/A001.mxf", MetaKind::video},
        {"/m/archive.tar.gz", MetaKind::unsupported},
        {"/m/jpg.mov.txt", MetaKind::unsupported},
        {"/m/README", MetaKind::unsupported},
        {"/m/ends.", MetaKind::unsupported},
        {"/m/anim.gif", MetaKind::unsupported},
        {"/m/a.mkv", MetaKind::unsupported},
        {"/m/pic.webp", MetaKind::unsupported},
        {"/m/jpg", MetaKind::unsupported},
        {"/no/such/dir.mp4", MetaKind::video},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metaKindForPath(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(MetaFieldsTest, EmptyRecordAndEqualityIncludeCustomTexts)
{
    const MetaFields empty;
    EXPECT_EQ(empty.kind, MetaKind::unsupported);
    EXPECT_FALSE(empty.date);
    EXPECT_TRUE(empty.info.isEmpty() && empty.custom.isEmpty());
    EXPECT_EQ(empty.durSec + empty.fps + double(empty.vidW + empty.vidH), 0.0);

    MetaFields other;
    other.custom.insert("Reel", "A001");
    EXPECT_NE(empty, other);
    MetaFields same = other;
    EXPECT_EQ(same, other);
    same.custom["Reel"] = "A002";
    EXPECT_NE(same, other);
}

TEST(ExifDateTest, ParsesLocalDateAndWritesItBack)
{
    const std::optional<QDateTime> d = exifDateFromText("2024:03:05 07:08:09");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(d->date(), QDate(2024, 3, 5));
    EXPECT_EQ(d->time(), QTime(7, 8, 9));
    EXPECT_EQ(exifDateText(*d), "2024:03:05 07:08:09");

    for (const char* bad : {"2024-05-01 13:45:00", "", "2024:13:01 00:00:00", "garbage"})
        EXPECT_FALSE(exifDateFromText(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(exifDateText(QDateTime()), "");
}

// Dates are written with the date and time they hold, in no zone but their own.
TEST(ExifDateTest, WritesTheTimeHeldWithoutMovingItThroughTheLocalZone)
{
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // 02:30 does not exist in Berlin on that day: Qt calls it invalid but keeps what was set.
    const QDateTime gap(QDate(2021, 3, 28), QTime(2, 30));
    const QDateTime offset(QDate(2021, 3, 28), QTime(2, 30, 0, 789), Qt::OffsetFromUTC, 2 * 3600);
    const QDateTime west(QDate(2021, 3, 14), QTime(2, 30), Qt::OffsetFromUTC, -(3 * 3600 + 1800));
    const QDateTime utc(QDate(2021, 3, 28), QTime(2, 30), Qt::UTC);
    EXPECT_EQ(exifDateText(gap), "2021:03:28 02:30:00");
    EXPECT_EQ(xmpDateText(gap), "2021-03-28T02:30:00");
    EXPECT_EQ(exifDateText(offset), "2021:03:28 02:30:00");
    EXPECT_EQ(xmpDateText(offset), "2021-03-28T02:30:00.789+02:00");
    EXPECT_EQ(xmpDateText(west), "2021-03-14T02:30:00-03:30");
    EXPECT_EQ(exifDateText(utc), "2021:03:28 02:30:00");
    EXPECT_EQ(xmpDateText(utc), "2021-03-28T02:30:00Z");
    EXPECT_EQ(xmpDateText(QDateTime()), "");
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    ::tzset();
}

// A file's date without a zone, read, shown in a cell, typed back and compared, keeps the time it
// holds where the local zone skips it: Qt calls every such date invalid, and all of them equal.
TEST(ExifDateTest, ATimeTheLocalZoneSkipsKeepsItsReading)
{
    const LocalZone zone("Europe/Berlin");
    const std::optional<QDateTime> read = exifDateFromText("2024:03:31 02:30:00");
    ASSERT_TRUE(read);
    EXPECT_EQ(dateText(*read), "2024-03-31 02:30:00");
    const std::optional<QDateTime> typed = BinRow::parseDate("2024-03-31 02:45:00");
    ASSERT_TRUE(typed);
    EXPECT_EQ(BinRow::formatDate(*typed), "2024-03-31 02:45:00");
    EXPECT_EQ(exifDateText(*typed), "2024:03:31 02:45:00");

    MetaFields a;
    MetaFields b;
    a.date = read;
    b.date = typed;
    EXPECT_TRUE(fieldDiffers(a, b, EditedField::date));
    b.date = exifDateFromText("2024:03:31 02:30:00");
    EXPECT_FALSE(fieldDiffers(a, b, EditedField::date));
    // A date with a zone of its own still reads in the local zone.
    EXPECT_EQ(dateText(QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC)), "2024-03-31 03:30:00");
}

}  // namespace
