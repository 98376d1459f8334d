#pragma once
// One bin row as the interchange writers see it, the table every reader returns, and the
// built-in export keys of the CSV columns.
#include "metadata/meta_fields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ExportItem {
    QString name;  // the stored file name, extension included
    QString url;   // the file's path; for an offline row the name alone
    MetaFields f;  // formula cells already expanded
};

struct ImportedTable {
    ImportedTable() = default;
    ImportedTable(QStringList header, QList<QStringList> rows, QStringList paths = {})
        : header(std::move(header)), rows(std::move(rows)), paths(std::move(paths))
    {}

    QStringList header;
    QList<QStringList> rows;
    // Where each row's file is on this computer, as the document says (relative to the
    // document's folder when its URL is); empty when it does not say (a table format, another
    // computer's file). Beside the rows, or empty.
    QStringList paths;
    bool operator==(const ImportedTable&) const = default;
};

// What a reader left out of its table, for the import's status line.
struct ImportNotes {
    // The kind of XML document a reader found when it is not the one it reads.
    enum class Kind { expected, fcpxml, xmeml, otherXml };
    Kind kind = Kind::expected;
    int clips = -1;      // clip uses read by the XML readers (-1: a table format)
    int noMedia = 0;     // clips passed over because they name no media file
    int notLocal = 0;    // clips passed over because their file's URL is of another scheme (http:)
    int generators = 0;  // generators and titles passed over
};

namespace Exporter {

struct CSVFieldMap {
    QString key;     // a built-in export key or "custom:" + a custom column name
    QString header;  // the header cell written for the column
    bool operator==(const CSVFieldMap&) const = default;
};

QString value(const QString& key, const ExportItem& item);
QString dateText(const std::optional<QDateTime>& date);
// The built-in columns in their fixed order, then one column per given custom name.
QList<CSVFieldMap> defaultCSVFields(const QStringList& customColumns);

// Shared by the writers: the item's metadata entry, the empty text when absent.
inline QString custom(const ExportItem& item, const QString& name)
{
    return item.f.custom.value(name);
}
// `f.clipName`, else `f.title`, else the file name.
QString label(const ExportItem& item);
QList<const ExportItem*> videos(const QList<ExportItem>& items);
// The one rate of a file that holds one (ALE, EDL): the first usable `f.fps`, else 25.
double listFps(const QList<const ExportItem*>& videos);
// The videos with a known rate other than `fps`, which such a file writes them under.
int otherRateCount(const QList<const ExportItem*>& videos, double fps);
// A rate as editing systems write it: "23.976", "29.97", "47.952", "59.94", else a whole number.
QString rateText(double fps);
// The first frame of the item's media from its "Start TC" at `fps`, when that reads as a
// timecode: counted drop-frame when written with ";" at 29.97 or 59.94.
struct SourceStart {
    qint64 frames = 0;
    bool dropFrame = false;
};
std::optional<SourceStart> sourceStart(const ExportItem& item, double fps);
// The first frame counted at `fileFps`, the one rate of a file (ALE, EDL) whose readers take
// every timecode at the rate its header gives: the Start TC read at that rate, else read at the
// item's own rate and brought to the same time at `fileFps`.
std::optional<SourceStart> sourceStartAt(const ExportItem& item, double fileFps);
// Line breaks and tabs become spaces: a value that must stay within its line or tab column.
QString singleLine(QString v);

}  // namespace Exporter
