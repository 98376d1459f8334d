#include "bin_import.h"

#include "bin/bin_columns.h"
#include "bin/bin_controller.h"
#include "bin/bin_export.h"
#include "files/intake.h"
#include "interchange/ale_format.h"
#include "interchange/csv_format.h"
#include "interchange/fcp7_xml_format.h"
#include "interchange/fcpxml_format.h"
#include "model/file_item.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/composed.h"
#include "platform/lang.h"
#include "platform/random_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <functional>

namespace {
const QString kExt = QStringLiteral("ext");
const QString kSourcePath = QStringLiteral("Source Path");

const QHash<QString, QString>& headerKeys()
{
    static const QHash<QString, QString> keys = {
        {"clip name", "clipname"},
        {"name", "clipname"},
        {"title", "title"},
        {"author", "author"},
        {"extra", "extra"},
        {"keywords", "keywords"},
        {"date", "date"},
        {"creation date", "date"},
        {"city", "city"},
        {"country", "country"},
        {"gps", "gps"},
        {"extension", "ext"},
        {"ext", "ext"},
        // The CSV writer's Copyright is what the bin's Extra column holds: an image's copyright,
        // a PDF's subject.
        {"copyright", "extra"},
    };
    return keys;
}

// The ALE writer's logging headers for the bin's columns of other names.
const QHash<QString, QString>& aleHeaderKeys()
{
    static const QHash<QString, QString> keys = {
        {"camroll", "custom:Camera Roll"},
        {"soundroll", "custom:Sound Roll"},
        {"labroll", "custom:Lab Roll"},
        {"fps", "custom:Frame Rate"},
    };
    return keys;
}

// The bin column a CSV export key comes from; empty for what the bin computes or does not hold.
QString binKeyOfExportKey(const QString& exportKey)
{
    if (exportKey.startsWith(QLatin1String("custom:")))
        return exportKey;
    static const QHash<QString, QString> keys = {
        {"clipName", "clipname"}, {"ext", "ext"},           {"date", "date"}, {"title", "title"},
        {"author", "author"},     {"copyright", "extra"},   {"city", "city"}, {"country", "country"},
        {"gps", "gps"},           {"keywords", "keywords"},
    };
    return keys.value(exportKey);
}

// Columns the bin computes from the file itself.
const QStringList& ignoredHeaders()
{
    static const QStringList names = {"file name", "kind",   "duration(s)", "duration", "resolution",
                                      "fps",       "tracks", "start",       "end",      "source file"};
    return names;
}

// Two names that are equal ignoring letter case have the same key: each code point folded
// alone, the rule of a caseless QString::compare.
QString caselessKey(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        key.append(QChar::fromUcs4(QChar::toCaseFolded(c)));
    return key;
}

// Adds `name` under its caseless key unless an earlier name holds it: the first name wins.
void addFirst(QHash<QString, QString>& names, const QString& name)
{
    const QString key = caselessKey(name);
    if (!names.contains(key))
        names.insert(key, name);
}

// The technical column group before the logging group, by caseless key.
const QHash<QString, QString>& groupNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        for (const QStringList* group : {&BinColumns::technical(), &BinColumns::logging()})
            for (const QString& name : *group)
                addFirst(out, name);
        return out;
    }();
    return names;
}

// The custom column names an import knows: the bin's, then those its header adds. A header
// outside the map names a custom column spelled as the column groups or these names spell it.
class CustomNames {
public:
    explicit CustomNames(const QStringList& customCols) : m_exact(customCols.begin(), customCols.end())
    {
        for (const QString& name : customCols)
            addFirst(m_caseless, name);
    }
    QString nameOf(const QString& header)
    {
        const QString key = caselessKey(header);
        QString name = groupNames().value(key);
        if (name.isEmpty())
            name = m_caseless.value(key, header);
        if (!m_exact.contains(name)) {
            m_exact.insert(name);
            addFirst(m_caseless, name);
        }
        return name;
    }

private:
    QSet<QString> m_exact;
    QHash<QString, QString> m_caseless;
};

// Headers that the application's own writer of the format gives columns under names of their
// own, lower-cased, with the bin column key each fills (empty: not imported). A CSV's are those
// of the bin's CSV column sheet, so renamed headers come back into their columns.
struct OwnHeaders {
    QHash<QString, QString> keys;
    QString fileName;  // the sheet's header for the file name, lower-cased
};

OwnHeaders ownHeaders(const BinImport::ImportSource& source)
{
    OwnHeaders own;
    if (source.formatId == QLatin1String("ale"))
        own.keys = aleHeaderKeys();
    if (source.formatId != QLatin1String("csv") || !source.csvFields)
        return own;
    const Exporter::CSVHeaders headers = Exporter::csvHeaders(*source.csvFields);
    own.fileName = headers.fileName;
    for (auto it = headers.keys.cbegin(); it != headers.keys.cend(); ++it)
        own.keys.insert(it.key(), binKeyOfExportKey(it.value()));
    return own;
}

struct Plan {
    qsizetype fileColumn = -1;
    QList<QPair<qsizetype, QString>> columns;  // cell index and the column key it fills
    // The table has the bin's Source Path column. Its cells are where the files are, not values:
    // they settle the rows and are remembered by offline rows only (see rememberPath).
    bool hasSourcePath = false;
};

qsizetype fileColumnOf(const QStringList& header, const OwnHeaders& own)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i].compare(QLatin1String("File Name"), Qt::CaseInsensitive) == 0)
            return i;
    for (qsizetype i = 0; i < header.size() && !own.fileName.isEmpty(); ++i)
        if (header[i].toLower() == own.fileName)
            return i;
    return -1;
}

// A custom column the bin lacks is added only once a cell is written into it (see importTable).
Plan planColumns(const QStringList& header, const QStringList& customCols, const OwnHeaders& own)
{
    Plan plan;
    CustomNames known(customCols);
    plan.fileColumn = fileColumnOf(header, own);
    if (plan.fileColumn < 0)
        return plan;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i == plan.fileColumn)
            continue;
        const QString lower = header[i].toLower();
        if (const auto key = own.keys.constFind(lower); key != own.keys.cend()) {
            if (!key->isEmpty())
                plan.columns.append({i, *key});
            continue;
        }
        if (const auto key = headerKeys().constFind(lower); key != headerKeys().cend()) {
            plan.columns.append({i, *key});
            continue;
        }
        if (ignoredHeaders().contains(lower))
            continue;
        plan.columns.append({i, QStringLiteral("custom:") + known.nameOf(header[i])});
    }
    const QString sourceKey = QStringLiteral("custom:") + kSourcePath;
    plan.hasSourcePath = plan.columns.removeIf([&sourceKey](const auto& c) { return c.second == sourceKey; }) > 0;
    return plan;
}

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

// Blanks and tabs only: a line break inside a quoted cell is part of the name.
QString trimBlanks(const QString& text)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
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

// Where a row's file is: its own path, or the path an offline row's file was last known at.
QString locationOf(const BinRow& row)
{
    if (row.url)
        return *row.url;
    const QString source = row.fields.custom.value(kSourcePath);
    return source.startsWith(u'/') ? source : QString();
}

// The folders two paths share next to their file names: CARD2/C0001.MP4 on another volume is
// still the file of the row in CARD2.
int sharedFolders(const QString& a, const QString& b)
{
    const QStringList x = PathText::parent(PathText::composed(a)).split(u'/', Qt::SkipEmptyParts);
    const QStringList y = PathText::parent(PathText::composed(b)).split(u'/', Qt::SkipEmptyParts);
    int n = 0;
    for (qsizetype i = x.size() - 1, j = y.size() - 1; i >= 0 && j >= 0 && x[i] == y[j]; --i, --j)
        ++n;
    return n;
}

bool samePath(const QString& a, const QString& b)
{
    return PathText::composed(a) == PathText::composed(b);
}

// What the document says of one data row's file.
struct DocFile {
    int number = 0;      // the data row, counted from 1
    QString asWritten;   // the file-name cell
    QString name;        // the cell without its blanks
    QString path;        // where it is on this computer, when the document says
    bool there = false;  // a file is at that path
};

// The path as the disk spells it when only the other Unicode form of it is there: a document
// from a Mac names "é" decomposed, a Linux disk holds the name as it was written.
QString onDisk(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    for (const auto form : {QString::NormalizationForm_C, QString::NormalizationForm_D})
        if (const QString other = path.normalized(form); QFileInfo::exists(other))
            return other;
    return path;
}

// The document's clips in table order; the numbers of the data rows without a file name go to
// `unnamed`.
QList<DocFile> docFiles(const ImportedTable& table, qsizetype fileColumn, QList<int>& unnamed)
{
    QList<DocFile> clips;
    for (int number = 1; number <= table.rows.size(); ++number) {
        const QString asWritten = table.rows[number - 1].value(fileColumn);
        const QString name = trimBlanks(asWritten);
        if (name.isEmpty()) {
            unnamed.append(number);
            continue;
        }
        const QString path = onDisk(table.paths.value(number - 1));
        clips.append({number, asWritten, name, path, !path.isEmpty() && QFileInfo(path).isFile()});
    }
    return clips;
}

// The bin's rows by the file each holds and by name, names and paths compared composed.
class RowIndex {
public:
    explicit RowIndex(const QList<BinRow>& rows) : m_rows(rows)
    {
        for (int i = 0; i < rows.size(); ++i)
            add(i);
    }

    int byPath(const QString& path) const { return path.isEmpty() ? -1 : m_byPath.value(PathText::composed(path), -1); }

    // The rows of the file's name that `free` leaves and that may hold it, from the most exact
    // tier that has any: those of the first one's very name. "A001.MOV" is taken before
    // "a001.mov", but two folders' "C0001.MP4" are rivals.
    QList<int> named(const DocFile& file, const std::function<bool(int)>& free) const
    {
        for (const QList<int>* tier : tiers(file.asWritten)) {
            QList<int> out;
            for (const int i : *tier)
                if (free(i) && mayHold(i, file)
                    && (out.isEmpty() || samePath(m_rows[i].name, m_rows[out.front()].name)))
                    out.append(i);
            if (!out.isEmpty())
                return out;
        }
        return {};
    }

private:
    void add(int index)
    {
        const BinRow& row = m_rows[index];
        if (const QString where = locationOf(row); !where.isEmpty() && !m_byPath.contains(PathText::composed(where)))
            m_byPath.insert(PathText::composed(where), index);
        const QString name = PathText::composed(row.name);
        const QString trimmed = trimBlanks(name);
        m_exact[name].append(index);
        m_folded[name.toCaseFolded()].append(index);
        m_trimmedExact[trimmed].append(index);
        m_trimmedFolded[trimmed.toCaseFolded()].append(index);
    }

    // A file that is there never goes into the row of another file.
    bool mayHold(int i, const DocFile& file) const
    {
        const QString where = locationOf(m_rows[i]);
        return !file.there || where.isEmpty() || samePath(where, file.path);
    }

    // The rows of the cell's name, most exact first: the cell as written, then trimmed, then
    // against the rows' names trimmed; each exactly, then ignoring letter case. " lead.mov" is
    // a file of its own, and blanks are let go only where nothing else matches.
    QList<const QList<int>*> tiers(const QString& asWritten) const
    {
        const QString written = PathText::composed(asWritten);
        const QString trimmed = trimBlanks(written);
        QList<const QList<int>*> out;
        const auto add = [&out](const QHash<QString, QList<int>>& names, const QString& key) {
            if (const auto it = names.constFind(key); it != names.cend())
                out.append(&*it);
        };
        add(m_exact, written);
        add(m_folded, written.toCaseFolded());
        add(m_exact, trimmed);
        add(m_folded, trimmed.toCaseFolded());
        add(m_trimmedExact, trimmed);
        add(m_trimmedFolded, trimmed.toCaseFolded());
        return out;
    }

    const QList<BinRow>& m_rows;
    QHash<QString, int> m_byPath;
    QHash<QString, QList<int>> m_exact;
    QHash<QString, QList<int>> m_folded;
    QHash<QString, QList<int>> m_trimmedExact;
    QHash<QString, QList<int>> m_trimmedFolded;
};

// Names that two or more rows share and the document did not tell apart: filled in none of them.
struct Unsettled {
    QString name;
    QList<std::pair<QString, int>> rows;  // each row's path, else its number in the table
};

void addUnsettled(QList<Unsettled>& out, const QString& name, const QList<int>& rivals, const QList<BinRow>& rows)
{
    for (const Unsettled& u : out)
        if (samePath(u.name, name))
            return;
    Unsettled u{name, {}};
    for (const int i : rivals)
        u.rows.append({locationOf(rows[i]), i + 1});
    out.append(u);
}

// A name that several clips claim alike: none is written into the bin's row, each keeps a row
// of its own.
struct Repeated {
    QString name;
    int clips = 0;
};

void addRepeated(QList<Repeated>& out, const QString& name)
{
    for (Repeated& r : out)
        if (samePath(r.name, name)) {
            ++r.clips;
            return;
        }
    out.append({name, 1});
}

constexpr int kNewRow = -1;   // a row of its own, added
constexpr int kLeftOut = -2;  // said in the status, written nowhere

// Where every clip of the document goes, decided for the whole document before a cell is
// written, so that no clip's place depends on the lines before it.
struct Settlement {
    QList<int> rowOf;  // per clip: a bin row, kNewRow or kLeftOut
    QList<Unsettled> unsettled;
    QList<Repeated> repeated;
};

// Clips whose path is a row's file.
void settleByPath(const QList<DocFile>& clips, const RowIndex& index, Settlement& s, QSet<int>& taken)
{
    for (qsizetype c = 0; c < clips.size(); ++c)
        if (const int r = index.byPath(clips[c].path); r >= 0) {
            s.rowOf[c] = r;
            taken.insert(r);
        }
}

// Clips of a path no row holds, in the row of their name whose folders the path ends in most,
// where one row does so alone and no other clip ends in its folders as far.
void settleByFolders(const QList<DocFile>& clips, const QList<BinRow>& rows, const RowIndex& index, Settlement& s,
                     QSet<int>& taken)
{
    QHash<int, QList<std::pair<qsizetype, int>>> offers;  // row: the clips and the folders they share
    const auto free = [&taken](int i) { return !taken.contains(i); };
    for (qsizetype c = 0; c < clips.size(); ++c) {
        if (s.rowOf[c] != kNewRow || clips[c].path.isEmpty())
            continue;
        int best = 0;
        QList<int> bestRows;
        for (const int i : index.named(clips[c], free)) {
            const QString where = locationOf(rows[i]);
            const int shared = where.isEmpty() ? 0 : sharedFolders(clips[c].path, where);
            if (shared > best) {
                best = shared;
                bestRows.clear();
            }
            if (shared > 0 && shared == best)
                bestRows.append(i);
        }
        if (bestRows.size() == 1)
            offers[bestRows.front()].append({c, best});
    }
    for (auto it = offers.cbegin(); it != offers.cend(); ++it) {
        const auto top = std::max_element(it->cbegin(), it->cend(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        const bool alone =
            std::count_if(it->cbegin(), it->cend(), [&top](const auto& o) { return o.second == top->second; }) == 1;
        if (alone) {
            s.rowOf[top->first] = it.key();
            taken.insert(it.key());
        }
    }
}

// The other clips by name among the rows still free: a clip that alone claims one row takes it;
// one whose rows another clip claims as well keeps a row of its own; one of several rows that
// nothing tells apart is left out.
void settleByName(const QList<DocFile>& clips, const QList<BinRow>& rows, const RowIndex& index, Settlement& s,
                  const QSet<int>& taken)
{
    const auto free = [&taken](int i) { return !taken.contains(i); };
    QList<QList<int>> claims(clips.size());
    QHash<int, int> claimants;
    for (qsizetype c = 0; c < clips.size(); ++c)
        if (s.rowOf[c] == kNewRow)
            for (const int r : claims[c] = index.named(clips[c], free))
                ++claimants[r];
    for (qsizetype c = 0; c < clips.size(); ++c) {
        const QList<int>& claim = claims[c];
        if (claim.isEmpty())
            continue;
        if (std::any_of(claim.cbegin(), claim.cend(), [&claimants](int r) { return claimants.value(r) > 1; }))
            addRepeated(s.repeated, clips[c].name);
        else if (claim.size() == 1)
            s.rowOf[c] = claim.front();
        else {
            s.rowOf[c] = kLeftOut;
            addUnsettled(s.unsettled, clips[c].name, claim, rows);
        }
    }
}

// Exact paths first, then folder tails, then names among the rows still free.
Settlement settle(const QList<DocFile>& clips, const QList<BinRow>& rows)
{
    const RowIndex index(rows);
    Settlement s;
    s.rowOf.fill(kNewRow, clips.size());
    QSet<int> taken;
    settleByPath(clips, index, s, taken);
    settleByFolders(clips, rows, index, s, taken);
    settleByName(clips, rows, index, s, taken);
    return s;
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

// A document of another kind than the reader's: what it is, or that it is not the reader's.
QString refusalText(const ImportNotes& notes, const QString& name)
{
    switch (notes.kind) {
    case ImportNotes::Kind::expected: return {};
    case ImportNotes::Kind::fcpxml:
        return L("This is an FCPXML file — use Import ▸ FCPXML.", "这是 FCPXML 文件 —— 请用「导入 ▸ FCPXML」。");
    case ImportNotes::Kind::xmeml:
        return L("This is an FCP7 XML file — use Import ▸ XML (FCP 7).",
                 "这是 FCP7 XML 文件 —— 请用「导入 ▸ XML（FCP 7）」。");
    case ImportNotes::Kind::otherXml: break;
    }
    if (name == QLatin1String("FCPXML"))
        return L("Not an FCPXML file.", "不是 FCPXML 文件。");
    return L("Not an FCP7 XML (xmeml) file.", "不是 FCP7 XML（xmeml）文件。");
}

// The XML readers' clip counts, when some clips gave no row of their own.
QString clipsNote(const ImportNotes& notes, qsizetype rows)
{
    const int passed = notes.noMedia + notes.notLocal + notes.generators;
    if (notes.clips < 0 || (passed == 0 && notes.clips == rows))
        return {};
    const QString clips = QString::number(notes.clips);
    if (passed == 0)
        return L(QStringLiteral(" Read %1 clip(s).").arg(clips), QString::fromUtf8("读取 %1 个片段。").arg(clips));
    QStringList en, zh;  // the reasons that occurred
    if (notes.noMedia > 0) {
        en << QStringLiteral("%1 with no media file").arg(notes.noMedia);
        zh << QString::fromUtf8("%1 个没有媒体文件").arg(notes.noMedia);
    }
    if (notes.notLocal > 0) {
        en << QStringLiteral("%1 whose URL is not a local file").arg(notes.notLocal);
        zh << QString::fromUtf8("%1 个的 URL 不是本地文件").arg(notes.notLocal);
    }
    if (notes.generators > 0) {
        en << QStringLiteral("%1 generator(s) or title(s)").arg(notes.generators);
        zh << QString::fromUtf8("%1 个生成器或字幕").arg(notes.generators);
    }
    const QString all = QString::number(passed);
    return L(QStringLiteral(" Read %1 clip(s); passed over %2: %3.").arg(clips, all, en.join(QLatin1String(", "))),
             QString::fromUtf8("读取 %1 个片段；跳过 %2 个：%3。").arg(clips, all, zh.join(QString::fromUtf8("，"))));
}

// What the merge did; Relink is advised only when it left offline rows to link.
QString mergedNote(const QString& name, int filled, int added)
{
    const QString filledText = QString::number(filled);
    const QString addedText = QString::number(added);
    const QString counts =
        L(QString::fromUtf8("Imported %1 — filled %2, added %3 offline row(s).").arg(name, filledText, addedText),
          QString::fromUtf8("已导入 %1 —— 填充 %2 个，新增 %3 个离线行。").arg(name, filledText, addedText));
    if (added == 0)
        return counts;
    return counts + L(" Use Relink to link files.", "用「关联文件」关联文件。");
}

// Rows whose files were found where the document says.
QString onlineNote(int online, const QString& name)
{
    if (online == 0)
        return {};
    const QString n = QString::number(online);
    return L(QStringLiteral(" %1 row(s) online: their files are where the %2 file says.").arg(n, name),
             QString::fromUtf8("%1 行已在线：文件位于 %2 文件所写的位置。").arg(n, name));
}

// Rows without a file name are passed over, and said so by their numbers.
QString unnamedNote(const QList<int>& rows)
{
    if (rows.isEmpty())
        return {};
    constexpr int kShown = 10;
    QStringList numbers;
    for (int i = 0; i < std::min<int>(int(rows.size()), kShown); ++i)
        numbers << QString::number(rows[i]);
    const QString more = rows.size() > kShown ? QString::fromUtf8("…") : QString();
    const QString count = QString::number(rows.size());
    return L(QStringLiteral(" Passed over %1 row(s) with no file name: row(s) %2.")
                 .arg(count, numbers.join(QLatin1String(", ")) + more),
             QString::fromUtf8("跳过 %1 个没有文件名的行：第 %2 行。")
                 .arg(count, numbers.join(QString::fromUtf8("、")) + more));
}
// Names that rows share and no path settled, each with its rows: filled in none of them.
QString unsettledNote(const QList<Unsettled>& names)
{
    QString out;
    for (const Unsettled& u : names) {
        QStringList en, zh;
        for (const auto& [path, number] : u.rows) {
            en << (path.isEmpty() ? QStringLiteral("row %1").arg(number) : path);
            zh << (path.isEmpty() ? QString::fromUtf8("第 %1 行").arg(number) : path);
        }
        const QString n = QString::number(u.rows.size());
        out += L(QStringLiteral(" Filled none of the %1 rows named %2 (%3): no path in the file tells them apart.")
                     .arg(n, u.name, en.join(QLatin1String(", "))),
                 QString::fromUtf8("未填充名为 %2 的 %1 行（%3）：文件中没有能区分它们的路径。")
                     .arg(n, u.name, zh.join(QString::fromUtf8("、"))));
    }
    return out;
}

// Names several clips claim alike: each kept in an offline row of its own, the bin's rows of
// that name left as they were.
QString repeatedNote(const QList<Repeated>& names)
{
    QString out;
    for (const Repeated& r : names) {
        const QString n = QString::number(r.clips);
        out += L(QStringLiteral(" Kept the %1 clips named %2 in offline rows of their own: no path in the file "
                                "tells which of them is the file the bin holds.")
                     .arg(n, r.name),
                 QString::fromUtf8(
                     "名为 %2 的 %1 个片段各自放入新的离线行：文件中没有能说明哪一个是表中已有文件的路径。")
                     .arg(n, r.name));
    }
    return out;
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
        status.sayStatus([name] {
            return L(name + QString::fromUtf8(": couldn't parse this file — check it's a valid ") + name
                         + QStringLiteral(" export."),
                     name + QString::fromUtf8("：无法解析该文件 —— 请确认它是有效的 ") + name
                         + QString::fromUtf8(" 导出文件。"));
        });
        return;
    }
    const Plan plan = planColumns(table.header, bin.customCols(), ownHeaders(source));
    if (plan.fileColumn < 0) {
        status.sayStatus([name] {
            return L(name + QStringLiteral(": no \"File Name\" column found."),
                     name + QString::fromUtf8("：未找到「File Name」列。"));
        });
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
        status.sayStatus([] { return L("Couldn't read the file.", "无法读取该文件。"); });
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
