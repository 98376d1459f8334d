/*
 * Mirrors the Store's Smart Rename rows in m_rows, together with the set of duplicate names and an
 * apply check built from the rows and the cached folder listings. follow resets the table only
 * when the Store publishes a different row list, and otherwise refreshes the Variant column. A
 * hand edit of a Corrected cell recomputes duplicates and the check, writes the rows back to the
 * Store and repaints every Marks cell. The folders of the rows' source files are watched, and a
 * change there restarts a single-shot timer whose timeout reruns the check and repaints Marks.
 */
#include "smartrename/smart_rename_results_model.h"

#include "common/icons.h"
#include "model/regex_replace.h"
#include "platform/lang.h"
#include "root/store.h"
#include "smartrename/variants_menu.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QFontDatabase>

SmartRenameResultsModel::SmartRenameResultsModel(Store& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store)
{
    connect(&store, &Store::smartChanged, this, &SmartRenameResultsModel::follow);
    // The Variant cells depend on hasVariantsToOffer, so a presets change repaints only that
    // column.
    connect(&store, &Store::presetsChanged, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, Variant), index(int(m_rows.size()) - 1, Variant));
    });
    // A prefs change repaints only the Marks column; rows, duplicates and the check stay as they
    // are.
    connect(&store, &Store::prefsChanged, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, Marks), index(int(m_rows.size()) - 1, Marks));
    });
    m_folders = new QFileSystemWatcher(this);
    m_recheck = new QTimer(this);
    m_recheck->setSingleShot(true);
    // Each directoryChanged restarts the timer, so changes less than 150 ms apart lead to one
    // recheck 150 ms after the last one.
    m_recheck->setInterval(150);
    connect(m_folders, &QFileSystemWatcher::directoryChanged, m_recheck, qOverload<>(&QTimer::start));
    connect(m_recheck, &QTimer::timeout, this, &SmartRenameResultsModel::recheckMarks);
    follow();
}

void SmartRenameResultsModel::watchFolders()
{
    // Diffs wanted folders against watched ones: watched {A, B} with wanted {B, C} unwatches A,
    // keeps B and adds C.
    QSet<QString> wanted;
    for (const SmartRenameRow& row : std::as_const(m_rows))
        if (row.sourceItem)
            wanted.insert(QFileInfo(row.sourceItem->url).path());
    const QStringList watched = m_folders->directories();
    QStringList gone;
    for (const QString& folder : watched)
        if (!wanted.remove(folder))
            gone << folder;
    if (!gone.isEmpty())
        m_folders->removePaths(gone);
    if (!wanted.isEmpty())
        m_folders->addPaths(QStringList(wanted.cbegin(), wanted.cend()));
}

void SmartRenameResultsModel::recheckMarks()
{
    // Duplicates depend only on the rows, not on folder contents, so only the check is rerun.
    checkNames();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Marks), index(int(m_rows.size()) - 1, Marks));
}

// Store publishes the Smart group on every keystroke of the pasted text; only a new list of
// rows resets the table.
void SmartRenameResultsModel::follow()
{
    const QList<SmartRenameRow>& rows = m_store.smart().smartRenameRows;
    // The same data pointer and size mean the Store still publishes the very list this model
    // shares, i.e. only the pasted text changed; any new or detached list resets the table.
    if (rows.constData() == m_rows.constData() && rows.size() == m_rows.size()) {
        if (!m_rows.isEmpty())  // the variant menus come and go with the saved variants
            emit dataChanged(index(0, Variant), index(int(m_rows.size()) - 1, Variant));
        return;
    }
    beginResetModel();
    m_rows = rows;
    // Duplicates and the check are recomputed inside the reset, so views never see new rows with
    // old marks.
    m_duplicates = SmartRename::duplicateNames(m_rows);
    checkNames();
    endResetModel();
    // Called after the reset, so the watched folders follow the new rows.
    watchFolders();
}

void SmartRenameResultsModel::checkNames()
{
    m_check = SmartRename::ApplyCheck(m_rows, m_listings.get());
}

int SmartRenameResultsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SmartRenameResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QList<SmartRenameResultsModel::Mark> SmartRenameResultsModel::markList(int row) const
{
    // Marks go in this order: duplicate, missing version, variant name, variant extension, then at
    // most one skip mark. A slow regex wins over a past skip, and a past skip wins over the
    // current check's reason.
    static const QColor red(255, 59, 48), orange(255, 149, 0), blue(0, 122, 255);
    const SmartRenameRow& r = m_rows.at(row);
    QList<Mark> out;
    if (SmartRename::isDuplicate(r, m_duplicates))
        out.append({L("duplicate", "重复"), red});
    if (r.missingVersion)
        out.append({QStringLiteral("⚠"), orange, false});
    if (r.variantName)
        out.append({*r.variantName, blue});
    if (r.variantExt)
        out.append({r.variantExt->isEmpty() ? L("no ext", "无扩展名") : u'.' + *r.variantExt, orange});
    if (r.regexTooSlow)
        out.append({regexTooSlowReason(), red});
    else if (SmartRename::wasSkipped(r))
        out.append({L("not renamed", "未重命名"), red});
    else if (!m_check.reason(r.id).isEmpty())
        out.append({L("won't be renamed", "不会被重命名"), red});
    return out;
}

QStringList SmartRenameResultsModel::marks(int row) const
{
    QStringList out;
    for (const Mark& mark : markList(row))
        out << mark.text;
    return out;
}

QVariant SmartRenameResultsModel::markData(const SmartRenameRow& row, int role) const
{
    const bool duplicate = SmartRename::isDuplicate(row, m_duplicates);
    // Only tooltips are given here; the Marks display text is produced in data.
    if (role != Qt::ToolTipRole)
        return {};
    QStringList tips;
    if (duplicate)
        tips << L("Another result has the same name.", "另一个结果的名称与此相同。");
    if (row.missingVersion)
        tips << L("No version number (V#) found — worth checking this one.", "没识别到版本号（V#）—— 建议检查一下。");
    if (row.variantName)
        tips << L("Variant applied to this name", "这个名字已套用的变体");
    if (row.variantExt)
        tips << L("Extension this variant will give the file when you Apply Rename",
                  "点「应用重命名」时这个变体会给文件设置的扩展名");
    // Today's check says why the next Apply would skip the row, which need not be why the last
    // one did: the two are said apart.
    if (SmartRename::wasSkipped(row))
        tips << (row.skippedWhy
                     ? L("Apply Rename left this file under its old name: ", "「应用重命名」没有重命名这个文件：")
                           + row.skippedWhy->text()
                     : L("Apply Rename left this file under its old name.", "「应用重命名」没有重命名这个文件。"));
    if (const QString why = m_check.reason(row.id); !why.isEmpty())
        tips << L("Will be skipped: ", "将被跳过：") + why;
    // One line per reason; with none, a null QVariant gives the cell no tooltip.
    return tips.isEmpty() ? QVariant() : QVariant(tips.join(u'\n'));
}

QVariant SmartRenameResultsModel::data(const QModelIndex& index, int role) const
{
    // Guards the row; unknown columns and roles fall through to an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SmartRenameRow& row = m_rows.at(index.row());
    switch (index.column()) {
    case Original:
        if (role == Qt::DisplayRole)
            return row.original;
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(128, 128, 128));
        break;
    case Corrected:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.corrected;
        if (role == Qt::FontRole)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (role == Qt::DecorationRole)
            return symbolIcon(QStringLiteral("arrow.right"));
        break;
    case Marks:
        if (role == Qt::DisplayRole)
            return marks(index.row()).join(QStringLiteral("  "));
        // Every non-display role goes to markData, which answers only tooltips.
        return markData(row, role);
    case Variant:
        // With no variants to offer, the whole Variant cell is empty: no icon, accessible text or
        // tooltip.
        if (!hasVariantsToOffer(m_store))
            break;
        if (role == Qt::DecorationRole)
            return symbolIcon(QStringLiteral("rectangle.stack"));
        if (role == Qt::AccessibleTextRole)
            return L("Apply a variant", "套用变体");
        if (role == Qt::ToolTipRole)
            return L("Apply a variant to just this name", "只对这一个名字套用变体");
        break;
    case Copy:
        if (role == Qt::DecorationRole)
            return symbolIcon(QStringLiteral("doc.on.doc"));
        if (role == Qt::AccessibleTextRole)
            return L("Copy", "复制");
        break;
    case Email:
        if (role == Qt::DecorationRole)
            return symbolIcon(QStringLiteral("envelope"));
        if (role == Qt::AccessibleTextRole)
            return L("Generate email", "生成邮件");
        if (role == Qt::ToolTipRole)
            return L("Generate an email for just this file", "只为这一个文件生成邮件");
        break;
    default: break;
    }
    return {};
}

bool SmartRenameResultsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole on a Corrected cell of an existing row is accepted, matching what flags marks
    // editable.
    if (role != Qt::EditRole || index.column() != Corrected || index.row() >= m_rows.size())
        return false;
    // Writing to m_rows detaches it from the data it shared with the Store's list; the edited list
    // is handed to the Store below.
    m_rows[index.row()].corrected = value.toString();
    // A name typed by hand is the user's own: nothing the variant gave up on is left in it.
    m_rows[index.row()].regexTooSlow = false;
    // Duplicates and the check are refreshed before the Store write and the repaints, so both see
    // the marks for the edited name.
    m_duplicates = SmartRename::duplicateNames(m_rows);
    checkNames();
    m_store.setSmartRenameRows(m_rows);
    emit dataChanged(index, index);
    // The edit may make or end a duplicate, or free another row's name or take it.
    emit dataChanged(this->index(0, Marks), this->index(int(m_rows.size()) - 1, Marks));
    return true;
}

Qt::ItemFlags SmartRenameResultsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only Corrected cells are editable; setData accepts edits for no other column.
    if (index.column() == Corrected)
        f |= Qt::ItemIsEditable;
    return f;
}
