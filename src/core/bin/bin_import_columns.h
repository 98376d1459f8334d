#pragma once
// The header tables of the bin import: which bin column each header of a document fills, by the
// names every format shares, the own names of the application's writers (the ALE's logging
// headers, the bin's CSV column sheet), and the custom columns a header names.
#include "bin/bin_import.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace BinImportColumns {

// The bin's column that says where an offline row's file was last known.
inline const QString kSourcePath = QStringLiteral("Source Path");

// Headers that the application's own writer of the format gives columns under names of their
// own, lower-cased, with the bin column key each fills (empty: not imported). A CSV's are those
// of the bin's CSV column sheet, so renamed headers come back into their columns.
struct OwnHeaders {
    QHash<QString, QString> keys;
    QString fileName;  // the sheet's header for the file name, lower-cased
};

OwnHeaders ownHeaders(const BinImport::ImportSource& source);

struct Plan {
    qsizetype fileColumn = -1;
    QList<QPair<qsizetype, QString>> columns;  // cell index and the column key it fills
    // The table has the bin's Source Path column. Its cells are where the files are, not values:
    // they settle the rows and are remembered by offline rows only (see rememberPath).
    bool hasSourcePath = false;
};

qsizetype fileColumnOf(const QStringList& header, const OwnHeaders& own);
// A custom column the bin lacks is added only once a cell is written into it (see importTable).
Plan planColumns(const QStringList& header, const QStringList& customCols, const OwnHeaders& own);

}  // namespace BinImportColumns
