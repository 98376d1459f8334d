/*
 * Shows the rename log kept by the store as a searchable table in a sheet, with an entry count, a
 * Clear button, a CSV export and a Done button. refresh filters the store's log by the search text
 * and hands the rows to RenameLogModel, which formats each cell only when the view asks for it.
 * relabel sets every visible text in the current language, sizes the time and action columns to
 * fit, then calls refresh. relabel runs at construction and on each prefs change; refresh runs on
 * each history change and each keystroke in the search field.
 */
#include "rename_log_sheet.h"

#include "common/dialogs.h"
#include "files/history.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The enum order is the column order in the table, and ColumnCount, the last value, is the number
// of columns (5).
enum Column { TimeCol, ActionCol, OldNameCol, NewNameCol, FolderCol, ColumnCount };

// Short date, time with seconds, in the language shown and the user's time zone.
QString tableDate(const QDateTime& date)
{
    const QLocale locale = Lang::locale();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // A short format such as "HH:mm" has no seconds and becomes "HH:mm:ss"; a format that already
    // shows seconds is left as it is.
    if (!timeFormat.contains('s'))
        timeFormat.replace("mm", "mm:ss");
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + ' ' + locale.toString(local.time(), timeFormat);
}

// Shortens paths under the home folder: with home "/home/u", "/home/u/Music" becomes "~/Music" and
// "/home/u" becomes "~". "/home/uu" stays unchanged because a slash must follow the home path.
QString withTilde(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + '/'))
        return '~' + path.mid(home.size());
    return path;
}

// Names can be selected and copied: a double click opens a read-only field over the cell.
class ReadOnlyTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // For text cells the base delegate gives a QLineEdit; making it read-only lets the user select
    // and copy a name without typing into it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setReadOnly(true);
        return editor;
    }
    // Left empty, so closing the editor never writes anything back and the model cannot be changed
    // through the view.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

// The secondary style: readable, unlike the disabled look, which is too faint for a count.
void setSecondary(QLabel* label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
}

}  // namespace

// The filtered rows; cells are made only for the rows on screen.
class RenameLogModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Holds exactly the rows the table shows, in the order the filter returned them; row indexes
    // in data() refer to this list.
    QList<RenameLogRow> rows;

    // The list is taken by value and moved in between begin and end of a reset, so views drop
    // every cached index and ask again for all counts and cells.
    void setRows(QList<RenameLogRow> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    // The model is a flat table: only the invisible root has rows or columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        // Only the two name columns are editable, so a double click opens the read-only field
        // there and does nothing on the time, action or folder cells.
        if (index.column() == OldNameCol || index.column() == NewNameCol)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case TimeCol: return L("Time", "时间");
        case ActionCol: return L("Action", "操作");
        case OldNameCol: return L("Old name", "原名称");
        case NewNameCol: return L("New name", "新名称");
        case FolderCol: return L("Folder", "文件夹");
        }
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Guards against an index for a row past the current list.
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const RenameLogRow& r = rows[index.row()];
        // EditRole returns the same text as DisplayRole, so the read-only editor opens showing the
        // name the cell displays.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (index.column()) {
            case TimeCol: return tableDate(r.date);
            case ActionCol: return RenameLogSheet::actionTitle(r.action);
            case OldNameCol: return PathText::lastComponent(r.from);
            case NewNameCol: return PathText::lastComponent(r.to);
            // The folder is taken from the new path, so a renamed file shows where it now lives;
            // the tooltip below gives the full new path without the "~" shortening.
            case FolderCol: return withTilde(PathText::parent(r.to));
            }
        }
        if (role == Qt::ToolTipRole && index.column() == FolderCol)
            return r.to;
        if (role == Qt::ForegroundRole && index.column() == FolderCol)
            return QColor(128, 128, 128);
        if (role == Qt::FontRole && index.column() == TimeCol)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        return {};
    }
};

// clearLog is an optional callback; when it is empty, clearLog() clears the store's history log
// directly.
RenameLogSheet::RenameLogSheet(Store& store, Dialogs& dialogs, std::function<void()> clearLog, QWidget* parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs), m_clearLog(std::move(clearLog)),
      m_model(new RenameLogModel(this))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    setMinimumSize(860, 480);

    auto* header = new QHBoxLayout;
    m_title = new QLabel;
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    header->addStretch();
    m_search = new QLineEdit;
    m_search->setFixedWidth(240);
    m_search->setClearButtonEnabled(true);
    header->addWidget(m_search);
    col->addLayout(header);

    // The stacked widget shows either the empty-log message or the table, never both; refresh
    // picks which.
    m_content = new QStackedWidget;
    m_empty = new QLabel;
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setSecondary(m_empty);
    m_content->addWidget(m_empty);
    m_table = new QTableView;
    m_table->setModel(m_model);
    // Rows cannot be selected; double clicking a name cell is the only interaction with a cell.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setSortingEnabled(false);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_table->setItemDelegate(new ReadOnlyTextDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last column, Folder, takes whatever width is left after the columns sized in relabel.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setMinimumSectionSize(44);
    // Row height is the table font's line height plus 8 px of padding.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setColumnWidth(OldNameCol, 200);
    m_table->setColumnWidth(NewNameCol, 200);
    m_content->addWidget(m_table);
    col->addWidget(m_content, 1);

    auto* footer = new QHBoxLayout;
    m_count = new QLabel;
    QFont caption = m_count->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_count->setFont(caption);
    setSecondary(m_count);
    footer->addWidget(m_count);
    footer->addStretch();
    m_clear = new QPushButton;
    m_export = new QPushButton;
    m_done = new QPushButton;
    m_done->setDefault(true);
    for (QPushButton* b : {m_clear, m_export, m_done})
        footer->addWidget(b);
    col->addLayout(footer);

    connect(m_search, &QLineEdit::textChanged, this, &RenameLogSheet::refresh);
    connect(m_clear, &QPushButton::clicked, this, &RenameLogSheet::clearLog);
    connect(m_export, &QPushButton::clicked, this, &RenameLogSheet::exportCSV);
    connect(m_done, &QPushButton::clicked, this, &RenameLogSheet::finished);
    // Return closes the sheet, also from the search field.
    auto* returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // The shortcut fires while focus is anywhere inside the sheet, including the search field.
    returnKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(returnKey, &QShortcut::activated, m_done, &QPushButton::click);
    connect(&m_store, &Store::historyChanged, this, &RenameLogSheet::refresh);
    connect(&m_store, &Store::prefsChanged, this, &RenameLogSheet::relabel);
    // relabel runs last, after every connection is made, and its refresh call fills the table for
    // the first time.
    relabel();
}

QList<RenameLogRow> RenameLogSheet::filteredEntries() const
{
    // Filters the whole log in the store by the current search text; the model only ever sees this
    // filtered list.
    return filterRenameLog(m_store.historyState().renameLog, m_search->text());
}

QString RenameLogSheet::actionTitle(const QString& action)
{
    // Maps the stored action keys to titles in the current language; any other key is shown
    // exactly as stored.
    if (action == u"rename")
        return L("Rename", "改名");
    if (action == u"undo")
        return L("Undo", "撤销");
    if (action == u"auto")
        return L("Auto", "自动");
    return action;
}

void RenameLogSheet::relabel()
{
    m_title->setText(L("Rename Log", "改名记录"));
    m_search->setPlaceholderText(L("Search names", "搜索名称"));
    m_empty->setText(L("Renames you apply will be listed here — they're kept after you quit.",
                       "你应用的每次改名都会记录在这里，退出 app 后也会保留。"));
    m_clear->setText(L("Clear Log…", "清空记录…"));
    m_export->setText(L("Export CSV…", "导出 CSV…"));
    m_done->setText(L("Done", "完成"));
    // Room for a whole date and the longest action title in the current language.
    const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measures, in the fixed font, a sample date whose day, month, hour, minute and second all
    // have two digits, plus 16 px of padding; the column is never narrower than 150 px.
    const int timeWidth = fixed.horizontalAdvance(tableDate(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)))) + 16;
    int actionWidth = 0;
    // Takes the widest of the three known action titles plus 16 px of padding, with a minimum of
    // 56 px.
    for (const char* a : {"rename", "undo", "auto"})
        actionWidth = std::max(actionWidth, m_table->fontMetrics().horizontalAdvance(actionTitle(a)) + 16);
    m_table->setColumnWidth(TimeCol, std::max(150, timeWidth));
    m_table->setColumnWidth(ActionCol, std::max(56, actionWidth));
    refresh();
}

void RenameLogSheet::refresh()
{
    const QList<RenameLogEntry>& log = m_store.historyState().renameLog;
    // The empty message appears only when the whole log is empty; a search that matches nothing
    // shows an empty table instead.
    m_content->setCurrentWidget(log.isEmpty() ? static_cast<QWidget*>(m_empty) : m_table);
    m_model->setRows(filteredEntries());
    // The count is of the whole log, not of the rows a search leaves.
    const QString n = QString::number(log.size());
    // For example, a log of 12 entries reads "12 entries", or "共 12 条" in Chinese.
    m_count->setText(Lang::zh() ? "共 " + n + " 条" : n + " entries");
    // headerData reads the language on each call, so after a language change this makes the view
    // fetch and repaint the header titles.
    m_model->headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void RenameLogSheet::clearLog()
{
    const bool confirmed = m_dialogs.question(L("Clear the whole rename log?", "要清空全部改名记录吗？"),
                                              L("Files aren't changed, and Undo keeps working.",
                                                "不会改动任何文件，撤销仍然可用。"),
                                              L("Cancel", "取消"), L("Clear Log", "清空记录"), true);
    // Declining leaves the log untouched.
    if (!confirmed)
        return;
    // When the caller provides a callback, it replaces the direct clear of the store's history
    // log.
    if (m_clearLog)
        m_clearLog();
    else
        m_store.history().clearRenameLog();
}

void RenameLogSheet::exportCSV()
{
    Dialogs::SavePanel panel;
    panel.fileName = QStringLiteral("Brindlecove Log.csv");
    panel.nameFilters = {L("Comma-separated text (*.csv)", "逗号分隔文本 (*.csv)")};
    const std::optional<QString> path = m_dialogs.savePanel(panel);
    // Both a cancelled panel and an empty path end the export with no message.
    if (!path || path->isEmpty())
        return;
    // Exports the whole log, not the rows the search leaves. An empty return means success;
    // otherwise the text is shown as the reason for the failure.
    const QString error = writeRenameLogCsv(m_store.historyState().renameLog, *path);
    if (error.isEmpty())
        m_store.sayStatus(
            [name = PathText::lastComponent(*path)] { return L("Exported ", "已导出 ") + name + L(".", "。"); });
    else
        m_store.sayStatus([error] { return L("Export failed: ", "导出失败：") + error + L(".", "。"); });
}
