#pragma once
// Relinking offline rows: the user points at files or parent folders, and each offline row is
// given the file found there that is its own: the one whose folders end as the row's recorded
// path does, or the only file of its name. The bin's row sync then gives it to that row.
#include "bin/bin_row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class BinController;
class BinDesk;
class StatusLine;

namespace BinRelink {

// A file found under what the user chose, and how many folders lie between the chosen folder
// and it (0 for a chosen file and the files directly in a chosen folder).
struct FoundFile {
    QString path;
    int depth = 0;
};

// The chosen files and every regular file below the chosen folders (hidden entries and
// package insides skipped, links not followed), each once.
QList<FoundFile> filesFound(const QStringList& chosen);
// The offline rows that settle on one found file each, by row id. Names are compared in one
// Unicode form. A row takes the file whose folders end most as its recorded path's do, and a file
// whose folders under the chosen folder the path lacks only where nothing fits better; where
// two files (or two rows) fit alike, neither is taken.
QHash<QUuid, QString> pairs(const QList<BinRow>& rows, const QList<FoundFile>& found);
// Lists the file each offline row settles on and returns how many rows took their file.
int relink(BinController& bin, const QList<FoundFile>& found);
// Asks for files and folders, relinks and reports the count in the status line.
void relinkOffline(StatusLine& status, BinController& bin, BinDesk& desk);

QString relinkLabel();
QString relinkHelp();
QString importExportLabel();

}  // namespace BinRelink
