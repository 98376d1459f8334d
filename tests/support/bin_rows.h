#pragma once
// Bin rows the core and widget tests both make.
#include "bin/bin_row.h"
#include "metadata/meta_fields.h"

#include <QUuid>

// A row of an imported file that is not on disk: no path, its kind told by its name.
inline BinRow offlineRow(const QString& name)
{
    BinRow row;
    row.id = QUuid::createUuid();
    row.name = name;
    row.kind = metaKindForPath(name);
    row.fields.kind = row.kind;
    return row;
}
