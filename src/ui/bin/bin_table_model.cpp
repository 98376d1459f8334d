/*
 * A Qt table model over the bin controller's rows. Row order comes from a cached id list, m_ids,
 * and the columns from m_keys: four fixed keys followed by the controller's field columns. Each
 * cell's CellKind is worked out from its key and its row, and it decides the cell's text, colour,
 * flags, tooltip and which setData edits are accepted. Accepted edits go straight to the
 * controller. When the row list changes the model resets; when it stays the same only the cells
 * are repainted. A single edited row is repainted by id through m_rowOfId, which is built lazily,
 * and column changes rebuild the model and then emit columnsReset.
 */
#include "bin_table_model.h"

#include "bin/bin_controller.h"
#include "common/icons.h"
#include "common/lang_binder.h"
#include "platform/lang.h"
#include "platform/parse_flag.h"
#include "root/store.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace {
// Prefix of custom column keys. It is stripped for header titles and for the checkbox column
// check.
const QString kCustom = QStringLiteral("custom:");
const QColor kOrange(0xE6, 0x7E, 0x22);

QColor secondary()
{
    // Read from the application palette on every call, so it follows palette changes.
    return QGuiApplication::palette().color(QPalette::PlaceholderText);
}

QColor tertiary()
{
    // The secondary colour at 55% opacity, used for cells that cannot be edited.
    QColor c = secondary();
    c.setAlphaF(0.55f);
    return c;
}

QList<QUuid> idsOf(const QList<BinRow>& rows)
{
    QList<QUuid> ids;
    ids.reserve(rows.size());
    for (const BinRow& row : rows)
        ids.append(row.id);
    return ids;
}
}  // namespace

BinTableModel::BinTableModel(Store& store, BinController& bin, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_bin(bin)
{
    // A snapshot of the checkbox columns, so metaChanged can rebuild only when that list actually
    // changed.
    m_checkboxCols = m_store.meta().binCheckboxCols;
    m_keys = {"name", "kind", "info", "date"};
    for (const auto& col : m_bin.fieldColumns())
        m_keys.append(col.id);
    m_ids = idsOf(m_bin.rows());
    connect(&m_bin, &BinController::rowsChanged, this, &BinTableModel::rowsChanged);
    connect(&m_bin, &BinController::rowEdited, this, [this](const QUuid& id) { repaintRows({id}); });
    connect(&m_bin, &BinController::rowsLoaded, this, &BinTableModel::repaintRows);
    connect(&m_bin, &BinController::columnsChanged, this, &BinTableModel::rebuildColumns);
    connect(&m_store, &Store::metaChanged, this, [this] {
        if (m_store.meta().binCheckboxCols != m_checkboxCols)
            rebuildColumns();
    });
    // On a language change, relabel repaints the headers and cells, whose texts depend on the
    // language.
    LangBinder(m_store).bind(this, [this] { relabel(); });
}

void BinTableModel::rebuildColumns()
{
    // The whole model resets because the column set itself may change. m_rowOfId is cleared so the
    // next repaint rebuilds it.
    beginResetModel();
    m_checkboxCols = m_store.meta().binCheckboxCols;
    m_keys = {"name", "kind", "info", "date"};
    for (const auto& col : m_bin.fieldColumns())
        m_keys.append(col.id);
    m_ids = idsOf(m_bin.rows());
    m_rowOfId.clear();
    endResetModel();
    // Emitted after the reset has ended, so listeners see the new columns.
    emit columnsReset();
}

void BinTableModel::rowsChanged()
{
    QList<QUuid> ids = idsOf(m_bin.rows());
    if (ids == m_ids) {
        // Same rows in the same places: only their cells changed.
        if (!m_ids.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_ids.size()) - 1, int(m_keys.size()) - 1));
        return;
    }
    // A different row list or a different order resets the model, and m_rowOfId is cleared for a
    // lazy rebuild.
    beginResetModel();
    m_ids = std::move(ids);
    m_rowOfId.clear();
    endResetModel();
}

void BinTableModel::repaintRows(const QList<QUuid>& ids)
{
    // The id-to-row map is built on first use after each reset. For example, ids [a, b, c] map
    // a→0, b→1, c→2. Ids not in the table are skipped below.
    if (m_rowOfId.isEmpty() && !m_ids.isEmpty()) {
        m_rowOfId.reserve(m_ids.size());
        for (int i = 0; i < m_ids.size(); ++i)
            m_rowOfId.insert(m_ids[i], i);
    }
    for (const QUuid& id : ids) {
        const int row = m_rowOfId.value(id, -1);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, int(m_keys.size()) - 1));
    }
}

void BinTableModel::relabel()
{
    emit headerDataChanged(Qt::Horizontal, 0, int(m_keys.size()) - 1);
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_ids.size()) - 1, int(m_keys.size()) - 1));
}

int BinTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int BinTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

const BinRow* BinTableModel::rowAt(int row) const
{
    const QList<BinRow>& rows = m_bin.rows();
    // Returns null when the controller's list no longer matches m_ids at this row, for example
    // after the rows change and before the model resets. Callers then return empty values.
    if (row < 0 || row >= rows.size() || row >= m_ids.size() || rows[row].id != m_ids[row])
        return nullptr;
    return &rows[row];
}

QModelIndex BinTableModel::indexOf(const QUuid& id, const QString& key) const
{
    const int column = columnOf(key);
    if (column < 0)
        return {};
    // Linear search over the cached ids; an unknown id or column gives an invalid index.
    const int row = int(m_ids.indexOf(id));
    return row < 0 ? QModelIndex() : index(row, column);
}

BinTableModel::CellKind BinTableModel::cellKind(const BinRow& row, const QString& key) const
{
    // Order matters here. The checkbox test comes before isEditable, so a checkbox custom column
    // is never offered as text, and date is always text.
    if (key == QLatin1String("name"))
        return row.isOffline() ? CellKind::ReadOnly : CellKind::Text;
    if (key == QLatin1String("kind") || key == QLatin1String("info") || key == QLatin1String("online"))
        return CellKind::ReadOnly;
    if (key.startsWith(kCustom) && m_checkboxCols.contains(key.mid(kCustom.size())))
        return CellKind::Checkbox;
    if (key == QLatin1String("date") || row.isEditable(key))
        return CellKind::Text;
    return CellKind::NotEditable;
}

QString BinTableModel::toolTip(const BinRow& row, const QString& key, CellKind kind) const
{
    if (key == QLatin1String("name"))
        return row.isOffline()
                 ? L("Offline — use Relink", "离线 —— 请用「关联文件」")
                 : L("Renames the actual file on disk when you Save.", "保存时会更改磁盘上的实际文件名。");
    // Only text cells other than date get formula hints.
    if (kind != CellKind::Text || key == QLatin1String("date"))
        return {};
    const QStringList unknown = row.formulaDiagnostics(key);
    if (!unknown.isEmpty())
        return Lang::zh() ? QString::fromUtf8("无法识别的 token：") + unknown.join(QString::fromUtf8("、"))
                                + QString::fromUtf8(" —— 已按原文字显示。")
                          : QStringLiteral("Unrecognized token(s): ") + unknown.join(QStringLiteral(", "))
                                + QString::fromUtf8(" — left as literal text.");
    // A % in the stored value marks a formula, and the tooltip shows what it evaluates to.
    if (row.value(key).contains(u'%'))
        return L("Formula → ", "公式 → ") + row.displayValue(key);
    return L("Type a formula like %scene_%shot_%take to reference other fields on this row.",
             "可以直接输入公式，如 %scene_%shot_%take，引用这一行的其他字段。");
}

QVariant BinTableModel::data(const QModelIndex& index, int role) const
{
    const BinRow* row = rowAt(index.row());
    // A row that no longer matches, or a column out of range, gives an empty value for every role.
    if (!row || index.column() >= m_keys.size())
        return {};
    const QString& key = m_keys[index.column()];
    const CellKind kind = cellKind(*row, key);
    switch (role) {
    case RowIdRole: return row->id;
    case ColumnKeyRole: return key;
    case CellKindRole: return int(kind);
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (key == QLatin1String("kind"))
            return BinController::kindLabel(*row);
        if (key == QLatin1String("info"))
            return row->isOffline() ? L("offline", "离线") : row->fields.info;
        // A checkbox cell shows no text, only its check state.
        if (kind == CellKind::Checkbox)
            return {};
        if (kind == CellKind::NotEditable)
            return QString::fromUtf8("—");
        return row->value(key);
    case Qt::CheckStateRole:
        if (kind != CellKind::Checkbox)
            return {};
        // The stored value is read as a flag to decide the check state.
        return parseFlag(row->value(key)) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (key == QLatin1String("online"))
            return QBrush(row->isOffline() ? kOrange : secondary());
        if (key == QLatin1String("kind") || key == QLatin1String("info"))
            return QBrush(secondary());
        if (kind == CellKind::NotEditable)
            return QBrush(tertiary());
        return {};
    case Qt::DecorationRole:
        if (key == QLatin1String("name") && row->isOffline())
            return symbolIcon("link.badge.plus");
        return {};
    case Qt::ToolTipRole: return toolTip(*row, key, kind);
    case AccessoryRole:
        // Shows the evaluated value after an arrow, but only for a formula with no unrecognized
        // tokens in a text cell other than date and name.
        if (kind != CellKind::Text || key == QLatin1String("date") || key == QLatin1String("name"))
            return QString();
        if (!row->value(key).contains(u'%') || !row->formulaDiagnostics(key).isEmpty())
            return QString();
        return QString::fromUtf8("→ ") + row->displayValue(key);
    case WarningRole:
        if (kind != CellKind::Text || key == QLatin1String("date") || key == QLatin1String("name"))
            return false;
        // True when a formula in a text cell has unrecognized tokens.
        return !row->formulaDiagnostics(key).isEmpty();
    default: return {};
    }
}

QVariant BinTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_keys.size())
        return {};
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return {};
    const QString& key = m_keys[section];
    if (key == QLatin1String("name"))
        return L("Name", "名称");
    if (key == QLatin1String("kind"))
        return L("Kind", "类型");
    if (key == QLatin1String("info"))
        return L("Info", "信息");
    if (key == QLatin1String("date"))
        return L("Date", "日期");
    // A custom key loses its prefix, so "custom:Reel" shows as "Reel". Any other key is titled by
    // binFieldTitle.
    return key.startsWith(kCustom) ? key.mid(kCustom.size()) : binFieldTitle(key);
}

Qt::ItemFlags BinTableModel::flags(const QModelIndex& index) const
{
    const BinRow* row = rowAt(index.row());
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (cellKind(*row, m_keys.value(index.column()))) {
    case CellKind::Text: f |= Qt::ItemIsEditable; break;
    case CellKind::Checkbox: f |= Qt::ItemIsUserCheckable; break;
    default: break;
    }
    return f;
}

bool BinTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const BinRow* row = rowAt(index.row());
    if (!row)
        return false;
    const QString key = m_keys.value(index.column());
    const CellKind kind = cellKind(*row, key);
    // A check state is committed as a bool through commitCellEdit, and text goes through
    // commitFieldEdit. Other roles and kinds are refused. The model emits no dataChanged itself
    // here.
    if (role == Qt::CheckStateRole && kind == CellKind::Checkbox) {
        m_bin.commitCellEdit(value.toInt() == Qt::Checked, row->id, key);
        return true;
    }
    if (role == Qt::EditRole && kind == CellKind::Text) {
        m_bin.commitFieldEdit(value.toString(), row->id, key);
        return true;
    }
    return false;
}
