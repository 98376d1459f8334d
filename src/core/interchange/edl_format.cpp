#include "edl_format.h"

#include "metadata/timecode.h"

#include <algorithm>
#include <limits>

using namespace Timecode;

namespace Exporter {
namespace {

// A comment value must stay on its own line: a line break in it would start a new record.
void comment(QString& out, const char* tag, const QString& value)
{
    if (!value.isEmpty())
        out += QLatin1String(tag) + singleLine(value) + QLatin1Char('\n');
}

struct ListTiming {
    double fps = 25;
    bool dropFrame = false;
};

ListTiming listTiming(const QList<const ExportItem*>& kept)
{
    ListTiming t;
    t.fps = listFps(kept);
    if (!kept.isEmpty())
        t.dropFrame = isDropFrameText(custom(*kept.front(), QStringLiteral("Start TC")), t.fps);
    return t;
}

qint64 sourceIn(const ExportItem& item, const ListTiming& t)
{
    const std::optional<SourceStart> start = sourceStartAt(item, t.fps);
    return start ? start->frames : 0;
}

}  // namespace

QString edl(const QList<ExportItem>& items)
{
    const QList<const ExportItem*> kept = videos(items);
    const ListTiming t = listTiming(kept);
    QString out = QStringLiteral("TITLE: Wendlethorpe Export\nFCM: ")
                + (t.dropFrame ? QStringLiteral("DROP FRAME") : QStringLiteral("NON-DROP FRAME"))
                + QStringLiteral("\n\n");
    auto tc = [&t](qint64 frames) { return timecodeText(frames, t.fps, t.dropFrame); };
    out.reserve(out.size() + kept.size() * 300);  // rarely moved while it grows
    qint64 record = 0;
    for (int n = 1; n <= kept.size(); ++n) {
        const ExportItem& item = *kept[n - 1];
        const qint64 in = sourceIn(item, t);
        const qint64 length = frameCount(item.f.durSec, t.fps);
        out += QString::asprintf("%03d  AX       V     C        ", n)
             + QStringList{tc(in), tc(in + length), tc(record), tc(record + length)}.join(QLatin1Char(' '))
             + QLatin1Char('\n');
        // Lengths are held below 10^15 frames each; a list of thousands of such files stops
        // counting well before the 64-bit range instead of overflowing.
        record = std::min(record + length, std::numeric_limits<qint64>::max() / 2);
        out += QLatin1String("* FROM CLIP NAME: ") + singleLine(item.f.clipName.isEmpty() ? item.name : item.f.clipName)
             + QLatin1Char('\n');
        // A clip name hides the file; a conform needs the file named somewhere.
        if (!item.f.clipName.isEmpty() && singleLine(item.f.clipName) != singleLine(item.name))
            out += QLatin1String("* SOURCE FILE: ") + singleLine(item.name) + QLatin1Char('\n');
        comment(out, "* CLIP TITLE: ", item.f.title);
        comment(out, "* COMMENT: ", item.f.desc);
        comment(out, "* KEYWORDS: ", item.f.keywords);
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace Exporter
