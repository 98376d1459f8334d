#include "files/rename_decision.h"

#include "model/name_validation.h"
#include "platform/in_parts.h"
#include "platform/path_text.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// `name` in the folder of `path`, whose last "/" is at `slash`: one allocation, the folder's text
// copied as it is.
QString besideFile(const QString& path, qsizetype slash, const QString& name)
{
    QString out;
    out.reserve(slash + 1 + name.size());
    out.append(QStringView(path).first(slash + 1));
    out.append(name);
    return out;
}

using EarlyListings = QHash<QString, std::shared_ptr<const FolderListings::Listing>>;
QString folderOf(const QString& path, QString& last);

// The folders where enough rows change their names for the decision to read the folder (as
// targetsTakenOnDisk() does), counted on several threads. Rows of one folder come in runs,
// counted before their folder is looked up.
QStringList busyFolders(const std::vector<CandidateRef>& rows)
{
    QHash<QString, qsizetype> changing;
    QMutex changingLock;
    inParts(qsizetype(rows.size()), [&](qsizetype begin, qsizetype end) {
        QList<std::pair<QString, qsizetype>> runs;
        QString last;
        for (qsizetype i = begin; i < end; ++i) {
            const CandidateRef& row = rows[size_t(i)];
            if (row.proposed == row.name)
                continue;
            const QString folder = folderOf(row.from, last);
            if (runs.isEmpty() || runs.last().first.constData() != folder.constData())
                runs.append({folder, 0});
            ++runs.last().second;
        }
        QMutexLocker lock(&changingLock);
        for (const auto& [folder, count] : std::as_const(runs))
            changing[folder] += count;
    });
    QStringList out;
    for (auto it = changing.cbegin(); it != changing.cend(); ++it)
        if (it.value() >= kListingThreshold)
            out << it.key();
    return out;
}

EarlyListings listingsOf(const QStringList& folders)
{
    EarlyListings out;
    for (const QString& folder : folders)
        if (auto listing = readListing(folder))
            out.insert(folder, std::move(listing));
    return out;
}

// PathText::parent(path), sharing the text of `last` when the path lies directly in it (a list
// holds long runs of files of one folder).
QString folderOf(const QString& path, QString& last)
{
    const qsizetype n = last.size();
    if (n > 1 && path.size() > n + 1 && path.at(n) == u'/' && !path.endsWith(u'/') && path.indexOf(u'/', n + 1) < 0
        && QStringView(path).left(n) == last)
        return last;
    last = PathText::parent(path);
    return last;
}

}  // namespace

QString targetPath(const QString& from, const QString& name)
{
    // A "/" neither last nor doubled: the folder part is the path's text before it.
    const qsizetype slash = from.lastIndexOf(u'/');
    if (slash >= 0 && slash != from.size() - 1 && (slash == 0 || from.at(slash - 1) != u'/'))
        return besideFile(from, slash, name);
    QString last;
    return pathInFolder(folderOf(from, last), name);
}

std::optional<SkipReason> RenameDecision::skipReason(qsizetype row, const QString& name) const
{
    SkipReason s;
    s.name = name;
    switch (verdicts.at(row)) {
    case RenameVerdict::invalid:
        s.kind = SkipReason::Kind::invalidName;
        s.problem = reasons.value(row);
        return s;
    case RenameVerdict::duplicate: s.kind = SkipReason::Kind::wantedTwice; return s;
    case RenameVerdict::heldInList:
    case RenameVerdict::taken: s.kind = SkipReason::Kind::taken; return s;
    case RenameVerdict::unchanged:
    case RenameVerdict::rename: break;
    }
    return std::nullopt;
}

QString RenameDecision::reasonText(qsizetype row) const
{
    const std::optional<SkipReason> s = skipReason(row, {});
    return s ? s->text() : QString();
}

namespace {

// Paths are compared as the text before their last "/" and the name after it. Two paths are
// equal exactly when both parts are, and equal letter case aside exactly when both parts are:
// lower-casing maps each character on its own and never makes or removes a "/".

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// lowerKey(a) == lowerKey(b), without building either text when both are ASCII.
bool sameFolded(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
            x = (x >= u'A' && x <= u'Z') ? char16_t(x + 32) : x;
            y = (y >= u'A' && y <= u'Z') ? char16_t(y + 32) : y;
            if (x != y)
                return false;
        }
        return true;
    }
    return lowerKey(a.toString()) == lowerKey(b.toString());
}

// Numbers for the folder parts of a list's paths, exactly and letter case aside; 0 stands for
// no folder part. Paths of one folder come in long runs, so the last folder is tried first.
class FolderNumbers {
public:
    struct Numbers {
        qsizetype exact = 0;
        qsizetype folded = 0;
    };
    Numbers of(QStringView folder)
    {
        if (folder.isNull())
            return {};
        if (m_lastNumbers.exact != 0 && folder == m_last)
            return m_lastNumbers;
        const QString text = folder.toString();
        auto it = m_exact.constFind(text);
        if (it == m_exact.constEnd()) {
            const QString folded = lowerKey(text);
            auto f = m_folded.constFind(folded);
            if (f == m_folded.constEnd())
                f = m_folded.insert(folded, m_folded.size() + 1);
            it = m_exact.insert(text, Numbers{m_exact.size() + 1, *f});
        }
        m_last = text;
        m_lastNumbers = *it;
        return *it;
    }

private:
    QHash<QString, Numbers> m_exact;
    QHash<QString, qsizetype> m_folded;
    QString m_last;
    Numbers m_lastNumbers;
};

size_t mixed(qsizetype folder, quint32 nameHash)
{
    return nameHash ^ (size_t(folder) * 0x9E3779B97F4A7C15ULL);
}

quint32 nameHash(QStringView name)
{
    return quint32(qHash(name));
}

// Rows by a key of theirs, with open addressing: each slot holds a row + 1 (0 when free) beside
// part of its key's hash, so that most probes settle in one cache line. Keys are told apart by
// `same(row)`; the table does not own what it compares.
class RowTable {
public:
    explicit RowTable(qsizetype rows)
    {
        size_t width = 16;
        while (width < size_t(2 * rows))
            width *= 2;
        m_slots.assign(width, Slot{});
    }
    // The row already filed under the key, or -1 after filing `row` under it.
    template <typename Same> qsizetype fileOnce(qsizetype row, size_t hash, Same&& same)
    {
        Slot& slot = m_slots[find(hash, same)];
        if (slot.row != 0)
            return qsizetype(slot.row) - 1;
        slot = Slot{quint32(row + 1), tag(hash)};
        return -1;
    }
    // Files `row` under the key, in place of a row filed there before.
    template <typename Same> void file(qsizetype row, size_t hash, Same&& same)
    {
        m_slots[find(hash, same)] = Slot{quint32(row + 1), tag(hash)};
    }
    // The row filed under the key, -1 when none.
    template <typename Same> qsizetype lookUp(size_t hash, Same&& same) const
    {
        return qsizetype(m_slots[find(hash, same)].row) - 1;
    }

private:
    struct Slot {
        quint32 row = 0;
        quint32 tag = 0;
    };
    static quint32 tag(size_t hash) { return quint32(hash >> 32) ^ quint32(hash); }
    template <typename Same> size_t find(size_t hash, Same&& same) const
    {
        const size_t mask = m_slots.size() - 1;
        const quint32 t = tag(hash);
        size_t slot = (hash * 0x9E3779B97F4A7C15ULL >> 20) & mask;
        while (m_slots[slot].row != 0 && !(m_slots[slot].tag == t && same(qsizetype(m_slots[slot].row) - 1)))
            slot = (slot + 1) & mask;
        return slot;
    }
    std::vector<Slot> m_slots;
};

// What the decision needs of each row beyond its candidate.
struct RowKeys {
    qint32 slash = -1;               // of the listed file's path: its last "/"
    bool plain = false;              // the target's folder part is the file's: a "/" not last nor doubled
    bool folderEndsInSlash = false;  // the file's folder ends in "/" (the root)
    qint32 fromFolder = 0;           // the exact number of the file's folder part
    qint32 targetFolder = 0;         // the exact number of the target's folder part
    qint32 foldedFolder = 0;         // the target's (or a staying file's) folder part, letter case aside
    qint32 owner = -1;               // the first row wanting the same target, letter case aside
    qint32 wanting = 0;              // of a first row: the rows wanting its target
    quint32 foldedName = 0;          // hash of the new name (a staying file's own), letter case aside
    quint32 fromName = 0;            // hash of the file's name (nameHash)
    QStringView name(const QString& from) const { return QStringView(from).mid(slash + 1); }
};

}  // namespace

namespace {

// The target paths of the rows to rename, made once everything else is settled and the tables
// that settled it are gone.
template <typename Rows> QList<QString> targetsOf(const Rows& rows, const QList<RenameVerdict>& verdicts)
{
    QList<QString> targets(verdicts.size());
    QString* const target = targets.data();
    inParts(verdicts.size(), [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            if (verdicts.at(i) == RenameVerdict::rename)
                target[i] = targetPath(rows.at(i).from, rows.at(i).proposed);
    });
    return targets;
}

// What the disk is asked about the targets in one folder the list alone cannot settle.
using AskFolder = std::function<QList<bool>(const QString& folder, const std::vector<NamedMove>& moves)>;

// What the list alone settles: rows wanting one target (duplicates) or the place of a listed file
// that stays, and for each row to rename, the row whose file moves away from exactly its target
// (-1 when none). Its tables go when it returns, before the disk is asked.
template <typename Rows>
std::vector<qint32> settleWithinList(const Rows& rows, RenameDecision& d, std::vector<RowKeys>& keys)
{
    const qsizetype n = qsizetype(rows.size());
    std::vector<qint32> holders(static_cast<size_t>(n), -1);
    // Keys are the folder numbers and names of the paths: no path is lowered or hashed whole.
    FolderNumbers folders;
    const qsizetype renaming = std::count(d.verdicts.cbegin(), d.verdicts.cend(), RenameVerdict::rename);
    const qsizetype keeping = std::count(d.verdicts.cbegin(), d.verdicts.cend(), RenameVerdict::unchanged);
    RowTable owners(renaming);      // targets of rows with a valid new name, letter case aside
    RowTable movingFrom(renaming);  // exact paths of those rows' files
    RowTable staying(keeping);      // paths of listed files that keep their names, letter case aside
    QString lastFolder;
    for (qsizetype i = 0; i < n; ++i) {
        const auto& row = rows.at(i);
        RowKeys& k = keys[size_t(i)];
        const FolderNumbers::Numbers from = folders.of(k.slash < 0 ? QStringView()
                                                                   : QStringView(row.from).left(k.slash));
        k.fromFolder = qint32(from.exact);
        if (d.verdicts[i] == RenameVerdict::unchanged) {
            k.foldedFolder = qint32(from.folded);
            const QStringView name = k.name(row.from);
            staying.fileOnce(i, mixed(from.folded, k.foldedName), [&](qsizetype other) {
                const RowKeys& o = keys[size_t(other)];
                return o.foldedFolder == k.foldedFolder && sameFolded(o.name(rows.at(other).from), name);
            });
            continue;
        }
        if (d.verdicts[i] != RenameVerdict::rename)
            continue;
        FolderNumbers::Numbers target = from;
        if (!k.plain) {
            const QString folder = folderOf(row.from, lastFolder);
            k.folderEndsInSlash = folder.endsWith(u'/');
            target = folders.of(k.folderEndsInSlash ? QStringView(folder).chopped(1) : QStringView(folder));
        }
        k.targetFolder = qint32(target.exact);
        k.foldedFolder = qint32(target.folded);
        const qsizetype first = owners.fileOnce(i, mixed(k.foldedFolder, k.foldedName), [&](qsizetype other) {
            return keys[size_t(other)].foldedFolder == k.foldedFolder
                && sameFolded(rows.at(other).proposed, row.proposed);
        });
        k.owner = qint32(first < 0 ? i : first);
        ++keys[size_t(k.owner)].wanting;
        const QStringView name = k.name(row.from);
        movingFrom.file(i, mixed(k.fromFolder, k.fromName), [&](qsizetype other) {
            const RowKeys& o = keys[size_t(other)];
            return o.fromFolder == k.fromFolder && o.name(rows.at(other).from) == name;
        });
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (d.verdicts[i] != RenameVerdict::rename)
            continue;
        const RowKeys& k = keys[size_t(i)];
        const QString& proposed = rows.at(i).proposed;
        if (keys[size_t(k.owner)].wanting > 1)
            d.verdicts[i] = RenameVerdict::duplicate;
        else if (staying.lookUp(mixed(k.foldedFolder, k.foldedName),
                                [&](qsizetype other) {
                                    const RowKeys& o = keys[size_t(other)];
                                    return o.foldedFolder == k.foldedFolder
                                        && sameFolded(o.name(rows.at(other).from), proposed);
                                })
                 >= 0)
            d.verdicts[i] = RenameVerdict::heldInList;
    }

    // A target is left free only by a listed file that moves away from exactly that path.
    inParts(n, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            if (d.verdicts.at(i) != RenameVerdict::rename)
                continue;
            const RowKeys& k = keys[size_t(i)];
            const QString& name = rows.at(i).proposed;
            holders[size_t(i)] = qint32(movingFrom.lookUp(mixed(k.targetFolder, nameHash(name)), [&](qsizetype other) {
                const RowKeys& o = keys[size_t(other)];
                return o.fromFolder == k.targetFolder && o.name(rows.at(other).from) == name;
            }));
        }
    });
    return holders;
}

// The one decision of the preview and of Apply; the target paths are made only `withTargets`,
// at the end, for the rows to rename.
// `rows` is a list of RenameCandidate or of CandidateRef.
template <typename Rows> RenameDecision decide(const Rows& rows, bool withTargets, const AskFolder& ask)
{
    const qsizetype n = qsizetype(rows.size());
    RenameDecision d;
    d.verdicts = QList<RenameVerdict>(n, RenameVerdict::unchanged);
    std::vector<RowKeys> keys(static_cast<size_t>(n));

    // What each row alone settles, worked out on several threads: its verdict so far and the
    // hashes of its names. Each part writes its own rows only.
    RenameVerdict* const verdicts = d.verdicts.data();
    QMutex reasonsLock;
    inParts(n, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const auto& row = rows.at(i);
            RowKeys& k = keys[size_t(i)];
            k.slash = qint32(row.from.lastIndexOf(u'/'));
            if (row.proposed == row.name) {
                k.foldedName = quint32(foldedHash(k.name(row.from)));
                continue;
            }
            if (const auto why = nameProblem(row.proposed, row.name)) {
                verdicts[i] = RenameVerdict::invalid;
                QMutexLocker lock(&reasonsLock);
                d.reasons.insert(i, *why);
                continue;
            }
            verdicts[i] = RenameVerdict::rename;
            k.plain = k.slash >= 0 && k.slash != row.from.size() - 1
                   && (k.slash == 0 || row.from.at(k.slash - 1) != u'/');
            k.folderEndsInSlash = k.slash == 0;
            k.foldedName = quint32(foldedHash(row.proposed));
            k.fromName = nameHash(k.name(row.from));
        }
    });

    // Every target no listed file leaves free is looked up on the disk. A row whose own file
    // turns out to stay hands the lookup on to the row that waited for its place.
    const std::vector<qint32> holders = settleWithinList(rows, d, keys);
    std::vector<qint32> waiter(size_t(n), -1);
    std::vector<qint32> pending;
    for (qsizetype i = 0; i < n; ++i) {
        if (d.verdicts[i] != RenameVerdict::rename)
            continue;
        const qint32 holder = holders[size_t(i)];
        if (holder >= 0 && d.verdicts[holder] == RenameVerdict::rename)
            waiter[size_t(holder)] = qint32(i);  // one at most: a second row wanting the path is a duplicate
        else
            pending.push_back(qint32(i));
    }
    while (!pending.empty()) {
        // A valid new name has no "/": the target's folder is the listed file's. Rows of one
        // folder are asked about together, in the order they were found.
        std::unordered_map<qsizetype, std::vector<qint32>> byFolder;
        std::vector<qint32> order;
        qsizetype lastKey = -1;
        std::vector<qint32>* group = nullptr;
        for (const qint32 i : pending) {
            const RowKeys& k = keys[size_t(i)];
            const qsizetype key = k.targetFolder * 2 + (k.folderEndsInSlash ? 1 : 0);
            if (key != lastKey) {
                group = &byFolder[key];
                lastKey = key;
            }
            if (group->empty())
                order.push_back(i);
            group->push_back(i);
        }
        pending.clear();
        for (const qint32 first : order) {
            const RowKeys& k = keys[size_t(first)];
            const std::vector<qint32>& rowsOfFolder = byFolder[k.targetFolder * 2 + (k.folderEndsInSlash ? 1 : 0)];
            std::vector<NamedMove> moves;
            moves.reserve(rowsOfFolder.size());
            for (const qint32 i : rowsOfFolder)
                moves.push_back(NamedMove::toName(rows.at(i).from, rows.at(i).proposed));
            QString last;
            const QList<bool> held = ask(folderOf(rows.at(first).from, last), moves);
            for (size_t g = 0; g < rowsOfFolder.size(); ++g) {
                if (!held.value(qsizetype(g)))
                    continue;
                const qint32 i = rowsOfFolder[g];
                d.verdicts[i] = RenameVerdict::taken;
                if (waiter[size_t(i)] >= 0)
                    pending.push_back(waiter[size_t(i)]);
            }
        }
    }
    if (withTargets)
        d.targets = targetsOf(rows, d.verdicts);
    d.willRename = int(std::count(d.verdicts.cbegin(), d.verdicts.cend(), RenameVerdict::rename));
    return d;
}

template <typename Rows> RenameDecision decideWith(const Rows& rows, bool withTargets, const TakenTargets& taken)
{
    return decide(rows, withTargets, [&taken](const QString& folder, const std::vector<NamedMove>& named) {
        QList<Move> moves;
        moves.reserve(qsizetype(named.size()));
        for (const NamedMove& m : named)
            moves << Move{*m.from, targetOf(folder, m)};
        return taken(folder, moves);
    });
}

}  // namespace

RenameDecision decideRenames(const QList<RenameCandidate>& rows, const TakenTargets& taken)
{
    return decideWith(rows, true, taken);
}

RenameDecision decideRenames(const std::vector<CandidateRef>& rows, const TakenTargets& taken)
{
    return decideWith(rows, false, taken);
}

RenameDecision decideRenamesOnDisk(const std::vector<CandidateRef>& rows, FolderReadAhead* ahead)
{
    // Reading a large folder is the longest wait of the decision: it is read on another thread
    // while the list settles what it can.
    QStringList folders = busyFolders(rows);
    const bool takeAhead = ahead && folders.removeOne(ahead->folder());
    if (ahead && !takeAhead)
        ahead->stop();
    QFuture<EarlyListings> early = QtConcurrent::run([folders] { return listingsOf(folders); });
    const auto waitForEarly = qScopeGuard([&early] { early.waitForFinished(); });
    std::optional<std::shared_ptr<const FolderListings::Listing>> readAhead;  // once taken
    return decide(rows, false, [&](const QString& folder, const std::vector<NamedMove>& moves) {
        std::shared_ptr<const FolderListings::Listing> listing;
        if (moves.size() >= size_t(kListingThreshold)) {
            if (takeAhead && folder == ahead->folder()) {
                if (!readAhead)
                    readAhead = ahead->take();
                listing = *readAhead;
            } else
                listing = early.result().value(folder);
            if (!listing)
                listing = readListing(folder);
        }
        return takenInFolder(folder, moves, listing.get());
    });
}

RenameDecision previewDecision(const QList<RenameCandidate>& rows, FolderListings* listings)
{
    return decide(rows, false, [listings](const QString& folder, const std::vector<NamedMove>& moves) {
        const auto listing = listings ? listings->listing(folder, qsizetype(moves.size()))
                           : moves.size() >= size_t(kListingThreshold) ? readListing(folder)
                                                                       : nullptr;
        return takenInFolder(folder, moves, listing.get());
    });
}
