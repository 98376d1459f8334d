#include "ale_format.h"

#include "metadata/timecode.h"
#include "platform/parse_flag.h"
#include "platform/path_text.h"
#include "xml_text.h"

#include <cmath>

using namespace Timecode;

namespace Exporter {
namespace {

const char* const columnNames[] = {"Name", "Tracks", "Start", "End", "Duration", "Tape", "Source File", "Scene", "Shot",
                                   "Take", "Slate", "Camroll", "Soundroll", "Labroll", "Reel", "Camera", "Lens", "FPS",
                                   "Codec", "Audio SR", "Audio Bit Depth", "Comments", "Description", "Keywords",
                                   "Copyright", "Circle",
                                   // After the columns readers of our files know: the folder, as Avid writes it, tells
                                   // two cards' C0001.MP4 apart when the file comes back.
                                   "Source Path"};

// The file's folder with its closing separator; empty for an offline row whose place is not known,
// which the bin gives as a name at the root.
QString folderOf(const ExportItem& item)
{
    const QString folder = PathText::parent(item.url);
    if (!item.url.startsWith(u'/') || folder == QLatin1String("/"))
        return {};
    return folder + QLatin1Char('/');
}

QString orElse(const QString& v, const QString& fallback)
{
    return v.isEmpty() ? fallback : v;
}

// Every timecode is written at the header's rate, whatever the clip's own: readers take them at
// that rate and refuse the file over one that is no timecode there (a ";" at 25 fps).
QStringList rowValues(const ExportItem& item, double headerFps)
{
    const double fps = headerFps;
    // A drop-frame Start gives a drop-frame End: a reader takes a ":" End as non-drop and finds
    // the row inconsistent.
    const std::optional<SourceStart> first = sourceStartAt(item, fps);
    const QString start = timecodeText(first ? first->frames : 0, fps, first && first->dropFrame);
    const qint64 duration = frameCount(item.f.durSec, fps);
    auto c = [&item](const char* name) { return custom(item, QString::fromLatin1(name)); };
    return {label(item),
            QStringLiteral("V"),
            start,
            timecodeText((first ? first->frames : 0) + duration, fps, first && first->dropFrame),
            timecodeText(duration, fps),
            orElse(c("Tape"), PathText::withoutExtension(item.name)),
            item.name,
            c("Scene"),
            c("Shot"),
            c("Take"),
            c("Slate"),
            c("Camera Roll"),
            c("Sound Roll"),
            c("Lab Roll"),
            c("Reel"),
            c("Camera"),
            c("Lens"),
            c("Frame Rate"),
            c("Codec"),
            c("Audio SR"),
            c("Audio Bit Depth"),
            orElse(c("Comments"), item.f.desc),
            orElse(c("Description"), item.f.desc),
            item.f.keywords,
            item.f.copyright,
            parseFlag(c("Circle")) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            folderOf(item)};
}

}  // namespace

QString ale(const QList<ExportItem>& items)
{
    const QList<const ExportItem*> kept = videos(items);
    const double headerFps = listFps(kept);
    QStringList names;
    for (const char* n : columnNames)
        names << QString::fromLatin1(n);
    QString out = QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nAUDIO_FORMAT\t48khz\nFPS\t")
                + rateText(headerFps) + QStringLiteral("\n\nColumn\n") + names.join(QLatin1Char('\t'))
                + QStringLiteral("\n\nData\n");
    out.reserve(out.size() + kept.size() * 400);  // rarely moved while it grows
    for (const ExportItem* item : kept) {
        QStringList values = rowValues(*item, headerFps);
        for (QString& v : values)
            v = singleLine(v);
        out += values.join(QLatin1Char('\t'));
        out += QLatin1Char('\n');
    }
    return out;
}

namespace {

QString trimmed(const QString& line)
{
    qsizetype b = 0, e = line.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    return line.mid(b, e - b);
}

bool isSection(const QString& line, const char* name)
{
    return trimmed(line).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

qsizetype findSection(const QStringList& lines, const char* name, qsizetype from)
{
    for (qsizetype i = from; i < lines.size(); ++i)
        if (isSection(lines[i], name))
            return i;
    return -1;
}

// A header line's names in their places: cells stand under the header's TABs, so a line that
// starts with a TAB has an empty first column.
QStringList columnNamesOf(const QString& line)
{
    QStringList names;
    for (const QString& n : line.split(QLatin1Char('\t')))
        names << trimmed(n);
    return names;
}

// A column without a name holds nothing a reader can place: it goes, with its cells, and the
// cells after it stay under their own names.
ImportedTable withoutUnnamedColumns(const QStringList& names, const QList<QStringList>& rows)
{
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty())
            kept << i;
    ImportedTable t;
    for (const qsizetype i : kept)
        t.header << names[i];
    for (const QStringList& row : rows) {
        if (kept.size() == names.size()) {
            t.rows << row;
            continue;
        }
        QStringList cells;
        for (const qsizetype i : kept)
            if (i < row.size())
                cells << row[i];
        // Cells past the header's last column stay, as a row longer than its header does.
        for (qsizetype i = names.size(); i < row.size(); ++i)
            cells << row[i];
        t.rows << cells;
    }
    return t;
}

// The columns and rows of a file with "Column" and "Data" sections; no columns when absent.
ImportedTable sections(const QStringList& lines)
{
    ImportedTable t;
    const qsizetype column = findSection(lines, "Column", 0);
    if (column < 0)
        return t;
    // Other tools leave blank lines between the section name and the header line.
    qsizetype names = column + 1;
    while (names < lines.size() && trimmed(lines[names]).isEmpty())
        ++names;
    qsizetype from = column + 1;
    QStringList header;
    if (names < lines.size() && !isSection(lines[names], "Data")) {
        header = columnNamesOf(lines[names]);
        from = names + 1;
    }
    const qsizetype data = findSection(lines, "Data", from);
    QList<QStringList> rows;
    for (qsizetype i = data < 0 ? lines.size() : data + 1; i < lines.size(); ++i)
        if (!trimmed(lines[i]).isEmpty())
            rows << lines[i].split(QLatin1Char('\t'));
    return withoutUnnamedColumns(header, rows);
}

ImportedTable plainTable(const QStringList& lines)
{
    // Data lines as written: blanks that start a line start its first cell, a file name.
    QStringList kept;
    for (const QString& l : lines)
        if (!trimmed(l).isEmpty())
            kept << l;
    if (kept.isEmpty()
        || !(trimmed(kept.front()).contains(QLatin1Char('\t')) || kept.front().startsWith(QLatin1Char('\t'))))
        return {};
    QList<QStringList> rows;
    for (qsizetype i = 1; i < kept.size(); ++i)
        rows << kept[i].split(QLatin1Char('\t'));
    return withoutUnnamedColumns(columnNamesOf(kept.front()), rows);
}

qsizetype columnNamed(const QStringList& header, const char* name)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype fileColumn(const QStringList& header)
{
    for (const char* name : {"Source File", "File Name", "Filename", "Name"})
        if (const qsizetype i = columnNamed(header, name); i >= 0)
            return i;
    return -1;
}

// The file column's cell, or the row's first cell when there is no file column. A row with
// no file name there (clips logged from an edit list) is known by its Name.
QString fileCell(const QStringList& row, qsizetype column, qsizetype nameColumn)
{
    if (column < 0 || column >= row.size())
        return row.value(0);
    if (trimmed(row[column]).isEmpty() && nameColumn >= 0)
        return row.value(nameColumn);
    return row[column];
}

QString fileValue(const QString& v)
{
    auto separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (std::none_of(v.begin(), v.end(), separator))
        return v;
    qsizetype end = v.size();
    if (separator(v[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && !separator(v[start - 1]))
        --start;
    return v.mid(start, end - start);
}

// A file column's cell that is a path or a file URL, as other tools write Source File: the name
// it ends in, decoded as the XML readers decode a URL, and the path on this computer when it
// gives one.
struct FileRef {
    QString name;
    QString path;
};

FileRef fileRefOf(const QString& cell)
{
    const QString t = trimmed(cell);
    const bool url = t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    if (!url && !t.startsWith(u'/'))
        return {fileValue(cell), {}};
    const QString name = urlFileName(cell);
    if (name.isEmpty())
        return {fileValue(cell), {}};
    return {name, urlLocalPath(cell)};
}

}  // namespace

ImportedTable importALE(const QString& text)
{
    QString t = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    ImportedTable table = sections(lines);
    if (table.header.isEmpty())
        table = plainTable(lines);
    if (table.header.isEmpty())
        return {};
    const qsizetype column = fileColumn(table.header);
    const qsizetype name = columnNamed(table.header, "Name");
    ImportedTable result;
    result.header = QStringList{QStringLiteral("File Name")} + table.header;
    bool anyPath = false;
    for (const QStringList& row : table.rows) {
        const FileRef ref = fileRefOf(fileCell(row, column, name == column ? -1 : name));
        result.rows << (QStringList{ref.name} + row);
        result.paths << ref.path;
        anyPath = anyPath || !ref.path.isEmpty();
    }
    if (!anyPath)
        result.paths.clear();
    return result;
}

}  // namespace Exporter
