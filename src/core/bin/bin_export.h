#pragma once
// Writing every bin row, offline or not, into one interchange file: CSV, ALE, FCPXML, FCP7 XML
// or EDL. The text is made from the rows as they stand (formulas expanded, pending renames not
// applied) and written atomically.
#include "bin/bin_row.h"
#include "interchange/export_item.h"

#include <QList>
#include <QString>
#include <optional>

class BinController;
class StatusLine;

namespace BinExport {

struct FileText {
    QString text;
    QString extension;  // of the proposed file name
    // ALE and EDL hold one frame rate: the video clips at another one, and that rate.
    int otherRate = 0;
    double fileFps = 0;
    int wentOffline = 0;  // rows whose file was gone when the text was made (see exportText)
    // Rows the format has no place for (ALE, FCPXML, FCP7 XML and EDL hold movie clips only),
    // by name, so that none is left out without a word.
    QStringList leftOut = {};
};

// What the writers see of a row. `resolved` is the row's fields with formulas expanded, which
// needs the row's tokens.
ExportItem exportItem(const BinRow& row, const MetaFields& resolved);
// "ale", "fcpxml", "xml7", "edl"; any other id writes CSV with `csvFields` (none: the automatic
// columns).
FileText render(const QList<BinRow>& rows, const QString& formatId,
                const std::optional<QList<Exporter::CSVFieldMap>>& csvFields = std::nullopt);
// The bin's file as it stands now. A row whose file is gone goes offline first, as on Save
// and Reload, so that no file names a path that is not there.
FileText exportText(BinController& bin, const QString& formatId);
// "metadata." + the format's extension.
QString proposedFileName(const QString& formatId);
// Writes the text and reports "Exported <name>" or "Export failed." in the status line.
bool writeFile(StatusLine& status, const QString& path, const QString& text);
// The same, the status also counting the rows taken offline and the clips at another rate.
bool writeFile(StatusLine& status, const QString& path, const FileText& file);

}  // namespace BinExport
