// Open, preview, reveal, copy paths and remove rows.
#include "bin_row_actions.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"

#include "files/list_operations.h"
#include "model/status_line.h"
#include "platform/lang.h"

// Walks the table rather than the id set, so paths come out in row order, and an id that matches
// no row adds nothing.
QStringList BinRowActions::selectedURLs(const QSet<QUuid>& ids) const
{
    QStringList paths;
    for (const BinRow& row : m_bin.rows())
        if (row.url && ids.contains(row.id))
            paths.append(*row.url);
    return paths;
}

void BinRowActions::openFiles(const QSet<QUuid>& ids)
{
    BinDesk* desk = m_bin.desk();
    // Without a desk nothing opens and no question is asked.
    if (!desk)
        return;
    const QStringList paths = selectedURLs(ids);
    // With kOpenWithoutAsking at 10, ten files open straight away while eleven bring the question
    // first.
    if (paths.size() > kOpenWithoutAsking && !confirmOpening(*desk, int(paths.size())))
        return;
    for (const QString& path : paths)
        desk->openFile(path);
}

// Every file opens a window of its own application: a slip over a large selection would flood
// the desktop.
bool BinRowActions::confirmOpening(BinDesk& desk, int count)
{
    const QString n = QString::number(count);
    return desk.confirm(L(QStringLiteral("Open %1 files?").arg(n), QString::fromUtf8("要打开 %1 个文件吗？").arg(n)),
                        L(QStringLiteral("Each file opens in its own application window."),
                          QString::fromUtf8("每个文件都会在各自的应用程序窗口中打开。")),
                        L("Open", "打开"), L("Cancel", "取消"));
}

void BinRowActions::quickLookRows(const QSet<QUuid>& ids)
{
    BinDesk* desk = m_bin.desk();
    if (!desk)
        return;
    QStringList paths;
    // An empty selection previews every row that has a file, in table order.
    if (ids.isEmpty()) {
        for (const BinRow& row : m_bin.rows())
            if (row.url)
                paths.append(*row.url);
    } else {
        paths = selectedURLs(ids);
    }
    desk->preview(paths);
}

void BinRowActions::revealInFinder(const QSet<QUuid>& ids)
{
    const QStringList paths = selectedURLs(ids);
    // Nothing is revealed when none of the chosen rows has a file.
    if (BinDesk* desk = m_bin.desk(); desk && !paths.isEmpty())
        desk->reveal(paths);
}

void BinRowActions::copyPaths(const QSet<QUuid>& ids)
{
    QStringList paths;
    for (const BinRow& row : m_bin.rows()) {
        if (!ids.contains(row.id))
            continue;
        // An offline row falls back on its "custom:Source Path" cell, so it can still give a path;
        // rows whose text is empty are skipped.
        const QString path = row.url ? *row.url : row.value(QStringLiteral("custom:Source Path"));
        if (!path.isEmpty())
            paths.append(path);
    }
    // When no chosen row gives a path, the clipboard is left alone and no status is shown.
    if (paths.isEmpty())
        return;
    if (BinDesk* desk = m_bin.desk())
        desk->setClipboardText(paths.join(u'\n'));
    m_status.sayStatus(
        [n = QString::number(paths.size())] { return L("Copied ", "已复制 ") + n + L(" path(s).", " 个路径。"); });
}

void BinRowActions::removeRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The ids of rows with a file are gathered before the rows are replaced, since the removed
    // rows cannot be looked up afterwards.
    QSet<QUuid> online;
    for (const BinRow& row : m_bin.rows())
        if (row.url && ids.contains(row.id))
            online.insert(row.id);
    // The rows go first, so the list change finds nothing left to sync.
    QList<BinRow> rows = m_bin.rows();
    rows.removeIf([&ids](const BinRow& r) { return ids.contains(r.id); });
    m_bin.setRows(std::move(rows));
    // The selection drops the removed ids, so it never names a row that is gone.
    m_bin.setSelection(QSet<QUuid>(m_bin.selection()).subtract(ids));
    // Offline rows have no list item, so only ids of rows with a file are passed on.
    if (!online.isEmpty())
        m_list.removeItems(online);
}
