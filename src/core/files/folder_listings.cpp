#include "files/folder_listings.h"

#include "platform/path_text.h"

#include "platform/folder_names.h"
#include "platform/in_parts.h"
#include "platform/safe_move.h"
#include "platform/volume_ids.h"

#include <QFile>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

// Most paths are ASCII, where a plain loop gives the same text far faster than the full
// Unicode mapping.
QString lowerKey(const QString& path)
{
    // Already lower case: the text itself, shared rather than copied.
    qsizetype first = 0;
    for (const char16_t* c = reinterpret_cast<const char16_t*>(path.constData()); first < path.size(); ++first) {
        if (c[first] >= 0x80 || (c[first] >= u'A' && c[first] <= u'Z'))
            break;
    }
    if (first == path.size())
        return path;
    QString out(path.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const char16_t* src = reinterpret_cast<const char16_t*>(path.constData());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = src[i];
        if (c >= 0x80)
            return path.toLower();
        dst[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    return out;
}

QString pathInFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

namespace {

// A folder changed this close to the moment it was read may change again within the same tick
// of its clock (two seconds on FAT) without a new modification time.
constexpr qint64 kSettledNs = 2'000'000'000;
constexpr qsizetype kKeptListings = 32;

// The hash lowerKey() text would have, for a name of plain ASCII characters (`unit(i)` gives
// each); nothing for any other name, whose lower case needs the full rules.
template <typename Unit> std::optional<size_t> asciiFoldedHash(qsizetype size, Unit unit)
{
    constexpr qsizetype kBuffer = 256;
    char16_t buffer[kBuffer];
    if (size > kBuffer)
        return std::nullopt;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c >= 0x80)
            return std::nullopt;
        buffer[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    return qHashBits(buffer, size_t(size) * sizeof(char16_t));
}

}  // namespace

size_t foldedHash(QStringView name)
{
    if (const auto ascii = asciiFoldedHash(name.size(), [name](qsizetype i) { return name.at(i).unicode(); }))
        return *ascii;
    const QString lowered = lowerKey(name.toString());
    return qHashBits(lowered.constData(), size_t(lowered.size()) * sizeof(QChar));
}

namespace {

// foldedHash() of a folder entry's name as stored, without decoding a plain ASCII name.
size_t foldedHashOfEntry(QByteArrayView name)
{
    if (const auto ascii = asciiFoldedHash(name.size(), [name](qsizetype i) { return char16_t(uchar(name.at(i))); }))
        return *ascii;
    return foldedHash(QFile::decodeName(name.toByteArray()));
}

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

// The entries of a folder as stored: their bytes back to back, a table of them by hash, and,
// unless the folder is known to tell case apart, the hashes of their lower-cased names for a
// second look on volumes that ignore case (a match there is only a hint, settled by a lookup of
// the target).
struct FolderListings::Listing {
    QByteArray names;
    std::vector<quint32> ends;          // entry i is names[ends[i-1] (or 0) .. ends[i])
    std::unique_ptr<quint32[]> exact;   // open addressing: entry number + 1, 0 for a free slot
    std::unique_ptr<quint64[]> folded;  // open addressing: hash | 1, 0 for a free slot
    size_t width = 0;                   // slots in each table, a power of two
    bool foldsCase = true;              // another spelling of a name may reach its entry
    // The volume's home systems take two spellings of a name for one, though this mount may not.
    bool homeFoldsCase = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modified = 0;
    quint64 movesAtRead = 0;  // SafeMove::movesMade() as the read began
    bool settled = false;     // read long enough after its last change to be kept

    QByteArrayView entry(quint32 i) const
    {
        const quint32 begin = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(names.constData() + begin, ends[i] - begin);
    }
    static size_t exactHash(QByteArrayView name) { return qHashBits(name.data(), size_t(name.size())); }

    bool hasExact(QByteArrayView name) const
    {
        const size_t mask = width - 1;
        for (size_t slot = exactHash(name) & mask; exact[slot] != 0; slot = (slot + 1) & mask)
            if (entry(exact[slot] - 1) == name)
                return true;
        return false;
    }
    bool mayHoldFolded(QStringView name) const
    {
        if (!folded)
            return false;
        const quint64 h = quint64(foldedHash(name)) | 1;
        const size_t mask = width - 1;
        for (size_t slot = (h >> 1) & mask; folded[slot] != 0; slot = (slot + 1) & mask)
            if (folded[slot] == h)
                return true;
        return false;
    }
    // Both tables are cleared and filled on several threads: a fill is a run of scattered writes
    // that waits on memory far more than it computes, and the first write to each page of a new
    // table is a fault.
    void index()
    {
        const size_t n = ends.size();
        width = 16;
        while (width < 2 * n)
            width *= 2;
        exact = std::make_unique_for_overwrite<quint32[]>(width);
        if (foldsCase)
            folded = std::make_unique_for_overwrite<quint64[]>(width);
        inParts(qsizetype(width), [this](qsizetype begin, qsizetype end) {
            std::fill(exact.get() + begin, exact.get() + end, 0);
            if (folded)
                std::fill(folded.get() + begin, folded.get() + end, 0);
        });
        const size_t mask = width - 1;
        inParts(qsizetype(n), [&](qsizetype begin, qsizetype end) {
            for (quint32 i = quint32(begin); i < quint32(end); ++i) {
                claimSlot(exact.get(), exactHash(entry(i)) & mask, i + 1);
                if (!folded)
                    continue;
                const quint64 h = quint64(foldedHashOfEntry(entry(i))) | 1;
                claimSlot(folded.get(), (h >> 1) & mask, h);
            }
        });
    }
    // Puts `value` in the first free slot from `slot` on, unless a slot on the way holds it
    // already (a folded hash met twice). Other threads may be claiming slots of the same table.
    template <typename T> void claimSlot(T* table, size_t slot, T value)
    {
        for (;; slot = (slot + 1) & (width - 1)) {
            T seen = 0;
            if (std::atomic_ref<T>(table[slot]).compare_exchange_strong(seen, value, std::memory_order_relaxed)
                || seen == value)
                return;
        }
    }
    // Whether an entry other than `own` is `name` in another spelling (a folded hash is only a
    // hint): asked only where the folded table has a match, so a pass over the entries is rare.
    bool holdsOtherSpelling(const QString& name, QByteArrayView own) const
    {
        const size_t hash = foldedHash(name);
        for (quint32 i = 0; i < ends.size(); ++i) {
            const QByteArrayView e = entry(i);
            if (e != own && foldedHashOfEntry(e) == hash
                && QString::compare(QFile::decodeName(e.toByteArray()), name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    // Our own moves count as changes whatever the folder's time says.
    bool unchanged(const QString& folder) const
    {
        struct stat st {};
        return SafeMove::movesMade() == movesAtRead && ::stat(QFile::encodeName(folder).constData(), &st) == 0
            && st.st_dev == device && st.st_ino == inode && nanoseconds(st.st_mtim) == modified;
    }
};

std::shared_ptr<const FolderListings::Listing> readListing(const QString& folder, const std::atomic<bool>* stop)
{
    struct timespec readAt {};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    auto listing = std::make_shared<FolderListings::Listing>();
    listing->movesAtRead = SafeMove::movesMade();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return nullptr;
    listing->device = st.st_dev;
    listing->inode = st.st_ino;
    listing->modified = nanoseconds(st.st_mtim);
    listing->settled = nanoseconds(readAt) - listing->modified >= kSettledNs && folderTimeFollowsNames(fd);
    listing->foldsCase = folderMayFoldCase(fd);
    listing->homeFoldsCase = listing->foldsCase && VolumeIds::homeFoldsCase(folder);
    FolderNames read;
    if (!readFolderNames(fd, st.st_size, read, stop))
        return nullptr;
    listing->names = std::move(read.names);
    listing->ends = std::move(read.ends);
    // A folder that once held many more files keeps its size: the room left over goes back.
    listing->names.squeeze();
    listing->index();
    return listing;
}

namespace {

bool hasEntry(const QString& folder, const QByteArray& name)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir))
        if (name == entry->d_name) {
            found = true;
            break;
        }
    ::closedir(dir);
    return found;
}

}  // namespace

QString targetOf(const QString& folder, const NamedMove& m)
{
    return m.isPath ? *m.text : pathInFolder(folder, *m.text);
}

namespace {

QString lastComponentOf(const NamedMove& m)
{
    return m.isPath ? PathText::lastComponent(*m.text) : *m.text;
}

// Whether the listing holds an entry of exactly the name.
SafeMove::HoldsName holdsIn(const FolderListings::Listing& listing)
{
    return [&listing](const QByteArray& name) { return listing.hasExact(name); };
}

enum class Held {
    free,
    taken,
    byFolder,  // the spelling reached a file of other inode numbers: the folder's entries tell
};

Held heldWith(const QString& folder, const NamedMove& m, const FolderListings::Listing* listing)
{
    if (listing) {
        // Most names are short ASCII, whose bytes are their characters: looked up without
        // building any text.
        const QStringView name = m.name();
        char ascii[256];
        bool plain = m.slash && !name.isEmpty() && name.size() <= qsizetype(sizeof ascii);
        for (qsizetype i = 0; plain && i < name.size(); ++i) {
            plain = name.at(i).unicode() < 0x80;
            ascii[i] = char(name.at(i).unicode());
        }
        const bool exact = plain ? listing->hasExact(QByteArrayView(ascii, name.size()))
                                 : listing->hasExact(QFile::encodeName(lastComponentOf(m)));
        if (exact)
            return Held::taken;  // an entry of exactly this name: never the moving file's own
        if (!(plain ? listing->mayHoldFolded(name) : listing->mayHoldFolded(lastComponentOf(m))))
            return Held::free;
        // A mount that tells spellings apart on a volume whose home systems do not (ntfs-3g):
        // a second spelling made here would be one name, two files, once the drive is there.
        if (listing->homeFoldsCase) {
            const bool inFolder = PathText::parent(*m.from) == folder;
            const QByteArray own = inFolder ? QFile::encodeName(PathText::lastComponent(*m.from)) : QByteArray();
            if (listing->holdsOtherSpelling(lastComponentOf(m), own))
                return Held::taken;
        }
        if (SafeMove::reachesOnlyItself(*m.from, targetOf(folder, m), holdsIn(*listing)))
            return Held::free;
    }
    const QString to = targetOf(folder, m);
    struct stat at {};
    if (::lstat(QFile::encodeName(to).constData(), &at) != 0)
        return Held::free;
    struct stat self {};
    const bool itself = ::lstat(QFile::encodeName(*m.from).constData(), &self) == 0 && self.st_dev == at.st_dev
                     && self.st_ino == at.st_ino;
    // The moving file found under the target's spelling is either the file itself, reached on a
    // volume that ignores case, or a second hard link, an entry of its own.
    if (itself)
        return !listing && hasEntry(folder, QFile::encodeName(PathText::lastComponent(to))) ? Held::taken : Held::free;
    return !listing && SafeMove::isCaseOnlyChange(*m.from, to) ? Held::byFolder : Held::taken;
}

}  // namespace

// Each move is answered on its own, so a long list of them is shared out among threads. The
// folder is read once for all the moves its entries have to settle.
QList<bool> takenInFolder(const QString& folder, const std::vector<NamedMove>& moves,
                          const FolderListings::Listing* listing)
{
    // Another spelling of a name is found only in the folder's entries on a volume whose home
    // systems ignore case: a few moves read the folder too.
    std::shared_ptr<const FolderListings::Listing> ownListing;
    if (!listing && !moves.empty() && VolumeIds::homeFoldsCase(folder)) {
        ownListing = readListing(folder);
        listing = ownListing.get();
    }
    std::vector<Held> held(moves.size(), Held::free);
    inParts(qsizetype(moves.size()), [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            held[size_t(k)] = heldWith(folder, moves[size_t(k)], listing);
    });
    std::shared_ptr<const FolderListings::Listing> read;
    QList<bool> out(qsizetype(moves.size()), false);
    for (size_t k = 0; k < moves.size(); ++k) {
        if (held[k] == Held::byFolder) {
            if (!read)
                read = readListing(folder);
            held[k] = read && SafeMove::reachesOnlyItself(*moves[k].from, targetOf(folder, moves[k]), holdsIn(*read))
                        ? Held::free
                        : Held::taken;
        }
        out[qsizetype(k)] = held[k] == Held::taken;
    }
    return out;
}

namespace {

std::vector<NamedMove> namedMoves(const QList<Move>& moves)
{
    std::vector<NamedMove> out;
    out.reserve(size_t(moves.size()));
    for (const Move& m : moves)
        out.push_back(NamedMove::toPath(m.from, m.to));
    return out;
}

}  // namespace

QList<bool> targetsTakenOnDisk(const QString& folder, const QList<Move>& moves)
{
    const auto listing = moves.size() >= kListingThreshold ? readListing(folder) : nullptr;
    return takenInFolder(folder, namedMoves(moves), listing.get());
}

FolderReadAhead::FolderReadAhead(QString folder, qsizetype rows)
{
    if (folder.isEmpty() || rows < kListingThreshold)
        return;
    m_folder = std::move(folder);
    m_listing = QtConcurrent::run(
        [this]() -> std::shared_ptr<const FolderListings::Listing> { return readListing(m_folder, &m_stop); });
}

FolderReadAhead::~FolderReadAhead()
{
    stop();
    m_listing.waitForFinished();
}

std::shared_ptr<const FolderListings::Listing> FolderReadAhead::take()
{
    auto listing = m_listing.result();
    m_listing = {};
    return listing;
}

FolderListings::FolderListings() = default;
FolderListings::~FolderListings() = default;

qsizetype FolderListings::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_kept.size();
}

void FolderListings::forget(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_kept.remove(folder);
}

QList<bool> FolderListings::taken(const QString& folder, const QList<Move>& moves)
{
    return takenInFolder(folder, namedMoves(moves), listing(folder, moves.size()).get());
}

std::shared_ptr<const FolderListings::Listing> FolderListings::listing(const QString& folder, qsizetype moves)
{
    std::shared_ptr<const Listing> listing;
    {
        QMutexLocker lock(&m_mutex);
        listing = m_kept.value(folder);
    }
    if (listing && !listing->unchanged(folder)) {
        listing.reset();
        QMutexLocker lock(&m_mutex);
        m_kept.remove(folder);
    }
    if (!listing && moves >= kListingThreshold) {
        listing = readListing(folder);
        if (listing && listing->settled) {
            QMutexLocker lock(&m_mutex);
            if (m_kept.size() >= kKeptListings)
                m_kept.clear();
            m_kept.insert(folder, listing);
        }
    }
    return listing;
}
