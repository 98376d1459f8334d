#pragma once
// Timecode texts and frame counts: "HH:MM:SS:FF" at a whole frame rate with hours not wrapped, and
// drop-frame labels "HH:MM:SS;FF" at NTSC 30 and 60. Pure; the media module links it too.
#include <QChar>
#include <QString>
#include <array>
#include <optional>

namespace Timecode {

// fps rounded half away from zero when positive (at most INT_MAX), else 25. Below 0.5 this is 0.
int frameRate(double fps);
// A rate the writers can count with: fps when it rounds to at least 1, else `fallback`.
double usableFps(double fps, double fallback = 25);
// Within 0.01 of 24, 30, 48 or 60 × 1000/1001.
bool isNtsc(double fps);
// Frames in `seconds` of media: at the exact 1000/1001 rate for NTSC, else at frameRate.
qint64 frameCount(double seconds, double fps);

// The text of a frame count (negative counts as 0) at fps rounded half away from zero, or at 25
// when that is no usable positive rate; drop-frame labels at NTSC 30 and 60 when `dropFrame` is set.
QString timecodeText(qint64 frames, double fps, bool dropFrame = false);
// The same for a time in seconds, rounded to the nearest frame; a time that is not finite
// counts as 0, one beyond the range of a frame count as the largest count.
QString stringFromSeconds(double seconds, double fps);
// A start timecode stored as a frame number counted at `base` frames per second. With
// `dropFrame` (only at 30 and 60) the number is counted as drop-frame timecode; `separator`
// goes before the frames.
QString startText(quint64 frameNumber, quint64 base, bool dropFrame, QChar separator);

// The four integers of a timecode text split at ":" and ";" (empty pieces and pieces that
// are no integer are passed over), or nothing when not exactly four remain or one is out of a
// clock's range: negative, or minutes or seconds of 60 and more.
std::optional<std::array<qint64, 4>> timecodeParts(const QString& text);
// Frame count of a timecode text at frameRate(fps); nothing when it is no four-part timecode,
// its frames reach the rate, or it stands for more than 10^15 frames.
std::optional<qint64> parseFrames(const QString& timecode, double fps);
// The same, 0 for a text that does not read.
qint64 frames(const QString& timecode, double fps);
// Frame count of a drop-frame label at NTSC 30 or 60 (nothing when it does not read).
std::optional<qint64> dropFrameFrames(const QString& timecode, double fps);
// A Start TC that reads as drop-frame: a readable timecode written with ";" at an NTSC 30 or 60
// rate.
bool isDropFrameText(const QString& timecode, double fps);

}  // namespace Timecode
