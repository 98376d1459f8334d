#include "metadata_writer.h"

#include "metadata/file_metadata_reader.h"
#include "metadata/file_swap.h"
#include "metadata/media_bridge.h"
#include "platform/lang.h"

#include <QFileInfo>

namespace {

bool finish(bool ok, const QString& path, const QString& reason, QString* status)
{
    if (!ok && status)
        *status = L("Metadata not written to %1: %2. The file is unchanged.", "元数据未写入 %1：%2。文件未改动。")
                      .arg(QFileInfo(path).fileName(), reason);
    return ok;
}

}  // namespace

namespace MetadataWriter {

bool writesField(MetaKind kind, EditedField field)
{
    using F = EditedField;
    switch (kind) {
    case MetaKind::image:
        return field == F::date || field == F::caption || field == F::byline || field == F::copyright
            || field == F::keywords || field == F::city || field == F::country || field == F::gps;
    case MetaKind::pdf: return field == F::title || field == F::author || field == F::subject || field == F::keywords;
    case MetaKind::video:
        return field == F::date || field == F::title || field == F::author || field == F::desc || field == F::copyright;
    case MetaKind::unsupported: break;
    }
    return false;
}

QList<EditedField> writtenFields(MetaKind kind)
{
    QList<EditedField> out;
    for (int i = int(EditedField::date); i <= int(EditedField::clipName); ++i)
        if (writesField(kind, EditedField(i)))
            out << EditedField(i);
    return out;
}

namespace {
bool carried(const MetaFields& edited, EditedField field)
{
    if (field == EditedField::date)
        return edited.date && edited.date->isValid();
    if (field == EditedField::gps)
        return parseGps(edited.gps).has_value();
    return true;
}
}  // namespace

QList<EditedField> writtenChanges(MetaKind kind, const MetaFields& baseline, const MetaFields& edited)
{
    QList<EditedField> out;
    for (EditedField field : writtenFields(kind))
        if (fieldDiffers(baseline, edited, field) && carried(edited, field))
            out << field;
    return out;
}

bool hasWrittenChange(MetaKind kind, const MetaFields& baseline, const MetaFields& edited)
{
    for (EditedField field : writtenFields(kind))
        if (fieldDiffers(baseline, edited, field) && carried(edited, field))
            return true;
    return false;
}

WriteOutcome writeChanges(const QString& path, const MetaFields& baseline, const MetaFields& edited, FileSwap* swap)
{
    return writeChanges(path, writtenChanges(metaKindForPath(path), baseline, edited), edited, swap);
}

WriteOutcome writeChanges(const QString& path, const QList<EditedField>& changes, const MetaFields& values,
                          FileSwap* swap)
{
    WriteOutcome out;
    if (changes.isEmpty())
        return out;
    const MetaKind kind = metaKindForPath(path);
    out.written = FileMetadataReader::readNow(path, Lang::zh());
    for (EditedField field : changes)
        copyField(out.written, values, field);
    const bool ok = kind == MetaKind::video ? writeVideo(out.written, path, &out.status, swap)
                                            : writeImageOrPDF(out.written, path, &out.status, swap);
    out.result = ok ? WriteOutcome::Result::written : WriteOutcome::Result::failed;
    return out;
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
