/*
 * Forwards image, PDF and movie reads, metadata writes, text extraction and previews to the media
 * module's function table. The table may be absent: MediaModule::table() is checked on every call.
 * A null table makes each call a no-op, an empty optional, a placeholder movie record or a failed
 * write whose reason carries the module's load error. Movie records are finished here: some
 * English technical values are translated when zh is set, and the shared technical columns are
 * added whether or not the module loaded. The three writers share one helper, which selects a
 * table entry by pointer-to-member and words any MediaProblem in the current language.
 */
#include "media_bridge.h"

#include "media_module.h"
#include "metadata/file_swap.h"
#include "metadata/media_info.h"
#include "metadata/media_problems.h"
#include "platform/lang.h"

#include <QHash>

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

namespace {

// The technical texts the module gives in English, in the user's language.
void wordTechnicalTexts(MetaFields& f, bool zh)
{
    // With zh false, the texts stay as the module gave them.
    if (!zh)
        return;
    static const QHash<QString, QString> chinese{
        {QStringLiteral("Progressive"), QStringLiteral("逐行")},
        {QStringLiteral("Interlaced"), QStringLiteral("隔行")},
        {QStringLiteral("Full"), QStringLiteral("全范围")},
        {QStringLiteral("Video/Legal"), QStringLiteral("视频/受限")},
    };
    for (const char* key : {"Scan", "Color Range"}) {
        if (const auto it = f.custom.find(QString::fromLatin1(key)); it != f.custom.end())
            *it = chinese.value(*it, *it);
    }
    if (const auto it = f.custom.find(QStringLiteral("Audio Channels")); it != f.custom.end()) {
        bool counted = false;
        // The first word of the text is taken as a channel count, e.g. "2 channels" gives 2, then
        // "2 (立体声)". A text whose first word is not a number is left as it is.
        if (const int channels = it->section(u' ', 0, 0).toInt(&counted); counted)
            *it = MediaInfo::channelLayoutName(channels, zh);
    }
}

}  // namespace

MetaFields readVideo(const QString& path, bool zh)
{
    MetaFields f;
    if (const MediaModule::Table* media = MediaModule::table()) {
        // The module's record replaces f as a whole.
        f = media->readVideo(path);
        wordTechnicalTexts(f, zh);
    } else {
        // What an unreadable movie gives.
        f.kind = MetaKind::video;
        f.info = QStringLiteral("0.0s");
    }
    // Runs in both branches, so an unreadable movie still gets its path, size and dates.
    MediaInfo::technicalColumns(f, path);
    return f;
}

namespace {

using Writer = bool (*)(const MetaFields&, const QList<EditedField>&, const QString&, FileSwap&, MediaProblem*);

// `writer` selects one entry of the table, so the three public writers differ only in which entry
// is called. `reason` is dereferenced without a check and must not be null.
bool write(Writer MediaModule::Table::*writer, const MetaFields& fields, const QList<EditedField>& changes,
           const QString& path, FileSwap& swap, QString* reason)
{
    const MediaModule::Table* media = MediaModule::table();
    if (!media) {
        *reason = MediaProblems::worded({MediaProblem::Kind::moduleUnavailable, MediaModule::loadError()}, Lang::zh());
        return false;
    }
    const bool zh = Lang::zh();
    MediaProblem problem;
    // Pointer-to-member call on the table: the chosen writer receives the caller's fields,
    // changes, path and swap, plus a local MediaProblem to fill.
    const bool written = (media->*writer)(fields, changes, path, swap, &problem);
    // `reason` is written only on failure; on success it keeps whatever the caller passed in.
    if (!written)
        *reason = MediaProblems::worded(problem, zh);
    return written;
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
    // Gives nullopt both when the module is missing and when it finds no text, and the caller
    // cannot tell the two apart.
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
