#include "timecode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Timecode {
namespace {

QString twoDigits(quint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString hmsf(quint64 totalSeconds, quint64 frames, QChar separator)
{
    return twoDigits(totalSeconds / 3600) + u':' + twoDigits((totalSeconds / 60) % 60) + u':'
         + twoDigits(totalSeconds % 60) + separator + twoDigits(frames);
}

// Frames dropped at each minute not divisible by ten: 2 at 29.97, 4 at 59.94.
qint64 droppedPerMinute(qint64 rate)
{
    return rate / 15;
}

// Drop-frame numbering skips the first frame labels of every minute except each tenth, so a
// frame count must have those labels added back before it is split.
quint64 dropFrameLabel(quint64 frameNumber, quint64 base)
{
    const quint64 drop = quint64(droppedPerMinute(qint64(base)));
    const quint64 perMinute = base * 60 - drop;
    const quint64 perTenMinutes = base * 600 - 9 * drop;
    const quint64 tens = frameNumber / perTenMinutes;
    const quint64 rest = frameNumber % perTenMinutes;
    quint64 added = 9 * drop * tens;
    if (rest > drop)
        added += drop * ((rest - drop) / perMinute);
    return frameNumber + added;
}

// The rate rounded half away from zero; 25 when the rate is not a usable positive number, so
// that a text never divides by 0.
qint64 wholeRate(double fps)
{
    if (!(fps > 0) || !std::isfinite(fps))
        return 25;
    const double r = std::round(fps);
    if (r < 1)
        return 25;
    return r >= 1e9 ? qint64(1e9) : qint64(r);
}

// Counts far beyond any real media (and NaN) are held where sums of them cannot overflow.
qint64 roundHalfAway(double x)
{
    constexpr double limit = 1e15;
    return x >= limit ? qint64(limit) : x > 0 ? qint64(std::llround(x)) : 0;
}

bool dropFrameRate(double fps)
{
    const int rate = frameRate(fps);
    return isNtsc(fps) && (rate == 30 || rate == 60);
}

std::optional<qint64> integerPiece(const QString& piece)
{
    qsizetype i = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i == piece.size())
        return std::nullopt;
    for (qsizetype j = i; j < piece.size(); ++j)
        if (piece[j] < QLatin1Char('0') || piece[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = piece.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The largest frame count a timecode text may stand for: far beyond any real media, and small
// enough that a start plus a length, or drop-frame arithmetic on it, cannot overflow.
constexpr qint64 kLargestCount = 1'000'000'000'000'000;

// ((h × 60 + m) × 60 + s) × rate + f, or nothing when the frames do not fit the rate or the
// count passes kLargestCount. At a rate below 1 there is no frame range to hold f to.
std::optional<qint64> countOf(const std::array<qint64, 4>& p, qint64 rate)
{
    if (rate >= 1 && p[3] >= rate)
        return std::nullopt;
    qint64 t = 0;
    if (__builtin_mul_overflow(p[0], 60, &t) || __builtin_add_overflow(t, p[1], &t) || __builtin_mul_overflow(t, 60, &t)
        || __builtin_add_overflow(t, p[2], &t) || __builtin_mul_overflow(t, rate, &t)
        || __builtin_add_overflow(t, p[3], &t) || t > kLargestCount)
        return std::nullopt;
    return t;
}

// Hours, minutes, seconds and frames as a clock counts them: none negative, minutes and seconds
// below 60.
bool clockPieces(const std::array<qint64, 4>& p)
{
    return std::all_of(p.begin(), p.end(), [](qint64 v) { return v >= 0; }) && p[1] < 60 && p[2] < 60;
}

}  // namespace

int frameRate(double fps)
{
    return fps > 0 ? int(std::min<qint64>(roundHalfAway(fps), std::numeric_limits<int>::max())) : 25;
}

double usableFps(double fps, double fallback)
{
    return fps >= 0.5 ? fps : fallback;
}

bool isNtsc(double fps)
{
    for (int base : {24, 30, 48, 60})
        if (std::abs(fps - base * 1000.0 / 1001.0) < 0.01)
            return true;
    return false;
}

qint64 frameCount(double seconds, double fps)
{
    const double rate = isNtsc(fps) ? frameRate(fps) * 1000.0 / 1001.0 : frameRate(fps);
    return roundHalfAway(seconds * rate);
}

QString timecodeText(qint64 frames, double fps, bool dropFrame)
{
    const quint64 count = quint64(std::max<qint64>(frames, 0));
    if (dropFrame && dropFrameRate(fps))
        return startText(count, quint64(frameRate(fps)), true, u';');
    return startText(count, quint64(wholeRate(fps)), false, u':');
}

QString stringFromSeconds(double seconds, double fps)
{
    const double exact = seconds * double(wholeRate(fps));
    qint64 frames = 0;
    if (std::isfinite(exact) && exact > 0)
        frames = exact >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(std::round(exact));
    return timecodeText(frames, fps);
}

QString startText(quint64 frameNumber, quint64 base, bool dropFrame, QChar separator)
{
    if (base < 2)
        return hmsf(frameNumber, 0, separator);
    if (dropFrame && (base == 30 || base == 60) && frameNumber < (quint64(1) << 62))
        frameNumber = dropFrameLabel(frameNumber, base);
    return hmsf(frameNumber / base, frameNumber % base, separator);
}

std::optional<std::array<qint64, 4>> timecodeParts(const QString& text)
{
    std::array<qint64, 4> parts{};
    int n = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char(':') && text[i] != QLatin1Char(';'))
            continue;
        const QString piece = text.mid(start, i - start);
        start = i + 1;
        const std::optional<qint64> v = integerPiece(piece);
        if (!v)
            continue;
        if (n == 4)
            return std::nullopt;
        parts[n++] = *v;
    }
    return n == 4 && clockPieces(parts) ? std::optional(parts) : std::nullopt;
}

std::optional<qint64> parseFrames(const QString& timecode, double fps)
{
    const auto parts = timecodeParts(timecode);
    return parts ? countOf(*parts, frameRate(fps)) : std::nullopt;
}

qint64 frames(const QString& timecode, double fps)
{
    return parseFrames(timecode, fps).value_or(0);
}

std::optional<qint64> dropFrameFrames(const QString& timecode, double fps)
{
    const auto parts = timecodeParts(timecode);
    const int rate = frameRate(fps);
    if (!parts || !dropFrameRate(fps))
        return std::nullopt;
    const auto count = countOf(*parts, rate);
    if (!count)
        return std::nullopt;
    const qint64 minutes = (*parts)[0] * 60 + (*parts)[1];
    return *count - droppedPerMinute(rate) * (minutes - minutes / 10);
}

bool isDropFrameText(const QString& timecode, double fps)
{
    return timecode.contains(QLatin1Char(';')) && dropFrameFrames(timecode, fps).has_value();
}

}  // namespace Timecode
