#pragma once
// Which clip of a document goes to which of the bin's rows, decided for the whole document
// before a cell is written: by the path the document gives, then by the folders that path ends
// in, then by name among the rows still free. Names and paths are compared in one Unicode form.
#include "bin/bin_row.h"
#include "interchange/export_item.h"

#include <QList>
#include <QString>
#include <utility>

namespace BinImportSettle {

// Blanks and tabs only: a line break inside a quoted cell is part of the name.
QString trimBlanks(const QString& text);
// Where a row's file is: its own path, or the path an offline row's file was last known at.
QString locationOf(const BinRow& row);
// Names and paths are the same when they are once composed: a Mac writes "é" decomposed.
bool samePath(const QString& a, const QString& b);

// What the document says of one data row's file.
struct DocFile {
    int number = 0;      // the data row, counted from 1
    QString asWritten;   // the file-name cell
    QString name;        // the cell without its blanks
    QString path;        // where it is on this computer, when the document says
    bool there = false;  // a file is at that path
};

// The document's clips in table order; the numbers of the data rows without a file name go to
// `unnamed`.
QList<DocFile> docFiles(const ImportedTable& table, qsizetype fileColumn, QList<int>& unnamed);

// Names that two or more rows share and the document did not tell apart: filled in none of them.
struct Unsettled {
    QString name;
    QList<std::pair<QString, int>> rows;  // each row's path, else its number in the table
};

// A name that several clips claim alike: none is written into the bin's row, each keeps a row
// of its own.
struct Repeated {
    QString name;
    int clips = 0;
};

constexpr int kNewRow = -1;   // a row of its own, added
constexpr int kLeftOut = -2;  // said in the status, written nowhere

// Where every clip of the document goes, decided for the whole document before a cell is
// written, so that no clip's place depends on the lines before it.
struct Settlement {
    QList<int> rowOf;  // per clip: a bin row, kNewRow or kLeftOut
    QList<Unsettled> unsettled;
    QList<Repeated> repeated;
};

// Exact paths first, then folder tails, then names among the rows still free.
Settlement settle(const QList<DocFile>& clips, const QList<BinRow>& rows);

}  // namespace BinImportSettle
