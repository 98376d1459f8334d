#pragma once
// Bringing an interchange file into the bin: every clip of its table is first given its row, by
// the path the document gives, then by the folders that path ends in, then by name among the
// rows still free; then the rows' cells are filled, and an offline row is added for every clip
// the bin has no row for. A row that several clips claim alike takes none of them: each is kept
// in an offline row of its own, or, where several rows of the name are not told apart, left out,
// and the status says which. Names and paths are compared in one Unicode form and kept as written. An offline row
// whose file is at the path the document gives is brought online: the file is listed and read,
// and the row's cells are laid over what the file holds, as after a Relink. The merge is an
// edit like any tool's: one undo snapshot first, then every changed row's fields stored as its
// draft, so it can be undone, outlives a switch of modes and is counted by Save.
//
// One file per topic: bin_import_columns.h (the header tables: which bin column each header
// fills), bin_import_settle.h (which clip goes to which row), bin_import_notes.h (the sentences
// of the status line, in both languages), and bin_import.cpp (the readers' entry points and the
// merge itself).
#include "interchange/export_item.h"

#include <QString>
#include <optional>

class BinController;
class FileList;
class Intake;
class StatusLine;

namespace BinImport {

// The whole file as UTF-8, else as ISO Latin-1; none when it cannot be read.
std::optional<QString> readText(const QString& path);
// The reader of a format id: "ale", "fcpxml", "xml7", "tsv"; any other id reads comma-separated
// text, or tab-separated text when its header line holds a TAB and no comma. `notes` gets what
// the reader passed over or refused.
ImportedTable parse(const QString& formatId, const QString& text, ImportNotes* notes = nullptr);
// The format's name in messages: "XML" for "xml7", else the id in capitals.
QString displayName(const QString& formatId);

// A file's format id and the bin's CSV column sheet when the table was read: headers the
// application's own writers use are then read as the columns they came from, and cells that
// repeat the row's own export are left as the row has them.
struct ImportSource {
    QString formatId;
    std::optional<QList<Exporter::CSVFieldMap>> csvFields;
};

// Merges the table into the bin's rows and custom columns, listing through `intake` the files found
// where the document says (those `files` then holds are counted), and reports in `status`;
// `name` is the format's name in the messages. A table without a header or without a
// "File Name" column changes nothing. A technical cell equal to what the row holds is no edit,
// so a file the bin wrote adds no technical column when it comes back.
// A document of another kind in `notes` is refused with a word on what it is; what the reader
// passed over, and rows without a file name, are counted in the status.
void importTable(StatusLine& status, const FileList& files, BinController& bin, Intake& intake,
                 const ImportedTable& table, const QString& name, const ImportSource& source = {},
                 const ImportNotes& notes = {});
// Reads, parses and merges one file of the given format; a CSV file named .tsv is read
// tab-separated.
void importFile(StatusLine& status, const FileList& files, BinController& bin, Intake& intake, const QString& path,
                const QString& formatId);

}  // namespace BinImport
