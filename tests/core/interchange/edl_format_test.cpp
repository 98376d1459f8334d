/*
 * Checks Exporter::edl, which lists each video item as one cut event under a TITLE line and an FCM
 * line, and skips stills and PDFs. An event's source times run from the clip's Start TC, or from
 * zero, for the clip's length. Its record times continue from where the previous event ended.
 * events() pulls the timecodes back out so tests can compare frame counts through
 * Timecode::frames.
 */
#include "interchange/edl_format.h"
#include "interchange_support.h"
#include "metadata/timecode.h"

#include <QRegularExpression>

namespace {

struct Event {
    QString number, sourceIn, sourceOut, recordIn, recordOut;
};

QList<Event> events(const QString& edl)
{
    // Matches the fixed event layout: a number of three or more digits, reel AX, track V, cut C,
    // then four timecodes. MultilineOption makes ^ and $ match at every line.
    static const QRegularExpression line(QStringLiteral(
                                             "^(\\d{3,})  AX       V     C        (\\S+) (\\S+) (\\S+) (\\S+)$"),
                                         QRegularExpression::MultilineOption);
    QList<Event> found;
    for (auto it = line.globalMatch(edl); it.hasNext();) {
        const auto m = it.next();
        found.append({m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)});
    }
    return found;
}

}  // namespace

TEST(EdlWriter, TwoVideosEndToEnd)
{
    ExportItem a = videoItem("A001.mov", 25, 10);
    a.f.title = QStringLiteral("标题\r\nsecond");
    a.f.desc = QStringLiteral("note\twith tab");
    a.f.keywords = QStringLiteral("k1,\nk2");
    ExportItem b = videoItem("B002.mov", 25, 5);
    b.f.clipName = QStringLiteral("Clip\nName\u2028x");
    // Events are numbered over videos only, and B's record time starts at 10 s, where A ended. CR
    // and LF each become a space, hence the two spaces in the title. A set clip name moves the
    // file name to a SOURCE FILE line.
    EXPECT_EQ(Exporter::edl({stillItem("s.jpg"), a, b}),
              QStringLiteral("TITLE: Wendlethorpe Export\nFCM: NON-DROP FRAME\n\n"
                             "001  AX       V     C        00:00:00:00 00:00:10:00 00:00:00:00 00:00:10:00\n"
                             "* FROM CLIP NAME: A001.mov\n"
                             "* CLIP TITLE: 标题  second\n"
                             "* COMMENT: note with tab\n"
                             "* KEYWORDS: k1, k2\n\n"
                             "002  AX       V     C        00:00:00:00 00:00:05:00 00:00:10:00 00:00:15:00\n"
                             "* FROM CLIP NAME: Clip Name x\n"
                             "* SOURCE FILE: B002.mov\n\n"));
    EXPECT_EQ(Exporter::edl({stillItem("s.jpg"), stillItem("d.pdf", MetaKind::pdf)}),
              QStringLiteral("TITLE: Wendlethorpe Export\nFCM: NON-DROP FRAME\n\n"));
}

TEST(EdlWriter, RecordTimesAccumulateWholeFrames)
{
    // 1.02 s at 25 fps is 25.5 frames, written as 1 s 1 frame. The second record runs from that
    // frame to 2 s 2 frames, which is 52 frames, whereas timing the 2.04 s sum would give 51.
    const QList<Event> e = events(Exporter::edl({videoItem("a.mov", 25, 1.02), videoItem("b.mov", 25, 1.02)}));
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].sourceOut, QStringLiteral("00:00:01:01"));
    EXPECT_EQ(e[1].recordIn, QStringLiteral("00:00:01:01"));
    EXPECT_EQ(e[1].recordOut, QStringLiteral("00:00:02:02"));
    // an hour of 29.97 media holds 107892 frames, not 108000
    const QList<Event> hour = events(Exporter::edl({videoItem("h.mov", 29.97, 3600), videoItem("i.mov", 29.97, 1)}));
    ASSERT_EQ(hour.size(), 2);
    // 107892 frames at the nominal 30 are 3596 s and 12 frames, which a non-drop timecode shows as
    // 59:56:12.
    EXPECT_EQ(hour[0].sourceOut, QStringLiteral("00:59:56:12"));
    EXPECT_EQ(hour[1].recordIn, QStringLiteral("00:59:56:12"));
}

TEST(EdlWriter, MixedRatesGiveEqualSourceAndRecordDurations)
{
    // Each list takes the first item's rate. Every event's source and record spans must hold the
    // same positive number of frames at that rate, across mixed rates and Start TCs of differing
    // hours.
    for (const QList<double>& rates : QList<QList<double>>{{25, 29.97}, {29.97, 25}, {23.976, 50, 59.94, 24}}) {
        QList<ExportItem> items;
        for (int i = 0; i < 12; ++i)
            items << videoItem(QStringLiteral("c%1.mov").arg(i), rates[i % rates.size()], 0.37 + i * 7.19,
                               {{"Start TC", QStringLiteral("0%1:00:00:00").arg(i % 10)}});
        const QString edl = Exporter::edl(items);
        const double listFps = rates.front();
        const QList<Event> e = events(edl);
        ASSERT_EQ(e.size(), 12);
        for (const Event& ev : e) {
            const qint64 source = Timecode::frames(ev.sourceOut, listFps) - Timecode::frames(ev.sourceIn, listFps);
            const qint64 record = Timecode::frames(ev.recordOut, listFps) - Timecode::frames(ev.recordIn, listFps);
            EXPECT_EQ(source, record) << ev.number.toStdString() << " in a list at " << listFps;
            EXPECT_GT(source, 0);
        }
        // Each event starts exactly where the previous one ended.
        for (qsizetype i = 1; i < e.size(); ++i)
            EXPECT_EQ(e[i].recordIn, e[i - 1].recordOut);
    }
}

// A missing, empty or unreadable Start TC starts the source at zero. The list is drop frame only
// at 29.97 or 59.94 with a semicolon; at 25 or 30 a semicolon is written as a colon. At 59.94 the
// ten seconds cross a minute, where drop frame skips labels 00 to 03, so the end lands four labels
// past plain frame counting.
TEST(EdlWriter, SourceInFollowsStartTimecode)
{
    struct Case {
        double fps;
        std::optional<QString> startTC;
        const char *fcm, *sourceIn, *sourceOut;
    } cases[] = {
        {25, std::nullopt, "NON-DROP FRAME", "00:00:00:00", "00:00:10:00"},
        {25, "", "NON-DROP FRAME", "00:00:00:00", "00:00:10:00"},
        {25, "later", "NON-DROP FRAME", "00:00:00:00", "00:00:10:00"},
        {25, "10:00:00:00", "NON-DROP FRAME", "10:00:00:00", "10:00:10:00"},
        {50, "01:00:00:10", "NON-DROP FRAME", "01:00:00:10", "01:00:10:10"},
        {24, "01:00:00:00", "NON-DROP FRAME", "01:00:00:00", "01:00:10:00"},
        {23.976, "01:00:00:00", "NON-DROP FRAME", "01:00:00:00", "01:00:10:00"},
        {29.97, "01:00:00:00", "NON-DROP FRAME", "01:00:00:00", "01:00:10:00"},
        {29.97, "00:59:59;00", "DROP FRAME", "00:59:59;00", "01:00:09;00"},
        {59.94, "00:00:59;00", "DROP FRAME", "00:00:59;00", "00:01:09;03"},
        {25, "10:00:00;00", "NON-DROP FRAME", "10:00:00:00", "10:00:10:00"},
        {30, "10:00:00;00", "NON-DROP FRAME", "10:00:00:00", "10:00:10:00"},
    };
    for (const Case& c : cases) {
        QMap<QString, QString> custom;
        if (c.startTC)
            custom.insert("Start TC", *c.startTC);
        const QString edl = Exporter::edl({videoItem("a.mov", c.fps, 10, custom)});
        EXPECT_EQ(edl.section('\n', 1, 1), QStringLiteral("FCM: ") + c.fcm) << c.fps;
        const QList<Event> e = events(edl);
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0].sourceIn, QLatin1String(c.sourceIn)) << c.fps;
        EXPECT_EQ(e[0].sourceOut, QLatin1String(c.sourceOut)) << c.fps;
        // Record time starts at zero, with a semicolon in a drop-frame list.
        EXPECT_EQ(e[0].recordIn, c.fcm[0] == 'D' ? QStringLiteral("00:00:00;00") : QStringLiteral("00:00:00:00"));
    }
}

// A Start TC a clock cannot show starts the clip at 0 in a plain list, as an unreadable one
// does; the first of these once overflowed in the drop-frame count.
TEST(EdlWriter, AStartTimecodeOutOfAClocksRangeStartsAtZero)
{
    // Negative fields, frames at or past the rate, a sixtieth minute and hours beyond any clock
    // all count as out of range, so none of them may switch the list to drop frame.
    const std::pair<double, const char*> cases[] = {
        {29.97, "00:01:-60;-9223372036854775808"},
        {59.94, "-9223372036854775807:00:00;00"},
        {29.97, "00:00:00;30"},
        {29.97, "00:60:00;00"},
        {29.97, "99999999999:00:00;00"},
        {25, "00:00:-1:00"},
        {25, "00:00:00:25"},
    };
    for (const auto& [fps, startTC] : cases) {
        SCOPED_TRACE(startTC);
        const QString edl = Exporter::edl({videoItem("a.mov", fps, 10, {{"Start TC", startTC}})});
        EXPECT_EQ(edl.section('\n', 1, 1), QStringLiteral("FCM: NON-DROP FRAME"));
        const QList<Event> e = events(edl);
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0].sourceIn, QStringLiteral("00:00:00:00"));
        EXPECT_EQ(e[0].sourceOut, e[0].recordOut);
    }
}

// Files that claim absurd lengths: the record times stop growing rather than overflow.
TEST(EdlWriter, RecordTimesOfAbsurdLengthsNeverWrap)
{
    // A clip's length is capped at 10^15 frames, which at 25 fps is 4 × 10^13 s, written
    // 11111111111:06:40:00. 9300 such clips sum to 9.3 × 10^18 frames, past the largest signed
    // 64-bit value.
    const QList<ExportItem> items(9300, videoItem("a.mov", 25, 1e300));
    const QList<Event> e = events(Exporter::edl(items));
    ASSERT_EQ(e.size(), 9300);
    // Hours are read as an unsigned number because they outgrow two digits.
    const auto hours = [](const QString& tc) { return tc.section(':', 0, 0).toULongLong(); };
    for (qsizetype i = 1; i < e.size(); ++i)
        ASSERT_GE(hours(e[i].recordIn), hours(e[i - 1].recordIn)) << i;
    EXPECT_GT(hours(e.back().recordOut), hours(e.front().recordOut));
    EXPECT_EQ(e.back().sourceOut, QStringLiteral("11111111111:06:40:00"));
}

TEST(EdlWriter, EventNumbersGrowPastThreeDigits)
{
    // A thousand one-frame clips: numbers are padded to three digits and then widen, which \d{3,}
    // accepts, and the list ends at 40 s.
    QList<ExportItem> items(1000, videoItem("a.mov", 25, 0.04));
    const QList<Event> e = events(Exporter::edl(items));
    ASSERT_EQ(e.size(), 1000);
    EXPECT_EQ(e[0].number, QStringLiteral("001"));
    EXPECT_EQ(e[999].number, QStringLiteral("1000"));
    EXPECT_EQ(e[999].recordOut, QStringLiteral("00:00:40:00"));
}

// A SOURCE FILE line appears only when the clip name differs from the file name. An empty clip
// name falls back to the file name, and the names are compared after the tab becomes a space, so A
// 01\t.mov and A 01 .mov add no line.
TEST(EdlWriter, AClipNameNamesTheSourceFileToo)
{
    struct Case {
        const char* clipName;
        const char* comments;  // the lines after the event line
    } cases[] = {
        {"", "* FROM CLIP NAME: A 01 .mov\n"},
        {"A 01\t.mov", "* FROM CLIP NAME: A 01 .mov\n"},
        {"A 01 .mov", "* FROM CLIP NAME: A 01 .mov\n"},
        {"Wide\nshot", "* FROM CLIP NAME: Wide shot\n* SOURCE FILE: A 01 .mov\n"},
    };
    for (const Case& c : cases) {
        ExportItem v = videoItem(QStringLiteral("A 01\t.mov"), 25, 1);
        v.f.clipName = QString::fromUtf8(c.clipName);
        v.f.title = QStringLiteral("T");
        const QString edl = Exporter::edl({v});
        // Everything after the title, FCM, blank and event lines, that is, the comment lines.
        const QString after = edl.section('\n', 4);
        EXPECT_EQ(after, QString::fromUtf8(c.comments) + QStringLiteral("* CLIP TITLE: T\n\n")) << c.clipName;
    }
}
