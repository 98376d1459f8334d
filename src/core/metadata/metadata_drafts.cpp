/*
 * Keeps the Metadata editor's drafts beside the originals they are compared with, and runs saves.
 * `load` fills both draft and original: at once for images and PDFs, or through the reader's
 * readThen and then `finishRead` for videos. `storeDraft` records edits. `save` and `applyToAll`
 * build a Job that `start` keeps in m_job. `writeNext` then writes one file at a time on the
 * single-thread m_writer pool. Each result returns through the event loop to `recordWritten`
 * before the next file starts, and `finishJob` words the status line. m_loadedAs holds each file's
 * record as it was loaded, for `carriedChanges`.
 */
#include "metadata/metadata_drafts.h"

#include "metadata/media_info.h"
#include "metadata/metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/lang.h"

#include <QtConcurrent>
#include <algorithm>

// "Primary" means the first selected item in the list's order; the QSet gives no order of its own.
std::optional<FileItem> primaryItem(const QList<FileItem>& items, const QSet<QUuid>& selection)
{
    for (const FileItem& item : items)
        if (selection.contains(item.id))
            return item;
    return std::nullopt;
}

// Only files of the primary's kind are kept. If the first selected item is an image, any selected
// videos and PDFs are left out.
QList<FileItem> targetItems(const QList<FileItem>& items, const QSet<QUuid>& selection)
{
    QList<FileItem> out;
    const auto primary = primaryItem(items, selection);
    if (!primary)
        return out;
    const MetaKind kind = metaKindForPath(primary->url);
    for (const FileItem& item : items)
        if (selection.contains(item.id) && metaKindForPath(item.url) == kind)
            out << item;
    return out;
}

QString metaKindLabel(const FileItem& item)
{
    // Folders are labelled before the extension is looked at, so a folder named "x.mov" still
    // reads "Folder".
    if (item.isDir)
        return L("Folder", "文件夹");
    switch (metaKindForPath(item.url)) {
    case MetaKind::image: return L("Image", "图片");
    case MetaKind::pdf: return QStringLiteral("PDF");
    case MetaKind::video: return L("Video", "视频");
    case MetaKind::unsupported: break;
    }
    return QStringLiteral("—");
}

// Own's custom texts keep only the technical columns; every non-technical custom text comes from
// `edited`. A custom "Notes" that `own` has and `edited` lacks is therefore dropped.
MetaFields withEditedFields(const MetaFields& own, const MetaFields& edited)
{
    MetaFields out = own;
    out.date = edited.date;
    out.caption = edited.caption;
    out.byline = edited.byline;
    out.copyright = edited.copyright;
    out.keywords = edited.keywords;
    out.title = edited.title;
    out.author = edited.author;
    out.subject = edited.subject;
    out.city = edited.city;
    out.country = edited.country;
    out.gps = edited.gps;
    out.desc = edited.desc;
    out.clipName = edited.clipName;
    const QStringList& technical = MediaInfo::technicalColumnNames();
    // erase returns the next iterator, which is why the loop advances only through this
    // expression.
    for (auto it = out.custom.begin(); it != out.custom.end();)
        it = technical.contains(it.key()) ? std::next(it) : out.custom.erase(it);
    for (auto it = edited.custom.cbegin(); it != edited.custom.cend(); ++it)
        if (!technical.contains(it.key()))
            out.custom.insert(it.key(), it.value());
    return out;
}

// The loop relies on date being the first EditedField and clipName the last. Custom keys are the
// sorted, de-duplicated union of both sides, and value() reads a missing key as empty, so a key
// absent on one side and empty on the other is not a change.
FieldChanges changedFields(const MetaFields& before, const MetaFields& after)
{
    FieldChanges out;
    for (int i = int(EditedField::date); i <= int(EditedField::clipName); ++i)
        if (fieldDiffers(before, after, EditedField(i)))
            out.fields << EditedField(i);
    QStringList keys = before.custom.keys() + after.custom.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const QString& key : keys)
        if (!MediaInfo::technicalColumnNames().contains(key) && before.custom.value(key) != after.custom.value(key))
            out.customKeys << key;
    return out;
}

// A field the writer writes for this kind is compared with the original, meaning what the file
// held at the last read or save. Any other field is compared with the record as loaded, and so are
// custom keys. For example, a written title typed back to the original's value is not carried,
// even if it differs from what was loaded.
FieldChanges carriedChanges(const MetaFields& original, const MetaFields& loaded, const MetaFields& draft)
{
    const FieldChanges sinceSaved = changedFields(original, draft);
    const FieldChanges sinceLoaded = changedFields(loaded, draft);
    FieldChanges out;
    for (int i = int(EditedField::date); i <= int(EditedField::clipName); ++i) {
        const auto field = EditedField(i);
        const bool written = MetadataWriter::writesField(draft.kind, field);
        if ((written ? sinceSaved : sinceLoaded).fields.contains(field))
            out.fields << field;
    }
    out.customKeys = sinceLoaded.customKeys;
    return out;
}

// A key in `changes` that `edited` no longer has is removed from `own`, so a cleared custom text
// reaches the other files.
MetaFields withChanges(MetaFields own, const MetaFields& edited, const FieldChanges& changes)
{
    for (EditedField field : changes.fields)
        copyField(own, edited, field);
    for (const QString& key : changes.customKeys) {
        if (edited.custom.contains(key))
            own.custom.insert(key, edited.custom.value(key));
        else
            own.custom.remove(key);
    }
    return own;
}

// Past kLimit entries the oldest one is dropped, so the newest kLimit drafts are kept.
void DraftHistory::push(const MetaFields& draft)
{
    m_entries.append(draft);
    if (m_entries.size() > kLimit)
        m_entries.removeFirst();
}

// Newest first: entries come back in the reverse order they were pushed.
std::optional<MetaFields> DraftHistory::takeNewest()
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.takeLast();
}

MetadataDrafts::MetadataDrafts(StateSlot<MetaDrafts> meta, const FileList& files, StatusLine& status,
                               std::shared_ptr<MetadataReader> reader)
    : m_meta(std::move(meta)), m_files(files), m_status(status), m_reader(std::move(reader))
{
    // One thread means the files of a job are written one after another, and never two at once.
    m_writer.setMaxThreadCount(1);
}

namespace {
// The records of `records` whose file facts name a path the moves took, with that path's new
// place; every record is matched in one pass through the moves.
QList<QPair<QUuid, QString>> movedRecords(const QHash<QUuid, MetaFields>& records, const MoveBatch& moves)
{
    // Only records with a non-empty "Source Path" are looked at. `ids` and `paths` stay
    // index-aligned so that now[i] belongs to ids[i].
    static const QString sourceKey = QStringLiteral("Source Path");
    QList<QUuid> ids;
    QStringList paths;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        if (const auto source = it->custom.constFind(sourceKey); source != it->custom.cend() && !source->isEmpty()) {
            ids << it.key();
            paths << *source;
        }
    const QStringList now = remapMovedURLs(paths, moves);
    QList<QPair<QUuid, QString>> out;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (now[i] != paths[i])
            out.append({ids[i], now[i]});
    return out;
}
}  // namespace

// Drafts and originals alike, so that following a file never makes its draft count as edited.
void MetadataDrafts::followMoves(const MoveBatch& moves)
{
    const MetaDrafts& meta = m_meta.get();
    const auto drafts = movedRecords(meta.metaDraft, moves);
    const auto originals = movedRecords(meta.metaOriginal, moves);
    // When nothing moved, m_meta is not edited at all.
    if (drafts.isEmpty() && originals.isEmpty())
        return;
    m_meta.edit([&](MetaDrafts& m) {
        for (const auto& [id, path] : drafts)
            MediaInfo::followPath(m.metaDraft[id], path);
        for (const auto& [id, path] : originals)
            MediaInfo::followPath(m.metaOriginal[id], path);
    });
}

MetadataDrafts::~MetadataDrafts()
{
    // A file half swapped in must not be left behind; its result has nowhere to go.
    m_writer.waitForDone();
}

// Counts only items still in the file list that have both a draft and an original, with the kind
// taken from the item's current path.
int MetadataDrafts::unsavedItems() const
{
    const MetaDrafts& meta = m_meta.get();
    int n = 0;
    for (const FileItem& item : m_files.items()) {
        const auto d = meta.metaDraft.constFind(item.id);
        const auto o = meta.metaOriginal.constFind(item.id);
        if (d != meta.metaDraft.cend() && o != meta.metaOriginal.cend()
            && MetadataWriter::hasWrittenChange(metaKindForPath(item.url), *o, *d))
            ++n;
    }
    return n;
}

MetadataDrafts::Loaded MetadataDrafts::load(const FileItem& item)
{
    // Set first, so that a video read still pending for a file shown earlier is dropped in
    // `finishRead`.
    m_shown = item.id;
    const auto entry = m_meta.get().metaDraft.constFind(item.id);
    // An existing draft is shown as it is, and m_loadedAs is reset to it. The second member,
    // false, says no read is pending.
    if (entry != m_meta.get().metaDraft.cend()) {
        m_loadedAs.insert(item.id, *entry);
        return {*entry, false};
    }
    // A video is read off the thread. Meanwhile an empty video record is shown with true, and
    // m_reading keeps repeated loads of the same file from starting a second read. The second
    // callback also clears the mark.
    if (metaKindForPath(item.url) == MetaKind::video) {
        MetaFields placeholder;
        placeholder.kind = MetaKind::video;
        if (!m_reading.contains(item.id)) {
            m_reading.insert(item.id);
            m_reader->readThen(
                item.url, this, [this, id = item.id](const MetaFields& fields) { finishRead(id, fields); },
                [this, id = item.id] { m_reading.remove(id); });
        }
        return {placeholder, true};
    }
    // Draft and original are both set to the same read record, so nothing counts as edited yet.
    const MetaFields read = m_reader->readImageOrPDF(item.url);
    m_meta.edit([&](MetaDrafts& m) {
        m.metaDraft.insert(item.id, read);
        m.metaOriginal.insert(item.id, read);
    });
    m_loadedAs.insert(item.id, read);
    return {read, false};
}

void MetadataDrafts::finishRead(const QUuid& id, const MetaFields& fields)
{
    // Cleared before the m_shown check, so a later load of a file that was left during the read
    // starts a new read.
    m_reading.remove(id);
    if (m_shown != id)
        return;
    m_meta.edit([&](MetaDrafts& m) {
        m.metaDraft.insert(id, fields);
        m.metaOriginal.insert(id, fields);
    });
    m_loadedAs.insert(id, fields);
    emit draftRead(id);
}

void MetadataDrafts::setShown(std::optional<QUuid> id)
{
    m_shown = id;
}

void MetadataDrafts::storeDraft(const QUuid& id, const MetaFields& draft)
{
    // While the read is pending, what is shown is the empty placeholder, and edits of it are not
    // stored.
    if (m_reading.contains(id))
        return;
    const auto entry = m_meta.get().metaDraft.constFind(id);
    // An unchanged draft causes no edit of m_meta.
    if (entry != m_meta.get().metaDraft.cend() && *entry == draft)
        return;
    m_meta.edit([&](MetaDrafts& m) { m.metaDraft.insert(id, draft); });
}

// The original goes too: kept alone it would outlive what the file holds, and a draft built
// later from nothing would count as edits against it.
void MetadataDrafts::revert(const QSet<QUuid>& ids)
{
    m_meta.edit([&](MetaDrafts& m) {
        for (const QUuid& id : ids) {
            m.metaDraft.remove(id);
            m.metaOriginal.remove(id);
        }
    });
    for (const QUuid& id : ids)
        m_loadedAs.remove(id);
}

FieldChanges MetadataDrafts::changesToCarry(const QUuid& shownId, const MetaFields& draft) const
{
    // With no original, the draft stands in for it, so nothing differs; with no loaded record, the
    // original stands in for that.
    const MetaFields original = m_meta.get().metaOriginal.value(shownId, draft);
    return carriedChanges(original, m_loadedAs.value(shownId, original), draft);
}

void MetadataDrafts::rememberCustomKey(const QString& key)
{
    if (m_meta.get().binCustomCols.contains(key))
        return;
    m_meta.edit([&](MetaDrafts& m) { m.binCustomCols.append(key); });
}

void MetadataDrafts::save(const QList<FileItem>& targets, const QUuid& shownId, const MetaFields& draft)
{
    // Ignored while a job runs or when there is nothing to write.
    if (busy() || targets.isEmpty())
        return;
    Job job;
    job.files = targets;
    job.shownId = shownId;
    job.draft = draft;
    start(std::move(job));
}

void MetadataDrafts::applyToAll(const QUuid& shownId, const MetaFields& draft)
{
    if (busy())
        return;
    QList<FileItem> files;
    // Every file in the list whose kind matches the draft is included, not only the selection.
    for (const FileItem& item : m_files.items())
        if (metaKindForPath(item.url) == draft.kind)
            files << item;
    Job job;
    job.apply = true;
    job.files = files;
    job.shownId = shownId;
    job.draft = draft;
    start(std::move(job));
}

void MetadataDrafts::start(Job job)
{
    // Taken now: the shown file's original becomes its draft once it is written, and the
    // files after it must still get only what was changed.
    job.original = m_meta.get().metaOriginal.value(job.shownId, job.draft);
    job.loaded = m_loadedAs.value(job.shownId, job.original);
    m_job = std::move(job);
    emit busyChanged(true);
    writeNext();
}

void MetadataDrafts::writeNext()
{
    Job& job = *m_job;
    if (job.next >= job.files.size()) {
        finishJob();
        return;
    }
    const FileItem file = job.files.at(job.next++);
    // Edits made while earlier files were written reach this one.
    const MetaFields draft = m_meta.get().metaDraft.value(job.shownId, job.draft);
    job.draft = draft;
    const MetaDrafts& meta = m_meta.get();
    const bool shown = file.id == job.shownId;
    // The file's own record and what it was compared with; read on the worker when it has none.
    std::optional<MetaFields> own;
    std::optional<MetaFields> baseline;
    if (shown) {
        own = draft;
        baseline = job.original;
    } else {
        if (const auto entry = meta.metaDraft.constFind(file.id); entry != meta.metaDraft.cend())
            own = *entry;
        if (const auto entry = meta.metaOriginal.constFind(file.id); entry != meta.metaOriginal.cend())
            baseline = *entry;
    }
    // Recomputed for every file from the latest draft, while always using the original and loaded
    // records taken at start.
    const FieldChanges changes = carriedChanges(job.original, job.loaded, draft);
    const bool hasEntry = meta.metaDraft.contains(file.id) || meta.metaOriginal.contains(file.id);
    // Files other than the shown one are read again after their write. The exception is an apply
    // job, which skips files that have no draft or original, so the rest of the list is not read
    // and recorded.
    const bool readBack = !shown && (!job.apply || hasEntry);
    const bool video = metaKindForPath(file.url) == MetaKind::video;
    const std::shared_ptr<MetadataReader> reader = m_reader;
    // The lambda holds its own shared_ptr to the reader, which keeps the reader alive on the
    // worker. A video read blocks there on result().
    auto read = [reader, video](const QString& path) {
        return video ? reader->read(path).result() : reader->readImageOrPDF(path);
    };
    QtConcurrent::run(&m_writer, [path = file.url, own, baseline, draft, changes, readBack, read] {
        Outcome o;
        o.recorded = readBack;
        // A file with no record of its own is read on the worker.
        o.base = own ? *own : read(path);
        o.edited = withChanges(o.base, draft, changes);
        // With no baseline, the file's own record as read is the baseline.
        o.write = MetadataWriter::writeChanges(path, baseline.value_or(o.base), o.edited);
        if (o.write.result == MetadataWriter::WriteOutcome::Result::written && readBack)
            o.readAfter = read(path);
        return o;
    }).then(this, [this, file, draft](const Outcome& o) {
        // Always from the event loop: a write over before then() is reached would otherwise end
        // the job inside save() itself.
        QMetaObject::invokeMethod(
            this,
            [this, file, draft, o] {
                recordWritten(file, draft, o);
                writeNext();
            },
            Qt::QueuedConnection);
    });
}

namespace {
// `record` showing what the file holds in every field its writer writes.
MetaFields withFileFields(MetaFields record, const MetaFields& file, MetaKind kind)
{
    for (EditedField field : MetadataWriter::writtenFields(kind))
        copyField(record, file, field);
    return record;
}
}  // namespace

void MetadataDrafts::recordWritten(const FileItem& file, const MetaFields& draft, const Outcome& outcome)
{
    using Result = MetadataWriter::WriteOutcome::Result;
    const bool shown = file.id == m_job->shownId;
    // A failure only adds the writer's status; the file's draft and original stay as they were.
    if (outcome.write.result == Result::failed) {
        m_job->failures << outcome.write.status;
        return;
    }
    if (outcome.write.result == Result::nothingToWrite) {
        ++m_job->unchanged;
        // The values that live only in the drafts still reach the other selected files.
        if (!shown && outcome.recorded)
            m_meta.edit([&](MetaDrafts& m) {
                // An existing original is kept; only a file seen for the first time takes the
                // record it was read as.
                if (!m.metaOriginal.contains(file.id))
                    m.metaOriginal.insert(file.id, outcome.base);
                m.metaDraft.insert(file.id, outcome.edited);
            });
        return;
    }
    ++m_job->ok;
    // Each file keeps its own technical facts, as the write left them, and shows what it holds
    // in the fields that were not changed.
    const MetaKind kind = metaKindForPath(file.url);
    std::optional<MetaFields> record;
    if (shown) {
        // The shown file's record is the edited one, showing what the file now holds in every
        // written field, plus its new file facts.
        record = withFileFields(outcome.edited, outcome.write.written, kind);
        MediaInfo::takeFileFacts(*record, outcome.write.written);
        // What was typed while the file was written stays an edit.
        const MetaFields now = m_meta.get().metaDraft.value(file.id, draft);
        // The edits made between the draft this write used and the draft now are laid over the
        // record.
        const MetaFields current = withChanges(*record, now, changedFields(draft, now));
        m_meta.edit([&](MetaDrafts& m) {
            m.metaDraft.insert(file.id, current);
            m.metaOriginal.insert(file.id, *record);
        });
        // draftReplaced is emitted only when the stored draft differs from the one that was
        // written.
        if (current != draft)
            emit draftReplaced(file.id);
        return;
    }
    // Without a read-back (an apply job's file that had no record), nothing is recorded for the
    // file.
    if (!outcome.readAfter)
        return;
    // Edited fields over the read-back record, then the written fields as the file now reads them,
    // so draft and original match.
    record = withFileFields(withEditedFields(*outcome.readAfter, outcome.edited), *outcome.readAfter, kind);
    m_meta.edit([&](MetaDrafts& m) {
        m.metaDraft.insert(file.id, *record);
        m.metaOriginal.insert(file.id, *record);
    });
}

namespace {

// What a finished write job says: its counts, the one file it may name, and the failures.
struct JobReport {
    bool apply = false;
    int files = 0;
    int ok = 0;
    int unchanged = 0;
    QString firstName;
    QStringList failures;
};

QString jobStatus(const JobReport& job)
{
    // For example, 3 files saved with 2 ok and 1 unchanged read "Saved metadata to 2/3 selected
    // file(s). 1 file(s) had nothing to write."
    const int n = job.files;
    QString status;
    if (n > 0 && job.unchanged == n)
        status = L("Nothing to write: no field these files hold was changed.",
                   "没有要写入的内容：这些文件所存的字段都未更改。");
    else if (job.apply)
        status = L(QStringLiteral("Metadata applied to %1 file(s).").arg(job.ok),
                   QStringLiteral("元数据已应用到 %1 个文件。").arg(job.ok));
    else if (n != 1)
        status = L(QStringLiteral("Saved metadata to %1/%2 selected file(s).").arg(job.ok).arg(n),
                   QStringLiteral("已保存到 %1/%2 个所选文件。").arg(job.ok).arg(n));
    else if (job.ok == 1)
        status = L(QStringLiteral("Metadata saved: ") + job.firstName,
                   QStringLiteral("元数据已保存：") + job.firstName);
    else
        status = L("Failed to save metadata.", "保存元数据失败。");
    if (job.unchanged > 0 && job.unchanged < n)
        status += L(QStringLiteral(" %1 file(s) had nothing to write.").arg(job.unchanged),
                    QStringLiteral("%1 个文件没有要写入的内容。").arg(job.unchanged));
    // As the bin's Save does: the count on the line, every file with its reason behind it. The
    // first reason stays on the line, so one failure reads in full.
    if (!job.failures.isEmpty())
        status += L(QStringLiteral(" %1 file(s) could not be written. ").arg(job.failures.size()),
                    QStringLiteral("%1 个文件未能写入。").arg(job.failures.size()))
                + job.failures.first();
    return status;
}

}  // namespace

void MetadataDrafts::finishJob()
{
    // m_job is empty from this line on, before the status is set and busyChanged(false) is
    // emitted.
    const Job job = *std::exchange(m_job, std::nullopt);
    const int n = int(job.files.size());
    const JobReport report{job.apply,   n, job.ok, job.unchanged, n > 0 ? job.files.first().name : QString(),
                           job.failures};
    // The last draft written becomes the shown file's loaded record, so later `carriedChanges`
    // compare with it.
    m_loadedAs.insert(job.shownId, job.draft);
    // The line gets the worded status, and the failures joined one per line as its detail.
    m_status.setStatus([report] { return std::pair(jobStatus(report), report.failures.join(QLatin1Char('\n'))); });
    emit busyChanged(false);
}
