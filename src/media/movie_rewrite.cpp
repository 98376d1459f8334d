#include "movie_rewrite.h"
#include "movie_boxes.h"
#include "platform/file_handle.h"
#include "platform/lang.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Where a movie's media chunks are: a chunk offset table's entries, within the movie box.
struct ChunkTable {
    qint64 first = 0;  // offset of its first entry, counted from the movie box's start
    quint32 count = 0;
    bool wide = false;  // "co64": 64-bit entries
};

struct MovieLayout {
    qint64 size = 0;
    QList<MovieBox> top;           // the file's top-level boxes
    qint64 tail = 0;               // where the bytes after the last whole box begin
    MovieBox moov;                 // within the file
    QByteArray moovBytes;          // the movie box, whole
    QList<MovieBox> moovChildren;  // counted from the movie box's start
    QList<ChunkTable> chunks;
};

namespace {

using Problem = MovieRewrite::Problem;

// A movie box larger than this is not a movie's index.
constexpr qint64 kLargestMovieBox = 512LL * 1024 * 1024;
// Seconds from 1904-01-01, where a movie header counts its times from, to 1970-01-01.
constexpr qint64 kSince1904 = 2082844800;

bool isTagBox(const QByteArray& type)
{
    return type == "udta" || type == "meta";
}

// The boxes between the movie box and its chunk offset tables.
bool leadsToChunks(const QByteArray& type)
{
    static const QSet<QByteArray> lists{"trak", "mdia", "minf", "stbl", "edts", "mvex", "dinf"};
    return lists.contains(type);
}

Problem readTopLevel(QFile& file, MovieLayout& l)
{
    l.size = file.size();
    qint64 at = 0;
    while (at + 8 <= l.size) {
        const auto box = boxInFile(file, at, l.size);
        if (!box)
            return Problem::damagedBox;
        l.top.append(*box);
        at = box->end;
    }
    l.tail = at;
    const auto moovCount = std::count_if(l.top.begin(), l.top.end(),
                                         [](const MovieBox& b) { return b.type == "moov"; });
    if (moovCount == 0)
        return Problem::noMovie;
    if (moovCount > 1)
        return Problem::damagedBox;
    l.moov = *std::find_if(l.top.begin(), l.top.end(), [](const MovieBox& b) { return b.type == "moov"; });
    return Problem::none;
}

Problem readChunkTable(const QByteArray& b, const MovieBox& box, MovieLayout& l)
{
    if (box.payload + 8 > box.end)
        return Problem::damagedIndex;
    ChunkTable t{box.payload + 8, be32(b, box.payload + 4), box.type == "co64"};
    const qint64 width = t.wide ? 8 : 4;
    if (qint64(t.count) > (box.end - t.first) / width)
        return Problem::damagedIndex;
    for (quint32 i = 0; i < t.count; ++i) {
        const quint64 offset = t.wide ? be64(b, t.first + i * width) : be32(b, t.first + i * width);
        if (offset >= quint64(l.size))
            return Problem::damagedIndex;
    }
    l.chunks.append(t);
    return Problem::none;
}

// Every box on the way to the chunk tables must lie within the box that holds it; fewer than a
// header's bytes after the last one are padding.
Problem readBoxes(const QByteArray& b, qint64 from, qint64 limit, int depth, MovieLayout& l)
{
    for (qint64 at = from; at + 8 <= limit;) {
        const auto box = boxIn(b, at, limit);
        if (!box)
            return Problem::damagedBox;
        if (depth == 0)
            l.moovChildren.append(*box);
        Problem p = Problem::none;
        if (box->type == "stco" || box->type == "co64")
            p = readChunkTable(b, *box, l);
        else if (leadsToChunks(box->type) && depth < 8)
            p = readBoxes(b, box->payload, box->end, depth + 1, l);
        if (p != Problem::none)
            return p;
        at = box->end;
    }
    return Problem::none;
}

Problem readLayout(const QString& path, MovieLayout& l)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem::unreadable;
    if (const Problem p = readTopLevel(file, l); p != Problem::none)
        return p;
    const qint64 length = l.moov.end - l.moov.start;
    if (length > kLargestMovieBox || !file.seek(l.moov.start))
        return Problem::unreadable;
    l.moovBytes = file.read(length);
    if (l.moovBytes.size() != length)
        return Problem::unreadable;
    return readBoxes(l.moovBytes, l.moov.payload - l.moov.start, length, 0, l);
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

QByteArray builtMoov(const QByteArray& moov, const MovieLayout& l, const QList<QByteArray>& boxes)
{
    QByteArray content;
    qsizetype next = 0;
    qint64 at = l.moov.payload - l.moov.start;
    for (const MovieBox& c : l.moovChildren) {
        content += isTagBox(c.type) ? boxes.value(next++) : moov.mid(c.start, c.end - c.start);
        at = c.end;
    }
    content += moov.mid(at);  // padding after the last box
    for (; next < boxes.size(); ++next)
        content += boxes[next];
    if (l.moov.large)
        return be32Bytes(1) + "moov" + be64Bytes(quint64(content.size() + 16)) + content;
    return be32Bytes(quint32(content.size() + 8)) + "moov" + content;
}

// Boxes after the movie box whose positions another box records.
bool fragmentedAfterMoov(const MovieLayout& l)
{
    static const QSet<QByteArray> kinds{"moof", "sidx", "mfra", "ssix"};
    return std::any_of(l.top.begin(), l.top.end(),
                       [&](const MovieBox& b) { return b.start > l.moov.start && kinds.contains(b.type); });
}

// Chunks after the movie box move with its change of size.
bool shiftChunks(QByteArray& moov, const MovieLayout& l, qint64 delta)
{
    for (const ChunkTable& t : l.chunks) {
        const qint64 width = t.wide ? 8 : 4;
        for (quint32 i = 0; i < t.count; ++i) {
            const qint64 at = t.first + i * width;
            const qint64 offset = t.wide ? qint64(be64(moov, at)) : qint64(be32(moov, at));
            if (offset < l.moov.end)
                continue;
            const qint64 moved = offset + delta;
            if (!t.wide && moved > 0xFFFFFFFFLL)
                return false;
            moov.replace(at, width, t.wide ? be64Bytes(quint64(moved)) : be32Bytes(quint32(moved)));
        }
    }
    return true;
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

bool writeFile(const QString& source, const QString& target, const MovieLayout& l, const QByteArray& moov)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    for (qsizetype i = 0; ok && i < l.top.size(); ++i) {
        const MovieBox& b = l.top[i];
        ok = b.type == "moov" && b.start == l.moov.start ? writeWhole(out, moov)
                                                         : copyRange(in, out, b.start, b.end - b.start);
    }
    ok = ok && copyRange(in, out, l.tail, l.size - l.tail);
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
    QByteArray built = builtMoov(moov, l, boxes);
    const qint64 delta = built.size() - l.moovBytes.size();
    if (delta != 0 && fragmentedAfterMoov(l))
        return Problem::fragmented;
    if (delta != 0 && l.moov.end < l.size) {
        if (!shiftChunks(moov, l, delta))
            return Problem::offsetsTooLarge;
        built = builtMoov(moov, l, boxes);
    }
    return writeFile(m_source, target, l, built) ? Problem::none : Problem::io;
}

QString MovieRewrite::reason(Problem problem, bool zh)
{
    switch (problem) {
    case Problem::none: return {};
    case Problem::unreadable: return L(zh, "the file can't be read", "无法读取文件");
    case Problem::damagedBox:
        return L(zh, "the movie is damaged (a box runs past the end of the file)",
                 "影片已损坏（有数据盒超出文件末尾）");
    case Problem::damagedIndex:
        return L(zh, "the movie is damaged (its index points past the end of the file)",
                 "影片已损坏（其索引指向文件末尾之后）");
    case Problem::noMovie: return L(zh, "the file holds no movie box", "文件中没有影片数据盒");
    case Problem::fragmented: return L(zh, "a fragmented movie's tags can't change size", "分段影片的标签无法改变大小");
    case Problem::offsetsTooLarge:
        return L(zh, "the movie's index can't hold its new offsets", "影片索引无法容纳新的偏移量");
    case Problem::io: return L(zh, "the new file could not be written", "无法写入新文件");
    }
    return {};
}
