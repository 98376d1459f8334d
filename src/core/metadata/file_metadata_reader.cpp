/*
 * Builds a file's metadata record on a worker thread. read fixes the language at the moment of the
 * call and hands readNow to QtConcurrent. readNow routes MXF files by extension, movies by kind,
 * and everything else to the image/PDF reader. The image/PDF route ends in technicalColumns, which
 * adds the source and folder paths, the size and dates from statx, a duration timecode and, for
 * known extensions, a format name. followPath updates only the two path columns of an existing
 * record.
 */
#include "file_metadata_reader.h"

#include "metadata/media_bridge.h"
#include "metadata/media_info.h"
#include "metadata/metadata_reader.h"
#include "metadata/mxf_reader.h"
#include "metadata/timecode.h"
#include "model/file_item.h"
#include "platform/lang.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Whole milliseconds, with tv_nsec truncated: 5 s and 999,999,999 ns give 5999 ms.
QDateTime utcOf(const struct statx_timestamp& t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Dates are rendered in UTC, not local time, through the shared formatter cache.
QString dateText(const struct statx_timestamp& t)
{
    return DateFormatterCache::format(utcOf(t), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// Returns true only when the record already has a Source Path that differs from `path`. A record
// without one is left alone, and size and dates are not read again.
bool MediaInfo::followPath(MetaFields& fields, const QString& path)
{
    const auto source = fields.custom.find(QStringLiteral("Source Path"));
    if (source == fields.custom.end() || *source == path)
        return false;
    *source = path;
    fields.custom.insert(QStringLiteral("Folder Path"), PathText::parent(path));
    return true;
}

// A failed statx adds nothing. Each fact is added only when the kernel reports it in stx_mask,
// because a file system may not supply a birth time.
void MediaInfo::fileFacts(MetaFields& fields, const QString& path)
{
    struct statx st {};
    const unsigned mask = STATX_SIZE | STATX_BTIME | STATX_MTIME;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, mask, &st) == 0) {
        if (st.stx_mask & STATX_SIZE)
            fields.custom.insert(QStringLiteral("File Size"), fileSizeText(qint64(st.stx_size)));
        if (st.stx_mask & STATX_BTIME)
            fields.custom.insert(QStringLiteral("Date Created"), dateText(st.stx_btime));
        if (st.stx_mask & STATX_MTIME)
            fields.custom.insert(QStringLiteral("Date Modified"), dateText(st.stx_mtime));
    }
}

// Overwrites any Source Path and Folder Path the reader put in the record.
void MediaInfo::technicalColumns(MetaFields& fields, const QString& path)
{
    fields.custom.insert(QStringLiteral("Source Path"), path);
    fields.custom.insert(QStringLiteral("Folder Path"), PathText::parent(path));
    fileFacts(fields, path);
    // A zero or negative duration gives no Duration TC column.
    if (fields.durSec > 0)
        fields.custom.insert(QStringLiteral("Duration TC"), Timecode::stringFromSeconds(fields.durSec, fields.fps));
    // Extension of the last path component, e.g. "A001.R3D" gives "R3D". formatName lower-cases
    // it, so this gives "REDCODE RAW".
    const std::optional<QString> format = formatName(PathText::extension(PathText::lastComponent(path)));
    if (!format)
        return;
    // Format and Codec take the extension's name only where the reader left them empty, so a codec
    // read from the file wins over one implied by the extension.
    for (const char* key : {"Format", "Codec"}) {
        if (fields.custom.value(QLatin1String(key)).isEmpty())
            fields.custom.insert(QLatin1String(key), *format);
    }
}

// Any kind other than image or PDF gets only the technical columns.
MetaFields FileMetadataReader::readImageOrPDF(const QString& path) const
{
    MetaFields f;
    f.kind = metaKindForPath(path);
    if (f.kind == MetaKind::image)
        ImagePdfReader::readImage(path, f);
    else if (f.kind == MetaKind::pdf)
        ImagePdfReader::readPdf(path, f);
    MediaInfo::technicalColumns(f, path);
    return f;
}

QFuture<MetaFields> FileMetadataReader::read(const QString& path) const
{
    // The language of the moment the read is asked for: a switch while the worker reads must
    // not mix two languages in one record.
    const bool zh = Lang::zh();
    // The lambda captures path and zh by value and uses no member of this reader.
    return QtConcurrent::run([path, zh] { return readNow(path, zh); });
}

MetaFields FileMetadataReader::readNow(const QString& path, bool zh)
{
    // MXF is tested first, case-insensitively by extension, so it never reaches the video route,
    // whatever kind metaKindForPath gives it.
    if (PathText::extension(PathText::lastComponent(path)).toLower() == QLatin1String("mxf"))
        return readMXF(path, zh);
    if (metaKindForPath(path) == MetaKind::video)
        return readVideo(path, zh);
    // readNow has no object of its own, so the image/PDF read goes through a fresh reader.
    return FileMetadataReader().readImageOrPDF(path);
}
