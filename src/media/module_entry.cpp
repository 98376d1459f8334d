/*
 * Hands the loader the module's one table: a function-local static filled once with the media
 * functions, the version the loader checks, and two adapters that return previews through the
 * caller's image.
 */
#include "media_functions.h"
#include "media_module.h"

namespace {
// The previews as the table hands them on: into the caller's image.
void videoFrameInto(const QString& path, const QSize& maxSize, QImage& image)
{
    image = Media::firstVideoFrame(path, maxSize);
}

void pdfPageInto(const QString& path, const QSize& maxSize, QImage& image)
{
    image = Media::firstPdfPage(path, maxSize);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const MediaModule::Table* brindlecove_media_module()
{
    // The static outlives every call, so the pointer returned stays valid while the module stays
    // loaded.
    static const MediaModule::Table table{
        MediaModule::version, Media::prepareExiv2,  Media::readImage, Media::readPdf,
        Media::readVideo,     Media::writeImage,    Media::writePdf,  Media::writeVideo,
        Media::pdfText,       Media::describeImage, videoFrameInto,   pdfPageInto,
    };
    return &table;
}
