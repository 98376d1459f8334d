/*
 * Tests the Timecode helpers that turn frame counts and seconds into clock text, render start
 * timecodes with optional drop-frame counting and a chosen separator, read texts back into frame
 * counts, and refuse pieces a clock cannot show. Each test walks a table of cases through one call
 * and names the input in the failure message. The last test also round-trips frame counts through
 * drop-frame text and back.
 */
#include "metadata/timecode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Rates of 0, -3 and NaN all count 25 frames a second here (90000 frames give one hour), negative
// frames show as zero, and hours run past 24: 2250000 frames at 25 are 90000 s, shown as 25 hours.
TEST(TimecodeTest, FramesAndSecondsAtAWholeRate)
{
    const struct {
        qint64 frames;
        double fps;
        const char* text;
    } frames[] = {
        {250, 25, "00:00:10:00"},
        {1799, 29.97, "00:00:59:29"},
        {90000, 0, "01:00:00:00"},
        {2250000, 25, "25:00:00:00"},
        {-5, 25, "00:00:00:00"},
        {90000, -3, "01:00:00:00"},
        {24, 23.976, "00:00:01:00"},
        {60, 59.94, "00:00:01:00"},
        {25, 0.2, "00:00:01:00"},
        {100, std::nan(""), "00:00:04:00"},
        {std::numeric_limits<qint64>::max(), 25, "102481911520608:37:12:07"},
    };
    for (const auto& c : frames)
        EXPECT_EQ(Timecode::timecodeText(c.frames, c.fps), c.text) << c.frames << " @ " << c.fps;

    // Seconds become frames at the rate: 0.02 s at 25 is one frame. Infinity, NaN and -1e300 show
    // zero, while 1e300 gives the same text as the largest qint64 frame count at 25.
    const struct {
        double seconds;
        double fps;
        const char* text;
    } seconds[] = {
        {10, 23.976, "00:00:10:00"},
        {0.02, 25, "00:00:00:01"},
        {10, 0, "00:00:10:00"},
        {std::numeric_limits<double>::infinity(), 25, "00:00:00:00"},
        {std::nan(""), 25, "00:00:00:00"},
        {-1e300, 25, "00:00:00:00"},
        {1e300, 25, "102481911520608:37:12:07"},
    };
    for (const auto& c : seconds)
        EXPECT_EQ(Timecode::stringFromSeconds(c.seconds, c.fps), c.text) << c.seconds << " @ " << c.fps;
}

// Frame 107892 at base 30 counted plainly is 3596 s and 12 frames, 00:59:56:12; counted as
// drop-frame, that label is frame 107784, 108 frames earlier. The separator shows only before the
// frame piece.
TEST(TimecodeTest, StartTextCountsDropFrameOnlyWhenMarked)
{
    const struct {
        quint64 frame;
        quint64 base;
        bool drop;
        char sep;
        const char* text;
    } cases[] = {
        {90000, 25, false, ':', "01:00:00:00"},
        {107892, 30, false, ':', "00:59:56:12"},
        {107892, 30, false, ';', "00:59:56;12"},
        {3661, 0, false, ':', "01:01:01:00"},
        {3661, 1, true, ':', "01:01:01:00"},
        // Drop-frame labels: 00:59:56;12 is stored as frame 107784.
        {107784, 30, true, ';', "00:59:56;12"},
        {1800, 30, true, ';', "00:01:00;02"},
        {17982, 30, true, ';', "00:10:00;00"},
        {1799, 30, true, ';', "00:00:59;29"},
        {3600, 60, true, ';', "00:01:00;04"},
        {90000, 25, true, ':', "01:00:00:00"},  // no drop-frame counting at 25
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timecode::startText(c.frame, c.base, c.drop, QChar(c.sep)), c.text) << c.frame << " / " << c.base;
    // Even the largest quint64 frame at drop-frame counting still yields some text.
    EXPECT_FALSE(Timecode::startText(std::numeric_limits<quint64>::max(), 30, true, ';').isEmpty());
}

// Either separator reads, a rate of 29.97 counts 30 frames a second, and rates of 0 or -5 count
// 25.
TEST(TimecodeTest, FrameCountsOfTexts)
{
    struct Case {
        const char* text;
        double fps;
        qint64 frames;
    } cases[] = {
        {"01:00:00:00", 25, 90000},
        {"01;00;00;00", 25, 90000},
        {"00:00:01:00", 29.97, 30},
        {"00:00:01:00", 23.976, 24},
        {"00:00:10", 25, 0},
        {"00:00:00:00:01", 25, 0},
        {"", 25, 0},
        {"00:x:00:10:05", 25, 255},
        {"00: 1:00:10:05", 25, 255},
        {"00::00:10:00", 25, 250},
        {"::00:00:01:02", 25, 27},
        {"00:00:01:00", 0, 25},
        {"00:00:01:00", -5, 25},
        {"00:00:01:07", 0.3, 7},
        {"+1:00:59:24", 25, 91499},
        {"99999999999999999999:00:00:00:01", 25, 1},
        {"9223372036854775807:0:0:0", 25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timecode::frames(QString::fromLatin1(c.text), c.fps), c.frames) << c.text << " @" << c.fps;
}

// A piece a clock cannot show makes the whole text unreadable, at the plain and the drop-frame
// count alike, rather than a count that wraps or overflows.
TEST(TimecodeTest, PiecesOutsideAClocksRangeAreRefused)
{
    struct Case {
        const char* text;
        double fps;
    } refused[] = {
        {"00:01:-60;-9223372036854775808", 29.97},
        {"-01:00:00;00", 29.97},
        {"00:-01:00:00", 25},
        {"00:00:00;-1", 59.94},
        {"00:60:00:00", 25},
        {"00:00:60;00", 29.97},
        {"00:00:00:25", 25},
        {"00:00:00;30", 29.97},
        {"00:00:00;60", 59.94},
        {"9223372036854775807:00:00;00", 29.97},
        {"9260000:00:00:00", 30000},
        {"11200000000:00:00;00", 29.97},
    };
    // Each refused text must fail all four readers alike: no parsed value, zero frames, no
    // drop-frame count, and not taken as drop-frame text.
    for (const Case& c : refused) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.fps));
        EXPECT_FALSE(Timecode::parseFrames(text, c.fps));
        EXPECT_EQ(Timecode::frames(text, c.fps), 0);
        EXPECT_FALSE(Timecode::dropFrameFrames(text, c.fps));
        EXPECT_FALSE(Timecode::isDropFrameText(text, c.fps));
    }
    // The edges of the range still read.
    EXPECT_EQ(Timecode::frames("00:59:59:24", 25), 89999);
    // One frame below 17982, which the last test shows is 00:10:00;00.
    EXPECT_EQ(Timecode::dropFrameFrames("00:09:59;29", 29.97), 17981);
    EXPECT_EQ(Timecode::dropFrameFrames("00:00:00;59", 59.94), 59);
    // 11100000000 hours at 90000 frames an hour give 999 × 10^12 frames.
    EXPECT_EQ(Timecode::frames("11100000000:00:00:00", 25), 999'000'000'000'000);
}

// Drop-frame counting only applies at 29.97 and 59.94 here: at 30 and 25 the flag is ignored, so
// 1800 frames at 25 read 72 s, 00:01:12:00. At 29.97, minute one skips labels 00 and 01, so frame
// 1800 is 00:01:00;02, while every tenth minute skips none: 18000 - 9 × 2 = 17982 is 00:10:00;00.
TEST(TimecodeTest, NonDropAndDropFrameTexts)
{
    struct Case {
        qint64 frames;
        double fps;
        bool dropFrame;
        const char* text;
    } cases[] = {
        {90000, 25, false, "01:00:00:00"},
        {-3, 25, false, "00:00:00:00"},
        {25 * 3600 * 100, 25, false, "100:00:00:00"},
        {1799, 29.97, false, "00:00:59:29"},
        {1800, 29.97, true, "00:01:00;02"},
        {17982, 29.97, true, "00:10:00;00"},
        {107892, 29.97, true, "01:00:00;00"},
        {3600, 59.94, true, "00:01:00;04"},
        {1800, 30, true, "00:01:00:00"},
        {1800, 25, true, "00:01:12:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timecode::timecodeText(c.frames, c.fps, c.dropFrame), QLatin1String(c.text)) << c.frames;
    // Frames either side of minute, ten-minute and hour boundaries must read back to themselves.
    for (qint64 f : {0, 1799, 1800, 17981, 17982, 107891, 107892, 2589407})
        EXPECT_EQ(Timecode::dropFrameFrames(Timecode::timecodeText(f, 29.97, true), 29.97), f) << f;
}

}  // namespace
