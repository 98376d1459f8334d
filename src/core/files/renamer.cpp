// Applying a batch of proposed names, and renaming one item to a typed name.
#include "files/renamer.h"

#include "dates/file_dates.h"
#include "files/history.h"
#include "files/item_bookkeeping.h"
#include "files/rename_decision.h"
#include "files/rename_journal.h"
#include "files/scoped_access.h"
#include "model/file_list.h"
#include "model/name_validation.h"
#include "model/path_remap.h"
#include "model/preview_names.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/open_folder.h"
#include "platform/support_lock.h"

namespace {

QString nothingRenamedStatus(int skipped, const QString& reason)
{
    const QString m = QString::number(skipped);
    if (skipped == 0)
        return L("No changes to apply.", "没有需要应用的更改。");
    if (reason.isEmpty())
        return L(QStringLiteral("Nothing renamed. %1 skipped (conflicts).").arg(m),
                 QStringLiteral("未重命名，跳过 %1 个（冲突）。").arg(m));
    return L(QStringLiteral("Nothing renamed. %1 skipped: %2").arg(m, reason),
             QStringLiteral("未重命名，跳过 %1 个：%2").arg(m, reason));
}

// A batch that stopped part-way can leave a file it had moved aside under its hidden name.
QString hiddenNote(int leftHidden)
{
    if (leftHidden == 0)
        return {};
    const QString n = QString::number(leftHidden);
    return L(QStringLiteral(" %1 file(s) stay under a temporary name until you undo this rename.").arg(n),
             QStringLiteral("%1 个文件暂时保留临时名称，撤销这次重命名即可恢复。").arg(n));
}

QString renamedStatus(int renamed, int skipped, const QString& reason)
{
    const QString n = QString::number(renamed);
    const QString m = QString::number(skipped);
    if (skipped == 0)
        return L(QStringLiteral("Renamed %1.").arg(n), QStringLiteral("已重命名 %1 个。").arg(n));
    if (reason.isEmpty())
        return L(QStringLiteral("Renamed %1, skipped %2 (conflicts).").arg(n, m),
                 QStringLiteral("已重命名 %1 个，跳过 %2 个（冲突）。").arg(n, m));
    return L(QStringLiteral("Renamed %1, skipped %2: %3").arg(n, m, reason),
             QStringLiteral("已重命名 %1 个，跳过 %2 个：%3").arg(n, m, reason));
}

// What an apply tells, worked out again in the language shown whenever the status is said.
StatusLine::StatusSayer applyStatus(const RenameBatchResult& r)
{
    return [renamed = r.renamed, skipped = r.skipped, skips = r.skips, hidden = r.leftHidden, anyToMove = r.anyToMove] {
        const QString reason = skipsSummary(skips);
        // Every move refused is "Nothing renamed", not "Renamed 0".
        const QString text = anyToMove && renamed > 0 ? renamedStatus(renamed, skipped, reason) + hiddenNote(hidden)
                                                      : nothingRenamedStatus(skipped, reason) + hiddenNote(hidden);
        return std::pair(text, skipsDetail(skips));
    };
}

// The disk the batch runs on: moves go through the folder access bookkeeping.
class RealDisk : public BatchDisk {
public:
    explicit RealDisk(ScopedAccess& access) : m_access(access) {}
    bool exists(const QString& path) const override { return SafeMove::exists(path); }
    bool sameFile(const QString& a, const QString& b) const override { return isSameFile(a, b); }
    QList<bool> taken(const QString& folder, const QList<Move>& moves) const override
    {
        return targetsTakenOnDisk(folder, moves);
    }
    bool takenOnRealDisk() const override { return true; }
    std::optional<MoveError> move(const QString& from, const QString& to) override
    {
        return m_access.coordinatedMove(from, to, m_folder);
    }
    std::optional<MoveError> moveAnnouncingPark(const QString& from, const QString& to,
                                                const SafeMove::OnPark& onPark) override
    {
        return m_access.coordinatedMove(from, to, m_folder, onPark);
    }
    bool retryWithAccess(const QString& from, const QString& to, const std::optional<MoveError>& error) override
    {
        return m_access.requestFolderAccess(from, to, error);
    }
    bool retryAnnouncingPark(const QString& from, const QString& to, const std::optional<MoveError>& error,
                             const SafeMove::OnPark& onPark) override
    {
        return m_access.requestFolderAccess(from, to, error, onPark);
    }
    QString temporaryName() override { return SafeMove::temporaryName(); }

private:
    ScopedAccess& m_access;
    OpenFolder m_folder;  // a batch renames folder by folder
};

// Strips white space and line breaks at both ends.
QString trimmed(const QString& text)
{
    return text.trimmed();
}

// Strips dots and blanks (not tabs or line breaks) at both ends.
QString trimDotsAndBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    auto strip = [](QChar c) { return c == '.' || c == ' '; };
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
}  // namespace

void Renamer::applyInScope(const QSet<QUuid>& selection, const PreviewNames* shown)
{
    const QList<FileItem>& items = m_deps.files.items();
    if (items.isEmpty())
        return;
    if (!m_deps.sections.scopeAllFiles && selection.isEmpty()) {
        m_deps.status.sayStatus([] {
            return L("No files selected — select files in the list, or switch scope to “All files”.",
                     "未选中文件 —— 请在列表中选择文件，或把范围切换为「全部文件」。");
        });
        return;
    }
    // Working the names out again could give up on other rows than the preview did, and rename
    // rows the preview could not name.
    PreviewNames own;
    if (!shown || shown->names.size() != items.size()) {
        own = m_deps.names.namesNow(selection);
        shown = &own;
    }
    // The rows given up on stay in the plan under their own names, so that they hold those names
    // against the others, as in the preview.
    RenamePlan plan;
    plan.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        plan.insert(items[i].id, shown->names[i]);
    SkipReasons tooSlow;
    tooSlow.reserve(shown->tooSlow.size());
    for (const qsizetype i : shown->tooSlow)
        tooSlow << SkipReason{SkipReason::Kind::tooSlow, items[i].name, {}, {}};
    applyRenames(plan, tooSlow);
}

SkipReasons Renamer::applyRenames(const RenamePlan& plan, const SkipReasons& skipped)
{
    m_deps.access.forgetDeclinedFolders();
    RealDisk disk(m_deps.access);
    // Only the process that holds the support folder keeps journals there.
    RenameJournal journal(m_deps.support.mayWrite() ? RenameJournal::newPathIn(m_deps.support.folder()) : QString());
    DecidedBatch decided = decideBatch(m_deps.files.items(), plan, disk);
    // Given up before the rows were checked, they come after the rows' own reasons; failed moves
    // come last.
    decided.result.skipped += int(skipped.size());
    decided.result.skips << skipped;
    RenameBatchResult r = journal.run(std::move(decided), disk);
    const QString journalPath = journal.written() ? journal.path() : QString();
    if (r.moves.isEmpty())
        RenameJournal::discard(journalPath);
    if (!r.anyToMove) {
        m_deps.status.setStatus(applyStatus(r));
        return r.skips;
    }
    m_deps.dates.clearCaches();
    if (!r.moves.isEmpty()) {
        m_deps.bookkeeping.commitRenamed(r.moves, r.itemMoves);
        r.itemMoves = {};  // the batch's entries go before the history grows
        m_deps.history.recordApplied(r.moves, journalPath, journal.batchId());
    }
    m_deps.status.setStatus(applyStatus(r));
    return r.skips;
}

bool Renamer::renameOne(const QUuid& id, const QString& typedName)
{
    const auto it = std::find_if(m_deps.files.items().cbegin(), m_deps.files.items().cend(),
                                 [&](const FileItem& f) { return f.id == id; });
    if (it == m_deps.files.items().cend())
        return false;
    const FileItem item = *it;
    const QString name = trimmed(typedName);
    if (name.isEmpty())
        return false;
    if (name == item.name)
        return true;
    if (const auto why = nameProblem(name, item.name)) {
        refuse([why = *why] {
            return L(QStringLiteral("Skipped: "), QStringLiteral("已跳过：")) + nameProblemText(why) + L(".", "。");
        });
        return false;
    }
    const QString target = PathText::standardized(PathText::parent(item.url) + '/' + name);
    if (SafeMove::exists(target) && !isSameFile(item.url, target)) {
        refuse([name] {
            return L(QStringLiteral("Skipped: \"%1\" already exists.").arg(name),
                     QStringLiteral("已跳过：「%1」已存在。").arg(name));
        });
        return false;
    }
    if (auto err = m_deps.access.coordinatedMove(item.url, target);
        err && !m_deps.access.requestFolderAccess(item.url, target, err)) {
        refuse([error = *err] {
            return L(QStringLiteral("Failed: ") + error.text(), QStringLiteral("失败：") + error.text());
        });
        return false;
    }
    finishRenameOne(item, target);
    // A refusal of an earlier name says nothing true about this one.
    if (m_refusal && m_deps.status.status() == m_refusal())
        m_deps.status.setStatus(QString());
    m_refusal = {};
    return true;
}

void Renamer::refuse(const std::function<QString()>& say)
{
    m_refusal = say;
    m_deps.status.sayStatus(say);
}

void Renamer::finishRenameOne(const FileItem& item, const QString& target)
{
    const Move move{PathText::standardized(item.url), PathText::standardized(target)};
    // The list follows before the batch is announced, as for every other batch.
    m_deps.bookkeeping.commitRenamed({move});
    m_deps.history.record({move});
}

bool Renamer::renameItemByID(const QUuid& id, const QString& stem, const std::optional<QString>& ext)
{
    const auto it = std::find_if(m_deps.files.items().cbegin(), m_deps.files.items().cend(),
                                 [&](const FileItem& f) { return f.id == id; });
    if (it == m_deps.files.items().cend())
        return false;
    const QString s = trimmed(stem);
    if (s.isEmpty())
        return false;
    const QString e = ext ? trimDotsAndBlanks(*ext) : it->ext;
    return renameOne(id, e.isEmpty() ? s : s + '.' + e);
}
