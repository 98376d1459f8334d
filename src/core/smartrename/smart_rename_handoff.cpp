#include "smartrename/smart_rename_handoff.h"

#include "files/renamer.h"
#include "model/rule_engine.h"
#include "model/store.h"
#include "smartrename/smart_rename_run.h"

namespace {
constexpr int kEmailTab = 4;
}  // namespace

namespace SmartRename {

RenamePlan renamePlan(const QList<SmartRenameRow>& rows)
{
    RenamePlan plan;
    for (const SmartRenameRow& row : rows) {
        if (!row.sourceItem)
            continue;
        const FileItem& item = *row.sourceItem;
        QString name = row.corrected.trimmed();
        // Whether the name was shown with its extension depends on the box when the row was
        // built, not now: the ending is cut off whatever the box says, so no file gets it twice.
        const QString shownExt = u'.' + item.ext;
        if (!item.ext.isEmpty() && name.endsWith(shownExt, Qt::CaseInsensitive))
            name.chop(shownExt.size());
        const QString ext = row.variantExt ? cleanExtensionText(*row.variantExt) : item.ext;
        plan.insert(item.id, ext.isEmpty() ? name : name + u'.' + ext);
    }
    return plan;
}

EmailFileContext emailContext(const SmartRenameRow& row)
{
    EmailFileContext c{row.original, row.corrected, row.code, row.spotName, row.cutType, row.timing, row.version};
    if (row.sourceItem)
        c.path = row.sourceItem->url;
    return c;
}

}  // namespace SmartRename

void SmartRenameHandOff::applyRename()
{
    // The rows as they were: the names before the rename, which the Store's rows no longer hold
    // once they have followed the moves.
    const QList<SmartRenameRow> before = m_store.smart().smartRenameRows;
    m_store.renamer().applyRenames(SmartRename::renamePlan(before));
    m_store.smartRun().useLoadedFilesKeeping(SmartRename::rowsByFile(before));
}

void SmartRenameHandOff::generateEmail()
{
    QList<EmailFileContext> contexts;
    for (const SmartRenameRow& row : m_store.smart().smartRenameRows)
        contexts << SmartRename::emailContext(row);
    handOver(std::move(contexts));
}

void SmartRenameHandOff::generateEmailForRow(const QUuid& rowId)
{
    for (const SmartRenameRow& row : m_store.smart().smartRenameRows)
        if (row.id == rowId)
            return handOver({SmartRename::emailContext(row)});
}

void SmartRenameHandOff::handOver(QList<EmailFileContext> contexts)
{
    m_store.setPendingEmailContexts(std::move(contexts));
    m_store.setActiveTab(kEmailTab);
}
