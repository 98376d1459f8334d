/*
 * Keeps the built-in export columns in one table of key, header and getter. Both value and
 * defaultCSVFields walk that table, so its order is the CSV column order. The getters choose
 * fields by media kind, so one column can carry different metadata for images, PDFs and videos.
 * The rest serves the video-only writers: picking a label and a single list rate, writing that
 * rate, and reading an item's Start TC as a first frame at a given rate.
 */
#include "export_item.h"

#include "metadata/timecode.h"
#include "platform/date_text.h"
#include "platform/path_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Exporter {
namespace {

QString kindText(MetaKind kind)
{
    switch (kind) {
    case MetaKind::image: return QStringLiteral("image");
    case MetaKind::pdf: return QStringLiteral("pdf");
    case MetaKind::video: return QStringLiteral("video");
    // Unsupported kinds give empty text.
    case MetaKind::unsupported: break;
    }
    return {};
}

// Two decimals as printf's "%.2f" gives them in the C locale: the stored value rounded exactly,
// an exact half to even (125.125 is 125.12), and "." whatever the user's locale.
QString positiveNumber(double v)
{
    // Written this way so that zero, negatives and NaN all give empty text.
    if (!(v > 0))
        return {};
    // Room for the 309 integer digits of the largest double plus ".00".
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2).ptr;
    return QString::fromLatin1(text, end - text);
}

QString resolution(const MetaFields& f)
{
    // A zero or negative side gives empty text; 1920 by 1080 gives "1920x1080".
    if (f.vidW < 1 || f.vidH < 1)
        return {};
    return QString::number(f.vidW) + QLatin1Char('x') + QString::number(f.vidH);
}

using Getter = QString (*)(const ExportItem&);

struct BuiltIn {
    const char* key;
    const char* header;
    Getter get;
};

bool isImage(const ExportItem& i)
{
    return i.f.kind == MetaKind::image;
}

const BuiltIn builtIns[] = {
    {"name", "File Name", [](const ExportItem& i) { return i.name; }},
    {"clipName", "Clip Name", [](const ExportItem& i) { return i.f.clipName; }},
    {"ext", "Extension", [](const ExportItem& i) { return PathText::extension(i.name); }},
    {"kind", "Kind", [](const ExportItem& i) { return kindText(i.f.kind); }},
    {"date", "Date", [](const ExportItem& i) { return dateText(i.f.date); }},
    {"title", "Title", [](const ExportItem& i) { return isImage(i) ? i.f.caption : i.f.title; }},
    {"author", "Author", [](const ExportItem& i) { return isImage(i) ? i.f.byline : i.f.author; }},
    {"desc", "Description", [](const ExportItem& i) { return i.f.kind == MetaKind::video ? i.f.desc : i.f.caption; }},
    {"copyright", "Copyright",
     [](const ExportItem& i) { return i.f.kind == MetaKind::pdf ? i.f.subject : i.f.copyright; }},
    {"keywords", "Keywords", [](const ExportItem& i) { return i.f.keywords; }},
    {"subject", "Subject", [](const ExportItem& i) { return i.f.subject; }},
    {"city", "City", [](const ExportItem& i) { return i.f.city; }},
    {"country", "Country", [](const ExportItem& i) { return i.f.country; }},
    {"gps", "GPS", [](const ExportItem& i) { return i.f.gps; }},
    {"duration", "Duration(s)", [](const ExportItem& i) { return positiveNumber(i.f.durSec); }},
    {"resolution", "Resolution", [](const ExportItem& i) { return resolution(i.f); }},
    {"fps", "FPS", [](const ExportItem& i) { return positiveNumber(i.f.fps); }},
};

}  // namespace

QString value(const QString& key, const ExportItem& item)
{
    // Keys not in the table, "custom:" ones included, give empty text.
    for (const BuiltIn& b : builtIns)
        if (key == QLatin1String(b.key))
            return b.get(item);
    return {};
}

QString dateText(const std::optional<QDateTime>& date)
{
    return date ? ::dateText(*date) : QString();
}

QList<CSVFieldMap> defaultCSVFields(const QStringList& customColumns)
{
    QList<CSVFieldMap> fields;
    for (const BuiltIn& b : builtIns)
        fields.append({QString::fromLatin1(b.key), QString::fromLatin1(b.header)});
    for (const QString& name : customColumns)
        fields.append({QStringLiteral("custom:") + name, name});
    return fields;
}

QString label(const ExportItem& item)
{
    // The clip name wins over the title, and the title over the file name; an empty one counts as
    // absent.
    if (!item.f.clipName.isEmpty())
        return item.f.clipName;
    return !item.f.title.isEmpty() ? item.f.title : item.name;
}

QList<const ExportItem*> videos(const QList<ExportItem>& items)
{
    QList<const ExportItem*> kept;
    for (const ExportItem& item : items)
        if (item.f.kind == MetaKind::video)
            kept.append(&item);
    return kept;
}

double listFps(const QList<const ExportItem*>& videos)
{
    for (const ExportItem* item : videos)
        if (item->f.fps >= 0.5)
            return item->f.fps;
    return 25;
}

int otherRateCount(const QList<const ExportItem*>& videos, double fps)
{
    return int(std::count_if(videos.begin(), videos.end(), [fps](const ExportItem* item) {
        // Rates within 0.01 count as the same, so 23.976 and 23.98 match; unknown rates are never
        // counted.
        return item->f.fps >= 0.5 && std::abs(item->f.fps - fps) >= 0.01;
    }));
}

QString rateText(double fps)
{
    static const struct {
        double rate;
        const char* text;
    } ntsc[] = {{23.976, "23.976"}, {29.97, "29.97"}, {47.952, "47.952"}, {59.94, "59.94"}};
    // A rate within 0.01 of an NTSC rate is written with its decimals, so 29.97 gives "29.97".
    for (const auto& n : ntsc)
        if (std::abs(fps - n.rate) < 0.01)
            return QString::fromLatin1(n.text);
    // Other rates are rounded to a whole number: 24.0 gives "24" and 29.5 gives "30".
    return QString::asprintf("%.0f", std::round(fps));
}

std::optional<SourceStart> sourceStart(const ExportItem& item, double fps)
{
    const QString text = custom(item, QStringLiteral("Start TC"));
    // The text decides drop-frame at this rate, and the matching parser then reads it; when that
    // parser reads nothing, there is no start.
    const bool dropFrame = Timecode::isDropFrameText(text, fps);
    const std::optional<qint64> frames = dropFrame ? Timecode::dropFrameFrames(text, fps)
                                                   : Timecode::parseFrames(text, fps);
    if (!frames)
        return std::nullopt;
    return SourceStart{*frames, dropFrame};
}

std::optional<SourceStart> sourceStartAt(const ExportItem& item, double fileFps)
{
    // A Start TC that reads at the file's rate is kept as it is, drop-frame flag included.
    if (const std::optional<SourceStart> first = sourceStart(item, fileFps))
        return first;
    // Otherwise it is read at the rate usableFps picks from the item's own rate and the file's.
    const double ownFps = Timecode::usableFps(item.f.fps, fileFps);
    const std::optional<SourceStart> own = sourceStart(item, ownFps);
    if (!own)
        return std::nullopt;
    // An NTSC rate counts as frameRate times 1000/1001, so frames divided by it give exact
    // seconds.
    const auto exactRate = [](double fps) {
        return Timecode::isNtsc(fps) ? Timecode::frameRate(fps) * 1000.0 / 1001.0 : double(Timecode::frameRate(fps));
    };
    // Those seconds are counted again at the file's rate, and the result is always marked
    // non-drop.
    return SourceStart{Timecode::frameCount(double(own->frames) / exactRate(ownFps), fileFps), false};
}

QString singleLine(QString v)
{
    for (QChar& c : v) {
        const char16_t u = c.unicode();
        // TAB, LF, VT, FF, CR, NEL and the Unicode line and paragraph separators each become one
        // space, so the length stays the same.
        if ((u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return v;
}

}  // namespace Exporter
