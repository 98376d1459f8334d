#pragma once
// The undo history and the rename log: recording batches, undo, restore all, and the saves
// that keep both across restarts. State lives in the HistoryState its slot holds; this class
// changes it only through that slot and keeps its own save bookkeeping and writer.
#include "files/history_state.h"
#include "files/history_writer.h"
#include "files/rename_journal.h"
#include "model/state_slot.h"
#include "model/status_line.h"
#include "platform/folder_access.h"
#include "platform/lang.h"
#include "platform/support_lock.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class Settings;
class ScopedAccess;
class FileDates;
class ItemBookkeeping;

// What the history is made with.
struct HistoryDeps {
    StatusLine& status;
    StateSlot<HistoryState> state;
    const SupportFiles& supportFiles;  // where the history and the log are kept, and whether this process writes them
    Settings& settings;                // synced when quitting
    std::shared_ptr<FolderAccess> folderAccess;
    int saveDelayMs;  // saves are merged this long
    ScopedAccess& access;
    FileDates& dates;
    ItemBookkeeping& bookkeeping;
};

class History : public QObject {
    Q_OBJECT
public:
    explicit History(HistoryDeps deps)
        : m_status(deps.status), m_state(std::move(deps.state)), m_supportFiles(deps.supportFiles),
          m_settings(deps.settings), m_folderAccess(std::move(deps.folderAccess)), m_saveDelayMs(deps.saveDelayMs),
          m_access(deps.access), m_dates(deps.dates), m_bookkeeping(deps.bookkeeping)
    {}

    // Every change of the undo stack goes through here: new batches are dated, bookmarked and
    // logged, the stack is trimmed, and a save is scheduled.
    template <typename F> void editUndoStack(F&& f)
    {
        m_state.edit([&](HistoryState& h) {
            const int before = int(h.undoStack.size());
            f(h.undoStack);
            historyDidChange(h, before);
        });
    }
    // A batch just carried out on disk becomes the newest undo step.
    void record(const MoveBatch& moves)
    {
        editUndoStack([&](QList<MoveBatch>& stack) { stack << moves; });
        announce(moves);
    }
    // Tells every view of files where the files of a batch went (filesMoved).
    void announce(const MoveBatch& moves)
    {
        if (!moves.isEmpty())
            emit filesMoved(moves);
    }

    // A batch just applied: recorded and saved at once, without waiting to merge saves. The
    // apply's journal (may be empty) is removed once the history and the log are both stored.
    // `logId`: the id the batch's last log entry is given (the journal's batchId()).
    // `madeFolders`: folders the batch created, removed by its undo while they are still those
    // folders and empty.
    void recordApplied(const MoveBatch& moves, const QString& journal, const QUuid& logId = {},
                       const MadeFolders& madeFolders = {});

    void loadHistory();
    // What recovery at launch tells the user, in both languages, so that it is said again in the
    // language shown after a switch.
    struct RecoveryNews {
        QString en, zh;
        QStringList files = {};  // the files the sentences name only the first few of, in full
        bool isEmpty() const { return en.isEmpty(); }
        QString said() const { return L(en, zh); }
        void add(const RecoveryNews& more);
    };
    // Turns the journals of applies a crash interrupted into undo batches, and finishes undos a
    // crash interrupted; called at launch once the history is loaded. Returns what the user is
    // told, empty when there were none. Defined in launch_recovery.cpp.
    RecoveryNews recoverJournals();
    // The first few of `paths` by name, quoted as the language quotes (Chinese when `zh`), with an
    // ellipsis when there are more. Defined in launch_recovery.cpp.
    static QString firstNames(const QStringList& paths, bool zh);
    // `lastId`: the id of the last entry, by which recovery finds the batch in the log.
    void appendRenameLog(const MoveBatch& moves, RenameLogEntry::Action action, const QUuid& lastId = {});
    // True when the log holds an entry with this id.
    bool logHolds(const QUuid& id) const;
    void clearRenameLog();
    QList<QByteArray> folderBookmarks(const MoveBatch& moves) const;
    void undoLast();
    // Undoes the newest `position` + 1 batches, newest first (the history menu's "Undo back to").
    void undoBackTo(int position);
    void restoreAll();
    // Puts the moves that undoing the batch at `index` could not carry out in its place, with the
    // batch's date, so undo can be tried again; with none left the batch leaves the history. No
    // log entry is written: nothing moved. `doubts`: those of them a crash left in doubt.
    void keepNotUndone(qsizetype index, const MoveBatch& kept, const DoubtfulMoves& doubts = {});
    QStringList historySummaries() const;
    void saveHistoryAsync();
    void saveRenameLogAsync();
    // Runs pending saves now and waits for the writer; called when quitting.
    void flushPendingSaves();
    QString historyFilePath() const;
    QString renameLogFilePath() const;
    const HistoryWriter& historyWriter() const { return m_historyWriter; }

    // What an undo came to, counted in files: a file parked under a temporary name on its way
    // back, or undone through several batches, is one file.
    struct UndoOutcome {
        int restored = 0;                    // files back under the name they had before
        int failed = 0;                      // files that are not
        int undecided = 0;                   // files a crash left undecided: not undone again, kept in the history
        QStringList inDoubt;                 // those files, each by the name the batch gave it
        std::optional<MoveError> lastError;  // the last move that failed, when one did
        MoveBatch moved;                     // the moves undo made, in the order made
        QList<MoveBatch> left;               // each batch's moves it did not undo, newest batch first

        void add(const UndoOutcome& o)
        {
            undecided += o.undecided;
            inDoubt << o.inDoubt;
            if (o.lastError)
                lastError = o.lastError;
            moved << o.moved;
            left << o.left;
        }
        // Sets restored and failed from the moves, which it then lets go.
        void countFiles();
    };

signals:
    // Every batch of moves made or undone, once, as recorded for undo (an undo announces the moves
    // that took the files back); the Store passes it on as its own.
    void filesMoved(const MoveBatch& moves);

private:
    UndoOutcome undoNewest(qsizetype count, bool restoresAll = false);
    // Moves one batch back; shared by undo and by launch recovery finishing an interrupted undo.
    // `doubts`: the batch's moves an earlier undo left in doubt; `stillInDoubt` gets those it leaves.
    UndoOutcome undoBatch(RenameJournal& journal, qsizetype first, const RenameJournal::UndoneBatch& batch,
                          const DoubtfulMoves& doubts, MoveBatch& restored, MoveBatch& notUndone,
                          DoubtfulMoves& stillInDoubt);
    UndoOutcome undoStoredBatch(qsizetype index, const RenameJournal::UndoneBatch& batch, RenameJournal& journal,
                                qsizetype first, bool logged);
    RecoveryNews finishUndo(const QString& path, bool restoresAll);
    void historyDidChange(HistoryState& h, int previousCount);
    void scheduleSave(bool& flag, void (History::*save)());
    bool saveHistory(const std::function<void()>& failed);
    bool saveRenameLog(const std::function<void()>& failed);
    void saveNow(const QString& journal);
    void addHistoryScopedFolders(const QStringList& folders);
    void resolveHistoryBookmarks(const QList<QByteArray>& bookmarks);
    std::function<void(const QString&)> saveFailureReporter(bool history, std::function<void()> failed = {});

    StatusLine& m_status;
    StateSlot<HistoryState> m_state;
    const SupportFiles& m_supportFiles;
    Settings& m_settings;
    std::shared_ptr<FolderAccess> m_folderAccess;
    int m_saveDelayMs;
    ScopedAccess& m_access;
    FileDates& m_dates;
    ItemBookkeeping& m_bookkeeping;
    bool m_historySaveScheduled = false;
    bool m_logSaveScheduled = false;
    QSet<QString> m_unwritableFiles;  // damaged files that could not be moved aside
    // The batch record() is adding: the id of its last log entry, and whether the stored log
    // holds it already (a recovered batch's).
    struct Recording {
        QUuid logId;
        bool logged = false;
        MadeFolders madeFolders;
    } m_recording;
    HistoryWriter m_historyWriter;
};
