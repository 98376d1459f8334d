#pragma once
// A PDF document changed the way the format lets a document be changed in place: the changed
// objects, a cross-reference section for them and a trailer pointing back at the file's own last
// one are appended after its bytes. Every byte before stays as it was, so a flaw that readers
// recover from is neither repaired (and so rewritten as qpdf's guess) nor refused, and every
// earlier revision stays where tools that list or undo revisions look for it.
#include <QByteArray>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Where the file's last cross-reference section starts and what kind it is.
struct PdfTail {
    qint64 lastXref = 0;
    bool xrefStream = false;  // a cross-reference stream, not a table
};

// Where the file's content ends: blanks, line ends and zero bytes that some tools (and file
// systems that round a file up) leave after the end marker are no part of it.
qsizetype pdfContentEnd(const QByteArray& file);

// Read from the `startxref` near the end of the content, as readers find it; nothing when there
// is none, or it points outside the file.
std::optional<PdfTail> pdfTail(const QByteArray& file);

// One object to append, its number and generation with its body as PDF text (what stands
// between "obj" and "endobj": a dictionary, or a dictionary with its stream).
struct PdfObject {
    int number = 0;
    int generation = 0;
    std::string body;
};

// The file with the objects appended as one update. `trailer` holds the entries the new trailer
// carries besides /Size and /Prev (key to PDF text, e.g. "/Root" to "1 0 R"); `size` is one more
// than the highest object number in use, the objects given included. Where the last section is a
// cross-reference stream the update is one too (a reader of such a file need not read tables),
// numbered `size` itself.
QByteArray withUpdate(const QByteArray& file, const PdfTail& tail, const std::vector<PdfObject>& objects,
                      const std::map<std::string, std::string>& trailer, int size);
