#include "metadata_writer.h"

#include "metadata/file_swap.h"
#include "metadata/media_bridge.h"
#include "platform/lang.h"

#include <QFileInfo>

namespace {

bool finish(bool ok, const QString& path, const QString& reason, QString* status)
{
    if (!ok && status)
        *status = L("Metadata not written to %1: %2. The file is unchanged.", "元数据未写入 %1: %2. 文件未改动.")
                      .arg(QFileInfo(path).fileName(), reason);
    return ok;
}

}  // namespace

namespace MetadataWriter {

bool writtenFieldsDiffer(MetaKind kind, const MetaFields& a, const MetaFields& b)
{
    switch (kind) {
    case MetaKind::image:
        return a.date != b.date || a.caption != b.caption || a.byline != b.byline || a.copyright != b.copyright
            || a.keywords != b.keywords || a.city != b.city || a.country != b.country || a.gps != b.gps;
    case MetaKind::pdf:
        return a.title != b.title || a.author != b.author || a.subject != b.subject || a.keywords != b.keywords;
    case MetaKind::video:
        return a.date != b.date || a.title != b.title || a.author != b.author || a.desc != b.desc
            || a.copyright != b.copyright;
    case MetaKind::unsupported: break;
    }
    return false;
}

bool writeImageOrPDF(const MetaFields& fields, const QString& path, QString* status, FileSwap* swap)
{
    FileSwap& s = swap ? *swap : FileSwap::standard();
    QString reason;
    switch (metaKindForPath(path)) {
    case MetaKind::image: return finish(writeImageMetadata(fields, path, s, &reason), path, reason, status);
    case MetaKind::pdf: return finish(writePdfMetadata(fields, path, s, &reason), path, reason, status);
    case MetaKind::video:
    case MetaKind::unsupported: break;
    }
    return finish(false, path, L("this kind of file is not written here", "此类文件不在此写入"), status);
}

bool writeVideo(const MetaFields& fields, const QString& path, QString* status, FileSwap* swap)
{
    FileSwap& s = swap ? *swap : FileSwap::standard();
    QString reason;
    return finish(writeVideoMetadata(fields, path, s, &reason), path, reason, status);
}

}  // namespace MetadataWriter
