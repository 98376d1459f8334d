// Reordering, clearing and removing rows, and where Undo goes.
#include "files/list_operations.h"

#include "files/history.h"
#include "files/scoped_access.h"
#include "platform/lang.h"
#include "platform/natural_sort.h"

#include <QFileInfo>
#include <algorithm>

// Builds the new list by taking rows at the indices naturalOrder returns for the names, so each
// row keeps all its fields and only its position changes.
void ListOperations::sortByName()
{
    const QList<FileItem>& items = m_files.items();
    QStringList names;
    names.reserve(items.size());
    for (const FileItem& i : items)
        names << i.name;
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (int at : naturalOrder(names))
        sorted << items[at];
    m_files.setItems(std::move(sorted));
}

bool ListOperations::modifiedDateAscending(const FileItem& a, const FileItem& b, const QHash<QUuid, QDateTime>& dates)
{
    return dates.value(a.id) < dates.value(b.id);
}

void ListOperations::sortByDateModified()
{
    // An unreadable date sorts as the distant past: before every real date.
    const QDateTime distantPast = QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC);
    QHash<QUuid, QDateTime> dates;
    for (const FileItem& i : m_files.items()) {
        const QDateTime d = QFileInfo(i.url).fileTime(QFileDevice::FileModificationTime);
        dates.insert(i.id, d.isValid() ? d : distantPast);
    }
    QList<FileItem> sorted = m_files.items();
    // A stable sort keeps rows with equal dates in their current order; for example, two
    // unreadable files both get distantPast and stay in the order they had.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const FileItem& a, const FileItem& b) { return modifiedDateAscending(a, b, dates); });
    m_files.setItems(std::move(sorted));
}

void ListOperations::reverseOrder()
{
    QList<FileItem> reversed = m_files.items();
    std::reverse(reversed.begin(), reversed.end());
    m_files.setItems(std::move(reversed));
}

void ListOperations::moveItems(const QList<int>& sourceOffsets, int destination)
{
    const QList<FileItem>& items = m_files.items();
    QSet<int> moving(sourceOffsets.begin(), sourceOffsets.end());
    QList<FileItem> moved, before, after;
    // Offsets count positions in the old list, and moving rows go into neither part. For example,
    // rows A B C D E with offsets {1,3} and destination 3 give moved B D, before A C, after E, and
    // so A C B D E.
    for (int i = 0; i < items.size(); ++i) {
        if (moving.contains(i))
            moved << items[i];
        else if (i < destination)
            before << items[i];
        else
            after << items[i];
    }
    // When no offset names a row, the list is not reassigned.
    if (moved.isEmpty())
        return;
    m_files.setItems(before + moved + after);
}

void ListOperations::setUseAI(const QUuid& id, bool on)
{
    m_files.editItems([&](QList<FileItem>& list) {
        // Only the first row with the id is changed.
        for (FileItem& item : list) {
            if (item.id == id) {
                item.useAI = on;
                break;
            }
        }
    });
}

void ListOperations::clearFiles()
{
    m_files.setItems({});
    // The backup is emptied along with the list, so nothing removed here can come back from it.
    m_files.editFileBackup([](QList<FileItem>& backup) { backup.clear(); });
    m_access.stopScopedAccess();
    m_status.sayStatus([] { return L("Cleared.", "已清空。"); });
}

void ListOperations::removeItem(const QUuid& id)
{
    QList<FileItem> kept = m_files.items();
    kept.removeIf([&](const FileItem& i) { return i.id == id; });
    m_files.setItems(std::move(kept));
}

void ListOperations::removeItems(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // Folder paths are gathered before the rows are dropped, because afterwards their urls are
    // gone.
    QSet<QString> folders;
    for (const FileItem& i : m_files.items())
        if (i.isDir && ids.contains(i.id))
            folders.insert(PathText::standardized(i.url));
    QList<FileItem> kept = m_files.items();
    kept.removeIf([&](const FileItem& i) { return ids.contains(i.id); });
    m_files.setItems(std::move(kept));
    if (!folders.isEmpty())
        m_files.editFileBackup([&](QList<FileItem>& backup) {
            // Drops backup entries whose parent is exactly a removed folder.
            backup.removeIf([&](const FileItem& i) { return folders.contains(PathText::parent(i.url)); });
        });
    // The count is the number of ids asked for, not the number of rows actually removed.
    m_status.sayStatus([n = ids.size()] { return L("Removed %1 item(s).", "已移除 %1 项。").arg(n); });
}

bool ListOperations::undoInFocusedTextView(bool redo)
{
    // Without a router, nothing goes to a text field.
    return m_textUndo && m_textUndo->undoInFocusedTextView(redo);
}

void ListOperations::undoFromButton()
{
    // Falls back to the newest rename batch only when no text field took the undo.
    if (!undoInFocusedTextView(false))
        m_history.undoLast();
}
