/*
 * Appends an incremental update to a PDF without touching its existing bytes. pdfContentEnd and
 * pdfTail locate the file's last cross-reference section from the final `startxref`, and record
 * whether that section is a table or a stream. withUpdate then copies the file, appends each
 * object while noting the byte where it starts, and adds a cross-reference section of the same
 * kind, followed by `startxref` and `%%EOF`. The PdfTail passed to withUpdate must be read from
 * the same bytes, because its offset becomes /Prev.
 */
#include "pdf_update.h"

#include <algorithm>
#include <cctype>

namespace {

// Readers look for the last `startxref` this close to the end.
constexpr qsizetype kTailWindow = 1024;

// The set is PDF's white-space characters, NUL included.
bool isPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Returns the first index at or after `at` that is not white space, or bytes.size() when only
// white space remains.
qsizetype skipSpace(const QByteArray& bytes, qsizetype at)
{
    while (at < bytes.size() && isPdfSpace(bytes[at]))
        ++at;
    return at;
}

struct Entry {
    int number = 0;
    int generation = 0;
    qint64 offset = 0;
};

// Entries of consecutive numbers, each run a subsection of the table (or a pair of /Index).
std::vector<std::vector<Entry>> runs(std::vector<Entry> entries)
{
    // Sorting puts consecutive numbers side by side, e.g. 5, 3, 4, 9 becomes the runs [3 4 5] and
    // [9]. A repeated number starts a run of its own, since it is not one more than the last.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    std::vector<std::vector<Entry>> out;
    for (const Entry& e : entries) {
        if (out.empty() || out.back().back().number + 1 != e.number)
            out.emplace_back();
        out.back().push_back(e);
    }
    return out;
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray trailerText(const std::map<std::string, std::string>& entries)
{
    QByteArray out;
    // Keys come in std::map order, and each pair gets a leading space so it follows "/Prev N"
    // directly.
    for (const auto& [key, value] : entries)
        out += ' ' + QByteArray::fromStdString(key) + ' ' + QByteArray::fromStdString(value);
    return out;
}

QByteArray table(const std::vector<Entry>& entries, const PdfTail& tail,
                 const std::map<std::string, std::string>& trailer, int size)
{
    QByteArray out = "xref\n";
    for (const std::vector<Entry>& run : runs(entries)) {
        // Subsection header of first number and count, e.g. "3 3" for objects 3 to 5.
        out += number(run.front().number) + ' ' + number(qint64(run.size())) + '\n';
        // Each entry is exactly 20 bytes, its line end included.
        for (const Entry& e : run)
            out += number(e.offset).rightJustified(10, '0') + ' ' + number(e.generation).rightJustified(5, '0')
                 + " n \n";
    }
    // /Prev chains readers back to the file's previous section, so earlier revisions stay
    // reachable.
    out += "trailer\n<< /Size " + number(size) + " /Prev " + number(tail.lastXref) + trailerText(trailer) + " >>\n";
    return out;
}

void appendBigEndian(QByteArray& out, qint64 value, int width)
{
    // Writes `width` bytes, most significant first: 0x1234 with width 3 gives 00 12 34.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
}

// A cross-reference stream: never encrypted, and written without a filter so that it needs no
// decoder the reader might lack.
QByteArray stream(std::vector<Entry> entries, qint64 at, const PdfTail& tail,
                  const std::map<std::string, std::string>& trailer, int size)
{
    // The stream object lists itself, numbered `size` at its own offset.
    entries.push_back({size, 0, at});
    int width = 1;
    // `at` is the largest offset, since every object is appended before the stream, so it sets the
    // field width: 70000 (0x11170) needs 3 bytes.
    while (width < 8 && (at >> (width * 8)) != 0)
        ++width;
    QByteArray index;
    QByteArray data;
    for (const std::vector<Entry>& run : runs(entries)) {
        index += (index.isEmpty() ? "" : " ") + number(run.front().number) + ' ' + number(qint64(run.size()));
        for (const Entry& e : run) {
            // Type 1 marks an in-use object at a byte offset; the fields follow /W [1 width 2].
            data += char(1);
            appendBigEndian(data, e.offset, width);
            appendBigEndian(data, e.generation, 2);
        }
    }
    // /Size is size + 1 because the stream itself takes number `size`. /Length counts the
    // unfiltered data bytes.
    return number(size) + " 0 obj\n<< /Type /XRef /Size " + number(size + 1) + " /Index [" + index + "] /W [1 "
         + number(width) + " 2] /Prev " + number(tail.lastXref) + trailerText(trailer) + " /Length "
         + number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

}  // namespace

// An empty or all-white-space file gives 0.
qsizetype pdfContentEnd(const QByteArray& file)
{
    qsizetype end = file.size();
    while (end > 0 && isPdfSpace(file[end - 1]))
        --end;
    return end;
}

std::optional<PdfTail> pdfTail(const QByteArray& file)
{
    const qsizetype end = pdfContentEnd(file);
    // The keyword must start within kTailWindow bytes of the content end.
    const qsizetype keyword = file.lastIndexOf("startxref", end - 1);
    if (keyword < 0 || keyword < end - kTailWindow)
        return std::nullopt;
    // 9 is the length of "startxref".
    qsizetype at = skipSpace(file, keyword + 9);
    const qsizetype digits = at;
    // At most 18 digits, so the value always fits a qint64.
    while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])) && at - digits < 18)
        ++at;
    bool ok = false;
    const qint64 offset = file.mid(digits, at - digits).toLongLong(&ok);
    // Fails on no digits at all; an offset at or past the end is rejected.
    if (!ok || offset >= file.size())
        return std::nullopt;
    // Anything at the offset other than "xref", such as "12 0 obj", is taken as a cross-reference
    // stream.
    return PdfTail{offset, !file.mid(skipSpace(file, offset), 4).startsWith("xref")};
}

QByteArray withUpdate(const QByteArray& file, const PdfTail& tail, const std::vector<PdfObject>& objects,
                      const std::map<std::string, std::string>& trailer, int size)
{
    QByteArray out = file;
    // The newline puts the first "obj" on a line of its own.
    if (!out.endsWith('\n') && !out.endsWith('\r'))
        out += '\n';
    std::vector<Entry> entries;
    for (const PdfObject& o : objects) {
        // The offset is taken before appending, so it is the byte where "N G obj" begins.
        entries.push_back({o.number, o.generation, out.size()});
        out += number(o.number) + ' ' + number(o.generation) + " obj\n" + QByteArray::fromStdString(o.body)
             + "\nendobj\n";
    }
    // The same offset is written after `startxref`.
    const qint64 xref = out.size();
    // The new section takes the kind of the previous one.
    out += tail.xrefStream ? stream(entries, xref, tail, trailer, size) : table(entries, tail, trailer, size);
    out += "startxref\n" + number(xref) + "\n%%EOF\n";
    return out;
}
