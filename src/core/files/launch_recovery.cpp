// Recovery at launch: the journals a crash left behind taken up, and what the user is told of it.
#include "files/history.h"

#include "files/scoped_access.h"
#include "platform/lang.h"
#include "platform/path_text.h"

QString History::firstNames(const QStringList& paths, bool zh)
{
    constexpr qsizetype kShown = 5;
    QStringList names;
    for (const QString& path : paths.first(qMin(kShown, paths.size())))
        names << PathText::lastComponent(path);
    const QString more = paths.size() > kShown ? QStringLiteral("…") : QString();
    return zh ? QStringLiteral("「%1」%2").arg(names.join(QStringLiteral("」、「")), more)
              : QStringLiteral("“%1”%2").arg(names.join(QStringLiteral("”, “")), more);
}

namespace {

// The files a record this build did not write had parked, by the names they were given (in
// Chinese when `zh`); empty when there were none.
QString namedFiles(const RenameJournal::Recovery& r, bool zh)
{
    if (r.named.isEmpty())
        return {};
    if (zh)
        return QStringLiteral("留在临时名称下的文件已恢复为可见名称：%1。").arg(History::firstNames(r.named, true));
    return QStringLiteral("File(s) left under a temporary name were given a visible name: %1.")
        .arg(History::firstNames(r.named, false));
}

History::RecoveryNews damagedMessage(const RenameJournal::Recovery& r)
{
    History::RecoveryNews news =
        r.error.isEmpty()
            ? History::RecoveryNews{QStringLiteral("The record of an interrupted apply could not be read; the file "
                                                   "was kept as “%1”.")
                                        .arg(r.keptAs),
                                    QStringLiteral("无法读取被中断的应用记录；该文件已保留为「%1」。").arg(r.keptAs)}
            : History::RecoveryNews{
                QStringLiteral("The record of an interrupted apply could not be read or set aside (%1).").arg(r.error),
                QStringLiteral("无法读取被中断的应用记录，也无法将其移开（%1）。").arg(r.error)};
    if (!r.named.isEmpty())
        news.add({namedFiles(r, false), namedFiles(r, true)});
    return news;
}

// A record this version does not write, its moves recovered: where it was kept (in Chinese when
// `zh`).
QString foreignKeptMessage(const RenameJournal::Recovery& r, bool zh)
{
    if (!r.error.isEmpty())
        return zh ? QStringLiteral("其记录并非此版本所写，也无法将其移开（%1）。").arg(r.error)
                  : QStringLiteral("Its record is not one this version writes and could not be set aside (%1).")
                        .arg(r.error);
    return zh ? QStringLiteral("其记录并非此版本所写；已保留为「%1」。").arg(r.keptAs)
              : QStringLiteral("Its record is not one this version writes; it was kept as “%1”.").arg(r.keptAs);
}

// Files whose renames recovery could not tell made or not, the first few by name (in Chinese when
// `zh`).
QString undecidedMessage(const QStringList& files, bool zh)
{
    const QString n = QString::number(files.size());
    return zh ? QStringLiteral("有 %1 个文件无法判定是否已重命名，已保持原样：%2。")
                    .arg(n, History::firstNames(files, true))
              : QStringLiteral("Whether %1 file(s) were renamed could not be decided; they were left as they are: %2.")
                    .arg(n, History::firstNames(files, false));
}

// The files recovery found under a temporary name: how many it gave a visible name (by name for a
// record this version does not write), and those every name was refused for.
void parkedFiles(const RenameJournal::Recovery& r, QStringList& en, QStringList& zh)
{
    if (r.foreign && !r.named.isEmpty()) {
        en << namedFiles(r, false);
        zh << namedFiles(r, true);
        return;
    }
    if (r.unhidden > 0) {
        const QString u = QString::number(r.unhidden);
        en << QStringLiteral("%1 file(s) left under a temporary name were given a visible name.").arg(u);
        zh << QStringLiteral("%1 个留在临时名称下的文件已恢复为可见名称。").arg(u);
    }
    if (!r.besideTaken.isEmpty()) {
        const QString b = QString::number(r.besideTaken.size());
        en << QStringLiteral("%1 of them took a new name, as other files hold theirs: %2.")
                  .arg(b, History::firstNames(r.besideTaken, false));
        zh << QStringLiteral("其中 %1 个因原名已被其他文件占用而改用新名称：%2。")
                  .arg(b, History::firstNames(r.besideTaken, true));
    }
    if (!r.stillHidden.isEmpty()) {
        const QString h = QString::number(r.stillHidden.size());
        const QString first = PathText::lastComponent(r.stillHidden.first());
        en << QStringLiteral("%1 file(s) are still under a temporary name, such as “%2”.").arg(h, first);
        zh << QStringLiteral("%1 个文件仍在临时名称下，例如「%2」。").arg(h, first);
    }
}

// An undo whose record this version does not write: it can't be finished from it, so its batch
// stays in the history as it was.
History::RecoveryNews foreignUndoMessage(const RenameJournal::Recovery& r)
{
    return {QStringLiteral("An undo was interrupted. ") + foreignKeptMessage(r, false),
            QStringLiteral("上次撤销被中断。") + foreignKeptMessage(r, true)};
}

// What was interrupted, as the launch's sentence about it begins (in Chinese when `zh`).
QString interruptedLead(RenameJournal::Kind kind, bool zh)
{
    switch (kind) {
    case RenameJournal::Kind::apply:
        return zh ? QStringLiteral("上次应用被中断") : QStringLiteral("An apply was interrupted");
    case RenameJournal::Kind::binSave:
        return zh ? QStringLiteral("上次保存被中断") : QStringLiteral("A save was interrupted");
    case RenameJournal::Kind::categoryFolders:
        return zh ? QStringLiteral("上次移动到分类文件夹被中断")
                  : QStringLiteral("A move into category folders was interrupted");
    case RenameJournal::Kind::other: break;
    }
    return zh ? QStringLiteral("上次一批重命名被中断") : QStringLiteral("A batch of renames was interrupted");
}

History::RecoveryNews recoveredMessage(const RenameJournal::Recovery& r)
{
    // A record not read whole that gave nothing back is told about as one that could not be read.
    if (r.damaged || (r.foreign && r.completed == 0 && r.unhidden == 0 && r.stillHidden.isEmpty()))
        return damagedMessage(r);
    QStringList en, zh;
    if (r.moves.isEmpty() && r.undecided > 0) {
        // Files it may have renamed are told about next: nothing is said left or not.
        en << interruptedLead(r.kind, false) + u'.';
        zh << interruptedLead(r.kind, true) + QStringLiteral("。");
    } else if (r.moves.isEmpty()) {
        en << interruptedLead(r.kind, false) + QStringLiteral("; nothing it did is left to undo.");
        zh << interruptedLead(r.kind, true) + QStringLiteral("；没有可撤销的更改。");
    } else {
        // Files, not moves: a file parked on its way to its new name is one completed rename.
        const QString n = QString::number(r.undo ? r.completed : renamedFiles(r.moves).size());
        const bool moves = r.kind == RenameJournal::Kind::categoryFolders;
        en << interruptedLead(r.kind, false)
                  + (moves ? QStringLiteral("; %1 completed move(s) were recovered and can be undone.")
                           : QStringLiteral("; %1 completed rename(s) were recovered and can be undone."))
                        .arg(n);
        zh << interruptedLead(r.kind, true)
                  + (moves ? QStringLiteral("；已找回 %1 个已完成的移动，可以撤销。")
                           : QStringLiteral("；已找回 %1 个已完成的重命名，可以撤销。"))
                        .arg(n);
    }
    parkedFiles(r, en, zh);
    if (r.undecided > 0) {
        en << undecidedMessage(r.undecidedFiles, false);
        zh << undecidedMessage(r.undecidedFiles, true);
    }
    if (r.foreign) {
        en << foreignKeptMessage(r, false);
        zh << foreignKeptMessage(r, true);
    }
    return {en.join(' '), zh.join(QString()), r.undecidedFiles};
}
}  // namespace

// Chinese sentences join without a blank.
void History::RecoveryNews::add(const RecoveryNews& more)
{
    if (more.isEmpty())
        return;
    en = en.isEmpty() ? more.en : en + ' ' + more.en;
    zh += more.zh;
    files << more.files;
}

History::RecoveryNews History::recoverJournals()
{
    // The journals of the process that holds the support folder are its own, live or not.
    if (!m_supportFiles.mayWrite())
        return {};
    RecoveryNews notes;
    RenameJournal::removeUnfinished(m_supportFiles.folder());
    const auto move = [this](const QString& from, const QString& to) { return m_access.coordinatedMove(from, to); };
    for (const QString& path : RenameJournal::pathsIn(m_supportFiles.folder())) {
        const RenameJournal::Recovery r = RenameJournal::recover(path, move);
        if (r.damaged) {
            notes.add(recoveredMessage(r));
            continue;
        }
        if (r.undo) {
            notes.add(r.foreign ? foreignUndoMessage(r) : finishUndo(path, r.restoresAll));
            QStringList en, zh;
            parkedFiles(r, en, zh);
            notes.add({en.join(' '), zh.join(QString())});
            continue;
        }
        // A crash between the saves and the journal's removal: the batch is stored, in the log
        // (found by its id) and in the history. Journals of earlier versions carry no id.
        const QList<MoveBatch>& stack = m_state.get().undoStack;
        const bool stored = !stack.isEmpty() && stack.last() == r.moves;
        const bool logged = r.batchId.isNull() ? stored : logHolds(r.batchId);
        if (r.moves.isEmpty() || (stored && logged)) {
            RenameJournal::discard(path);
        } else {
            if (stored) {
                appendRenameLog(r.moves, RenameLogEntry::Action::rename, r.batchId);
            } else {
                m_recording = {r.batchId, logged, r.madeFolders};
                record(r.moves);
                m_recording = {};
            }
            saveNow(path);
        }
        if (r.completed > 0 || r.unhidden > 0 || !r.stillHidden.isEmpty() || r.undecided > 0 || r.foreign)
            notes.add(recoveredMessage(r));
    }
    return notes;
}

// An undo a crash cut off is finished: what it had made stays made, the rest is tried as the undo
// would have, and each batch it undid leaves the history (or keeps what could not be undone)
// unless the stored history shows that already; the log gets the undo's moves unless it holds
// them (by the id of their last entry).
History::RecoveryNews History::finishUndo(const QString& path, bool restoresAll)
{
    RenameJournal journal(path);
    const auto batches = journal.resumeUndo();
    if (!batches)
        return {};
    UndoOutcome sum;
    qsizetype first = 0;
    for (const RenameJournal::UndoneBatch& b : *batches) {
        const QList<MoveBatch>& stack = m_state.get().undoStack;
        qsizetype index = stack.size() - 1;
        while (index >= 0 && stack[index] != b.moves)
            --index;
        if (index >= 0) {
            sum.add(undoStoredBatch(index, b, journal, first, logHolds(b.id)));
        } else {
            // The stored history has the undo: every move had been tried. The log may still
            // lack it (its save failed).
            RenameJournal::UndoneBatch tried = b;
            tried.triedAll = true;
            MoveBatch restored, notUndone;
            DoubtfulMoves noneKept;
            sum.add(undoBatch(journal, first, tried, {}, restored, notUndone, noneKept));
            if (!logHolds(b.id))
                appendRenameLog(restored, RenameLogEntry::Action::undo, b.id);
            announce(restored);
        }
        first += b.moves.size();
    }
    saveNow(path);
    sum.countFiles();
    const QString u = QString::number(sum.restored);
    // Files it may or may not have brought back stay in the history: the undo is not finished.
    const QString lead = restoresAll ? QStringLiteral("A Restore all was interrupted")
                                     : QStringLiteral("An undo was interrupted");
    const QString leadZh = restoresAll ? QStringLiteral("上次全部还原被中断") : QStringLiteral("上次撤销被中断");
    QString en = sum.undecided > 0 ? QStringLiteral("%1; %2 file(s) were restored.").arg(lead, u)
                                   : QStringLiteral("%1; it has been finished: %2 rename(s) undone.").arg(lead, u);
    QString zh = sum.undecided > 0 ? QStringLiteral("%1；已还原 %2 个文件。").arg(leadZh, u)
                                   : QStringLiteral("%1，现已完成：已撤销 %2 个重命名。").arg(leadZh, u);
    if (sum.failed > 0) {
        const QString f = QString::number(sum.failed);
        en += QStringLiteral(" %1 couldn't be restored and stay in the undo history.").arg(f);
        zh += QStringLiteral("%1 个无法恢复，仍保留在撤销历史中。").arg(f);
    }
    if (sum.undecided > 0) {
        const QString d = QString::number(sum.undecided);
        en += QStringLiteral(" Whether %1 file(s) were restored could not be decided; they were left as they are and "
                             "stay in the undo history: %2.")
                  .arg(d, firstNames(sum.inDoubt, false));
        zh += QStringLiteral("有 %1 个文件无法判定是否已还原，已保持原样，仍保留在撤销历史中：%2。")
                  .arg(d, firstNames(sum.inDoubt, true));
    }
    return {en, zh, sum.inDoubt};
}
