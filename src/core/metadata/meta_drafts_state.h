#pragma once
// The Metadata editor's drafts beside what was read from disk, and the bin's own columns.
#include "metadata/meta_fields.h"
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUuid>

struct MetaDrafts {
    QHash<QUuid, MetaFields> metaDraft;
    QHash<QUuid, MetaFields> metaOriginal;
    QStringList binCustomCols;
    QSet<QString> binCheckboxCols;
};
