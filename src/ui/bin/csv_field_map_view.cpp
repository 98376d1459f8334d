/*
 * A window-modal dialog that edits which fields a CSV export writes, in what order and under what
 * header text, working on a CSVFieldMapState it holds by value. Each user action (drag moves,
 * header edits, add, remove, reset, loading, saving and deleting presets) is forwarded to the
 * state, and the list rows are then rebuilt from the state's included fields. Rebuilds requested
 * from inside list or row signals go through rebuildLater, which queues a single rebuild for after
 * the current event. Done calls saveAndDismiss, and the state closes the dialog through the
 * accept() callback given to it in the constructor.
 */
#include "csv_field_map_view.h"

#include "bin_toolbar.h"
#include "common/done_button.h"
#include "common/icons.h"
#include "common/lang_binder.h"
#include "common/prompts.h"
#include "platform/lang.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Application default font scaled by factor; e.g. 13 pt at 1.15 becomes about 14.95 pt.
QFont scaled(qreal factor)
{
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * factor);
    return f;
}

// Sets both WindowText and ButtonText, so the same helper tints labels and tool buttons.
void setRole(QWidget* w, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, p.color(role));
    p.setColor(QPalette::ButtonText, p.color(role));
    w->setPalette(p);
}

QToolButton* menuButton(const char* symbol, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(symbolIcon(symbol));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any click of the button, not only on an arrow.
    b->setPopupMode(QToolButton::InstantPopup);
    // The menu is parented to the button, so it is deleted with the button.
    b->setMenu(new QMenu(b));
    return b;
}
}  // namespace

CSVFieldMapView::CSVFieldMapView(CSVFieldMapState state, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_state(std::move(state)), m_dialogs(dialogs)
{
    // The state closes the dialog through this callback; it is set before the state first loads.
    m_state.setDismiss([this] { accept(); });
    m_state.loadInitialState();
    // WindowModal blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L("CSV Export Columns", "CSV 导出字段"));
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* title = new QLabel(L("CSV Export Columns", "CSV 导出字段"), this);
    QFont big = scaled(1.15);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);

    auto* explanation = new QLabel(L("Choose which columns export, their order, and the header text written to "
                                     "the file. Drag to reorder.",
                                     "选择导出哪些列、顺序，以及写入文件的表头文字。可拖动排序。"),
                                   this);
    explanation->setWordWrap(true);
    explanation->setFont(scaled(0.9));
    setRole(explanation, QPalette::PlaceholderText);
    column->addWidget(explanation);

    m_list = new QListWidget(this);
    m_list->setObjectName("fieldList");
    m_list->setMinimumHeight(220);
    // InternalMove lets rows be dragged only within this list, and drops move them rather than
    // copy them.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list's own move is the drag; the state follows it at once and the rows are rebuilt
    // from the state once the drop is over.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                QList<int> sources;
                for (int i = first; i <= last; ++i)
                    sources.append(i);
                // Moved rows first..last become the list of source indices; e.g. dragging row 2 to
                // the top gives sources {2} and destination 0.
                m_state.moveColumns(sources, destination);
                rebuildLater();
            });
    column->addWidget(m_list, 1);

    auto* tools = new QHBoxLayout;
    m_addField = menuButton("plus", L("Add field", "添加字段"), this);
    m_addField->setObjectName("addField");
    // The add menu is refilled each time it opens, so it lists the fields excluded at that moment.
    connect(m_addField->menu(), &QMenu::aboutToShow, this, [this] { fillAddMenu(m_addField->menu()); });
    m_reset = new QPushButton(L("Reset to automatic", "恢复自动模式"), this);
    m_reset->setObjectName("resetToAutomatic");
    // With autoDefault off, Return in a header field does not press Reset.
    m_reset->setAutoDefault(false);
    m_reset->setToolTip(L("Include every builtin field plus every custom column actually present when exporting — "
                          "the original default.",
                          "包含所有内置字段和导出时实际存在的自定义列 —— 原始默认行为。"));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_state.resetToAutomatic(); });
    m_presets = menuButton("tray.full", L("Presets", "预设"), this);
    m_presets->setObjectName("presets");
    connect(m_presets->menu(), &QMenu::aboutToShow, this, [this] { fillPresetsMenu(m_presets->menu()); });
    tools->addWidget(m_addField);
    tools->addWidget(m_reset);
    tools->addStretch(1);
    tools->addWidget(m_presets);
    column->addLayout(tools);

    // Done saves through the state; the dialog then closes through the dismiss callback.
    column->addLayout(doneButton(this, [this] { m_state.saveAndDismiss(); }));

    rebuildList();
    // Both menus are also filled once up front, before any aboutToShow.
    fillAddMenu(m_addField->menu());
    fillPresetsMenu(m_presets->menu());
}

void CSVFieldMapView::rebuildLater()
{
    // Coalesces requests: several calls in one event pass give one queued rebuild, and the flag is
    // cleared just before that rebuild runs.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The queued call runs from the event loop after the signal handler that asked for it has
    // returned, so the row widgets and drag state it was using are not deleted under it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPending = false;
            rebuildList();
        },
        Qt::QueuedConnection);
}

void CSVFieldMapView::rebuildList()
{
    // clear deletes every item together with its row widget, so all row connections go with them.
    m_list->clear();
    for (int i = 0; i < m_state.included().size(); ++i) {
        auto* item = new QListWidgetItem(m_list);
        // No ItemIsEditable: the header is edited through the row's line edit, never through the
        // item.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        QWidget* row = buildRow(i);
        // The item takes the row widget's size hint, so each item is as tall as its row.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

QWidget* CSVFieldMapView::buildRow(int index)
{
    const Exporter::CSVFieldMap& field = m_state.included().at(index);
    // The item already exists here, because rebuildList creates it before calling buildRow.
    QListWidgetItem* item = m_list->item(index);
    auto* row = new QWidget;
    row->setObjectName("fieldRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(8);

    auto* title = new QLabel(CSVFieldMapState::defaultTitle(field.key), row);
    title->setObjectName("fieldTitle");
    title->setFont(scaled(0.9));
    setRole(title, QPalette::PlaceholderText);
    title->setFixedWidth(130);
    auto* arrow = new QLabel(row);
    arrow->setPixmap(symbolIcon("arrow.right").pixmap(10, 10, QIcon::Disabled));
    auto* header = new QLineEdit(field.header, row);
    header->setObjectName("fieldHeader");
    header->setPlaceholderText(L("Header", "表头"));
    connect(header, &QLineEdit::textEdited, this,
            [this, item](const QString& text) { m_state.setHeader(m_list->row(item), text); });
    auto* remove = new QToolButton(row);
    remove->setObjectName("removeField");
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon("minus.circle.fill"));
    remove->setAccessibleName(L("Remove field", "移除字段"));
    remove->setToolTip(remove->accessibleName());
    setRole(remove, QPalette::PlaceholderText);
    // Removal goes by field key, not position; the rebuild is queued because it deletes this very
    // button.
    connect(remove, &QToolButton::clicked, this, [this, key = field.key] {
        m_state.removeColumn(key);
        rebuildLater();
    });

    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
    layout->addWidget(header, 1, Qt::AlignVCenter);
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

void CSVFieldMapView::fillAddMenu(QMenu* menu)
{
    clearMenu(menu);
    // With nothing excluded, a single disabled entry shows that every field is already listed.
    if (m_state.excludedKeys().isEmpty()) {
        menu->addAction(L("All fields added", "已全部添加"))->setEnabled(false);
        return;
    }
    for (const QString& key : m_state.excludedKeys())
        menu->addAction(literalAmpersands(CSVFieldMapState::defaultTitle(key)), this, [this, key] {
            m_state.addColumn(key);
            rebuildLater();
        });
}

void CSVFieldMapView::fillPresetsMenu(QMenu* menu)
{
    clearMenu(menu);
    menu->addAction(L("Save as preset…", "存为预设…"), this, [this] { savePreset(); });
    // With no presets, the menu holds only "Save as preset…".
    const QStringList names = m_state.presetNames();
    if (names.isEmpty())
        return;
    menu->addSeparator();
    QMenu* load = menu->addMenu(L("Load preset", "载入预设"));
    QMenu* remove = menu->addMenu(L("Delete preset", "删除预设"));
    for (const QString& name : names) {
        load->addAction(literalAmpersands(name), this, [this, name] {
            m_state.loadPresetNamed(name);
            rebuildLater();
        });
        // Deleting changes only the preset names, not the columns, so no rebuild is queued; the
        // menu is refilled the next time it opens.
        remove->addAction(literalAmpersands(name), this, [this, name] { m_state.deletePreset(name); });
    }
}

void CSVFieldMapView::savePreset()
{
    // The name prompt starts empty, and its answer is passed to the state as it is.
    m_state.savePreset(promptText(m_dialogs, L("Save Preset", "保存预设"), L("Preset name:", "预设名："), {}));
}
