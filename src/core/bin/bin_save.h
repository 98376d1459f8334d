#pragma once
// Saving every pending change of the bin in one pass over the table: a renamed name or
// extension moves the file on disk (never over another file), changed fields are written into
// the file, and what could not be done is counted for the status line and named, file by file,
// in its detail and the log. A row whose file is gone becomes an offline row, to be relinked:
// every row is checked, whether it has something to save or not.
// The moves are journaled like an apply: planned before the first, each marked as it is made;
// all moves of one save are recorded and stored as one undo batch when the save ends, and the
// rows follow the files from that batch.
//
// The pending changes are taken from the rows when the save starts; the moves and writes run on
// a worker, one row after another, while the window keeps answering. What the worker has done
// comes back to the GUI thread in runs of rows.
#include "bin/bin_row.h"
#include "files/rename_journal.h"
#include "metadata/meta_drafts_state.h"
#include "model/move.h"
#include "model/state_slot.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QUuid>
#include <atomic>
#include <memory>
#include <optional>

class BinController;
class ItemBookkeeping;
class ScopedAccess;
class StatusLine;
class SupportFiles;
struct BinDeps;

class BinSave : public QObject {
    Q_OBJECT
public:
    struct Counts {
        int saved = 0;    // files whose metadata was written
        int renamed = 0;  // moves made on disk
        int offline = 0;  // rows without a file, rows whose file was gone included
        int refused = 0;  // edited names the validation rejected
        int failed = 0;   // occupied targets, failed moves, failed metadata writes
    };
    // A change that could not be made, and why, in the language of the moment.
    struct Failure {
        QString path;  // the file as the save found it
        QString reason;
    };
    // One online row's pending changes, as the save found them.
    struct Task {
        QUuid id;
        QString path;
        std::optional<QString> name;  // a new name
        std::optional<QString> ext;   // a new extension
        // The row whose fields are written: its formulas are expanded once the file has its new
        // name, and its fields as typed become the baseline.
        std::optional<BinRow> write;
        MetaFields baseline;  // what the row is compared with: only fields changed from it are written
    };
    // What became of one task.
    struct Done {
        QUuid id;
        bool nameMoved = false;
        bool extMoved = false;
        bool written = false;
        bool gone = false;  // no file where the row said: the row goes offline
        MetaFields typed;
        QList<Failure> failures;
    };

    BinSave(BinController& bin, const BinDeps& deps);
    ~BinSave() override;  // waits for the file being moved or written

    // Asks before renaming files on disk, then starts the save and returns at once.
    void saveAll();
    bool running() const { return m_running; }
    // Ends a running save after the file in hand: what was done is handed back and recorded for
    // undo as at the end of a save, and what was not stays pending.
    void stop() { m_stop = true; }

    // The Save button's title for `pending` changes.
    static QString label(int pending);
    // The status sentence after a save.
    static QString statusText(const Counts& counts);
    // The status's detail: each change that was not made, a line each.
    static QString failureText(const QList<Failure>& failures);
    // Whether the row's fields differ from what was last loaded or saved in what is written
    // into the file.
    static bool hasMetadataChange(const BinRow& row, const MetaDrafts& meta);
    // Whether the row's Name or Ext cell holds a new name for the file.
    static bool hasRename(const BinRow& row);
    // The rows a save would change a file for: a new name, a new extension or a written field.
    static int pendingCount(const QList<BinRow>& rows, const MetaDrafts& meta);
    // The moves the tasks come to when every one of them succeeds, in order.
    static MoveBatch plannedMoves(const QList<Task>& tasks);
    // Carries out one task (any thread): its moves are appended to `moves` (and marked in
    // `journal` when there is one), its refusals and failures counted.
    static Done carryOut(const Task& task, ScopedAccess& access, MoveBatch& moves, Counts& counts,
                         RenameJournal* journal = nullptr);

signals:
    void finished();

private:
    bool confirmRenames(const QSet<QUuid>& gone);
    void takeGoneOffline(const QSet<QUuid>& gone);
    QList<Task> takeTasks();
    void work(const QList<Task>& tasks);
    void deliver(bool last);
    void apply();
    void goOffline(const QList<Done>& done);
    void finish();

    BinController& m_bin;
    StatusLine& m_status;
    StateSlot<MetaDrafts> m_meta;
    const SupportFiles& m_support;
    ScopedAccess& m_access;
    ItemBookkeeping& m_bookkeeping;
    bool m_running = false;
    QFuture<void> m_worker;
    // Shared with the worker: what it has done and not yet handed over.
    QMutex m_mutex;
    QList<Done> m_done;
    Counts m_counts;
    MoveBatch m_moves;
    QList<Failure> m_failures;
    // The save's record of its moves: written on the worker, recorded on the GUI thread once the
    // worker is through.
    std::unique_ptr<RenameJournal> m_journal;
    bool m_delivered = false;  // a hand-over is queued
    bool m_ended = false;      // the worker is through
    std::atomic<bool> m_stop = false;
};
