#include "movie_rewrite.h"
#include "movie_boxes.h"
#include "movie_tag_boxes.h"
#include "platform/file_handle.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

struct MovieLayout {
    // An item location table of a top-level meta box: where it is in the file, and its bytes.
    struct ItemTable {
        qint64 start = 0;
        QByteArray bytes;
    };

    qint64 size = 0;
    QList<MovieBox> top;           // the file's top-level boxes
    MovieBox moov;                 // within the file
    QByteArray moovBytes;          // the movie box, whole
    QList<MovieBox> moovChildren;  // counted from the movie box's start
    QList<ItemTable> itemTables;
    bool keyTablesFit = true;
};

namespace {

using Problem = MovieRewrite::Problem;

// A movie box larger than this is not a movie's index.
constexpr qint64 kLargestMovieBox = 512LL * 1024 * 1024;
// An item location table larger than this is not one.
constexpr qint64 kLargestItemTable = 16LL * 1024 * 1024;
// Seconds from 1904-01-01, where a movie header counts its times from, to 1970-01-01.
constexpr qint64 kSince1904 = 2082844800;

bool isTagBox(const QByteArray& type)
{
    return type == "udta" || type == "meta";
}

// The boxes between the movie box and the tables of file offsets in its tracks.
bool leadsToChunks(const QByteArray& type)
{
    static const QSet<QByteArray> lists{"trak", "mdia", "minf", "stbl", "edts", "mvex", "dinf"};
    return lists.contains(type);
}

// Calls `visit` on every box from `from` to `limit` and on those inside the boxes that lead to
// file offsets: the track boxes, which must be whole, and user data and meta boxes, read as far
// as they are whole.
template <class Visit>
Problem walkBoxes(const QByteArray& b, qint64 from, qint64 limit, int depth, bool strict, Visit& visit)
{
    for (qint64 at = from; at + 8 <= limit;) {
        const auto box = boxIn(b, at, limit);
        if (!box)
            return strict ? Problem::damagedBox : Problem::none;
        Problem p = visit(*box);
        if (p == Problem::none && depth < 8) {
            if (leadsToChunks(box->type))
                p = walkBoxes(b, box->payload, box->end, depth + 1, strict, visit);
            else if (box->type == "udta")
                p = walkBoxes(b, box->payload, box->end, depth + 1, false, visit);
            else if (box->type == "meta")
                p = walkBoxes(b, metaChildren(b, *box).value_or(box->payload + 4), box->end, depth + 1, false, visit);
        }
        if (p != Problem::none)
            return p;
        at = box->end;
    }
    return Problem::none;
}

Problem readTopLevel(QFile& file, MovieLayout& l)
{
    l.size = file.size();
    l.top = topLevelBoxes(file);
    if ((l.top.isEmpty() ? 0 : l.top.last().end) + 8 <= l.size)
        return Problem::damagedBox;
    const auto moovCount = std::count_if(l.top.begin(), l.top.end(),
                                         [](const MovieBox& b) { return b.type == "moov"; });
    if (moovCount == 0)
        return Problem::noMovie;
    if (moovCount > 1)
        return Problem::twoMovies;
    l.moov = *std::find_if(l.top.begin(), l.top.end(), [](const MovieBox& b) { return b.type == "moov"; });
    return Problem::none;
}

// The movie box, whole.
Problem readMoov(QFile& file, MovieLayout& l)
{
    const qint64 length = l.moov.end - l.moov.start;
    if (length > kLargestMovieBox || !file.seek(l.moov.start))
        return Problem::unreadable;
    l.moovBytes = file.read(length);
    return l.moovBytes.size() == length ? Problem::none : Problem::unreadable;
}

// The item location tables of the file's top-level meta boxes, which locate items by their
// offsets in the file.
Problem readItemTables(QFile& file, MovieLayout& l)
{
    for (const MovieBox& meta : l.top) {
        if (meta.type != "meta" || !file.seek(meta.payload))
            continue;
        const QByteArray head = file.read(std::min<qint64>(12, meta.end - meta.payload));
        const qint64 first = meta.payload + metaChildren(head, {meta.type, 0, 0, meta.end - meta.payload}).value_or(4);
        for (qint64 at = first; const auto box = boxInFile(file, at, meta.end);) {
            at = box->end;
            if (box->type != "iloc")
                continue;
            if (box->end - box->start > kLargestItemTable || !file.seek(box->start))
                return Problem::unknownOffsets;
            MovieLayout::ItemTable t{box->start, file.read(box->end - box->start)};
            if (t.bytes.size() != box->end - box->start)
                return Problem::unreadable;
            l.itemTables.append(t);
        }
    }
    return Problem::none;
}

// A chunk offset table must count no more entries than it holds, each pointing into the file.
Problem checkChunkTable(const QByteArray& b, const MovieBox& box, qint64 fileSize)
{
    if (box.payload + 8 > box.end)
        return Problem::damagedIndex;
    const qint64 first = box.payload + 8;
    const quint32 count = be32(b, box.payload + 4);
    const qint64 width = box.type == "co64" ? 8 : 4;
    if (qint64(count) > (box.end - first) / width)
        return Problem::damagedIndex;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 offset = width == 8 ? be64(b, first + i * width) : be32(b, first + i * width);
        if (offset >= quint64(fileSize))
            return Problem::damagedIndex;
    }
    return Problem::none;
}

// The file's boxes, read once: the top level, the movie box whole, the item tables of the top
// level's meta boxes. Whether its key tables fit is known even where it can't be rewritten, as
// their check comes first.
Problem readLayout(const QString& path, MovieLayout& l)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem::unreadable;
    const Problem top = readTopLevel(file, l);
    const Problem moov = top == Problem::none ? readMoov(file, l) : Problem::none;
    l.keyTablesFit = keyTablesFit(file, l.top, l.moov, l.moovBytes);
    if (top != Problem::none)
        return top;
    if (const Problem p = readItemTables(file, l); p != Problem::none)
        return p;
    if (moov != Problem::none)
        return moov;
    const qint64 length = l.moovBytes.size();
    const qint64 from = l.moov.payload - l.moov.start;
    for (qint64 at = from; const auto box = boxIn(l.moovBytes, at, length);) {
        l.moovChildren.append(*box);
        at = box->end;
    }
    auto check = [&](const MovieBox& box) {
        return box.type == "stco" || box.type == "co64" ? checkChunkTable(l.moovBytes, box, l.size) : Problem::none;
    };
    return walkBoxes(l.moovBytes, from, length, 0, true, check);
}

// The movie header's creation time, where it can hold the date.
void setCreation(QByteArray& moov, const MovieLayout& l, const QDateTime& created)
{
    const qint64 seconds = created.toSecsSinceEpoch() + kSince1904;
    for (const MovieBox& c : l.moovChildren) {
        if (c.type != "mvhd" || c.payload + 12 > c.end || seconds < 0)
            continue;
        if (moov[c.payload] == 1 && c.payload + 20 <= c.end)
            moov.replace(c.payload + 4, 8, be64Bytes(quint64(seconds)));
        else if (moov[c.payload] == 0 && seconds <= 0xFFFFFFFFLL)
            moov.replace(c.payload + 4, 4, be32Bytes(quint32(seconds)));
    }
}

// A run of the old file's bytes that the new file holds as they were, elsewhere.
struct Kept {
    qint64 from = 0;
    qint64 to = 0;
    qint64 now = 0;  // where `from` is in the new file
};

// Where the rewrite puts each byte of the old file: the bytes before the movie box stay, those
// after it move by the change of its size, and within it the boxes copied as they were move
// with the tag boxes before them. A byte of a changed tag box is nowhere.
struct Moves {
    qint64 moovStart = 0;
    qint64 moovEnd = 0;
    qint64 delta = 0;
    QList<Kept> kept;

    std::optional<qint64> operator()(qint64 offset) const
    {
        if (offset < moovStart)
            return offset;
        if (offset >= moovEnd)
            return offset + delta;
        for (const Kept& k : kept)
            if (offset >= k.from && offset < k.to)
                return offset - k.from + k.now;
        return std::nullopt;
    }
    bool none() const
    {
        return delta == 0 && std::all_of(kept.begin(), kept.end(), [](const Kept& k) { return k.from == k.now; });
    }
};

struct BuiltMoov {
    QByteArray bytes;
    Moves moves;
};

// Whether a box's size says it runs to the end of what holds it: no box after it can be found.
bool runsToEnd(const QByteArray& moov, const MovieBox& c)
{
    return be32(moov, c.start) == 0;
}

// The movie box with its tag boxes replaced, each in its place, and the new ones after its last
// box, but before padding or a last box that runs to the end, where no reader would find them.
BuiltMoov builtMoov(const QByteArray& moov, const MovieLayout& l, const QList<QByteArray>& boxes)
{
    const qint64 head = l.moov.payload - l.moov.start;
    BuiltMoov out;
    out.moves = Moves{l.moov.start, l.moov.end, 0, {{l.moov.start, l.moov.payload, l.moov.start}}};
    QByteArray content;
    auto keep = [&](qint64 from, qint64 to) {
        out.moves.kept.append({l.moov.start + from, l.moov.start + to, l.moov.start + head + content.size()});
        content += moov.mid(from, to - from);
    };
    qsizetype newAt = l.moovChildren.size();
    if (newAt > 0 && !isTagBox(l.moovChildren.last().type) && runsToEnd(moov, l.moovChildren.last()))
        --newAt;
    qsizetype next = 0;
    qint64 at = head;
    for (qsizetype i = 0; i <= l.moovChildren.size(); ++i) {
        if (i == newAt) {
            const qsizetype tagBoxes = std::count_if(l.moovChildren.begin(), l.moovChildren.end(),
                                                     [](const MovieBox& c) { return isTagBox(c.type); });
            for (qsizetype n = tagBoxes; n < boxes.size(); ++n)
                content += boxes[n];
        }
        if (i == l.moovChildren.size())
            break;
        const MovieBox& c = l.moovChildren[i];
        const QByteArray old = moov.mid(c.start, c.end - c.start);
        if (!isTagBox(c.type) || boxes.value(next) == old)
            keep(c.start, c.end);
        else
            content += boxes.value(next);
        next += isTagBox(c.type) ? 1 : 0;
        at = c.end;
    }
    keep(at, moov.size());  // padding after the last box
    out.moves.delta = content.size() + head - moov.size();
    if (l.moov.large)
        out.bytes = be32Bytes(1) + "moov" + be64Bytes(quint64(content.size() + 16)) + content;
    else
        out.bytes = be32Bytes(quint32(content.size() + 8)) + "moov" + content;
    return out;
}

// Boxes after the movie box whose positions another box records.
bool fragmentedAfterMoov(const MovieLayout& l)
{
    static const QSet<QByteArray> kinds{"moof", "sidx", "mfra", "ssix"};
    return std::any_of(l.top.begin(), l.top.end(),
                       [&](const MovieBox& b) { return b.start > l.moov.start && kinds.contains(b.type); });
}

// An unsigned number of `width` bytes (0, 4 or 8) at `at`.
quint64 numberAt(const QByteArray& b, qint64 at, int width)
{
    return width == 8 ? be64(b, at) : width == 4 ? be32(b, at) : 0;
}

// Sets a field of `width` bytes to where `moves` puts the offset it holds.
Problem moveField(QByteArray& b, qint64 at, int width, qint64 offset, const std::optional<qint64>& moved)
{
    if (!moved)
        return Problem::unknownOffsets;
    if (*moved == offset)
        return Problem::none;
    if (*moved < 0 || (width == 4 && *moved > 0xFFFFFFFFLL))
        return Problem::offsetsTooLarge;
    b.replace(at, width, width == 8 ? be64Bytes(quint64(*moved)) : be32Bytes(quint32(*moved)));
    return Problem::none;
}

// Chunks move with the bytes they are in; an entry pointing into a changed tag box (which no
// chunk can be) stays as it was.
Problem moveChunks(QByteArray& b, const MovieBox& box, const Moves& moves)
{
    const int width = box.type == "co64" ? 8 : 4;
    if (box.payload + 8 > box.end || qint64(be32(b, box.payload + 4)) > (box.end - box.payload - 8) / width)
        return Problem::damagedIndex;
    const quint32 count = be32(b, box.payload + 4);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = box.payload + 8 + qint64(i) * width;
        const qint64 offset = qint64(numberAt(b, at, width));
        if (const std::optional<qint64> moved = moves(offset))
            if (const Problem p = moveField(b, at, width, offset, moved); p != Problem::none)
                return p;
    }
    return Problem::none;
}

// Sample auxiliary information (the encryption data of a track's samples) at file offsets:
// version, flags, an optional type and parameter, a count and the offsets.
Problem moveAuxOffsets(QByteArray& b, const MovieBox& box, const Moves& moves)
{
    if (box.payload + 4 > box.end)
        return Problem::damagedIndex;
    const int version = quint8(b[box.payload]);
    if (version > 1)
        return Problem::unknownOffsets;
    const qint64 counted = box.payload + 4 + ((be32(b, box.payload) & 1) ? 8 : 0);
    if (counted + 4 > box.end)
        return Problem::damagedIndex;
    const quint32 count = be32(b, counted);
    const int width = version == 1 ? 8 : 4;
    if (qint64(count) > (box.end - counted - 4) / width)
        return Problem::damagedIndex;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = counted + 4 + qint64(i) * width;
        const qint64 offset = qint64(numberAt(b, at, width));
        if (const Problem p = moveField(b, at, width, offset, moves(offset)); p != Problem::none)
            return p;
    }
    return Problem::none;
}

// One item's place in an item location table: its base offset field and its extents'.
struct ItemPlace {
    int method = 0;     // 0: in this file; 1 and 2 within other boxes or items
    int reference = 0;  // another file's data where not 0
    qint64 baseAt = 0;
    quint64 base = 0;
    QList<std::pair<qint64, quint64>> extents;  // each extent's offset field and offset
};

// The items of an item location table (ISO/IEC 14496-12, versions 0 to 2); nothing when it holds
// what is not one.
std::optional<QList<ItemPlace>> itemPlaces(const QByteArray& b, const MovieBox& box, int sizes[4])
{
    qint64 at = box.payload;
    auto take = [&](int width) -> std::optional<quint64> {
        if (at + width > box.end)
            return std::nullopt;
        const quint64 v = width == 2 ? quint64(quint8(b[at]) << 8 | quint8(b[at + 1])) : numberAt(b, at, width);
        at += width;
        return v;
    };
    if (at + 6 > box.end || quint8(b[at]) > 2)
        return std::nullopt;
    const int version = quint8(b[at]);
    sizes[0] = quint8(b[at + 4]) >> 4;                    // offset
    sizes[1] = quint8(b[at + 4]) & 15;                    // length
    sizes[2] = quint8(b[at + 5]) >> 4;                    // base offset
    sizes[3] = version > 0 ? quint8(b[at + 5]) & 15 : 0;  // index
    for (int i = 0; i < 4; ++i)
        if (sizes[i] != 0 && sizes[i] != 4 && sizes[i] != 8)
            return std::nullopt;
    at += 6;
    const std::optional<quint64> count = take(version < 2 ? 2 : 4);
    QList<ItemPlace> out;
    for (quint64 i = 0; count && i < *count; ++i) {
        ItemPlace item;
        const std::optional<quint64> id = take(version < 2 ? 2 : 4);
        const std::optional<quint64> method = version > 0 ? take(2) : std::optional<quint64>(0);
        const std::optional<quint64> reference = take(2);
        item.baseAt = at;
        const std::optional<quint64> base = take(sizes[2]);
        const std::optional<quint64> extents = take(2);
        if (!id || !method || !reference || !base || !extents)
            return std::nullopt;
        item.method = int(*method & 15);
        item.reference = int(*reference);
        item.base = *base;
        for (quint64 e = 0; e < *extents; ++e) {
            const qint64 offsetAt = at + sizes[3];
            at = offsetAt;
            const std::optional<quint64> offset = take(sizes[0]);
            if (!offset || !take(sizes[1]))
                return std::nullopt;
            item.extents.append({offsetAt, *offset});
        }
        out.append(item);
    }
    if (!count)
        return std::nullopt;
    return out;
}

// Items located in this file move with their bytes: by their base offset where every extent
// moves alike, else by each extent's offset.
Problem moveItems(QByteArray& b, const MovieBox& box, const Moves& moves)
{
    int sizes[4] = {};
    const std::optional<QList<ItemPlace>> items = itemPlaces(b, box, sizes);
    if (!items)
        return Problem::unknownOffsets;
    for (const ItemPlace& item : *items) {
        if (item.method != 0 || item.reference != 0)
            continue;
        QList<qint64> shifts;
        for (const auto& [at, offset] : item.extents) {
            const qint64 from = qint64(item.base + offset);
            const std::optional<qint64> to = moves(from);
            if (!to)
                return Problem::unknownOffsets;
            shifts.append(*to - from);
        }
        if (std::all_of(shifts.begin(), shifts.end(), [](qint64 s) { return s == 0; }))
            continue;
        if (sizes[2] > 0 && std::all_of(shifts.begin(), shifts.end(), [&](qint64 s) { return s == shifts[0]; })) {
            const qint64 base = qint64(item.base);
            if (const Problem p = moveField(b, item.baseAt, sizes[2], base, base + shifts[0]); p != Problem::none)
                return p;
            continue;
        }
        for (qsizetype e = 0; e < item.extents.size(); ++e) {
            if (shifts[e] == 0)
                continue;
            if (sizes[0] == 0)
                return Problem::unknownOffsets;
            const auto& [at, offset] = item.extents[e];
            if (const Problem p = moveField(b, at, sizes[0], qint64(offset), qint64(offset) + shifts[e]);
                p != Problem::none)
                return p;
        }
    }
    return Problem::none;
}

// Every file offset the boxes hold, moved with the bytes it points at.
Problem moveOffsets(QByteArray& b, qint64 from, const Moves& moves)
{
    auto visit = [&](const MovieBox& box) {
        if (box.type == "stco" || box.type == "co64")
            return moveChunks(b, box, moves);
        if (box.type == "saio")
            return moveAuxOffsets(b, box, moves);
        if (box.type == "iloc")
            return moveItems(b, box, moves);
        return Problem::none;
    };
    return walkBoxes(b, from, b.size(), 0, true, visit);
}

// Copies `length` bytes from `offset` of `in` to the end of `out`: in the kernel where the file
// systems allow it, else through a buffer.
bool copyRange(int in, int out, qint64 offset, qint64 length)
{
    loff_t from = offset;
    while (length > 0) {
        const ssize_t n = ::copy_file_range(in, &from, out, nullptr, size_t(std::min<qint64>(length, 1 << 30)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length -= n;
    }
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    while (length > 0) {
        const ssize_t n = ::pread(in, buffer.data(), size_t(std::min<qint64>(length, buffer.size())), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeWhole(out, QByteArray::fromRawData(buffer.constData(), n)))
            return false;
        from += n;
        length -= n;
    }
    return true;
}

// A run of the old file replaced in the new one by other bytes.
struct Patch {
    qint64 from = 0;
    qint64 to = 0;
    QByteArray bytes;
};

bool writeFile(const QString& source, const QString& target, const MovieLayout& l, const QList<Patch>& patches)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    qint64 at = 0;
    for (const Patch& p : patches) {
        ok = ok && copyRange(in, out, at, p.from - at) && writeWhole(out, p.bytes);
        at = p.to;
    }
    ok = ok && copyRange(in, out, at, l.size - at);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    ::close(in);
    return ok;
}

}  // namespace

MovieRewrite::MovieRewrite(const QString& source) : m_source(source), m_layout(std::make_unique<MovieLayout>())
{
    m_problem = readLayout(source, *m_layout);
}

MovieRewrite::~MovieRewrite() = default;

bool MovieRewrite::keyTablesFit() const
{
    return m_layout->keyTablesFit;
}

QList<QByteArray> MovieRewrite::tagBoxes() const
{
    QList<QByteArray> out;
    for (const MovieBox& c : m_layout->moovChildren)
        if (isTagBox(c.type))
            out.append(m_layout->moovBytes.mid(c.start, c.end - c.start));
    return out;
}

MovieRewrite::Problem MovieRewrite::write(const QString& target, const QList<QByteArray>& boxes,
                                          const std::optional<QDateTime>& created)
{
    if (m_problem != Problem::none)
        return m_problem;
    const MovieLayout& l = *m_layout;
    QByteArray moov = l.moovBytes;
    if (created && created->isValid())
        setCreation(moov, l, *created);
    BuiltMoov built = builtMoov(moov, l, boxes);
    if (built.moves.delta != 0 && fragmentedAfterMoov(l))
        return Problem::fragmented;
    QList<Patch> patches{{l.moov.start, l.moov.end, {}}};
    if (!built.moves.none()) {
        if (const Problem p = moveOffsets(built.bytes, l.moov.payload - l.moov.start, built.moves); p != Problem::none)
            return p;
        for (const MovieLayout::ItemTable& t : l.itemTables) {
            QByteArray bytes = t.bytes;
            const MovieBox box = *boxIn(bytes, 0, bytes.size());
            if (const Problem p = moveItems(bytes, box, built.moves); p != Problem::none)
                return p;
            if (bytes != t.bytes)
                patches.append({t.start, t.start + bytes.size(), bytes});
        }
    }
    patches.first().bytes = built.bytes;
    std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.from < b.from; });
    return writeFile(m_source, target, l, patches) ? Problem::none : Problem::io;
}
