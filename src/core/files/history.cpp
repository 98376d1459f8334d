// The undo history and the rename log: bookkeeping, saving, loading and undo.
#include "files/history.h"

#include "dates/file_dates.h"
#include "files/history_file.h"
#include "files/item_bookkeeping.h"
#include "files/journal_decisions.h"
#include "files/rename_batch.h"
#include "files/rename_journal.h"
#include "files/rescue_move.h"
#include "files/scoped_access.h"
#include "model/path_remap.h"
#include "platform/fetch_ahead.h"
#include "platform/in_parts.h"
#include "platform/lang.h"
#include "platform/open_folder.h"
#include "platform/random_ids.h"
#include "platform/set_aside.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QTimer>
#include <QtConcurrent>

#include <map>

namespace {

constexpr int kMaxBatches = 50;
constexpr int kMaxLogEntries = 20000;

// A batch as its files: within one batch a file moves again only out of a temporary name it was
// parked under, so a batch with no such move is its files' own moves. Parking stays the journal's
// and the history's business: the user is told of files, each from its name before to its name
// after.
MoveBatch filesOf(const MoveBatch& batch)
{
    const bool parked = std::any_of(batch.cbegin(), batch.cend(),
                                    [](const Move& m) { return endsInTemporaryName(m.from); });
    return parked ? renamedFiles(batch) : batch;
}

QString damagedMessage(bool history, const SetAside& aside)
{
    if (aside.moved)
        return history
                 ? L(QStringLiteral("The undo history could not be read; the file was kept as “%1”.")
                         .arg(aside.newName),
                     QStringLiteral("无法读取撤销历史；该文件已保留为「%1」。").arg(aside.newName))
                 : L(QStringLiteral("The rename log could not be read; the file was kept as “%1”.").arg(aside.newName),
                     QStringLiteral("无法读取重命名日志；该文件已保留为「%1」。").arg(aside.newName));
    return history
             ? L(QStringLiteral("The undo history could not be read or set aside (%1); it will not be overwritten.")
                     .arg(aside.error),
                 QStringLiteral("无法读取撤销历史，也无法将其移开（%1）；该文件不会被覆盖。").arg(aside.error))
             : L(QStringLiteral("The rename log could not be read or set aside (%1); it will not be overwritten.")
                     .arg(aside.error),
                 QStringLiteral("无法读取重命名日志，也无法将其移开（%1）；该文件不会被覆盖。").arg(aside.error));
}

// Reads a stored file; nothing when it is missing. `damaged` is set when it exists but can't be read.
std::optional<QByteArray> readStored(const QString& path, bool& damaged)
{
    damaged = false;
    if (path.isEmpty() || !SafeMove::exists(path))
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        damaged = true;
        return std::nullopt;
    }
    return f.readAll();
}

}  // namespace

// Without a support folder nothing is read or written (never a file in the working folder).
QString History::historyFilePath() const
{
    const QString folder = m_supportFiles.folder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath("undo-history.json");
}

QString History::renameLogFilePath() const
{
    const QString folder = m_supportFiles.folder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath("rename-log.json");
}

void History::loadHistory()
{
    QList<std::pair<bool, SetAside>> problems;  // (the history, not the log; how it was set aside)
    bool damaged = false;
    const QString logPath = renameLogFilePath();
    std::optional<QList<RenameLogEntry>> log;
    if (auto data = readStored(logPath, damaged)) {
        log = HistoryFile::decodeLog(*data);
        damaged = !log;
    }
    if (damaged) {
        const SetAside aside = setAside(logPath);
        if (!aside.moved)
            m_unwritableFiles.insert(logPath);
        problems << std::pair(false, aside);
    }

    const QString historyPath = historyFilePath();
    std::optional<QList<SavedBatch>> batches;
    if (auto data = readStored(historyPath, damaged)) {
        batches = HistoryFile::decodeHistory(*data);
        damaged = !batches;
    }
    if (damaged) {
        const SetAside aside = setAside(historyPath);
        if (!aside.moved)
            m_unwritableFiles.insert(historyPath);
        problems << std::pair(true, aside);
    }

    m_state.edit([&](HistoryState& h) {
        if (log)
            h.renameLog = *log;
        if (batches) {
            QList<QByteArray> bookmarks;
            for (const SavedBatch& b : *batches) {
                MoveBatch moves;
                for (const SavedMove& m : b.moves)
                    moves << Move{m.from, m.to};
                h.undoStack << moves;
                h.undoDates << b.date;
                h.undoBookmarks << b.folderBookmarks;
                h.undoFolders << b.madeFolders;
                h.undoDoubts << b.doubts;
                bookmarks << b.folderBookmarks;
            }
            resolveHistoryBookmarks(bookmarks);
        }
        h.historyLoaded = true;
    });
    if (!problems.isEmpty())
        m_status.setLastingStatus([problems] {
            QStringList said;
            for (const auto& [history, aside] : problems)
                said << damagedMessage(history, aside);
            return said.join(L(" ", ""));  // Chinese sentences join without a blank
        });
}

void History::resolveHistoryBookmarks(const QList<QByteArray>& bookmarks)
{
    if (bookmarks.isEmpty())
        return;
    // Resolving touches the disk; the result comes back to the main thread, and not at all
    // once the history is gone (the watcher is its child).
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        addHistoryScopedFolders(watcher->result());
        watcher->deleteLater();
    });
    std::shared_ptr<FolderAccess> access = m_folderAccess;
    watcher->setFuture(QtConcurrent::run([access, bookmarks] {
        QStringList folders;
        for (const QByteArray& b : bookmarks)
            if (auto folder = access->resolveBookmark(b); folder && !folders.contains(*folder))
                folders << *folder;
        return folders;
    }));
}

void History::addHistoryScopedFolders(const QStringList& folders)
{
    FolderAccess& access = *m_folderAccess;
    m_state.edit([&](HistoryState& h) {
        for (const QString& folder : folders)
            if (access.startAccessing(folder))
                h.historyScopedFolders << folder;
    });
}

void History::historyDidChange(HistoryState& h, int previousCount)
{
    if (!h.historyLoaded)
        return;
    const int count = int(h.undoStack.size());
    if (count <= previousCount) {
        if (h.undoDates.size() > count)
            h.undoDates.resize(count);
        if (h.undoBookmarks.size() > count)
            h.undoBookmarks.resize(count);
        if (h.undoFolders.size() > count)
            h.undoFolders.resize(count);
        if (h.undoDoubts.size() > count)
            h.undoDoubts.resize(count);
    } else {
        h.undoFolders.resize(previousCount);
        h.undoDoubts.resize(std::min<qsizetype>(h.undoDoubts.size(), previousCount));
        for (int i = previousCount; i < count; ++i) {
            const MoveBatch& batch = h.undoStack[i];
            h.undoDates << QDateTime::currentDateTime();
            h.undoBookmarks << folderBookmarks(batch);
            h.undoFolders << (i + 1 == count ? m_recording.madeFolders : MadeFolders());
            if (!m_recording.logged)
                appendRenameLog(batch, RenameLogEntry::Action::rename, m_recording.logId);
        }
    }
    if (count > kMaxBatches) {
        const int drop = count - kMaxBatches;
        h.undoStack.remove(0, drop);
        h.undoDates.remove(0, qMin<qsizetype>(drop, h.undoDates.size()));
        h.undoBookmarks.remove(0, qMin<qsizetype>(drop, h.undoBookmarks.size()));
        h.undoFolders.remove(0, qMin<qsizetype>(drop, h.undoFolders.size()));
        h.undoDoubts.remove(0, qMin<qsizetype>(drop, h.undoDoubts.size()));
    }
    scheduleSave(m_historySaveScheduled, &History::saveHistoryAsync);
}

namespace {
// The folders of the paths of moves [begin, end) in the order first met. A batch's moves come
// folder by folder: a path directly in the folder just seen costs one comparison, not a copy of
// its folder's path.
QStringList foldersMet(const MoveBatch& moves, qsizetype begin, qsizetype end)
{
    QStringList out;
    QSet<QString> seen;
    QString last;
    auto add = [&](const QString& path) {
        const qsizetype slash = path.lastIndexOf('/');
        if (!last.isNull() && slash > 0 && !path.endsWith('/') && QStringView(path).first(slash) == last)
            return;
        last = PathText::parent(path);
        if (!seen.contains(last)) {
            seen.insert(last);
            out << last;
        }
    };
    for (qsizetype i = begin; i < end; ++i) {
        if (i + kFetchAhead < end) {
            fetchText(moves[i + kFetchAhead].from);
            fetchText(moves[i + kFetchAhead].to);
        }
        add(moves[i].from);
        add(moves[i].to);
    }
    return out;
}
}  // namespace

QList<QByteArray> History::folderBookmarks(const MoveBatch& moves) const
{
    // Each path's text is on a heap block of its own: a batch of 100,000 moves is read in parts on
    // several threads, and the parts' folders joined in the batch's order.
    std::map<qsizetype, QStringList> parts;
    QMutex partsLock;
    inParts(moves.size(), [&](qsizetype begin, qsizetype end) {
        QStringList met = foldersMet(moves, begin, end);
        QMutexLocker lock(&partsLock);
        parts.emplace(begin, std::move(met));
    });
    QSet<QString> seen;
    QList<QByteArray> out;
    for (const auto& [begin, folders] : parts)
        for (const QString& folder : folders) {
            if (seen.contains(folder))
                continue;
            seen.insert(folder);
            const QByteArray mark = m_folderAccess->bookmark(folder);
            if (!mark.isEmpty())
                out << mark;
        }
    return out;
}

void History::appendRenameLog(const MoveBatch& batch, RenameLogEntry::Action action, const QUuid& lastId)
{
    const MoveBatch moves = filesOf(batch);
    if (moves.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Entries beyond the cap would be dropped at once; don't make them.
    const qsizetype first = qMax<qsizetype>(0, moves.size() - kMaxLogEntries);
    QList<QUuid> ids = randomIds(moves.size() - first);
    if (!lastId.isNull())
        ids.last() = lastId;
    m_state.edit([&](HistoryState& h) {
        QList<RenameLogEntry>& log = h.renameLog;
        // The oldest entries go first, so that the new ones are written over their room: a
        // batch's entries in a fresh block of a few megabytes cost more than writing them.
        if (const qsizetype over = log.size() + moves.size() - first - kMaxLogEntries; over > 0)
            log.remove(0, std::min(over, log.size()));
        for (qsizetype i = first; i < moves.size(); ++i) {
            if (i + kFetchAhead < moves.size()) {
                fetchTextHolders(moves[i + kFetchAhead].from);
                fetchTextHolders(moves[i + kFetchAhead].to);
            }
            log.emplace_back(ids[i - first], now, action, moves[i].from, moves[i].to);
        }
    });
    scheduleSave(m_logSaveScheduled, &History::saveRenameLogAsync);
}

void History::clearRenameLog()
{
    m_state.edit([](HistoryState& h) { h.renameLog.clear(); });
    scheduleSave(m_logSaveScheduled, &History::saveRenameLogAsync);
}

void History::scheduleSave(bool& flag, void (History::*save)())
{
    if (flag)
        return;
    flag = true;
    // A save that quitting already ran leaves nothing to do here.
    QTimer::singleShot(m_saveDelayMs, this, [this, &flag, save] {
        if (flag)
            (this->*save)();
    });
}

void History::saveHistoryAsync()
{
    saveHistory({});
}

void History::saveRenameLogAsync()
{
    saveRenameLog({});
}

bool History::saveHistory(const std::function<void()>& failed)
{
    m_historySaveScheduled = false;
    const QString path = historyFilePath();
    if (path.isEmpty() || m_unwritableFiles.contains(path) || !m_supportFiles.mayWrite())
        return false;
    const HistoryState& h = m_state.get();
    m_historyWriter.write(
        path,
        [stack = h.undoStack, dates = h.undoDates, marks = h.undoBookmarks, folders = h.undoFolders,
         doubts = h.undoDoubts](const HistoryWriter::Pieces& put) {
            HistoryFile::encodeHistory(stack, dates, marks, folders, put, doubts);
        },
        saveFailureReporter(true, failed));
    return true;
}

bool History::saveRenameLog(const std::function<void()>& failed)
{
    m_logSaveScheduled = false;
    const QString path = renameLogFilePath();
    if (path.isEmpty() || m_unwritableFiles.contains(path) || !m_supportFiles.mayWrite())
        return false;
    m_historyWriter.write(
        path, [log = m_state.get().renameLog](const HistoryWriter::Pieces& put) { HistoryFile::encodeLog(log, put); },
        saveFailureReporter(false, failed));
    return true;
}

// A save that failed (a full disk, a read-only support folder) left the old file as it was; the
// user is told, since undo after a restart would otherwise miss the newest batches silently.
std::function<void(const QString&)> History::saveFailureReporter(bool history, std::function<void()> failed)
{
    return [this, history, failed](const QString& why) {
        if (failed)
            failed();
        QMetaObject::invokeMethod(
            this,
            [this, history, why] {
                m_status.sayStatus([history, why] {
                    return history ? L(QStringLiteral("The undo history could not be saved: %1.").arg(why),
                                       QStringLiteral("无法保存撤销历史：%1。").arg(why))
                                   : L(QStringLiteral("The rename log could not be saved: %1.").arg(why),
                                       QStringLiteral("无法保存重命名日志：%1。").arg(why));
                });
            },
            Qt::QueuedConnection);
    };
}

void History::flushPendingSaves()
{
    if (m_historySaveScheduled)
        saveHistoryAsync();
    if (m_logSaveScheduled)
        saveRenameLogAsync();
    m_historyWriter.waitForIdle();
    // The shared Store is never destroyed, so the settings file's own last write never comes.
    m_settings.sync();
}

namespace {

// A file that undo moved back into its temporary name, on its way to the name before it.
struct ParkedFile {
    qsizetype restored;  // that move, in the restored moves
    qsizetype original;  // the batch's move out of the temporary name
};

// Files that undo moved into a temporary name and that could not go on from there (the name
// beyond is still taken) go back to where the batch had left them, or beside it under a visible
// name: never left hidden. Their moves stay in `kept`, so a later undo takes the same way back.
// Where an interrupted undo had already brought a file out, it stays where it went.
void returnParked(ScopedAccess& access, RenameJournal& journal, const RenameJournal::UndoneBatch& batch,
                  const QHash<QString, ParkedFile>& parked, MoveBatch& restored, QMap<qsizetype, Move>& kept)
{
    QList<qsizetype> undone;
    for (auto it = parked.cbegin(); it != parked.cend(); ++it) {
        const QString temp = it.key();
        const QString home = restored[it->restored].from;
        std::optional<QString> landed = batch.unhidden.value(temp);
        if (landed->isEmpty())
            landed = rescueTarget(home, [&](const QString& to) {
                const qsizetype token = journal.beginOffPlan(temp, to);
                const bool moved = !access.coordinatedMove(temp, to);
                journal.endMove(token, moved);
                return moved;
            });
        if (!landed)
            continue;
        kept.insert(it->original, Move{temp, *landed});
        if (*landed == home)
            undone << it->restored;
        else
            restored << Move{temp, *landed};
    }
    std::sort(undone.begin(), undone.end(), std::greater<>());
    for (qsizetype i : undone)
        restored.removeAt(i);
}

// Files an undo left where nothing told them apart, the first few by name; empty when none.
QString inDoubtSentence(const History::UndoOutcome& o)
{
    if (o.undecided == 0)
        return {};
    const QString d = QString::number(o.undecided);
    return L(QStringLiteral(" Whether %1 file(s) were restored could not be decided; they were left as they are "
                            "and stay in the undo history: %2.")
                 .arg(d, History::firstNames(o.inDoubt, false)),
             QStringLiteral("有 %1 个文件无法判定是否已还原，已保持原样，仍保留在撤销历史中：%2。")
                 .arg(d, History::firstNames(o.inDoubt, true)));
}

// Said when the status is shown, so that the error follows a language switch. Without a known
// error (a file that could not leave its temporary name) the sentence ends at the count.
QString undoStatus(const History::UndoOutcome& o)
{
    const QString u = QString::number(o.restored);
    const QString f = QString::number(o.failed);
    if (o.failed == 0)
        return L(QStringLiteral("Undid %1 rename(s).").arg(u), QStringLiteral("已撤销 %1 个重命名。").arg(u))
             + inDoubtSentence(o);
    if (!o.lastError)
        return L(QStringLiteral("Undid %1 rename(s); %2 couldn't be restored.").arg(u, f),
                 QStringLiteral("已撤销 %1 个重命名；%2 个无法恢复。").arg(u, f))
             + inDoubtSentence(o);
    const QString why = o.lastError->text();
    return L(QStringLiteral("Undid %1 rename(s); %2 couldn't be restored: %3").arg(u, f, why),
             QStringLiteral("已撤销 %1 个重命名；%2 个无法恢复：%3").arg(u, f, why))
         + inDoubtSentence(o);
}

QString restoreAllStatus(const History::UndoOutcome& sum, qsizetype total)
{
    const QString t = QString::number(total);
    const QString r = QString::number(sum.restored);
    const QString f = QString::number(sum.failed);
    if (sum.undecided > 0 && sum.failed == 0)
        return L(QStringLiteral("Restored %1 file(s).").arg(r), QStringLiteral("已还原 %1 个文件。").arg(r))
             + inDoubtSentence(sum);
    if (sum.undecided > 0)
        return L(QStringLiteral("Restored %1 file(s); %2 couldn't be restored.").arg(r, f),
                 QStringLiteral("已还原 %1 个文件；%2 个无法还原。").arg(r, f))
             + inDoubtSentence(sum);
    if (sum.failed == 0)
        return L(QStringLiteral("Restored all %1 file(s) to their original names.").arg(t),
                 QStringLiteral("已将全部 %1 个文件还原为原始名称。").arg(t));
    if (!sum.lastError)
        return L(QStringLiteral("Restored %1 file(s); %2 couldn't be restored.").arg(r, f),
                 QStringLiteral("已还原 %1 个文件；%2 个无法还原。").arg(r, f));
    const QString why = sum.lastError->text();
    return L(QStringLiteral("Restored %1 file(s); %2 couldn't be restored: %3").arg(r, f, why),
             QStringLiteral("已还原 %1 个文件；%2 个无法还原：%3").arg(r, f, why));
}

QString doubtKey(const Move& m)
{
    return m.from + QChar(0) + m.to;
}

// The batch's moves an earlier undo left in doubt, judged by the disk now as recovery judges a
// move past the last mark (the looks of the files, their temporary names, the names): per move of
// the undo (the batch's last move first), made already, to be made (the file is where the undo
// takes it from) or undecided. The other moves are to be made.
QByteArray judgeDoubts(const RenameJournal::UndoneBatch& batch, const QHash<QString, FileLook>& doubted)
{
    const MoveBatch& moves = batch.moves;
    QByteArray verdicts(moves.size(), JournalMark::pending);
    MoveBatch plan;
    QList<FileLook> looks;
    QList<qsizetype> at;
    for (qsizetype k = 0; k < moves.size(); ++k) {
        const Move& m = moves[moves.size() - 1 - k];
        const auto it = doubted.constFind(doubtKey(m));
        if (it == doubted.cend() || batch.made.value(k) || batch.undecided.value(k))
            continue;
        plan << Move{m.to, m.from};
        looks << *it;
        at << k;
    }
    if (plan.isEmpty())
        return verdicts;
    QByteArray marks(plan.size(), JournalMark::pending);
    settleMoves({plan, marks, {}, false, {}, {}, -1, 0, looks});
    for (qsizetype p = 0; p < at.size(); ++p)
        verdicts[at[p]] = marks[p];
    return verdicts;
}

}  // namespace

// Moves the batch back, last move first; its moves are the journal's plan from `first` on.
// Moves an interrupted undo had made are not made again. `restored` gets the moves that
// happened; `notUndone` the batch's moves that did not, in the batch's order.
History::UndoOutcome History::undoBatch(RenameJournal& journal, qsizetype first,
                                        const RenameJournal::UndoneBatch& batch, const DoubtfulMoves& doubts,
                                        MoveBatch& restored, MoveBatch& notUndone, DoubtfulMoves& stillInDoubt)
{
    UndoOutcome out;
    QMap<qsizetype, Move> kept;          // by the move's place in the batch: few, if any
    QHash<qsizetype, FileLook> inDoubt;  // of those, the ones not known made or not
    QHash<QString, FileLook> doubted;
    for (const DoubtfulMove& d : doubts)
        doubted.insert(doubtKey(d.move), d.look);
    const QByteArray verdicts = judgeDoubts(batch, doubted);
    QHash<QString, ParkedFile> parked;
    OpenFolder folder;
    const MoveBatch& moves = batch.moves;
    restored.reserve(restored.size() + moves.size());
    for (qsizetype k = 0; k < moves.size(); ++k) {
        const qsizetype i = moves.size() - 1 - k;
        const Move& m = moves[i];
        // Made or not, nobody can tell: trying it again could trade two files' names back. It
        // stays in the history, with what its file looked like, where an Undo asked for can still
        // reach it once the disk tells.
        if (batch.undecided.value(k) || verdicts[k] == JournalMark::undecided) {
            if (!batch.undecided.value(k))
                journal.leaveUndecided(first + k);
            kept.insert(i, m);
            inDoubt.insert(i, doubted.value(doubtKey(m), batch.looks.value(k)));
            continue;
        }
        // Back already: the disk shows the file at the name the undo takes it to.
        if (verdicts[k] == JournalMark::done)
            journal.endPlanned(first + k, true);
        else if (!batch.made.value(k)) {
            // Another file took the name: the batch's file stays where it was brought out, and the
            // history keeps the move to there.
            if (const QString beside = batch.broughtOutBeside.value(m.to); !beside.isEmpty()) {
                kept.insert(i, Move{m.from, beside});
                continue;
            }
            // Once an interrupted undo was bringing files out of hiding, every move it had not
            // made had failed.
            std::optional<MoveError> err;
            if (batch.triedAll) {
                err = MoveError{ENOENT, m.to, m.from};
            } else {
                journal.beginPlanned(first + k);
                const auto onPark = [&](const QString& parked) { journal.recordPark(first + k, m.to, parked); };
                err = m_access.coordinatedMove(m.to, m.from, folder, std::cref(onPark));
                journal.endPlanned(first + k, !err);
            }
            if (err) {
                if (!batch.triedAll)
                    out.lastError = *err;
                kept.insert(i, m);
                continue;
            }
        }
        if (!parked.isEmpty())
            parked.remove(m.to);
        if (endsInTemporaryName(m.from))
            parked.insert(m.from, {restored.size(), i});
        restored << Move{m.to, m.from};
    }
    returnParked(m_access, journal, batch, parked, restored, kept);
    MoveBatch failed, undecided;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        notUndone << *it;
        if (const auto look = inDoubt.constFind(it.key()); look != inDoubt.cend()) {
            undecided << *it;
            stillInDoubt << DoubtfulMove{*it, *look};
        } else {
            failed << *it;
        }
    }
    out.moved = restored;
    out.left = {failed};
    for (const Move& m : movesOfFiles(undecided))
        out.inDoubt << m.to;
    out.undecided = int(out.inDoubt.size());
    return out;
}

// Undoes the batch at `index` of the history and brings the list, the log and the history up to
// date. `logged`: the stored log holds the undo already (an interrupted undo's).
History::UndoOutcome History::undoStoredBatch(qsizetype index, const RenameJournal::UndoneBatch& batch,
                                              RenameJournal& journal, qsizetype first, bool logged)
{
    m_dates.clearCaches();
    const MadeFolders madeFolders = m_state.get().undoFolders.value(index);
    MoveBatch restored, notUndone;
    DoubtfulMoves stillInDoubt;
    const UndoOutcome o = undoBatch(journal, first, batch, m_state.get().undoDoubts.value(index), restored, notUndone,
                                    stillInDoubt);
    keepNotUndone(index, notUndone, stillInDoubt);
    m_bookkeeping.commitRenamed(restored);
    if (!logged)
        appendRenameLog(restored, RenameLogEntry::Action::undo, batch.id);
    announce(restored);
    // Only the folder the batch made (a user's folder put in its place stays), and only while
    // empty: one that holds anything else stays.
    for (const MadeFolder& folder : madeFolders)
        if (folder.id.isAt(folder.path))
            QDir().rmdir(folder.path);
    return o;
}

// The newest `count` batches, newest first, under one journal: a crash part-way is finished at
// the next launch, and no batch is undone twice.
History::UndoOutcome History::undoNewest(qsizetype count, bool restoresAll)
{
    const QList<MoveBatch>& stack = m_state.get().undoStack;
    QList<RenameJournal::UndoneBatch> batches;
    for (qsizetype i = stack.size() - 1; i >= qMax<qsizetype>(0, stack.size() - count); --i)
        batches << RenameJournal::UndoneBatch{QUuid::createUuid(), stack[i], {}, {}, false, {}, {}, {}};
    // Only the process that holds the support folder keeps journals there; without one (a full
    // support folder) the undo still runs.
    RenameJournal journal(m_supportFiles.mayWrite() ? RenameJournal::newPathIn(m_supportFiles.folder()) : QString());
    journal.beginUndo(batches, restoresAll);
    UndoOutcome sum;
    qsizetype index = stack.size() - 1;
    qsizetype first = 0;
    for (const RenameJournal::UndoneBatch& b : std::as_const(batches)) {
        // Each batch is tried once: one that could not be undone stays in its place and the next
        // older one comes after it.
        sum.add(undoStoredBatch(index--, b, journal, first, false));
        first += b.moves.size();
    }
    saveNow(journal.written() ? journal.path() : QString());
    sum.countFiles();
    return sum;
}

void History::UndoOutcome::countFiles()
{
    MoveBatch leftOldestFirst;
    for (auto it = left.crbegin(); it != left.crend(); ++it)
        leftOldestFirst << *it;
    const MoveBatch notBack = movesOfFiles(leftOldestFirst);
    QSet<QString> stayed;
    for (const Move& m : notBack)
        stayed.insert(m.to);
    failed = int(notBack.size());
    const MoveBatch back = movesOfFiles(moved);
    restored = int(std::count_if(back.cbegin(), back.cend(), [&](const Move& m) { return !stayed.contains(m.to); }));
    moved.clear();
    left.clear();
}

void History::keepNotUndone(qsizetype index, const MoveBatch& kept, const DoubtfulMoves& doubts)
{
    m_state.edit([&](HistoryState& h) {
        const int before = int(h.undoStack.size());
        if (!kept.isEmpty()) {
            h.undoStack[index] = kept;
            if (!doubts.isEmpty() || index < h.undoDoubts.size()) {
                h.undoDoubts.resize(std::max(h.undoDoubts.size(), index + 1));
                h.undoDoubts[index] = doubts;
            }
        } else {
            h.undoStack.removeAt(index);
            if (index < h.undoDates.size())
                h.undoDates.removeAt(index);
            if (index < h.undoBookmarks.size())
                h.undoBookmarks.removeAt(index);
            if (index < h.undoFolders.size())
                h.undoFolders.removeAt(index);
            if (index < h.undoDoubts.size())
                h.undoDoubts.removeAt(index);
        }
        historyDidChange(h, before);
    });
}

void History::undoLast()
{
    if (m_state.get().undoStack.isEmpty())
        return;
    m_status.setStatus([o = undoNewest(1)] { return std::pair(undoStatus(o), o.inDoubt.join(u'\n')); });
}

void History::undoBackTo(int position)
{
    if (m_state.get().undoStack.isEmpty())
        return;
    m_status.setStatus(
        [o = undoNewest(qsizetype(position) + 1)] { return std::pair(undoStatus(o), o.inDoubt.join(u'\n')); });
}

void History::restoreAll()
{
    const HistoryState& h = m_state.get();
    if (h.undoStack.isEmpty()) {
        m_status.sayStatus([] { return L("Nothing to restore — no renames yet.", "无可还原 —— 尚未重命名。"); });
        return;
    }
    // A file renamed by several batches is one file to restore.
    MoveBatch all;
    for (const MoveBatch& b : h.undoStack)
        all << b;
    const qsizetype total = movesOfFiles(all).size();
    const UndoOutcome sum = undoNewest(h.undoStack.size(), true);
    // "Restored all" would claim success for files that stayed where they were; with failures
    // the report says how many came back and why the others did not.
    m_status.setStatus([sum, total] { return std::pair(restoreAllStatus(sum, total), sum.inDoubt.join(u'\n')); });
}

QStringList History::historySummaries() const
{
    const HistoryState& h = m_state.get();
    const qsizetype count = h.undoStack.size();
    const QLocale locale = Lang::locale();
    QStringList out;
    for (qsizetype i = count - 1; i >= 0; --i) {
        QString label = QString::number(count - i) + QStringLiteral(". ")
                      + QString::number(filesOf(h.undoStack[i]).size()) + L(" rename(s)", " 个重命名");
        if (i < h.undoDates.size())
            label += QStringLiteral(" · ") + locale.toString(h.undoDates[i], QLocale::ShortFormat);
        out << label;
    }
    return out;
}

void History::recordApplied(const MoveBatch& moves, const QString& journal, const QUuid& logId,
                            const MadeFolders& madeFolders)
{
    m_recording = {logId, false, madeFolders};
    record(moves);
    m_recording = {};
    saveNow(journal);
}

bool History::logHolds(const QUuid& id) const
{
    const QList<RenameLogEntry>& log = m_state.get().renameLog;
    return std::any_of(log.crbegin(), log.crend(), [&](const RenameLogEntry& e) { return e.id == id; });
}

// A crash after the apply must find the batch either in the stored history or in its journal:
// the journal goes only once both files are written.
void History::saveNow(const QString& journal)
{
    if (!m_state.get().historyLoaded) {
        // Nothing is stored in this run, so there is no history for the journal to complete.
        RenameJournal::discard(journal);
        return;
    }
    auto stored = std::make_shared<std::atomic<bool>>(true);
    const auto failed = [stored] { *stored = false; };
    const bool logQueued = saveRenameLog(failed);
    const bool historyQueued = saveHistory(failed);
    if (logQueued && historyQueued && !journal.isEmpty())
        m_historyWriter.then([stored, journal] {
            if (*stored)
                RenameJournal::discard(journal);
        });
}
