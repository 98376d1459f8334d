#pragma once
// The fixed groups of custom columns the Columns menu adds at once; the export presets and the
// import merge read them too. Also the built-in columns the table hides until the user shows them.
#include <QSet>
#include <QString>
#include <QStringList>

namespace BinColumns {
// Filled from each file's technical facts when it is read: MediaInfo::technicalColumnNames().
const QStringList& technical();
// The logging columns of an editing system's bin, filled by the user (15 names).
const QStringList& logging();
// Built-in column keys (bin/bin_row.h) hidden while a table's saved layout does not say otherwise.
const QSet<QString>& hiddenByDefault();
}  // namespace BinColumns
