/*
 * Exposes the Store's files as a flat list model, either whole or narrowed to the store indices in
 * m_rows by a text filter and a "changed only" switch. New names come from the Store's preview and
 * are cached per store index in m_newNames. While m_painting is set, each paint round has a time
 * budget: once it is spent, rows fall back to the previous round's name or the old name, and a
 * zero-delay timer starts a new round and emits namesFilled so the view paints again. Drags carry
 * store indices, and a drop only emits moveRequested; the Store does the move. namesChanged and
 * listChanged are how callers report new names or a new list.
 */
#include "batch_list_model.h"

#include "common/file_icon_cache.h"
#include "platform/lang.h"
#include "preview/name_preview.h"
#include "root/store.h"

#include <QMimeData>
#include <QTimer>
#include <numeric>

BatchListModel::BatchListModel(Store& store, const QSet<QUuid>& selection, QObject* parent)
    : QAbstractListModel(parent), m_store(store), m_selection(selection)
{}

int BatchListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Filtered, the rows are the kept store indices in m_rows; unfiltered, every Store item is one
    // row.
    return m_filtered ? int(m_rows.size()) : int(m_store.items().size());
}

QString BatchListModel::newNameAt(int index) const
{
    // A cache hit skips the preview, which is the costly call that the paint budget in shownNameAt
    // limits.
    auto it = m_newNames.constFind(index);
    if (it != m_newNames.constEnd())
        return *it;
    // The preview is given the item's store index and the selection, so a name can depend on the
    // item's place and on what is selected.
    const QString name = m_store.preview().newName(m_store.items().at(index), index, m_selection);
    m_newNames.insert(index, name);
    return name;
}

QString BatchListModel::shownNameAt(int index) const
{
    const auto it = m_newNames.constFind(index);
    if (it != m_newNames.constEnd())
        return *it;
    // The budget applies only while painting and with a running round timer. At least one name
    // must already have been computed this round, so each round makes progress: with a budget of 5
    // ms and 40 uncached rows, the first name is always computed and later ones stop once 5 ms
    // have passed.
    if (m_painting && m_round.isValid() && m_namesThisRound > 0 && m_round.nsecsElapsed() > m_budgetNs) {
        // Only one catch-up timer is queued, however many rows fall back in the same paint.
        if (!m_roundPending) {
            m_roundPending = true;
            // The method is const, but the deferred reset must change the round state and emit
            // from the object.
            auto* self = const_cast<BatchListModel*>(this);
            // The zero-delay timer runs after the current paint returns: it opens a fresh round
            // with a zero count and a restarted clock, and namesFilled makes the view repaint.
            QTimer::singleShot(0, self, [self] {
                self->m_roundPending = false;
                self->m_namesThisRound = 0;
                self->m_round.restart();
                emit self->namesFilled();
            });
        }
        // The previous round's name at the same store index stands in until the real one is
        // computed; with none, the row shows its old name.
        const auto previous = m_previousNames.constFind(index);
        return previous != m_previousNames.constEnd() ? *previous : m_store.items().at(index).name;
    }
    // Only names computed past the cache count toward the round, which is what allows the budget
    // check above.
    ++m_namesThisRound;
    return newNameAt(index);
}

QString BatchListModel::toolTip(int index) const
{
    const FileItem& item = m_store.items().at(index);
    QString tip = item.name + "\n→ " + shownNameAt(index);
    auto reason = m_conflicts.constFind(item.id);
    if (reason != m_conflicts.constEnd())
        tip += QStringLiteral("\n\u26A0\uFE0E ") + L("Will be skipped: ", "将被跳过：") + *reason;
    return tip;
}

QStringList BatchListModel::paintedControlNames(const QUuid& id) const
{
    // The row's warning sign and remove button are painted, so they are named here for screen readers.
    QStringList names;
    // Only a row with a conflict reason has a warning sign to name.
    if (m_conflicts.contains(id))
        names << L("Won't be renamed", "不会被重命名");
    names << L("Remove from list", "从列表移除");
    return names;
}

QVariant BatchListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index maps to -1, and any index outside the Store's items yields an empty
    // QVariant for every role.
    const int i = index.isValid() ? storeIndex(index.row()) : -1;
    if (i < 0 || i >= m_store.items().size())
        return {};
    const FileItem& item = m_store.items().at(i);
    switch (role) {
    case Qt::DisplayRole:
    // The display text and the new-name role both go through the budgeted lookup, so a painted row
    // may briefly show its earlier name.
    case NewNameRole: return shownNameAt(i);
    case StoreIndexRole: return i;
    case ItemIdRole: return item.id;
    case OldNameRole: return item.name;
    case ConflictRole: return m_conflicts.value(item.id);
    // The AI checkbox shows only when AI naming is on in the sections and this item has a
    // non-empty AI name.
    case ShowAIRole: return m_store.sections().useAIName && item.aiName && !item.aiName->isEmpty();
    case UseAIRole: return item.useAI;
    case Qt::ToolTipRole: return toolTip(i);
    // One name per line, in painting order: the warning sign first when present, then the remove
    // button.
    case Qt::AccessibleDescriptionRole: return paintedControlNames(item.id).join('\n');
    case Qt::DecorationRole: return FileIconCache::icon(item.url, item.isDir);
    default: return {};
    }
}

Qt::ItemFlags BatchListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;  // drops land between rows, never on one
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// Rows are turned into store indices and sorted, so a drag of rows 7, 2 and 5 in any selection
// order carries "2,5,7" as Latin-1 text.
QMimeData* BatchListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        rows << storeIndex(i.row());
    std::sort(rows.begin(), rows.end());
    QStringList text;
    for (int r : rows)
        text << QString::number(r);
    auto* mime = new QMimeData;
    mime->setData(kRowsMime, text.join(',').toLatin1());
    return mime;
}

bool BatchListModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    // Offsets of a filtered list are no places in the whole list.
    if (isFiltering() || !data || !data->hasFormat(kRowsMime))
        return false;
    // Empty pieces are skipped; a piece that is not a number parses as 0.
    QList<int> offsets;
    for (const QByteArray& part : data->data(kRowsMime).split(','))
        if (!part.isEmpty())
            offsets << part.toInt();
    // A negative row means the drop was not between rows: it then goes to the parent's row, or
    // past the last item when the parent is invalid.
    int destination = row;
    if (destination < 0)
        destination = parent.isValid() ? parent.row() : int(m_store.items().size());
    emit moveRequested(offsets, destination);
    // The move happens through the Store; the view must not remove anything itself.
    return false;
}

QModelIndex BatchListModel::indexOfId(const QUuid& id) const
{
    // The id-to-row map is built lazily on the first lookup after rebuildRows cleared it. With
    // zero rows it stays empty and is rebuilt, empty, on each call.
    if (m_rowOfId.isEmpty()) {
        auto& map = const_cast<QHash<QUuid, int>&>(m_rowOfId);
        const int rows = rowCount();
        map.reserve(rows);
        for (int r = 0; r < rows; ++r)
            map.insert(m_store.items().at(storeIndex(r)).id, r);
    }
    auto it = m_rowOfId.constFind(id);
    // An id that is not among the shown rows, such as one hidden by the filter, gives an invalid
    // index.
    return it == m_rowOfId.constEnd() ? QModelIndex() : index(*it);
}

QList<int> BatchListModel::visibleIndices() const
{
    // Filtered, the shown store indices in order; otherwise 0 to n-1, so three items give [0, 1,
    // 2].
    if (m_filtered)
        return m_rows;
    QList<int> all(m_store.items().size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

bool BatchListModel::isFiltering() const
{
    return !m_filterText.isEmpty() || m_changedOnly;
}

// Deciding "changed only" or matching the new name needs that name, so filtering computes and
// caches the new name of every item it tests.
bool BatchListModel::keep(int index) const
{
    if (m_filterText.isEmpty() && !m_changedOnly)
        return true;
    const FileItem& item = m_store.items().at(index);
    const QString newName = newNameAt(index);
    if (m_changedOnly && newName == item.name)
        return false;
    if (m_filterText.isEmpty())
        return true;
    // The text matches case-insensitively in either the old or the new name, so "IMG" keeps
    // "img_01.jpg" as well as a file renamed to "IMG_01.jpg".
    return item.name.contains(m_filterText, Qt::CaseInsensitive) || newName.contains(m_filterText, Qt::CaseInsensitive);
}

void BatchListModel::rebuildRows()
{
    // Rows are about to change, so the id-to-row map is dropped and rebuilt on the next lookup.
    m_rowOfId.clear();
    m_rows.clear();
    m_filtered = isFiltering();
    if (!m_filtered)
        return;
    const int n = int(m_store.items().size());
    for (int i = 0; i < n; ++i)
        if (keep(i))
            m_rows << i;
}

void BatchListModel::setFilter(const QString& text, bool changedOnly)
{
    // Unchanged settings return early, so the view keeps its rows and selection without a reset.
    if (text == m_filterText && changedOnly == m_changedOnly)
        return;
    beginResetModel();
    m_filterText = text;
    m_changedOnly = changedOnly;
    rebuildRows();
    endResetModel();
}

void BatchListModel::setConflicts(QHash<QUuid, QString> conflicts)
{
    // No signal or repaint here; the caller repaints the rows afterwards.
    m_conflicts = std::move(conflicts);
}

bool BatchListModel::namesChanged()
{
    if (!m_newNames.isEmpty())
        m_previousNames = std::move(m_newNames);
    m_newNames.clear();
    m_namesThisRound = 0;
    m_round.start();
    // Without a filter the rows stay the same and a repaint is enough, so false is returned. With
    // one, new names can change which rows pass, so the model is reset and true tells the caller
    // to put the selection back.
    if (!isFiltering())
        return false;
    listChanged();
    return true;
}

void BatchListModel::listChanged()
{
    beginResetModel();
    m_newNames.clear();
    m_previousNames.clear();  // places may have moved
    // An invalid round turns the paint budget off until namesChanged starts a round again, so
    // every shown name is computed in full.
    m_round.invalidate();
    rebuildRows();
    endResetModel();
}
