#pragma once
// The XML interchange document of version 1.10: one asset and one spine clip per video.
#include "export_item.h"

namespace Exporter {

QString fcpxml(const QList<ExportItem>& items);
// One row per media file a clip uses, named by the file its URL names; an empty table when the
// text is no well-formed XML or another kind of document (`notes` says which, and counts the
// clips read and passed over).
ImportedTable importFCPXML(const QString& text, ImportNotes* notes = nullptr);

}  // namespace Exporter
