#pragma once
// The older XML interchange document (xmeml version 5): a bin of one clip per video.
#include "export_item.h"

namespace Exporter {

QString fcp7XML(const QList<ExportItem>& items);
// One row per media file referenced by a clip item, named by its path URL; generators are passed
// over. An empty table when the text is no XML or another kind of document (`notes` says which,
// and counts the clips read and passed over).
ImportedTable importFCP7XML(const QString& text, ImportNotes* notes = nullptr);

}  // namespace Exporter
