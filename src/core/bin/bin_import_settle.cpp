#include "bin_import_settle.h"

#include "bin/bin_import_columns.h"
#include "platform/composed.h"
#include "platform/path_text.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

using namespace BinImportSettle;
using BinImportColumns::kSourcePath;

namespace {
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

void addRepeated(QList<Repeated>& out, const QString& name)
{
    for (Repeated& r : out)
        if (samePath(r.name, name)) {
            ++r.clips;
            return;
        }
    out.append({name, 1});
}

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
}  // namespace

namespace BinImportSettle {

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

QString locationOf(const BinRow& row)
{
    if (row.url)
        return *row.url;
    const QString source = row.fields.custom.value(kSourcePath);
    return source.startsWith(u'/') ? source : QString();
}

bool samePath(const QString& a, const QString& b)
{
    return PathText::composed(a) == PathText::composed(b);
}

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

}  // namespace BinImportSettle
