#include "smartrename/smart_rename_handoff.h"

#include "files/renamer.h"
#include "model/rule_engine.h"
#include "model/store.h"
#include "platform/lang.h"
#include "smartrename/smart_rename_run.h"

namespace {
constexpr int kEmailTab = 4;
}  // namespace

namespace SmartRename {

std::optional<QString> plannedName(const SmartRenameRow& row)
{
    if (!row.sourceItem)
        return std::nullopt;
    const FileItem& item = *row.sourceItem;
    QString name = row.corrected.trimmed();
    // Whether the name was shown with its extension depends on the box when the row was
    // built, not now: the ending is cut off whatever the box says, so no file gets it twice.
    const QString shownExt = u'.' + item.ext;
    if (!item.ext.isEmpty() && name.endsWith(shownExt, Qt::CaseInsensitive))
        name.chop(shownExt.size());
    const QString ext = row.variantExt ? cleanExtensionText(*row.variantExt) : item.ext;
    return ext.isEmpty() ? name : name + u'.' + ext;
}

RenamePlan renamePlan(const QList<SmartRenameRow>& rows)
{
    RenamePlan plan;
    for (const SmartRenameRow& row : rows)
        if (const auto name = plannedName(row))
            plan.insert(row.sourceItem->id, *name);
    return plan;
}

bool isDelivered(const SmartRenameRow& row)
{
    return row.sourceItem && plannedName(row) == row.sourceItem->name;
}

bool wasSkipped(const SmartRenameRow& row)
{
    return row.skippedName && !isDelivered(row) && plannedName(row) == row.skippedName;
}

EmailFileContext emailContext(const SmartRenameRow& row)
{
    EmailFileContext c{row.original, row.corrected, row.code, row.spotName, row.cutType, row.timing, row.version};
    if (row.sourceItem)
        c.path = row.sourceItem->url;
    // Shown with the extension or without, the name is spelled as the file's on disk.
    if (isDelivered(row)) {
        const FileItem& file = *row.sourceItem;
        c.correctedName = row.corrected.trimmed().compare(file.name, Qt::CaseInsensitive) == 0 ? file.name : file.stem;
    }
    return c;
}

ApplyCheck::ApplyCheck(const QList<SmartRenameRow>& rows, FolderListings* listings)
{
    // As in the plan, a file's last row is the one applied.
    QHash<QUuid, qsizetype> lastRowOfFile;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].sourceItem)
            lastRowOfFile.insert(rows[i].sourceItem->id, i);
    QList<RenameCandidate> candidates;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SmartRenameRow& row = rows[i];
        if (!row.sourceItem || lastRowOfFile.value(row.sourceItem->id) != i)
            continue;
        m_candidate.insert(row.id, candidates.size());
        candidates << RenameCandidate{row.sourceItem->url, row.sourceItem->name, *plannedName(row)};
    }
    m_decision = previewDecision(candidates, listings);
}

QString ApplyCheck::reason(const QUuid& rowId) const
{
    const auto it = m_candidate.constFind(rowId);
    return it == m_candidate.cend() ? QString() : m_decision.reasonText(*it);
}

}  // namespace SmartRename

void SmartRenameHandOff::applyRename()
{
    // The rows as they were: the names before the rename, which the Store's rows no longer hold
    // once they have followed the moves.
    const QList<SmartRenameRow> before = m_store.smart().smartRenameRows;
    const RenamePlan plan = SmartRename::renamePlan(before);
    m_store.renamer().applyRenames(plan);
    QHash<QUuid, QString> names;
    for (const FileItem& item : m_store.items())
        if (plan.contains(item.id))
            names.insert(item.id, item.name);
    QHash<QUuid, SmartRenameRow> kept = SmartRename::rowsByFile(before);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const QString planned = plan.value(it.key());
        const auto now = names.constFind(it.key());
        const bool skipped = now != names.cend() && *now != planned;
        it->skippedName = skipped ? std::optional(planned) : std::nullopt;
    }
    m_store.smartRun().useLoadedFilesKeeping(kept);
}

QList<SmartRenameRow> SmartRenameHandOff::deliverable(const QList<SmartRenameRow>& rows, qsizetype& leftOut)
{
    QList<SmartRenameRow> out;
    leftOut = 0;
    for (const SmartRenameRow& row : rows) {
        if (SmartRename::wasSkipped(row))
            ++leftOut;
        else
            out << row;
    }
    return out;
}

QString SmartRenameHandOff::leftOutOfEmailStatus(qsizetype n)
{
    return L(QStringLiteral("%1 file(s) left out of the e-mail: Apply Rename did not rename them.").arg(n),
             QStringLiteral("%1 个文件未写入邮件:「应用重命名」没有重命名它们。").arg(n));
}

void SmartRenameHandOff::generateEmail()
{
    qsizetype leftOut = 0;
    QList<EmailFileContext> contexts;
    for (const SmartRenameRow& row : deliverable(m_store.smart().smartRenameRows, leftOut))
        contexts << SmartRename::emailContext(row);
    if (leftOut > 0)
        m_store.sayStatus([leftOut] { return leftOutOfEmailStatus(leftOut); });
    if (!contexts.isEmpty() || leftOut == 0)
        handOver(std::move(contexts));
}

void SmartRenameHandOff::generateEmailForRow(const QUuid& rowId)
{
    for (const SmartRenameRow& row : m_store.smart().smartRenameRows) {
        if (row.id != rowId)
            continue;
        if (SmartRename::wasSkipped(row))
            return m_store.sayStatus([] { return leftOutOfEmailStatus(1); });
        return handOver({SmartRename::emailContext(row)});
    }
}

QString SmartRenameHandOff::allResultsText()
{
    qsizetype leftOut = 0;
    const QString text = SmartRename::joinedResults(deliverable(m_store.smart().smartRenameRows, leftOut));
    if (leftOut > 0)
        m_store.sayStatus([leftOut] {
            return L(QStringLiteral("%1 name(s) left out: Apply Rename did not rename their files.").arg(leftOut),
                     QStringLiteral("%1 个名字没有复制:「应用重命名」没有重命名这些文件。").arg(leftOut));
        });
    return text;
}

void SmartRenameHandOff::handOver(QList<EmailFileContext> contexts)
{
    m_store.setPendingEmailContexts(std::move(contexts));
    m_store.setActiveTab(kEmailTab);
}
