/*
 * Checks Exporter::value and BinExport::exportItem. value() reads one column of an export item by
 * key, with the field picked by the item's kind, and prints numbers to two decimals and dates as
 * text. exportItem() builds an export item from a bin row and its already resolved fields.
 */
#include "bin/bin_export.h"
#include "bin/bin_row.h"
#include "interchange/export_item.h"
#include "interchange_support.h"

TEST(ExportValue, BuiltInKeysReadTheFieldOfTheItemsKind)
{
    ExportItem image = stillItem(QStringLiteral("photo.final.JPG"));
    image.f.caption = "cap";
    image.f.title = "ttl";
    image.f.byline = "by";
    image.f.copyright = "(c)";
    image.f.subject = "subj";
    ExportItem pdf = image;
    pdf.f.kind = MetaKind::pdf;
    ExportItem video = image;
    video.f.kind = MetaKind::video;
    video.f.desc = "desc";
    video.f.durSec = 12.345;
    video.f.fps = 29.97;
    video.f.vidW = 1920;
    video.f.vidH = 1080;
    ExportItem other = stillItem(QStringLiteral("notes"), MetaKind::unsupported);
    other.f.vidW = 1920;
    struct Case {
        const ExportItem& item;
        const char* key;
        const char* value;
    } cases[] = {
        {image, "ext", "JPG"},      {other, "ext", ""},          {image, "kind", "image"},
        {other, "kind", ""},        {image, "title", "cap"},     {pdf, "title", "ttl"},
        {image, "author", "by"},    {video, "desc", "desc"},     {pdf, "desc", "cap"},
        {pdf, "copyright", "subj"}, {video, "copyright", "(c)"}, {video, "duration", "12.35"},
        {image, "duration", ""},    {video, "fps", "29.97"},     {video, "resolution", "1920x1080"},
        {other, "resolution", ""},  {video, "Title", ""},        {video, "clipname", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exporter::value(QString::fromLatin1(c.key), c.item), QString::fromUtf8(c.value)) << c.key;
}

// Two decimals as printf prints them: the stored value rounded, an exact half to the even digit.
TEST(ExportValue, DecimalsRoundLikePrintf)
{
    ExportItem video = stillItem(QStringLiteral("clip.mov"), MetaKind::video);
    // 125.125, 0.125 and 0.375 are exact in binary, so their halves go to the even digit. 2.675 is
    // stored just below its half and 12.345 just above it.
    const std::pair<double, const char*> cases[] = {
        {125.125, "125.12"}, {0.125, "0.12"}, {0.375, "0.38"},     {12.345, "12.35"},
        {2.675, "2.67"},     {0.004, "0.00"}, {1e6, "1000000.00"}, {59.94, "59.94"},
    };
    for (const auto& [number, text] : cases) {
        video.f.durSec = number;
        video.f.fps = number;
        EXPECT_EQ(Exporter::value(QStringLiteral("duration"), video), QLatin1String(text)) << number;
        EXPECT_EQ(Exporter::value(QStringLiteral("fps"), video), QLatin1String(text)) << number;
    }
}

TEST(ExportValue, DateIsThePosixTextInLocalTime)
{
    ExportItem item = stillItem(QStringLiteral("a.jpg"));
    // An unset date gives empty text.
    EXPECT_EQ(Exporter::value(QStringLiteral("date"), item), QString());
    item.f.date = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5));
    EXPECT_EQ(Exporter::value(QStringLiteral("date"), item), QStringLiteral("2024-05-01 09:30:05"));
}

// With no url, the path is the row's name after a slash, never resolved against the working
// folder. A Source Path custom field is used next, and the row's own url wins over both.
// pendingName does not become the export name.
TEST(ExportItemFromRow, OfflineRowsGetAPathThatNeverDependsOnTheWorkingFolder)
{
    BinRow row;
    row.name = "A001.mov";
    row.pendingName = "renamed.mov";
    MetaFields resolved;
    resolved.clipName = "expanded";
    ExportItem item = BinExport::exportItem(row, resolved);
    EXPECT_EQ(item.name, QStringLiteral("A001.mov"));
    EXPECT_EQ(item.url, QStringLiteral("/A001.mov"));
    EXPECT_EQ(item.f.clipName, QStringLiteral("expanded"));
    row.fields.custom.insert(QStringLiteral("Source Path"), QStringLiteral("/cards/A/A001.mov"));
    EXPECT_EQ(BinExport::exportItem(row, resolved).url, QStringLiteral("/cards/A/A001.mov"));
    row.url = QStringLiteral("/shoot/A001.mov");
    EXPECT_EQ(BinExport::exportItem(row, resolved).url, QStringLiteral("/shoot/A001.mov"));
}
