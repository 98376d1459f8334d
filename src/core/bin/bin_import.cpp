#include "bin_import.h"

#include "bin/bin_columns.h"
#include "bin/bin_controller.h"
#include "bin/bin_export.h"
#include "bin/bin_import_columns.h"
#include "bin/bin_import_notes.h"
#include "bin/bin_import_settle.h"
#include "files/intake.h"
#include "interchange/ale_format.h"
#include "interchange/csv_format.h"
#include "interchange/fcp7_xml_format.h"
#include "interchange/fcpxml_format.h"
#include "model/file_item.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/composed.h"
#include "platform/random_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

using namespace BinImportColumns;
using namespace BinImportNotes;
using namespace BinImportSettle;

namespace {
const QString kExt = QStringLiteral("ext");

// What the application's own writer of the format gives for the row, by header. A cell equal
// to it is the row's own export coming back and carries no edit: writing it would turn the
// writer's fall-backs (a clip named by its file, Comments from the description) into values.
struct OwnExport {
    QHash<QString, QString> cells;
    // The automatic CSV has a column for every custom entry of any row, left empty in the rows
    // without one; a header the row's own export lacks is such a column.
    bool automaticCsv = false;
};

OwnExport ownExportOf(const BinRow& row, const BinImport::ImportSource& source)
{
    OwnExport own;
    if (source.formatId.isEmpty())
        return own;
    own.automaticCsv = source.formatId == QLatin1String("csv") && !source.csvFields;
    const ImportedTable table = BinImport::parse(source.formatId,
                                                 BinExport::render({row}, source.formatId, source.csvFields).text);
    if (table.rows.isEmpty())
        return own;
    for (qsizetype i = 0; i < table.header.size(); ++i)
        if (!own.cells.contains(table.header[i]))
            own.cells.insert(table.header[i], table.rows.first().value(i));
    return own;
}

bool isTechnical(const QString& key)
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const QString& name : BinColumns::technical())
            out.insert(QStringLiteral("custom:") + name);
        return out;
    }();
    return keys.contains(key);
}

// A cell that changes nothing the user gave: the row's own export coming back, or a technical
// fact the row already holds (those are read from the file, and a copy of one is no edit).
bool carriesNoEdit(const BinRow& row, const OwnExport* own, const QString& header, const QString& key,
                   const QString& cell)
{
    if (isTechnical(key) && row.value(key) == cell)
        return true;
    if (!own)
        return false;
    if (const auto it = own->cells.constFind(header); it != own->cells.cend())
        return *it == cell;
    return own->automaticCsv && cell.isEmpty() && key.startsWith(QLatin1String("custom:"));
}

// The file a data row names, when it is at the path the document gives for it.
bool isThere(const QString& path, const QString& name)
{
    return !path.isEmpty() && PathText::composed(PathText::lastComponent(path)) == PathText::composed(name)
        && QFileInfo(path).isFile();
}

// Lists the files and returns those the file list now holds; the bin's row sync gives each to the
// offline row of its name.
QSet<QString> listFiles(const FileList& files, Intake& intake, const QStringList& paths)
{
    QSet<QString> listed;
    if (paths.isEmpty())
        return listed;
    intake.addURLs(paths);
    QSet<QString> items;
    for (const FileItem& item : files.items())
        items.insert(item.url);
    for (const QString& path : paths)
        if (items.contains(PathText::standardized(path)))
            listed.insert(path);
    return listed;
}

// A document's relative URLs name files from the document's own folder; "." and ".." are
// resolved in every path, as a URL resolver does.
void resolvePaths(ImportedTable& table, const QString& documentPath)
{
    const QString folder = PathText::parent(PathText::standardized(documentPath));
    for (QString& path : table.paths)
        if (!path.isEmpty())
            path = PathText::standardized(path.startsWith(u'/') ? path : folder + QLatin1Char('/') + path);
}

// A Source Path cell for the file of the row's name: the file's own path, or its folder as
// Avid writes it (closing with a separator, or not ending in the file's name).
QString pathInColumn(const QString& cell, const QString& name)
{
    if (!cell.startsWith(u'/') || name.isEmpty())
        return {};
    const bool folder = cell.endsWith(u'/')
                     || PathText::composed(trimBlanks(PathText::lastComponent(cell))) != PathText::composed(name);
    if (!folder)
        return cell;
    QString parent = cell;
    while (parent.endsWith(u'/'))
        parent.chop(1);
    return parent + QLatin1Char('/') + name;
}

// A table of the bin's own columns, or a log, says where each file is in its Source Path column,
// for the rows the reader found no path for.
void takePathsFromColumn(ImportedTable& table, qsizetype fileColumn)
{
    const auto found = std::find_if(table.header.cbegin(), table.header.cend(),
                                    [](const QString& h) { return h.compare(kSourcePath, Qt::CaseInsensitive) == 0; });
    if (found == table.header.cend() || fileColumn < 0)
        return;
    const qsizetype column = found - table.header.cbegin();
    QStringList paths = table.paths;
    paths.resize(table.rows.size());
    bool any = false;
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows[i];
        if (paths[i].isEmpty())
            paths[i] = pathInColumn(row.value(column), trimBlanks(row.value(fileColumn)));
        any = any || !paths[i].isEmpty();
    }
    if (any)
        table.paths = paths;
}

BinRow offlineRow(const QString& name)
{
    BinRow row;
    row.id = randomId();
    row.kind = metaKindForPath(name);
    row.name = name;
    row.fields.kind = row.kind;
    return row;
}

// What the file is called now; a pending extension change is not what an equal cell repeats.
QString currentExtension(const BinRow& row)
{
    return PathText::extension(row.url ? PathText::lastComponent(*row.url) : row.name);
}

bool writeCell(BinRow& row, const QString& key, const QString& cell)
{
    if (key == kExt ? cell.isEmpty() || cell == currentExtension(row) : !row.isEditable(key))
        return false;
    row.setValue(cell, key);
    return true;
}

// The path names a file of the row's name: the only path an offline row is given to remember.
bool namesFile(const QString& path, const QString& name)
{
    return samePath(trimBlanks(PathText::lastComponent(path)), trimBlanks(name));
}

// An offline row remembers where its file was; a path the document gives changes that only when
// it names the row's file, and never moves the row off a file that is still there.
bool rememberPath(BinRow& row, const QString& path)
{
    if (!row.isOffline() || path.isEmpty() || !namesFile(path, row.name))
        return false;
    const QString where = locationOf(row);
    if (!where.isEmpty() && !samePath(where, path) && QFileInfo(where).isFile())
        return false;
    row.fields.custom.insert(kSourcePath, path);
    return true;
}

}  // namespace

namespace BinImport {

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

ImportedTable parse(const QString& formatId, const QString& text, ImportNotes* notes)
{
    if (formatId == QLatin1String("ale"))
        return Exporter::importALE(text);
    if (formatId == QLatin1String("fcpxml"))
        return Exporter::importFCPXML(text, notes);
    if (formatId == QLatin1String("xml7"))
        return Exporter::importFCP7XML(text, notes);
    const bool tabs = formatId == QLatin1String("tsv") || Exporter::isTabSeparated(text);
    return Exporter::importCSV(text, tabs ? u'\t' : u',');
}

QString displayName(const QString& formatId)
{
    return formatId == QLatin1String("xml7") ? QStringLiteral("XML") : formatId.toUpper();
}

void importTable(StatusLine& status, const FileList& files, BinController& bin, Intake& intake,
                 const ImportedTable& table, const QString& name, const ImportSource& source, const ImportNotes& notes)
{
    if (!refusalText(notes, name).isEmpty()) {
        status.sayStatus([notes, name] { return refusalText(notes, name); });
        return;
    }
    if (table.header.isEmpty()) {
        status.sayStatus([name] { return unparsedText(name); });
        return;
    }
    const Plan plan = planColumns(table.header, bin.customCols(), ownHeaders(source));
    if (plan.fileColumn < 0) {
        status.sayStatus([name] { return noFileColumnText(name); });
        return;
    }

    bin.pushToolSnapshot();
    QSet<QString> written;  // the keys a cell was written into
    QList<int> unnamed;     // data rows without a file name, counted from 1
    Settlement settlement;
    int filled = 0;
    int added = 0;
    QStringList there;        // files of offline rows at the paths the document gives
    QSet<QString> thereNew;   // those of them whose rows this import adds
    bool remembered = false;  // an offline row took a path from the document
    bin.editRows([&](QList<BinRow>& rows) {
        const QList<DocFile> clips = docFiles(table, plan.fileColumn, unnamed);
        settlement = settle(clips, rows);
        QHash<QString, int> newRows;           // the rows this import adds, by their file's path
        QHash<int, QSet<QString>> filledKeys;  // per row, what a clip of its file wrote: later ones add only to it
        QList<int> changed;
        QHash<int, OwnExport> ownExports;  // of the bin's rows, as they were
        const int rowsBefore = int(rows.size());
        for (qsizetype c = 0; c < clips.size(); ++c) {
            const DocFile& file = clips[c];
            int at = settlement.rowOf[c];
            if (at == kLeftOut)
                continue;
            if (at == kNewRow && !file.path.isEmpty())
                at = newRows.value(PathText::composed(file.path), kNewRow);
            if (at >= 0) {
                ++filled;
                if (at < rowsBefore && !ownExports.contains(at))
                    ownExports.insert(at, ownExportOf(rows[at], source));
            } else {
                // The name as the document writes it, blanks and all, is the file's: Relink looks for it.
                at = int(rows.size());
                rows.append(offlineRow(file.asWritten));
                if (!file.path.isEmpty())
                    newRows.insert(PathText::composed(file.path), at);
                ++added;
            }
            remembered = rememberPath(rows[at], file.path) || remembered;
            if (rows[at].isOffline() && !there.contains(file.path) && samePath(locationOf(rows[at]), file.path)
                && isThere(file.path, rows[at].name)) {
                // The row sync gives a listed file to the offline row that names its path.
                there.append(file.path);
                if (at >= rowsBefore)
                    thereNew.insert(file.path);
            }
            const auto own = ownExports.constFind(at);
            const OwnExport* ownExport = own != ownExports.cend() ? &*own : nullptr;
            const QStringList& cells = table.rows[file.number - 1];
            const QSet<QString> earlier = filledKeys.value(at);
            for (const auto& [column, key] : plan.columns) {
                if (column >= cells.size() || earlier.contains(key)
                    || carriesNoEdit(rows[at], ownExport, table.header[column], key, cells[column]))
                    continue;
                if (writeCell(rows[at], key, cells[column]))
                    written.insert(key);
                if (!cells[column].isEmpty())
                    filledKeys[at].insert(key);
            }
            if (!changed.contains(at))
                changed.append(at);
        }
        return changed;
    });
    if (remembered && plan.hasSourcePath)
        written.insert(QStringLiteral("custom:") + kSourcePath);
    // New custom columns in header order, and only those a cell went into.
    QStringList customCols = bin.customCols();
    QSet<QString> present(customCols.begin(), customCols.end());
    for (const auto& [column, key] : plan.columns) {
        const QString custom = key.mid(7);
        if (key.startsWith(QLatin1String("custom:")) && written.contains(key) && !present.contains(custom)) {
            customCols.append(custom);
            present.insert(custom);
        }
    }
    if (customCols != bin.customCols())
        bin.setCustomCols(customCols);
    QSet<QString> listed = listFiles(files, intake, there);
    const int online = int(listed.size());
    added -= int(listed.intersect(thereNew).size());
    status.sayStatus([name, filled, added, online, notes, rows = table.rows.size(), unnamed,
                      unsettled = settlement.unsettled, repeated = settlement.repeated] {
        return mergedNote(name, filled, added) + onlineNote(online, name) + clipsNote(notes, rows)
             + unnamedNote(unnamed) + unsettledNote(unsettled) + repeatedNote(repeated);
    });
}

void importFile(StatusLine& status, const FileList& files, BinController& bin, Intake& intake, const QString& path,
                const QString& formatId)
{
    const std::optional<QString> text = readText(path);
    if (!text) {
        status.sayStatus([] { return unreadableText(); });
        return;
    }
    const bool tsv = formatId == QLatin1String("csv") && path.endsWith(QLatin1String(".tsv"), Qt::CaseInsensitive);
    ImportNotes notes;
    ImportedTable table = parse(tsv ? QStringLiteral("tsv") : formatId, *text, &notes);
    const ImportSource source{formatId, bin.csvFields()};
    takePathsFromColumn(table, fileColumnOf(table.header, ownHeaders(source)));
    resolvePaths(table, path);
    importTable(status, files, bin, intake, table, displayName(formatId), source, notes);
}

}  // namespace BinImport
