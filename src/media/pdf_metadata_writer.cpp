#include "media_functions.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "pdf_xmp.h"
#include "platform/lang.h"

#include <QFile>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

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

QString damaged(bool zh)
{
    return L(zh, "the PDF is damaged (it would need repair)", "PDF 已损坏（需要修复）");
}

// A document qpdf has to repair (a cross-reference table rebuilt, an object it can't read) would
// be written as qpdf's guess at it: it is refused, and left as it is for a tool that repairs.
QByteArray rebuilt(const MetaFields& f, const QList<EditedField>& changes, const QString& real, bool zh,
                   QString* reason)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false);
        pdf.processFile(QFile::encodeName(real).constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        const QString oldSubject = info.getKey("/Subject").isString()
                                     ? QString::fromStdString(info.getKey("/Subject").getUTF8Value())
                                     : QString();
        const PdfXmpTexts texts = changedTexts(f, changes, oldSubject);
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
            *reason = damaged(zh);
            return {};
        }
        const std::shared_ptr<Buffer> buf = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buf->getBuffer()), qsizetype(buf->getSize()));
    } catch (const QPDFExc& e) {
        *reason = e.getErrorCode() == qpdf_e_damaged_pdf ? damaged(zh) : QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        *reason = QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

bool Media::writePdf(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                     bool zh, QString* reason)
{
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *reason = L(zh, "the file can't be read", "无法读取文件");
        return false;
    }
    if (!FileSwap::mayRewrite(real, zh, reason))
        return false;
    const QByteArray data = rebuilt(fields, changes, real, zh, reason);
    if (data.isEmpty()) {
        if (reason->isEmpty())
            *reason = L(zh, "the document can't be rebuilt", "无法重建文档");
        return false;
    }
    return swap.replaceContent(path, data, reason, zh);
}
