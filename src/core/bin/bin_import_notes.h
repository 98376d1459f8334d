#pragma once
// The sentences the bin import says in the status line, in both languages: a file it could not
// read or take, what the merge did, and what it passed over or could not settle.
#include "bin/bin_import_settle.h"
#include "interchange/export_item.h"

#include <QList>
#include <QString>

namespace BinImportNotes {

// The file could not be read at all.
QString unreadableText();
// The reader found no table in the file.
QString unparsedText(const QString& name);
// The table has no column of file names, so no row can be settled.
QString noFileColumnText(const QString& name);
// A document of another kind than the reader's: what it is, or that it is not the reader's.
QString refusalText(const ImportNotes& notes, const QString& name);
// The XML readers' clip counts, when some clips gave no row of their own.
QString clipsNote(const ImportNotes& notes, qsizetype rows);
// What the merge did; Relink is advised only when it left offline rows to link.
QString mergedNote(const QString& name, int filled, int added);
// Rows whose files were found where the document says.
QString onlineNote(int online, const QString& name);
// Rows without a file name are passed over, and said so by their numbers.
QString unnamedNote(const QList<int>& rows);
// Names that rows share and no path settled, each with its rows: filled in none of them.
QString unsettledNote(const QList<BinImportSettle::Unsettled>& names);
// Names several clips claim alike: each kept in an offline row of its own, the bin's rows of
// that name left as they were.
QString repeatedNote(const QList<BinImportSettle::Repeated>& names);

}  // namespace BinImportNotes
