#pragma once
// The Metadata editor's work on the drafts: loading the shown file's record (a movie on a worker,
// finishing on the main thread), storing every edit, reverting, and writing a draft into files
// one after another off the main thread. The Store owns it, so a save that is running outlives the
// editor's screen. It changes the drafts group (which the bin changes too) through its slot, one
// publish per change.
#include "metadata/meta_drafts_state.h"
#include "metadata/meta_fields.h"
#include "metadata/metadata_writer.h"
#include "model/file_item.h"
#include "model/move.h"
#include "model/state_slot.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <memory>
#include <optional>

class FileList;
class MetadataReader;
class StatusLine;

// The first listed entry whose id is selected; list order decides, not the order of clicks.
std::optional<FileItem> primaryItem(const QList<FileItem>& items, const QSet<QUuid>& selection);
// The selected entries, in list order, of the primary item's media kind; empty without one.
QList<FileItem> targetItems(const QList<FileItem>& items, const QSet<QUuid>& selection);
// "Folder", "Image", "PDF", "Video" or "—" in the current language.
QString metaKindLabel(const FileItem& item);
// `own` (one file's record) taking the fields the editor edits from `edited`: the date, every
// text field of the form, the clip name and the logging and custom values. The file keeps its
// own kind, info line, numbers, album, genre and technical texts.
MetaFields withEditedFields(const MetaFields& own, const MetaFields& edited);

struct FieldChanges {
    QList<EditedField> fields;  // in EditedField order
    QStringList customKeys;     // logging and custom keys, in key order
    bool isEmpty() const { return fields.isEmpty() && customKeys.isEmpty(); }
};
// What the user changed: the edited fields of `after` that differ from `before` (technical
// texts never count).
FieldChanges changedFields(const MetaFields& before, const MetaFields& after);
// What a save carries from the shown file's `draft` to other files: the fields the writer of its
// kind writes where they differ from `original` (as read or saved), and the fields that live only
// in the drafts (clip name, logging and custom values) where they differ from `loaded` (as the
// editor showed them first), so a value kept in the bin for that one file stays with it.
FieldChanges carriedChanges(const MetaFields& original, const MetaFields& loaded, const MetaFields& draft);
// `own` taking from `edited` exactly the changed fields; a custom key `edited` lacks is removed.
MetaFields withChanges(MetaFields own, const MetaFields& edited, const FieldChanges& changes);

// The editor's undo history of whole-draft snapshots, oldest first, holding the newest 100.
class DraftHistory {
public:
    static constexpr int kLimit = 100;
    void push(const MetaFields& draft);
    // The newest snapshot, removed; nothing when empty.
    std::optional<MetaFields> takeNewest();
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }

private:
    QList<MetaFields> m_entries;
};

class MetadataDrafts : public QObject {
    Q_OBJECT
public:
    // `reader` is shared with the worker that writes the files.
    MetadataDrafts(StateSlot<MetaDrafts> meta, const FileList& files, StatusLine& status,
                   std::shared_ptr<MetadataReader> reader);
    ~MetadataDrafts() override;  // waits for the file being written

    // Items whose draft differs from the metadata read from disk in what a save writes into the
    // file (logging and custom values are never written, so they leave nothing unsaved).
    int unsavedItems() const;

    // Called with every batch of moves the application makes or undoes.
    void followMoves(const MoveBatch& moves);

    struct Loaded {
        MetaFields draft;
        bool reading = false;  // a movie's read runs; `draft` is its empty placeholder
    };
    // The record to show for the item, which becomes the shown file: its draft entry when there
    // is one (nothing is read); else a movie's read is started (once per file) and its empty
    // placeholder returned; else the file is read now. A read is stored as the file's draft and
    // as its original, so later edits count as unsaved.
    Loaded load(const FileItem& item);
    // The file the editor shows; a movie's read that ends for another file is dropped.
    void setShown(std::optional<QUuid> id);
    const std::optional<QUuid>& shown() const { return m_shown; }
    bool isReading(const QUuid& id) const { return m_reading.contains(id); }

    // An edited draft of a file. Nothing is stored while the file's read runs: its placeholder
    // must never stand in for what the movie holds.
    void storeDraft(const QUuid& id, const MetaFields& draft);
    // Drops the drafts of the files, and what was last read or saved with them; the next load, and
    // the bin, read them again.
    void revert(const QSet<QUuid>& ids);
    // carriedChanges for the shown file's draft now.
    FieldChanges changesToCarry(const QUuid& shownId, const MetaFields& draft) const;
    // Adds a logging or custom key to the bin's custom columns when it is not there yet.
    void rememberCustomKey(const QString& key);

    // A save or an apply is running.
    bool busy() const { return m_job.has_value(); }
    // Writes the shown file's draft into the target files in order. Every file keeps its own
    // record (the shown file its draft, any other its draft, else what its read gives) and takes
    // the fields changed in the shown file's draft since it was read or saved, as they stand when
    // that file's turn comes; into the file go only the written fields in which that record
    // differs from the file's original, onto what the file holds then. A file with nothing to
    // write is not rewritten. A written file's draft and original become the record written, with
    // what the file holds in the fields not changed. Refused while busy.
    void save(const QList<FileItem>& targets, const QUuid& shownId, const MetaFields& draft);
    // Writes into every listed file of the draft's kind, in list order, as save does.
    void applyToAll(const QUuid& shownId, const MetaFields& draft);

signals:
    // A movie's read landed as the shown file's draft.
    void draftRead(const QUuid& id);
    // A save gave the shown file's draft what the file holds in fields that were not changed.
    void draftReplaced(const QUuid& id);
    void busyChanged(bool busy);

private:
    struct Job {
        bool apply = false;
        QList<FileItem> files;
        QUuid shownId;
        MetaFields draft;     // the shown file's draft when it has no entry
        MetaFields original;  // the shown file's record as read or saved when the job began
        MetaFields loaded;    // the shown file's record as the editor loaded it, when the job began
        qsizetype next = 0;
        int ok = 0;
        int unchanged = 0;     // files with nothing to write
        QStringList failures;  // each failed file's message, naming the file and the reason
    };
    struct Outcome {
        MetaFields base;    // the file's own record: its draft, else as read
        MetaFields edited;  // that record taking the changes
        MetadataWriter::WriteOutcome write;
        bool recorded = false;                // the file's entries follow the save
        std::optional<MetaFields> readAfter;  // the file as read after the write
    };
    void finishRead(const QUuid& id, const MetaFields& fields);
    void start(Job job);
    void writeNext();
    void recordWritten(const FileItem& file, const MetaFields& draft, const Outcome& outcome);
    void finishJob();

    StateSlot<MetaDrafts> m_meta;
    const FileList& m_files;
    StatusLine& m_status;
    std::shared_ptr<MetadataReader> m_reader;
    std::optional<QUuid> m_shown;
    // The shown files' records as the editor loaded them (or last saved them from there).
    QHash<QUuid, MetaFields> m_loadedAs;
    QSet<QUuid> m_reading;
    std::optional<Job> m_job;
    QThreadPool m_writer;  // one file at a time
};
