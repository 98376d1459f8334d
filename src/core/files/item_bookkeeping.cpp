// Keeping the file list pointed at files after they moved on disk.
#include "files/item_bookkeeping.h"

#include "dates/file_dates.h"
#include "files/rename_journal.h"
#include "model/path_remap.h"
#include "platform/in_parts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// Applies a remap to a list of items; true when any item changed.
bool followMoves(QList<FileItem>& items, const MoveBatch& moves)
{
    if (items.isEmpty())
        return false;
    QStringList urls;
    urls.reserve(items.size());
    for (const FileItem& item : items)
        urls << item.url;
    const QStringList moved = remapMovedURLs(urls, moves);
    bool changed = false;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].url == moved[i])
            continue;
        items[i].url = moved[i];
        PathRemap::refreshNames(items[i]);
        changed = true;
    }
    // The folder a file came from moves with it, or folder mode would list a folder that is gone.
    QStringList folders;
    QList<int> withFolder;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].fromFolder) {
            folders << *items[i].fromFolder;
            withFolder << i;
        }
    if (!folders.isEmpty()) {
        const QStringList movedFolders = remapMovedURLs(folders, moves);
        for (int k = 0; k < withFolder.size(); ++k)
            items[withFolder[k]].fromFolder = movedFolders[k];
    }
    return changed;
}

void addWithAncestors(QSet<QString>& set, QString folder)
{
    while (folder != QLatin1String("/") && folder != QLatin1String(".") && !set.contains(folder)) {
        set.insert(folder);
        folder = PathText::parent(folder);
    }
}

// Every folder above a listed path, and the folders listed files came from with theirs. Listed
// paths come folder by folder, so a path in the folder just seen costs one comparison.
QSet<QString> foldersAbove(const QList<FileItem>& items)
{
    QSet<QString> out;
    QString lastFolder, lastFrom;
    for (const FileItem& item : items) {
        const QString& url = item.url;
        const qsizetype slash = url.lastIndexOf('/');
        if (slash <= 0 || url.endsWith('/') || QStringView(url).first(slash) != lastFolder) {
            lastFolder = PathText::parent(PathText::standardized(url));
            addWithAncestors(out, lastFolder);
        }
        if (item.fromFolder && *item.fromFolder != lastFrom) {
            lastFrom = *item.fromFolder;
            addWithAncestors(out, PathText::standardized(lastFrom));
        }
    }
    return out;
}

// True when a move starts at one of `folders`. A list holds few folders: a move whose path is of
// none of their lengths is no folder of them, found without hashing its path.
bool movesAnyOf(const QSet<QString>& folders, const MoveBatch& moves)
{
    std::vector<bool> folderLength;
    for (const QString& f : folders) {
        if (size_t(f.size()) >= folderLength.size())
            folderLength.resize(size_t(f.size()) + 1);
        folderLength[size_t(f.size())] = true;
    }
    return std::any_of(moves.cbegin(), moves.cend(), [&](const Move& m) {
        const QString from = PathText::standardized(m.from);
        return size_t(from.size()) < folderLength.size() && folderLength[size_t(from.size())] && folders.contains(from);
    });
}

// True when each move's place in the list still holds the file it moved, and no place is named
// twice.
bool positionsHold(const QList<FileItem>& items, const ItemMoves& itemMoves)
{
    if (itemMoves.moves.isEmpty() || itemMoves.positions.size() != itemMoves.moves.size())
        return false;
    std::vector<bool> named(size_t(items.size()), false);
    for (qsizetype k = 0; k < itemMoves.size(); ++k) {
        const qsizetype p = itemMoves.positions[k];
        if (p < 0 || p >= items.size() || named[size_t(p)])
            return false;
        const QString& url = items[p].url;
        const QString& from = itemMoves.moves[k].from;
        if (url != from && PathText::standardized(url) != from)
            return false;
        named[size_t(p)] = true;
    }
    return true;
}

// The items a batch moved, found by walking the list and the moves side by side, the moves taken
// either way round (an undo's come in the reverse of the list's order); nothing when a move finds
// no item this way. Listed paths are unique, so when every move finds its item, no other item is
// at a path a move leaves, and no file moves twice (on a disk that never replaces, that takes two
// moves from one path, which two items would have to answer): each item goes where its move takes it.
std::optional<ItemMoves> walkedMoves(const QList<FileItem>& items, const MoveBatch& moves, bool backwards)
{
    ItemMoves out;
    out.moves = moves;  // shared, not copied
    out.positions.resize(moves.size());
    qsizetype p = 0;
    for (qsizetype k = 0; k < moves.size(); ++k) {
        const qsizetype i = backwards ? moves.size() - 1 - k : k;
        while (p < items.size() && items[p].url != moves[i].from)
            ++p;
        if (p == items.size())
            return std::nullopt;
        out.positions[i] = p;
        ++p;
    }
    return out;
}

// Names written over the old ones' characters are brought in line on several threads (a batch's
// items are each on heap blocks of their own, and 100,000 of them take tens of ms on one). A name
// that needs new room gets it on this thread only, where it takes the place its old one leaves in
// the same heap: names made on other threads would grow theirs by the whole list's names. The
// places are distinct, so no two parts touch one item.
void followItemMoves(QList<FileItem>& items, const ItemMoves& itemMoves)
{
    FileItem* const listed = items.data();  // detached here, before the threads share it
    std::vector<char> needsRoom(size_t(itemMoves.size()), 0);
    inParts(itemMoves.size(), [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            FileItem& moved = listed[itemMoves.positions[k]];
            moved.url = PathText::standardized(itemMoves.moves[k].to);
            needsRoom[size_t(k)] = !PathRemap::refreshNamesInPlace(moved);
        }
    });
    for (qsizetype k = 0; k < itemMoves.size(); ++k)
        if (needsRoom[size_t(k)])
            PathRemap::refreshNames(listed[itemMoves.positions[k]]);
}

// Where each file of a batch ended up, keyed by where it started; nullopt when a file moved on
// from where another move had put it (a parked file), which needs the moves followed in order.
std::optional<QHash<QString, QString>> netMoves(const MoveBatch& moves)
{
    QHash<QString, QString> net;
    net.reserve(moves.size());
    for (const Move& m : moves) {
        const qsizetype before = net.size();
        net.insert(PathText::standardized(m.from), PathText::standardized(m.to));
        if (net.size() == before)
            return std::nullopt;
    }
    for (const QString& to : std::as_const(net))
        if (net.contains(to))
            return std::nullopt;
    return net;
}

// The items a batch moved, found without matching every listed path against every move: at the
// places the batch says while they still hold its files, else met walking the list alongside the
// moves; nothing when neither finds them.
std::optional<ItemMoves> foundItems(const QList<FileItem>& items, const MoveBatch& moves, const ItemMoves& itemMoves)
{
    if (positionsHold(items, itemMoves))
        return itemMoves;
    for (const bool backwards : {true, false}) {
        if (auto walked = walkedMoves(items, moves, backwards))
            return walked;
        if (moves.size() == 1)
            break;
    }
    return std::nullopt;
}

// True when every move of the batch is one of the found items' and each of them is a file. A
// file holds no listed path: only a batch that moved a folder can take listed paths with it.
bool movedFilesOnly(const QList<FileItem>& items, const MoveBatch& moves, const ItemMoves& found)
{
    return found.moves.isSharedWith(moves)
        && std::none_of(found.positions.cbegin(), found.positions.cend(), [&](qsizetype p) { return items[p].isDir; });
}

// The list follows a batch through the items it moved, else through one look-up per item.
// Listed paths are clean from the moment they are listed. Neither works when a move took a
// folder that holds listed paths: false, and the moves are matched in order.
bool followWithoutMatching(QList<FileItem>& items, const MoveBatch& moves, const ItemMoves& itemMoves)
{
    const std::optional<ItemMoves> found = foundItems(items, moves, itemMoves);
    if (!(found && movedFilesOnly(items, moves, *found)) && movesAnyOf(foldersAbove(items), moves))
        return false;
    if (found) {
        followItemMoves(items, *found);
        return true;
    }
    const auto net = netMoves(moves);
    if (!net)
        return false;
    for (FileItem& item : items) {
        const auto it = net->constFind(item.url);
        if (it != net->cend() && *it != item.url) {
            item.url = *it;
            PathRemap::refreshNames(item);
        }
    }
    return true;
}
}  // namespace

void ItemBookkeeping::commitRenamed(const MoveBatch& moves, const ItemMoves& itemMoves)
{
    if (moves.isEmpty())
        return;
    m_files.editItems([&](QList<FileItem>& items) {
        if (items.isEmpty() || !followWithoutMatching(items, moves, itemMoves))
            followMoves(items, moves);
    });
    m_files.editFileBackup([&](QList<FileItem>& backup) { followMoves(backup, moves); });
}

void ItemBookkeeping::recordMovedFiles(const MoveBatch& moves, const RenameJournal* journal,
                                       const MadeFolders& madeFolders)
{
    const QString journalPath = journal && journal->written() ? journal->path() : QString();
    if (moves.isEmpty()) {
        RenameJournal::discard(journalPath);
        return;
    }
    m_dates.clearCaches();
    // Files only, followed in order: a file renamed and then given a new extension moves twice.
    QList<FileItem> items = m_files.items();
    QHash<QString, QList<qsizetype>> at;
    for (qsizetype i = 0; i < items.size(); ++i)
        at[items[i].url] << i;
    for (const Move& m : moves) {
        const QList<qsizetype> moved = at.take(PathText::standardized(m.from));
        const QString to = PathText::standardized(m.to);
        for (qsizetype i : moved) {
            items[i].url = to;
            PathRemap::refreshNames(items[i]);
        }
        if (!moved.isEmpty())
            at[to] << moved;
    }
    m_files.setItems(std::move(items));
    m_recordApplied(moves, journalPath, journal ? journal->batchId() : QUuid(), madeFolders);
}

int ItemBookkeeping::aiNamedItemCount() const
{
    int n = 0;
    for (const FileItem& item : m_files.items())
        if (item.aiName && !item.aiName->isEmpty())
            ++n;
    return n;
}

void ItemBookkeeping::setUseAIForNamedItems(bool on)
{
    m_files.editItems([on](QList<FileItem>& items) {
        for (FileItem& item : items)
            if (item.aiName && !item.aiName->isEmpty())
                item.useAI = on;
    });
}

QList<FileItem> ItemBookkeeping::folderListing(const QList<FileItem>& items)
{
    QList<FileItem> out;
    QSet<QString> seen;
    for (const FileItem& item : items) {
        if (!item.fromFolder) {
            out << item;
            continue;
        }
        const QString folder = PathText::standardized(*item.fromFolder);
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        out << FileItem::folder(folder);
    }
    return out;
}

void ItemBookkeeping::setRenameFolders(bool on)
{
    if (on == m_sections.get().renameFolders)
        return;
    if (on) {
        const QList<FileItem> files = m_files.items();
        m_files.editFileBackup([&](QList<FileItem>& backup) { backup = files; });
        m_files.setItems(folderListing(files));
    } else {
        m_files.setItems(m_files.fileBackup());
        m_files.editFileBackup([](QList<FileItem>& backup) { backup.clear(); });
    }
    m_sections.edit([on](NameSections& s) { s.renameFolders = on; });
}
