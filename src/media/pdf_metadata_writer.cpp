#include "media_functions.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "pdf_update.h"
#include "pdf_xmp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <map>
#include <optional>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <vector>

namespace {

void setInfo(QPDFObjectHandle& info, const char* key, const QString& value)
{
    info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

using F = EditedField;

// The changed texts; the others stay as the document holds them.
PdfXmpTexts changedTexts(const MetaFields& f, const QList<EditedField>& changes, const QString& oldSubject)
{
    PdfXmpTexts texts;
    if (changes.contains(F::title))
        texts.title = f.title;
    if (changes.contains(F::author))
        texts.author = f.author;
    if (changes.contains(F::subject))
        texts.subject = f.subject;
    if (changes.contains(F::keywords))
        texts.keywords = MetadataWriter::keywordList(f.keywords);
    texts.oldSubject = oldSubject;
    return texts;
}

// The XMP packet, where the document has one, says what the information says. A packet that
// can't be read or decoded stays as it is.
void updateXmp(QPDF& pdf, const PdfXmpTexts& texts)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return;
    try {
        const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
        const std::string packet(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        if (const auto updated = updatedXmp(packet, texts))
            metadata.replaceStreamData(*updated, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } catch (const std::exception&) {
    }
}

void updateInfo(QPDFObjectHandle& info, const PdfXmpTexts& texts)
{
    if (texts.title)
        setInfo(info, "/Title", *texts.title);
    if (texts.author)
        setInfo(info, "/Author", *texts.author);
    if (texts.subject)
        setInfo(info, "/Subject", *texts.subject);
    // The Keywords entry is one text; the list goes in joined, as other readers expect.
    if (texts.keywords)
        setInfo(info, "/Keywords", texts.keywords->join(QStringLiteral(", ")));
}

// Opens the document with its cross-reference sections and trailers read as they are: a file
// whose sections qpdf would have to rebuild is refused (it throws). Objects read afterwards may be
// recovered as readers recover them (a stream whose length is wrong). Blanks and zero bytes after
// the end are left out, as qpdf looks for the end marker only near the end of what it is given.
void open(QPDF& pdf, const QByteArray& bytes)
{
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processMemoryFile("document", bytes.constData(), size_t(pdfContentEnd(bytes)));
}

// An encrypted document's new objects would need its cipher, which qpdf keeps to itself: it is
// written whole by qpdf, with its encryption, and refused where qpdf has to repair anything, as
// the result would be qpdf's guess at it.
QByteArray rebuilt(QPDF& pdf, const PdfXmpTexts& texts, MediaProblem* problem)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    updateInfo(info, texts);
    updateXmp(pdf, texts);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Leave every stream as it is stored: no decoding, no new compression.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.setLinearization(pdf.isLinearized());
    writer.write();
    if (pdf.anyWarnings()) {
        *problem = {MediaProblem::Kind::pdfDamaged, {}};
        return {};
    }
    const std::shared_ptr<Buffer> buf = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buf->getBuffer()), qsizetype(buf->getSize()));
}

// An object of the update as qpdf writes PDF text; a stream's data is stored unfiltered.
struct Written {
    QPDFObjGen id;
    std::string dict;
    std::optional<std::string> data;

    PdfObject object() const
    {
        return {id.getObj(), id.getGen(), data ? dict + "\nstream\n" + *data + "\nendstream" : dict};
    }
};

// The XMP packet with the changed texts, in place of the document's own; nothing where there is
// no packet or it can't be read or decoded (it stays as it is).
std::optional<Written> xmpObject(QPDF& pdf, const PdfXmpTexts& texts)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream() || !metadata.isIndirect())
        return std::nullopt;
    try {
        const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
        const std::string packet(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        const auto updated = updatedXmp(packet, texts);
        if (!updated)
            return std::nullopt;
        QPDFObjectHandle dict = metadata.getDict().shallowCopy();
        for (const char* key : {"/Filter", "/DecodeParms", "/DL", "/Length"})
            dict.removeKey(key);
        dict.replaceKey("/Length", QPDFObjectHandle::newInteger(qint64(updated->size())));
        return Written{metadata.getObjGen(), dict.unparse(), *updated};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The trailer's entries the update's trailer repeats; those of the last section's own layout
// (and the hidden stream of a file written for old and new readers alike) stay behind.
std::map<std::string, std::string> carriedEntries(QPDFObjectHandle trailer)
{
    static const std::set<std::string> own{"/Size",  "/Prev",    "/XRefStm",     "/Type",        "/W",
                                           "/Index", "/Length",  "/Filter",      "/DecodeParms", "/DL",
                                           "/F",     "/FFilter", "/FDecodeParms"};
    std::map<std::string, std::string> out;
    for (const std::string& key : trailer.getKeys())
        if (!own.contains(key))
            out[key] = trailer.getKey(key).unparse();
    return out;
}

// The first identifier stays (it names the document); the second is new, as it names this
// revision of it.
void renewId(std::map<std::string, std::string>& entries, QPDFObjectHandle trailer, const QByteArray& seed)
{
    QPDFObjectHandle id = trailer.getKey("/ID");
    if (!id.isArray() || id.getArrayNItems() != 2 || !id.getArrayItem(0).isString())
        return;
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(seed);
    hash.addData(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    entries["/ID"] = "[" + id.getArrayItem(0).unparse() + " <" + hash.result().toHex().toStdString() + ">]";
}

// One more than the highest object number in use, whatever the trailer says.
int nextNumber(QPDF& pdf, QPDFObjectHandle trailer)
{
    int next = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValueAsInt() : 1;
    for (const auto& [id, entry] : pdf.getXRefTable())
        next = std::max(next, id.getObj() + 1);
    return next;
}

struct Update {
    std::vector<Written> objects;
    std::map<std::string, std::string> trailer;
    std::map<QPDFObjGen, QPDFXRefEntry> xref;  // the document's sections before the update
    int size = 0;
};

// The texts to write, with the subject the document had.
PdfXmpTexts textsFor(QPDF& pdf, const MetaFields& f, const QList<EditedField>& changes)
{
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    const QString oldSubject = info.isDictionary() && info.getKey("/Subject").isString()
                                 ? QString::fromStdString(info.getKey("/Subject").getUTF8Value())
                                 : QString();
    return changedTexts(f, changes, oldSubject);
}

// The document information (a new one where the document has none) and the XMP packet with the
// changed texts, and the trailer that points at them.
Update update(QPDF& pdf, const MetaFields& f, const QList<EditedField>& changes, const QByteArray& bytes)
{
    Update u;
    QPDFObjectHandle trailer = pdf.getTrailer();
    u.trailer = carriedEntries(trailer);
    u.xref = pdf.getXRefTable();
    u.size = nextNumber(pdf, trailer);
    pdf.setAttemptRecovery(true);
    const PdfXmpTexts texts = textsFor(pdf, f, changes);
    QPDFObjectHandle info = trailer.getKey("/Info");
    QPDFObjGen infoId = info.getObjGen();
    if (!info.isIndirect() || !info.isDictionary()) {
        info = info.isDictionary() ? info.shallowCopy() : QPDFObjectHandle::newDictionary();
        infoId = QPDFObjGen(u.size++, 0);
    }
    updateInfo(info, texts);
    u.objects.push_back({infoId, info.unparseResolved(), std::nullopt});
    u.trailer["/Info"] = infoId.unparse(' ') + " R";
    if (auto xmp = xmpObject(pdf, texts))
        u.objects.push_back(*xmp);
    renewId(u.trailer, trailer, bytes.right(1024));
    return u;
}

bool sameEntry(const QPDFXRefEntry& a, const QPDFXRefEntry& b)
{
    if (a.getType() != b.getType())
        return false;
    if (a.getType() == 1)
        return a.getOffset() == b.getOffset();
    return a.getType() != 2
        || (a.getObjStreamNumber() == b.getObjStreamNumber() && a.getObjStreamIndex() == b.getObjStreamIndex());
}

bool readsAsWritten(QPDF& pdf, const Written& w)
{
    QPDFObjectHandle o = pdf.getObject(w.id);
    if (!w.data)
        return o.unparseResolved() == w.dict;
    if (!o.isStream() || o.getDict().unparse() != w.dict)
        return false;
    const std::shared_ptr<Buffer> data = o.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) == *w.data;
}

// The updated file as a reader reads it: its sections read without repair, each written object
// read back as written, every other object where the document had it, the same catalog.
bool readsBack(const QByteArray& bytes, const Update& u)
{
    try {
        QPDF pdf;
        open(pdf, bytes);
        if (pdf.getTrailer().getKey("/Root").unparse() != u.trailer.at("/Root")
            || pdf.getTrailer().getKey("/Info").unparse() != u.trailer.at("/Info"))
            return false;
        std::set<QPDFObjGen> written;
        for (const Written& w : u.objects) {
            written.insert(w.id);
            if (!readsAsWritten(pdf, w))
                return false;
        }
        const std::map<QPDFObjGen, QPDFXRefEntry> xref = pdf.getXRefTable();
        for (const auto& [id, entry] : u.xref)
            if (!written.contains(id) && (!xref.contains(id) || !sameEntry(xref.at(id), entry)))
                return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The text of a field as the reader shows it: trimmed, the keywords as one list.
QString shownText(const MetaFields& f, EditedField field)
{
    switch (field) {
    case F::title: return f.title.trimmed();
    case F::author: return f.author.trimmed();
    case F::subject: return f.subject.trimmed();
    default: return MetadataWriter::keywordList(f.keywords).join(QStringLiteral(", "));
    }
}

// The new file read as this application reads it: a changed field that shows anything but what
// was saved (a language or a copy the document keeps elsewhere, still read after a clear) is
// named, so that the save is refused rather than called done.
bool readsAsSaved(const QByteArray& bytes, const MetaFields& f, const QList<EditedField>& changes,
                  MediaProblem* problem)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("saved", bytes.constData(), size_t(bytes.size()));
    MetaFields back;
    try {
        Media::readPdfDocument(pdf, back);
    } catch (const std::exception&) {
        // As the reader does: what it read before a packet it can't decode is what it shows.
    }
    for (EditedField field : changes) {
        const QString shown = shownText(back, field);
        if (shown != shownText(f, field)) {
            *problem = {MediaProblem::Kind::readsOtherwise, shown, field};
            return false;
        }
    }
    return true;
}

QByteArray readAll(const QString& real, MediaProblem* problem)
{
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = {MediaProblem::Kind::unreadable, {}};
        return {};
    }
    return file.readAll();
}

QByteArray written(const MetaFields& f, const QList<EditedField>& changes, const QByteArray& bytes,
                   MediaProblem* problem)
{
    try {
        QPDF pdf;
        open(pdf, bytes);
        if (pdf.isEncrypted()) {
            const QByteArray out = rebuilt(pdf, textsFor(pdf, f, changes), problem);
            return out.isEmpty() || readsAsSaved(out, f, changes, problem) ? out : QByteArray();
        }
        const std::optional<PdfTail> tail = pdfTail(bytes);
        if (!tail || !pdf.getTrailer().hasKey("/Root")) {
            *problem = {MediaProblem::Kind::pdfDamaged, {}};
            return {};
        }
        const Update u = update(pdf, f, changes, bytes);
        std::vector<PdfObject> objects;
        for (const Written& w : u.objects)
            objects.push_back(w.object());
        QByteArray out = withUpdate(bytes, *tail, objects, u.trailer, u.size);
        if (!readsBack(out, u)) {
            *problem = {MediaProblem::Kind::pdfNotReadBack, {}};
            return {};
        }
        return readsAsSaved(out, f, changes, problem) ? out : QByteArray();
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            *problem = {MediaProblem::Kind::pdfPassword, {}};
        else if (e.getErrorCode() == qpdf_e_damaged_pdf)
            *problem = {MediaProblem::Kind::pdfDamaged, {}};
        else
            *problem = MediaProblem::said(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        *problem = MediaProblem::said(QString::fromStdString(e.what()));
    }
    return {};
}

}  // namespace

bool Media::writePdf(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                     MediaProblem* problem)
{
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *problem = {MediaProblem::Kind::unreadable, {}};
        return false;
    }
    SwapProblem swapProblem;
    if (!FileSwap::mayRewrite(real, &swapProblem)) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    const QByteArray bytes = readAll(real, problem);
    if (bytes.isEmpty() && !problem->empty())
        return false;
    const QByteArray data = written(fields, changes, bytes, problem);
    if (data.isEmpty()) {
        if (problem->empty())
            *problem = {MediaProblem::Kind::documentNotRebuilt, {}};
        return false;
    }
    const bool done = swap.replaceContent(path, data, &swapProblem);
    if (!done)
        *problem = MediaProblem::ofSwap(swapProblem);
    return done;
}
