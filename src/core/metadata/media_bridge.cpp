#include "media_bridge.h"

#include "media_module.h"
#include "metadata/media_info.h"
#include "platform/lang.h"

void prepareExiv2()
{
    if (const MediaModule::Table* media = MediaModule::table())
        media->prepareExiv2();
}

void ImagePdfReader::readImage(const QString& path, MetaFields& f)
{
    if (const MediaModule::Table* media = MediaModule::table())
        media->readImage(path, f);
}

void ImagePdfReader::readPdf(const QString& path, MetaFields& f)
{
    if (const MediaModule::Table* media = MediaModule::table())
        media->readPdf(path, f);
}

MetaFields readVideo(const QString& path, bool zh)
{
    MetaFields f;
    if (const MediaModule::Table* media = MediaModule::table()) {
        f = media->readVideo(path, zh);
    } else {
        // What an unreadable movie gives.
        f.kind = MetaKind::video;
        f.info = QStringLiteral("0.0s");
    }
    MediaInfo::technicalColumns(f, path);
    return f;
}

namespace {

using Writer = bool (*)(const MetaFields&, const QList<EditedField>&, const QString&, FileSwap&, bool zh, QString*);

bool write(Writer MediaModule::Table::*writer, const MetaFields& fields, const QList<EditedField>& changes,
           const QString& path, FileSwap& swap, QString* reason)
{
    if (const MediaModule::Table* media = MediaModule::table())
        return (media->*writer)(fields, changes, path, swap, Lang::zh(), reason);
    *reason = MediaModule::unavailableReason();
    return false;
}

}  // namespace

bool writeImageMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path,
                        FileSwap& swap, QString* reason)
{
    return write(&MediaModule::Table::writeImage, fields, changes, path, swap, reason);
}

bool writePdfMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                      QString* reason)
{
    return write(&MediaModule::Table::writePdf, fields, changes, path, swap, reason);
}

bool writeVideoMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path,
                        FileSwap& swap, QString* reason)
{
    return write(&MediaModule::Table::writeVideo, fields, changes, path, swap, reason);
}

std::optional<QString> MediaContent::pdfText(const QString& path)
{
    const MediaModule::Table* media = MediaModule::table();
    return media ? media->pdfText(path) : std::nullopt;
}

std::optional<QString> MediaContent::describeImage(const QString& path)
{
    const MediaModule::Table* media = MediaModule::table();
    return media ? media->describeImage(path) : std::nullopt;
}

void MediaPreview::firstVideoFrame(const QString& path, const QSize& maxSize, QImage& image)
{
    if (const MediaModule::Table* media = MediaModule::table())
        media->firstVideoFrame(path, maxSize, image);
}

void MediaPreview::firstPdfPage(const QString& path, const QSize& maxSize, QImage& image)
{
    if (const MediaModule::Table* media = MediaModule::table())
        media->firstPdfPage(path, maxSize, image);
}
