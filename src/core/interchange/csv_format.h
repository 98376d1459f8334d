#pragma once
// Comma-separated text: the bin's rows out, any spreadsheet's table in.
#include "export_item.h"

#include <QHash>

namespace Exporter {

// Absent `fields`: the built-in columns, then every custom entry of the items by name.
QString csv(const QList<ExportItem>& items, const std::optional<QList<CSVFieldMap>>& fields);
// First record is the header. Never fails: unreadable text gives an empty table. A TAB for
// `separator` reads tab-separated text by the same rules.
ImportedTable importCSV(const QString& text, QChar separator = u',');
// The headers a column sheet writes, lower-cased as a reader matches them: each with its export
// key (the first column of a header wins), and the file name's header apart.
struct CSVHeaders {
    QHash<QString, QString> keys;
    QString fileName;
};
CSVHeaders csvHeaders(const QList<CSVFieldMap>& fields);
// The header line holds a TAB and no comma.
bool isTabSeparated(const QString& text);

}  // namespace Exporter
