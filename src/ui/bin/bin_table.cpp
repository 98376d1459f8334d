/*
 * Shows the bin controller's rows in a QTableView through BinTableModel and BinCellDelegate, and
 * keeps the view and the controller in step in both directions. Column order, visibility and width
 * are read from the controller's column customization and written back to it, and m_applying stops
 * the header from saving while it is being laid out. Selection passes between the selection model
 * and the controller, and m_syncingSelection stops each side from echoing the other. An opening
 * cell editor reports its cell to the controller. Keys typed in an editor go to
 * QuickEdit::handleKey, whose outcome may commit a value and move the editor through moveFocus,
 * with m_navigating set during the move.
 */
#include "bin_table.h"

#include "bin/bin_columns.h"
#include "bin/bin_controller.h"
#include "bin/bin_row_actions.h"
#include "bin_cell_delegate.h"
#include "bin_table_model.h"
#include "common/lang_binder.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <numeric>
#include <utility>

namespace {
// Returns seconds since the first call, read from one function-local timer that starts on that
// call. It is the default Clock that quick edit takes its times from.
double monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Gives the starting pixel width of a column that has no saved width. applyCustomization uses it,
// and so does saveCustomization for a section whose size reads as zero. Any key not listed here,
// such as a field column, gets 150.
int defaultWidth(const QString& key)
{
    if (key == QLatin1String("name"))
        return 220;
    if (key == QLatin1String("kind"))
        return 56;
    if (key == QLatin1String("info"))
        return 170;
    if (key == QLatin1String("date"))
        return 150;
    if (key == QLatin1String("ext"))
        return 60;
    return 150;
}

// Maps a Qt key code to the keys quick edit tells apart. Backtab folds into Tab because
// quickEditKey passes the direction separately as shift, and Enter counts as Return.
QuickEdit::Key quickKey(int key)
{
    switch (key) {
    case Qt::Key_Left: return QuickEdit::Key::Left;
    case Qt::Key_Right: return QuickEdit::Key::Right;
    case Qt::Key_Up: return QuickEdit::Key::Up;
    case Qt::Key_Down: return QuickEdit::Key::Down;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QuickEdit::Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return QuickEdit::Key::Return;
    default: return QuickEdit::Key::Other;
    }
}
}  // namespace

BinTable::BinTable(Store& store, BinController& bin, QWidget* parent)
    : QTableView(parent), m_store(store), m_bin(bin), m_model(new BinTableModel(store, bin, this)),
      m_delegate(new BinCellDelegate(this)), m_clock(monotonicSeconds)
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on a cell that is already selected, the platform edit key or any typing opens the
    // editor, so a first click only selects the row.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height: the font height plus 10 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no sort indicator until a header click sorts the rows.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setMinimumSectionSize(40);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, this, &BinTable::headerClicked);
    // Moving or resizing a section saves the whole layout at once. saveCustomization ignores these
    // signals while applyCustomization is moving and resizing sections.
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveCustomization(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { saveCustomization(); });
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        // The menu is built new for each request and deletes itself when it closes.
        QMenu* menu = headerMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header->mapToGlobal(pos));
    });

    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = indexAt(pos);
        // A right click on empty viewport space below the last row opens no menu.
        if (!index.isValid())
            return;
        // idsForRow decides whether the menu acts on the whole selection or on this row alone.
        QMenu* menu = rowMenu(idsForRow(index.row()), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(pos));
    });
    // The clicked row's file alone: a double click is no way to open a whole selection.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QUuid id = index.data(BinTableModel::RowIdRole).toUuid();
        if (!id.isNull())
            m_bin.rowActions().openFiles({id});
    });

    // The delegate passes each key press in an editor to quick edit. A true return consumes the
    // key, and false leaves it to the line edit.
    m_delegate->setKeyHandler(
        [this](QLineEdit*, QKeyEvent* event, const QModelIndex& index) { return quickEditKey(event, index); });
    // Records the opened cell as the focused cell key and takes the controller's snapshot of it,
    // which closeEditor can restore on Escape. startCol changes only when the user opened the
    // editor, not when quick edit moved it, so Return can go back to the column the row started
    // in.
    m_delegate->setEditorOpened([this](const QModelIndex& index) {
        const QString key = index.data(BinTableModel::ColumnKeyRole).toString();
        const QUuid id = index.data(BinTableModel::RowIdRole).toUuid();
        m_quickEdit.focusedCellKey = QuickEdit::cellFocusKey(id, key);
        m_cellEdit = m_bin.beginCellEdit(id, key);
        if (!m_navigating)
            m_quickEdit.startCol = key;
    });

    // New columns (a tool adds its column) close the open editor; the keys stay with the table.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Focus is checked before the reset because the reset destroys the open editor.
        const QWidget* editor = cellEditor();
        m_editorHadFocus = editor && editor->hasFocus();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, the layout is applied to the new columns and the rows are reselected from
        // the controller. The snapshot is dropped because its editor is gone, and focus returns to
        // the table if the editor had it. std::exchange clears the flag at the same time.
        applyCustomization();
        selectFromBin();
        m_cellEdit.reset();
        if (std::exchange(m_editorHadFocus, false))
            setFocus();
    });
    connect(m_model, &BinTableModel::columnsReset, this, &BinTable::applyCustomization);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &BinTable::selectionToBin);
    // The tools and the row actions select rows too (duplicates found, rows removed).
    connect(&m_bin, &BinController::selectionChanged, this, [this] {
        // m_syncingSelection is set while selectionToBin writes to the controller, so the
        // controller's own selectionChanged does not redo the view's selection.
        if (!m_syncingSelection)
            selectFromBin();
    });
    applyCustomization();
    selectFromBin();
}

// ---- column layout ----

void BinTable::applyCustomization()
{
    // While m_applying is set, saveCustomization ignores the sectionMoved and sectionResized
    // signals that moveSection and resizeSection emit below.
    m_applying = true;
    QHeaderView* header = horizontalHeader();
    const QJsonObject custom = m_bin.columnCustomization();
    const QStringList& keys = m_model->columnKeys();
    // Columns the customization orders come first in its order; the others keep table order.
    QList<int> logical(keys.size());
    std::iota(logical.begin(), logical.end(), 0);
    std::stable_sort(logical.begin(), logical.end(), [&](int a, int b) {
        const QJsonValue oa = custom.value(keys[a]).toObject().value("order");
        const QJsonValue ob = custom.value(keys[b]).toObject().value("order");
        // A column with no saved order ranks after every saved order: keys.size() plus its index.
        // For example, with 6 keys an unordered column at index 4 ranks 10, behind any saved order
        // from 0 to 5. stable_sort keeps ties in table order.
        const int ra = oa.isDouble() ? oa.toInt() : int(keys.size()) + a;
        const int rb = ob.isDouble() ? ob.toInt() : int(keys.size()) + b;
        return ra < rb;
    });
    // Fills the visual slots from left to right. Each slot before the current one already holds
    // its final section, so a move never disturbs a slot that has been settled.
    for (int visual = 0; visual < logical.size(); ++visual) {
        const int from = header->visualIndex(logical[visual]);
        if (from != visual)
            header->moveSection(from, visual);
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QJsonObject entry = custom.value(keys[i]).toObject();
        const QJsonValue visible = entry.value("visible");
        // A saved visible flag wins. Without one, the column falls back to the default hidden
        // list.
        const bool hidden = visible.isBool() ? !visible.toBool() : BinColumns::hiddenByDefault().contains(keys[i]);
        header->setSectionHidden(i, hidden);
        const QJsonValue width = entry.value("width");
        header->resizeSection(i, width.isDouble() ? width.toInt() : defaultWidth(keys[i]));
        // Only the kind column has a fixed width; the user can resize every other column.
        header->setSectionResizeMode(i,
                                     keys[i] == QLatin1String("kind") ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // The sort indicator comes back only if the first sort key's column still exists in the model;
    // otherwise no indicator is shown.
    if (!m_sortKeys.isEmpty() && m_model->columnOf(m_sortKeys.first().column) >= 0)
        header->setSortIndicator(m_model->columnOf(m_sortKeys.first().column),
                                 m_sortKeys.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
    m_tableID = m_bin.tableID();
    m_applying = false;
}

void BinTable::saveCustomization()
{
    if (m_applying)
        return;
    QHeaderView* header = horizontalHeader();
    // Starts from the stored customization so that entries for keys not in the table now are kept.
    QJsonObject custom = m_bin.columnCustomization();
    const QStringList& keys = m_model->columnKeys();
    for (int i = 0; i < keys.size(); ++i) {
        QJsonObject entry;
        entry.insert("visible", !header->isSectionHidden(i));
        entry.insert("order", header->visualIndex(i));
        // A hidden section reports size 0, so the default width is stored instead and the column
        // comes back at a usable width.
        entry.insert("width", header->sectionSize(i) > 0 ? header->sectionSize(i) : defaultWidth(keys[i]));
        custom.insert(keys[i], entry);
    }
    m_bin.setColumnCustomization(custom);
}

QMenu* BinTable::headerMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QHeaderView* header = horizontalHeader();
    // Adds one checkable entry per column in on-screen order. Each entry captures the logical
    // index it had when the menu was built, and toggling it shows or hides that section and saves.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        QAction* action = menu->addAction(literalAmpersands(m_model->headerData(logical, Qt::Horizontal).toString()));
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(logical));
        connect(action, &QAction::toggled, this, [this, header, logical](bool on) {
            header->setSectionHidden(logical, !on);
            saveCustomization();
        });
    }
    return menu;
}

// ---- sorting ----

void BinTable::headerClicked(int section)
{
    const QString key = m_model->columnKey(section);
    // An empty key means the section has no column in the model, so the click does nothing.
    if (key.isEmpty())
        return;
    bool ascending = true;
    // Clicking the column that is already first in the sort order flips its direction; any other
    // column starts ascending.
    if (!m_sortKeys.isEmpty() && m_sortKeys.first().column == key)
        ascending = !m_sortKeys.first().ascending;
    sortByColumn(key, ascending);
}

void BinTable::sortByColumn(const QString& key, bool ascending)
{
    // Removes any earlier key for this column and puts the new one first, so the older keys stay
    // on as tiebreakers. For example, [date↑, name↑] becomes [name↑, date↑] when name is sorted
    // ascending, and [name↓, date↑] when it is sorted again.
    m_sortKeys.removeIf([&key](const BinSortKey& k) { return k.column == key; });
    m_sortKeys.prepend({key, ascending});
    m_bin.sortRows(m_sortKeys);
    horizontalHeader()->setSortIndicator(m_model->columnOf(key), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- selection ----

void BinTable::selectFromBin()
{
    // The flag makes selectionToBin ignore the selectionChanged that the select call below emits.
    m_syncingSelection = true;
    QItemSelection selection;
    const QSet<QUuid>& ids = m_bin.selection();
    const QList<BinRow>& rows = m_bin.rows();
    const int last = m_model->columnCount() - 1;
    // Joins each run of consecutive selected rows into one range that spans all columns. For
    // example, selected rows 2, 3, 4 and 7 give the ranges 2–4 and 7–7. An empty id set skips the
    // loop, so the view is cleared.
    for (int i = 0; !ids.isEmpty() && i < m_model->rowCount(); ++i) {
        if (!ids.contains(rows[i].id))
            continue;
        int j = i;
        while (j + 1 < m_model->rowCount() && ids.contains(rows[j + 1].id))
            ++j;
        selection.select(m_model->index(i, 0), m_model->index(j, last));
        i = j;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void BinTable::selectionToBin()
{
    if (m_syncingSelection)
        return;
    QSet<QUuid> ids;
    // Under SelectRows, every selected row is reported once through its column-0 index.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        ids.insert(index.data(BinTableModel::RowIdRole).toUuid());
    // The flag keeps the controller's selectionChanged from calling selectFromBin back on this
    // change.
    m_syncingSelection = true;
    m_bin.setSelection(ids);
    m_syncingSelection = false;
}

QSet<QUuid> BinTable::idsForRow(int row) const
{
    const QUuid id = m_model->index(row, 0).data(BinTableModel::RowIdRole).toUuid();
    // A row with no id, such as one out of range, gives an empty set.
    if (id.isNull())
        return {};
    return m_bin.selection().contains(id) ? m_bin.selection() : QSet<QUuid>{id};
}

QMenu* BinTable::rowMenu(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Each action captures the id set as it was when the menu was built.
    menu->addAction(L("Open", "打开"), this, [this, ids] { m_bin.rowActions().openFiles(ids); });
    menu->addAction(L("Quick Look", "快速查看"), this, [this, ids] { m_bin.rowActions().quickLookRows(ids); });
    menu->addAction(L("Show in File Manager", "在文件管理器中显示"), this,
                    [this, ids] { m_bin.rowActions().revealInFinder(ids); });
    menu->addAction(L("Copy Path", "复制路径"), this, [this, ids] { m_bin.rowActions().copyPaths(ids); });
    menu->addSeparator();
    menu->addAction(L("Remove from list", "从列表移除"), this, [this, ids] { m_bin.rowActions().removeRows(ids); });
    return menu;
}

// ---- keys and mouse ----

void BinTable::keyPressEvent(QKeyEvent* event)
{
    if (!isEditingCell()) {
        // Space with no modifiers previews the whole selection, but only while no cell is being
        // edited. During an edit, the key goes on to QTableView.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            m_bin.rowActions().quickLookRows(m_bin.selection());
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void BinTable::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the row menu and leaves the selection as it is.
    if (event->button() == Qt::RightButton) {
        // The press is accepted here and not passed on, so the selection stays; the context-menu
        // request arrives as a separate signal.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void BinTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // When quick edit closes an editor to move it, the focused cell key is kept because moveFocus
    // sets it next.
    if (!m_navigating)
        m_quickEdit.focusedCellKey.reset();
    // The editor commits as it is typed in: Escape (the delegate's revert) takes that back.
    if (const auto edit = std::exchange(m_cellEdit, std::nullopt);
        edit && hint == QAbstractItemDelegate::RevertModelCache)
        m_bin.cancelCellEdit(*edit);
    QTableView::closeEditor(editor, hint);
}

QWidget* BinTable::cellEditor() const
{
    const QModelIndex current = currentIndex();
    // Only an editor at the current index is found; it returns null when there is no current cell
    // or no editor there.
    return current.isValid() ? indexWidget(current) : nullptr;
}

bool BinTable::focusCell(const QUuid& id, const QString& column)
{
    const QModelIndex index = m_model->indexOf(id, column);
    // Refuses a missing row or column, a cell that is not editable (checkboxes and read-only
    // cells) and a hidden column.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)
        || horizontalHeader()->isSectionHidden(index.column()))
        return false;
    setCurrentIndex(index);
    // AllEditTriggers opens the editor whatever the view's own triggers are. The result says
    // whether an editor opened.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool BinTable::quickEditKey(QKeyEvent* event, const QModelIndex& index)
{
    const QUuid id = index.data(BinTableModel::RowIdRole).toUuid();
    const QString column = index.data(BinTableModel::ColumnKeyRole).toString();
    QStringList fieldIds;
    for (const auto& col : m_bin.fieldColumns())
        fieldIds.append(col.id);
    // Quick edit is given the field column ids and the checkbox columns from the store's meta.
    const QuickEdit::Columns columns{fieldIds, m_store.meta().binCheckboxCols};
    const bool shift = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    // The key is kept from before the call so that a move can be detected afterwards.
    const std::optional<QString> before = m_quickEdit.focusedCellKey;
    // The time comes from m_clock, which setClock can replace.
    const QuickEdit::Outcome out = QuickEdit::handleKey(m_quickEdit, quickKey(event->key()), shift, m_clock(),
                                                        m_store.prefs().quickEditMode, m_bin.rows(), id, column,
                                                        columns);
    // An unhandled key is left to the line edit as ordinary typing.
    if (!out.handled)
        return false;
    if (out.commit) {
        m_bin.commitFieldEdit(out.commit->text, out.commit->rowId, out.commit->column);
        // When the commit lands on the cell being edited, the editor's text is replaced with the
        // model's EditRole value, so the editor shows what was stored.
        if (out.commit->rowId == id && out.commit->column == column)
            if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index)))
                line->setText(m_model->indexOf(id, column).data(Qt::EditRole).toString());
    }
    // The editor moves only when quick edit chose a different focused cell.
    if (m_quickEdit.focusedCellKey && m_quickEdit.focusedCellKey != before)
        moveFocus(*m_quickEdit.focusedCellKey);
    return true;
}

// The target may have no editor on screen (the Status column, a hidden column, a cell the
// row's kind does not offer): then no cell keeps the focus.
void BinTable::moveFocus(const QString& focusKey)
{
    const auto target = QuickEdit::parseCellFocusKey(focusKey);
    m_navigating = true;
    // Closing with NoHint keeps the typed value. With m_navigating set, closeEditor keeps the
    // focus key and the editor-opened callback leaves startCol alone.
    if (QWidget* editor = cellEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    const bool opened = target && focusCell(target->first, target->second);
    if (!opened) {
        // When no editor opens, the current index still moves to the target cell if that cell
        // exists.
        const QModelIndex index = target ? m_model->indexOf(target->first, target->second) : QModelIndex();
        if (index.isValid())
            setCurrentIndex(index);
    }
    m_quickEdit.focusedCellKey = focusKey;
    m_navigating = false;
    // Focus is given to the new editor only after m_navigating is cleared.
    if (opened)
        if (QWidget* editor = cellEditor())
            editor->setFocus();
}
