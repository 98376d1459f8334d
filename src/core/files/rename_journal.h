#pragma once
// A record on disk of the batch being applied or undone, so that a crash part-way (a kill, an
// out-of-memory kill, a power cut) loses neither the undo of the renames already done nor a file
// parked under a temporary name, and no undo is made twice. Before the first move the whole plan
// (every move, the temporary names included) is written and synced, and before each move what
// identifies its file (see StampsAhead). Each move is marked in the file (a mapped part of it) as
// it starts and ends: a kill keeps the marks, which the page cache holds. Beside the moves, chunks
// sync the folders the moves touched and then the marks, and only then record how far the marks
// are durable: a card pulled after a crash or a power cut may lose moves the marks claim, and
// recovery then trusts only the marks before that bound.
// The file goes once the batch is in the stored history; one left behind is recovered at launch,
// and recovery records its own moves in it, so that a crash during recovery is recovered too.
// The file's layout is in rename_journal_format.h, how each move is decided after a crash in
// journal_decisions.h, the recovery itself in journal_recovery.cpp.
#include "files/rename_batch.h"
#include "files/stamps_ahead.h"
#include "platform/file_id.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class RenameJournal {
public:
    using Mover = std::function<std::optional<MoveError>(const QString& from, const QString& to)>;
    // A move that tells `onPark` where it parks the file on the way (SafeMove::OnPark).
    using ParkingMover =
        std::function<std::optional<MoveError>(const QString& from, const QString& to, const SafeMove::OnPark& onPark)>;

    // Journals live in the support folder under this pattern, one per apply or undo.
    static constexpr const char* kFilePattern = "rename-journal-*.json";
    static QString newPathIn(const QString& supportFolder);
    // The journals in the support folder, oldest first.
    static QStringList pathsIn(const QString& supportFolder);

    // `path` empty: the batch runs without a journal.
    explicit RenameJournal(QString path);
    ~RenameJournal();
    RenameJournal(const RenameJournal&) = delete;
    RenameJournal& operator=(const RenameJournal&) = delete;

    // What made the moves, for the launch's report of a recovery. Journals of earlier versions
    // are all applies.
    // `other`: a kind this build does not know, from a journal of another version.
    enum class Kind { apply, binSave, categoryFolders, other };

    // Runs the batch on `disk`. When the plan can't be written (a full or read-only support
    // folder) the batch still runs, without a record; written() says which happened.
    RenameBatchResult run(const QList<FileItem>& items, const RenamePlan& plan, BatchDisk& disk);
    // The same for a batch already decided against `disk`.
    RenameBatchResult run(DecidedBatch decided, BatchDisk& disk);
    bool written() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // The id the batch's last rename-log entry is given: recovery finds by it whether the stored
    // log holds the batch already. Journals of earlier versions have none.
    const QUuid& batchId() const { return m_batchId; }

    // A batch whose moves the caller makes one at a time through move() (a bin save, the move into
    // category folders). Writes and syncs `plan` before the first move; a move the plan has no place
    // for is recorded off the plan. False (and no record kept) when it can't be written.
    bool begin(const MoveBatch& plan, Kind kind);
    // Records a folder such a batch has just made, before anything moves into it, with what
    // identifies it: the undo of the batch removes only that folder.
    MadeFolder recordMadeFolder(const QString& path);
    // Makes one move of such a batch through `mover`, marked in the record around it, a park on
    // the way recorded too (see recordPark()): the mover may change letter case on a volume that
    // ignores it.
    std::optional<MoveError> move(const QString& from, const QString& to, const ParkingMover& mover);
    // Syncs every mark made: called once the moves are over, before the batch is recorded.
    void finish() { syncNow(); }

    // A batch of the history being undone; an undo of several undoes them in the order given.
    struct UndoneBatch {
        QUuid id;         // the id the last rename-log entry of its undo is given
        MoveBatch moves;  // the batch as the history holds it
        // Where an undo a crash cut off had got to. Per move of the undo (the batch's last move
        // first): made or not.
        QList<bool> made;
        // Per move of the undo: recovery could not tell whether it was made; it is not tried.
        QList<bool> undecided;
        bool triedAll = false;             // every move had been tried: those not made had failed
        QHash<QString, QString> unhidden;  // files it brought out of a temporary name: from -> to
        // Files it parked for a change of letter case that recovery brought out beside their name,
        // another file having taken it: that name -> where the file is. Their moves are not tried.
        QHash<QString, QString> broughtOutBeside;
        // Per move of the undo: what its file looked like when the undo was planned, where taken.
        QList<FileLook> looks = {};
    };
    // Writes the plan of undoing `batches`: each batch's moves backwards, every one reversed.
    // `restoresAll`: the undo is a Restore all, as a recovery tells it. False (and no record
    // kept) when it can't be written.
    bool beginUndo(const QList<UndoneBatch>& batches, bool restoresAll = false);
    // Opens an undo a crash cut off, to go on with it in the same record; nothing when it can't
    // be read. Moves it had under way are settled by the disk.
    std::optional<QList<UndoneBatch>> resumeUndo();
    // Marks a move of the plan known by its place in it.
    void beginPlanned(qsizetype index);
    void endPlanned(qsizetype index, bool done);
    // Marks a move of the plan that is not tried, since nothing tells whether its file is where
    // the move would take it from: a recovery leaves it as it is too.
    void leaveUndecided(qsizetype index);
    // Records a move the plan has no place for before it is made; endMove() records how it went.
    // `unhides`: recovery bringing a parked file out of its temporary name.
    qsizetype beginOffPlan(const QString& from, const QString& to, bool unhides = false);

    // Tests: marks written every `moves` moves, each chunk before the next move (0: as the
    // application writes them, beside the moves).
    static void writeMarksEvery(int moves) { s_marksEvery = moves; }
    // Tests: each chunk makes its marks durable but stops before the line that says so, as a power
    // cut between the two syncs does.
    static void stopBeforeBound(bool stop) { s_cutBeforeBound = stop; }

    // Removes plans a crash cut off while they were being written (nothing had moved yet).
    static void removeUnfinished(const QString& supportFolder);
    // Removes a journal whose batch is safely stored.
    static void discard(const QString& path);

    // What a journal left behind by an interrupted apply comes to. The completed moves are
    // verified against the disk where the record can't tell (the move under way when the
    // process died); a file still under a temporary name goes on to its intended name or back
    // to its old one, never over anything.
    struct Recovery {
        QDateTime date;
        MoveBatch moves;             // in the order carried out, the moves out of hiding last
        int completed = 0;           // moves of the batch found done
        int unhidden = 0;            // parked files moved to a visible name
        QStringList stillHidden;     // parked files every visible name was refused for
        int undecided = 0;           // files whose renames recovery could not tell made or not: left as they are
        QStringList undecidedFiles;  // those files, each by the name it had before the batch
        bool damaged = false;        // the plan could not be read; set aside (or not: see error)
        // Not a journal this build writes (another version or kind, or damaged): what could be
        // made out of it was recovered, and it was set aside (or not: see error).
        bool foreign = false;
        QStringList named;  // where the parked files were brought out
        // Of those, the ones brought out beside their name under a new one (another file holding
        // both the name they had and the one the batch meant for them).
        QStringList besideTaken;
        QString keptAs;
        QString error;
        QUuid batchId;
        // The record of an undo: recover() only brought out files parked on the way to another
        // spelling of their name (unhidden, named, stillHidden), the rest is resumeUndo()'s. For
        // a foreign one it brought out every parked file, and the rest is left to the history.
        bool undo = false;
        bool restoresAll = false;  // that undo was a Restore all
        Kind kind = Kind::apply;
        MadeFolders madeFolders;  // folders the batch created that are still those folders
    };
    // Moves go through `move`; each is recorded in the journal before it is made.
    static Recovery recover(
        const QString& path,
        const Mover& move = [](const QString& from, const QString& to) { return SafeMove::move(from, to); });

    // Tests: the moves a journal file plans (nothing when it can't be read).
    static std::optional<MoveBatch> plannedMoves(const QString& path);

    // What a journal file holds, read back (defined in rename_journal_format.h).
    struct Contents;

    // Progress bookkeeping used while the batch runs (by the disk wrapper in the .cpp).
    qsizetype beginMove(const QString& from, const QString& to);
    void endMove(qsizetype token, bool done);
    // Records, before the file goes there, that the move `token` begun from `from` parks its file
    // at `parked` on the way (a change of letter case on a volume that ignores case).
    void recordPark(qsizetype token, const QString& from, const QString& parked);

private:
    // What beginMove() and beginOffPlan() hand back for a move with no mark of its own to end.
    static constexpr qsizetype kNoRecord = -1;
    static constexpr qsizetype kOffPlan = -2;

    static void recoverForeign(const QString& path, RenameJournal& journal, const Mover& move, Recovery& out);
    static void recoverMoves(const Contents& c, RenameJournal& journal, const Mover& move, Recovery& out);
    static void recoverParks(const MoveBatch& parks, RenameJournal& journal, const Mover& move, Recovery& out);
    static void recoverUndoParks(const Contents& c, RenameJournal& journal, const Mover& move, Recovery& out);
    // Reads the journal and opens it for more marks and records; nothing when it can't be read.
    // A file that can be read but not written is still read (written() is then false).
    std::optional<Contents> reopen();
    QString partPath() const;
    // `chainFree`: no planned move starts where an earlier one ends.
    bool open(MoveBatch plan, const QByteArray& keys, bool chainFree = false);
    // Writes a record after the marks; the records of the stamps asked ahead come from another thread.
    bool append(const QByteArray& record);
    // Returns once planned move `index` may be made: its file's stamp is on disk.
    void waitForStamp(qsizetype index);
    // Writes the marks of the moves changed since the last chunk once their folders are synced:
    // on the shared pool while the moves go on (flushAhead), or at once (syncNow).
    void flushAhead();
    void syncNow();
    void makeDurable(qsizetype from, qsizetype to, qsizetype final);
    // The marks before it stay as they are: a batch goes in order; a record taken up again marks
    // each move as it goes.
    qsizetype finalBefore() const { return m_eachMove ? m_plan.size() : m_cursor; }
    void noteMark(qsizetype index, char mark);
    void markUnderWay(qsizetype index);

    // How many moves may end past the marks made durable before the moves wait for them.
    int lag() const { return 4 * m_chunkMoves; }

    static inline int s_marksEvery = 0;
    static inline bool s_cutBeforeBound = false;

    QString m_path;
    QUuid m_batchId;
    int m_fd = -1;
    // The moves planned: the batch's own entries, shared, when each goes straight to its target;
    // else the moves worked out with the parking.
    MoveBatch m_plan;
    QHash<QString, qsizetype> m_planIndex;  // built on the first move off the plan's order
    qsizetype m_cursor = 0;                 // the next planned move expected
    // A record taken up again (recovery, a resumed undo), whose moves go over its plan out of
    // order: each move is marked under way before it is made, and made once its folders are
    // synced, so that only the one under way is left to the disk after a crash.
    bool m_eachMove = false;
    char* m_map = nullptr;
    qsizetype m_mapSize = 0;
    char* m_marks = nullptr;                       // one byte per planned move, in the file
    qsizetype m_changedFrom = 0, m_changedTo = 0;  // the marks not yet made durable
    int m_sinceFlush = 0;                          // planned moves ended since the last chunk began
    int m_inFlight = 0;                            // those of the chunk being written
    std::chrono::steady_clock::time_point m_lastFlush;
    int m_chunkMoves = 128;                       // a chunk of marks made durable every this many moves
    std::chrono::milliseconds m_chunkAfter{250};  // or after this long
    QFuture<void> m_flushing;
    // A folder of the batch could not be synced (its drive gone, a write error): no later mark is
    // written, since it would claim moves the drive may have lost.
    std::atomic<bool> m_drivesFailed{false};
    Move m_offPlan;  // the last move recorded off the plan, for its outcome line
    std::mutex m_appending;
    std::unique_ptr<StampsAhead> m_stampsAhead;  // reads m_plan and writes through m_fd
};
