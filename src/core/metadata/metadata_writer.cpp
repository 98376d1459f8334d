/*
 * Routes edited fields to the image, PDF or movie writer by the file's kind, and turns a refusal
 * into a one-line message for the user. writesField is the single table behind writtenFields,
 * writtenChanges and the filtering in taken. writeChanges reduces a record to the written fields
 * that differ, returns early when none would be written, reads the file to build what it will
 * hold, then writes and refreshes the size and dates. Each writer receives only the fields that
 * survive taken, so an absent date or an uncarried value never reaches it.
 */
#include "metadata_writer.h"

#include "metadata/file_metadata_reader.h"
#include "metadata/file_swap.h"
#include "metadata/media_bridge.h"
#include "metadata/media_info.h"
#include "platform/lang.h"

#include <QFileInfo>

namespace {

// Passes `ok` through unchanged, so a caller can return a writer call through it; the message is
// built only on failure and only when a status pointer was given.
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
    // An unsupported kind takes no field: it falls through to the final false.
    case MetaKind::unsupported: break;
    }
    return false;
}

QList<EditedField> writtenFields(MetaKind kind)
{
    QList<EditedField> out;
    // Walks the enum by number from date to clipName, so the result keeps EditedField order and
    // leaves out any field numbered outside that range.
    for (int i = int(EditedField::date); i <= int(EditedField::clipName); ++i)
        if (writesField(kind, EditedField(i)))
            out << EditedField(i);
    return out;
}

namespace {
// Images and documents take a date as the wall-clock time it holds, also one the local zone
// skips at a change to summer time; a movie's date is an instant.
bool carried(MetaKind kind, const MetaFields& edited, EditedField field)
{
    // A movie's date is carried only when present and valid; every other kind and field is decided
    // by carriedInImage.
    if (field == EditedField::date && kind == MetaKind::video)
        return edited.date && edited.date->isValid();
    return carriedInImage(edited, field);
}

// The changes a writer of `kind` takes, each once.
QList<EditedField> taken(MetaKind kind, const QList<EditedField>& changes, const MetaFields& fields)
{
    QList<EditedField> out;
    // The contains check writes a field once even when `changes` repeats it: [title, title,
    // author] for a PDF gives [title, author].
    for (EditedField field : changes)
        if (writesField(kind, field) && carried(kind, fields, field) && !out.contains(field))
            out << field;
    return out;
}

bool notWrittenHere(const QString& path, QString* status)
{
    return finish(false, path, L("this kind of file is not written here", "此类文件不在此写入"), status);
}
}  // namespace

QList<EditedField> writtenChanges(MetaKind kind, const MetaFields& baseline, const MetaFields& edited)
{
    QList<EditedField> out;
    // Only fields the kind's writer takes are compared, so a difference in the clip name or a
    // custom value never counts as a written change.
    for (EditedField field : writtenFields(kind))
        if (fieldDiffers(baseline, edited, field) && carried(kind, edited, field))
            out << field;
    return out;
}

bool hasWrittenChange(MetaKind kind, const MetaFields& baseline, const MetaFields& edited)
{
    return !writtenChanges(kind, baseline, edited).isEmpty();
}

WriteOutcome writeChanges(const QString& path, const MetaFields& baseline, const MetaFields& edited, FileSwap* swap)
{
    return writeChanges(path, writtenChanges(metaKindForPath(path), baseline, edited), edited, swap);
}

WriteOutcome writeChanges(const QString& path, const QList<EditedField>& changes, const MetaFields& values,
                          FileSwap* swap)
{
    WriteOutcome out;
    const MetaKind kind = metaKindForPath(path);
    // An unsupported kind with changes is let through, so writeFields reports it as failed; a
    // supported kind none of whose changes would be carried returns nothingToWrite before the file
    // is read.
    if (changes.isEmpty() || (kind != MetaKind::unsupported && taken(kind, changes, values).isEmpty()))
        return out;
    // Read before the write and then overlaid with the changed values, so `written` is what the
    // file holds once the write succeeds.
    out.written = FileMetadataReader::readNow(path, Lang::zh());
    for (EditedField field : changes)
        copyField(out.written, values, field);
    const bool ok = writeFields(changes, values, path, &out.status, swap);
    out.result = ok ? WriteOutcome::Result::written : WriteOutcome::Result::failed;
    if (ok)  // the write gave the file a new size and dates
        MediaInfo::fileFacts(out.written, path);
    return out;
}

bool writeFields(const QList<EditedField>& changes, const MetaFields& fields, const QString& path, QString* status,
                 FileSwap* swap)
{
    // Without a swap given, the standard FileSwap does the rewrite.
    FileSwap& s = swap ? *swap : FileSwap::standard();
    const MetaKind kind = metaKindForPath(path);
    const QList<EditedField> fieldsTaken = taken(kind, changes, fields);
    QString reason;
    switch (kind) {
    case MetaKind::image:
        return finish(writeImageMetadata(fields, fieldsTaken, path, s, &reason), path, reason, status);
    case MetaKind::pdf: return finish(writePdfMetadata(fields, fieldsTaken, path, s, &reason), path, reason, status);
    case MetaKind::video:
        return finish(writeVideoMetadata(fields, fieldsTaken, path, s, &reason), path, reason, status);
    case MetaKind::unsupported: break;
    }
    return notWrittenHere(path, status);
}

bool writeImageOrPDF(const MetaFields& fields, const QString& path, QString* status, FileSwap* swap)
{
    const MetaKind kind = metaKindForPath(path);
    // Movies go through writeVideo instead; an unsupported kind reaches writeFields, which refuses
    // it with the same message.
    if (kind == MetaKind::video)
        return notWrittenHere(path, status);
    return writeFields(writtenFields(kind), fields, path, status, swap);
}

bool writeVideo(const MetaFields& fields, const QString& path, QString* status, FileSwap* swap)
{
    // Any other kind of file goes to the movie writer too, which names why it refuses it.
    FileSwap& s = swap ? *swap : FileSwap::standard();
    QString reason;
    // The movie rules filter the fields whatever the path's kind, since the movie writer itself
    // names why it refuses another file.
    const QList<EditedField> fieldsTaken = taken(MetaKind::video, writtenFields(MetaKind::video), fields);
    return finish(writeVideoMetadata(fields, fieldsTaken, path, s, &reason), path, reason, status);
}

}  // namespace MetadataWriter
