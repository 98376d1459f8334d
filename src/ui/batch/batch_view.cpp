/*
 * Builds the batch rename screen: a list pane with header, scope row and filter bar over either an
 * empty-state page or the file list, a scroll area for the rules panel, and an apply bar below
 * both. The view keeps its own selection as item ids in m_selection, pushes it into the list after
 * every model reset, and reads it back when the user changes the highlight. Store signals drive
 * the path: changed names or items reset or repaint the model, then the ConflictCheck runs again
 * and its result, through showConflicts, sets the red rows, the skip warning and the Apply button.
 * Apply confirms large batches, then hands the selection and the checked names to the Store's
 * renamer.
 */
#include "batch_view.h"

#include "batch_list_model.h"
#include "batch_list_view.h"
#include "batch_row_delegate.h"
#include "common/dialogs.h"
#include "common/file_manager.h"
#include "common/icons.h"
#include "common/lang_binder.h"
#include "common/quick_look.h"
#include "common/segmented_control.h"
#include "files/intake.h"
#include "files/item_bookkeeping.h"
#include "files/list_operations.h"
#include "files/renamer.h"
#include "platform/lang.h"
#include "platform/settings.h"
#include "preview/conflict_check.h"
#include "preview/name_preview.h"
#include "root/store.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The filter bar shows only once the list holds at least this many files.
constexpr int kFilterBarMinimum = 9;
// Applying at least this many renames asks for confirmation first.
constexpr int kLargeBatch = 100;

QFont caption(QFont f)
{
    // Two points smaller than the given font, but never below 6 points.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    return f;
}

QLabel* secondaryLabel(QWidget* parent, bool small = true)
{
    auto* l = new QLabel(parent);
    // Small labels use the caption font; all of them use the dimmed placeholder colour.
    if (small)
        l->setFont(caption(l->font()));
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    // Both text roles are set, so the colour holds for labels and for widgets that draw with the
    // Text role.
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

const QColor kOrange(0xE6, 0x7E, 0x22);

}  // namespace

BatchView::BatchView(Store& store, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs)
{
    // The model is made first and given the selection it passes to the preview; the list built
    // below depends on it.
    m_model = new BatchListModel(store, m_selection, this);
    // The check hears of changes from the preview, which the Store tells before any screen (it
    // connects the preview in its constructor): each handler below then already sees the shown
    // result as out of date.
    m_check = new ConflictCheck(
        store.preview(), [this] { return m_selection; }, this);
    connect(m_check, &ConflictCheck::checked, this, &BatchView::showConflicts);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildListPane());
    m_rulesArea = new QScrollArea(splitter);
    m_rulesArea->setObjectName("rulesArea");
    m_rulesArea->setWidgetResizable(true);
    m_rulesArea->setMinimumWidth(360);
    // The vertical scrollbar is always on, so the rules area keeps one width whether or not its
    // panel scrolls.
    m_rulesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splitter->addWidget(m_rulesArea);
    // An empty panel fills the area until a real one replaces it through setRulesPanel.
    setRulesPanel(new QWidget);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(line);
    layout->addWidget(buildApplyBar());

    // Ctrl+Return and Ctrl+Enter on the keypad both apply, but only while the Apply button itself
    // is enabled.
    for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                                       QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_apply->isEnabled())
                applyAction();
        });
    }

    connectStore();
    // These texts are put together from counts and the language at run time, so they are redone
    // through the binder and not bound once per widget.
    LangBinder(m_store).bind(this, [this] {
        updateScopeNote();
        updateFilterBar();
        updateSkipWarning();
        updateApplyBar();
    });
    // Wrapped rows differ in height, so uniform row heights are only on when names do not wrap.
    m_list->setUniformRowHeights(!m_store.prefs().wrapNames);
    updateListPane();
}

BatchView::~BatchView() = default;

void BatchView::setRulesPanel(QWidget* panel)
{
    panel->setContentsMargins(12, 12, 12, 12);
    // Never squeezed below its natural height: the area scrolls instead.
    panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // The old panel is taken out of the area and deleted; on the first call the area is empty and
    // nothing is deleted.
    delete m_rulesArea->takeWidget();
    m_rulesArea->setWidget(panel);
}

// ---------------------------------------------------------------- building

QWidget* BatchView::buildListPane()
{
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(buildHeader());
    layout->addWidget(buildScopeRow());

    // The stack switches between the empty state and the list page, as updateListPane decides.
    m_listStack = new QStackedWidget(pane);
    buildEmptyState(m_listStack);

    // The list's page joins the stack when the first files arrive (updateListPane): the stack
    // measures every page it holds, and this one's fonts and controls are needed only then.
    auto* listPage = new QWidget(m_listStack);
    listPage->hide();
    m_listPage = listPage;
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    listLayout->addWidget(buildFilterBar());

    m_list = new BatchListView(listPage);
    m_list->setModel(m_model);
    m_delegate = new BatchRowDelegate(m_store, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Per item: the scroll range then needs no row heights beyond the last page's.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // An internal move is handled by the model's dropMimeData, which refuses the drop and asks for
    // the move through moveRequested.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // Without overwrite mode, drops land between rows, matching the model's flags.
    m_list->setDragDropOverwriteMode(false);
    m_list->setDropIndicatorShown(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMouseTracking(true);
    // Delete and Backspace on the list are caught in eventFilter.
    m_list->installEventFilter(this);
    listLayout->addWidget(m_list, 1);

    m_skipWarning = new QLabel(listPage);
    m_skipWarning->setFont(caption(m_skipWarning->font()));
    setTextColor(m_skipWarning, kOrange);
    m_skipWarning->setContentsMargins(8, 0, 8, 4);
    m_skipWarning->setWordWrap(true);
    listLayout->addWidget(m_skipWarning);
    layout->addWidget(m_listStack, 1);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selection changes caused by pushSelectionToView are the view's own echo and must not
        // overwrite m_selection.
        if (m_pushingSelection)
            return;
        // The user's selection is what the list highlights: files hidden by the filter
        // or removed from the list drop out, so Delete never takes a file not shown.
        m_selection.clear();
        for (const QModelIndex& i : m_list->selectionModel()->selectedRows())
            m_selection.insert(i.data(BatchListModel::ItemIdRole).toUuid());
        onUserSelectionChanged();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &BatchView::showContextMenu);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { quickLookSelection(chosenIds(index)); });
    // Queued, so the Store moves the items, and resets the model with them, only after the view's
    // drop handling has returned.
    connect(m_model, &BatchListModel::moveRequested, this, &BatchView::moveItems, Qt::QueuedConnection);
    // Once names skipped by the paint budget are ready, the rows are painted again.
    connect(m_model, &BatchListModel::namesFilled, m_list, &BatchListView::rowsChanged);
    connect(m_delegate, &BatchRowDelegate::removeClicked, this,
            [this](const QUuid& id) { m_store.list().removeItem(id); });
    connect(m_delegate, &BatchRowDelegate::aiToggled, this,
            [this](const QUuid& id, bool on) { m_store.list().setUseAI(id, on); });
    return pane;
}

QWidget* BatchView::buildHeader()
{
    LangBinder tr(m_store);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 0);
    auto* title = secondaryLabel(row);
    tr.bindText(title, "Files  ·  drag to reorder", "文件  ·  拖动排序");
    m_renameFolders = new QCheckBox(row);
    m_renameFolders->setFont(caption(m_renameFolders->font()));
    tr.bindText(m_renameFolders, "Rename folders", "重命名文件夹");
    tr.bindToolTip(m_renameFolders,
                   "Collapse the file list to the parent folders and rename those. Turn off to go back to files.",
                   "把文件列表折叠为它们的母文件夹并改名。关闭即返回文件视图。");
    m_wrapNames = new QCheckBox(row);
    m_wrapNames->setFont(caption(m_wrapNames->font()));
    tr.bindText(m_wrapNames, "Wrap long names", "长名换行");
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(m_renameFolders);
    layout->addWidget(m_wrapNames);
    // The checkboxes start from the Store's state; connectStore keeps them in step later.
    m_renameFolders->setChecked(m_store.sections().renameFolders);
    m_wrapNames->setChecked(m_store.prefs().wrapNames);
    // clicked fires only for user clicks, not for setChecked, so syncing from the Store never
    // writes back to it.
    connect(m_renameFolders, &QCheckBox::clicked, this,
            [this](bool on) { m_store.bookkeeping().setRenameFolders(on); });
    connect(m_wrapNames, &QCheckBox::clicked, this, [this](bool on) { m_store.setWrapNames(on); });
    return row;
}

QWidget* BatchView::buildScopeRow()
{
    LangBinder tr(m_store);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* label = secondaryLabel(row);
    tr.bindText(label, "Apply to", "应用范围");
    m_scope = new SegmentedControl(row);
    // Tag 1 means all files and tag 0 the selection, matching scopeAllFiles below.
    tr.bindText(m_scope->addSegment(QString(), 1), "All files", "全部文件");
    tr.bindText(m_scope->addSegment(QString(), 0), "Selected files", "选中的文件");
    m_scope->setFixedWidth(200);
    m_scope->setCurrentTag(m_store.sections().scopeAllFiles ? 1 : 0);
    m_scopeNote = new QLabel(row);
    m_scopeNote->hide();  // until the scope is the selection (updateScopeNote)
    QFont f = caption(m_scopeNote->font());
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    m_scopeNote->setFont(f);
    layout->addWidget(label);
    layout->addWidget(m_scope);
    layout->addWidget(m_scopeNote);
    layout->addStretch(1);
    tr.bindToolTip(
        row, "Every rule below applies only to this scope — “Selected files” means files highlighted in the list.",
        "下面所有规则都只对这个范围生效 —— 「选中的文件」指列表中高亮选中的文件。");
    connect(m_scope, &SegmentedControl::activated, this,
            [this](int tag) { m_store.editSections([tag](NameSections& s) { s.scopeAllFiles = tag == 1; }); });
    return row;
}

QWidget* BatchView::buildFilterBar()
{
    LangBinder tr(m_store);
    m_filterBar = new QWidget(this);
    auto* layout = new QHBoxLayout(m_filterBar);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    m_filterField = new QLineEdit(m_filterBar);
    m_filterField->setClearButtonEnabled(true);
    tr.bindText(m_filterField, "Filter by name", "按名称筛选");
    m_changedOnly = new QCheckBox(m_filterBar);
    m_changedOnly->setFont(caption(m_changedOnly->font()));
    tr.bindText(m_changedOnly, "Changed only", "只看有变化的");
    m_filterCount = secondaryLabel(m_filterBar);
    QFont mono = m_filterCount->font();
    mono.setStyleHint(QFont::Monospace);
    m_filterCount->setFont(mono);
    layout->addWidget(m_filterField, 1);
    layout->addWidget(m_changedOnly);
    layout->addWidget(m_filterCount);
    auto refilter = [this] {
        // Each change of text or checkbox refilters with a model reset, which clears the list's
        // selection, so it is pushed back at once.
        m_model->setFilter(m_filterField->text(), m_changedOnly->isChecked());
        pushSelectionToView();
        // Dragging is turned off while filtering, as the model also refuses drops then.
        m_list->setDragEnabled(!isFiltering());
        updateFilterBar();
    };
    connect(m_filterField, &QLineEdit::textChanged, this, refilter);
    connect(m_changedOnly, &QCheckBox::toggled, this, refilter);
    return m_filterBar;
}

void BatchView::buildEmptyState(QStackedWidget* stack)
{
    LangBinder tr(m_store);
    // Joins the stack while empty: the stack shows its first page at once, which for a page
    // already filled would lay it out before the window has a size.
    m_emptyState = new QWidget;
    stack->addWidget(m_emptyState);
    // A double-click on the empty state opens the add-files panel, through eventFilter.
    m_emptyState->installEventFilter(this);
    auto* outer = new QVBoxLayout(m_emptyState);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* symbol = new QLabel(m_emptyState);
    symbol->setPixmap(symbolIcon("square.and.arrow.down.on.square").pixmap(40, 40, QIcon::Disabled));
    symbol->setAlignment(Qt::AlignCenter);
    auto* drag = secondaryLabel(m_emptyState, false);
    tr.bindText(drag, "Drag files here", "拖入文件");
    auto* orUse = secondaryLabel(m_emptyState);
    tr.bindText(orUse, "or use Add Files, or double-click here", "或点击「添加文件」，或在此处双击");
    m_sample = new QPushButton(symbolIcon("wand.and.stars"), QString(), m_emptyState);
    m_sample->setFont(caption(m_sample->font()));
    tr.bindText(m_sample, "Try it with sample files", "用示例文件试一下");
    tr.bindToolTip(m_sample, "Adds a few throwaway files from a temporary folder — your own files aren't touched.",
                   "从临时文件夹添加几个示例文件，不会动到你自己的文件。");
    connect(m_sample, &QPushButton::clicked, this, [this] { m_store.intake().addSampleFiles(); });
    for (QLabel* l : {drag, orUse})
        l->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    column->addWidget(drag);
    column->addWidget(orUse);
    column->addSpacing(6);
    column->addWidget(m_sample, 0, Qt::AlignCenter);
    column->addSpacing(10);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(3);
    // Each step is an English and Chinese pair, bound like the other texts.
    const char* const lines[][2] = {
        {"1. Turn on a rule on the right — the preview updates as you type.",
         "1. 在右侧开启规则，预览会随输入实时更新。"},
        {"2. Red names can't be used; hover them to see why.", "2. 红色名称无法使用，鼠标停在上面查看原因。"},
        {"3. Apply Rename (Ctrl+↩). Undo (Ctrl+Z) works even after you quit.",
         "3. 应用重命名（Ctrl+↩）。撤销（Ctrl+Z）在退出 app 后依然可用。"},
    };
    for (const auto& line : lines) {
        auto* l = secondaryLabel(m_emptyState);
        tr.bindText(l, line[0], line[1]);
        steps->addWidget(l);
    }
    auto* stepsRow = new QHBoxLayout;
    stepsRow->addStretch(1);
    stepsRow->addLayout(steps);
    stepsRow->addStretch(1);
    column->addLayout(stepsRow);
    outer->addLayout(column);
    outer->addStretch(1);
}

QWidget* BatchView::buildApplyBar()
{
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 12, 12, 12);
    m_total = secondaryLabel(bar, false);
    m_status = secondaryLabel(bar, false);
    m_apply = new QPushButton(symbolIcon("checkmark.seal.fill"), QString(), bar);
    // Apply is the default button, so Return alone can trigger it when the focus allows.
    m_apply->setDefault(true);
    m_apply->setMinimumHeight(32);
    QFont bold = m_apply->font();
    bold.setBold(true);
    m_apply->setFont(bold);
    connect(m_apply, &QPushButton::clicked, this, &BatchView::applyAction);
    layout->addWidget(m_total);
    layout->addStretch(1);
    layout->addWidget(m_status);
    layout->addWidget(m_apply);
    return bar;
}

void BatchView::connectStore()
{
    // Any change that can alter the new names goes the same way.
    for (auto signal : {&Store::rulesChanged, &Store::sectionsChanged, &Store::smartChanged, &Store::metaChanged})
        connect(&m_store, signal, this, &BatchView::onNamesChanged);
    connect(&m_store, &Store::itemsChanged, this, &BatchView::onItemsChanged);
    connect(&m_store, &Store::sectionsChanged, this, [this] {
        m_scope->setCurrentTag(m_store.sections().scopeAllFiles ? 1 : 0);
        m_renameFolders->setChecked(m_store.sections().renameFolders);
        updateScopeNote();
    });
    connect(&m_store, &Store::prefsChanged, this, [this] {
        const bool wrap = m_store.prefs().wrapNames;
        m_wrapNames->setChecked(wrap);
        // Uniform heights should be the opposite of wrapping; only a real mismatch switches them
        // and relayouts the rows.
        if (m_list->uniformRowHeights() == wrap) {
            m_list->setUniformRowHeights(!wrap);
            m_list->rowsChanged();
        }
    });
}

// ---------------------------------------------------------------- state changes

void BatchView::onNamesChanged()
{
    // A reset caused by filtering loses the selection, so it is pushed back; otherwise only the
    // names changed and a repaint is enough.
    if (m_model->namesChanged())
        pushSelectionToView();
    else
        m_list->rowsChanged();
    updateFilterBar();
}

void BatchView::onItemsChanged()
{
    // The model is reset before the selection is pushed, so the rows pushed to are the new list's.
    m_model->listChanged();
    // Ids of items no longer listed are dropped before they are shown as selected.
    const bool selectionShrank = dropUnlistedFromSelection();
    pushSelectionToView();
    updateListPane();
    updateFilterBar();
    // An empty list is never checked again by the delayed check: say so at once.
    if (m_store.items().isEmpty())
        refreshConflicts();
    updateApplyBar();
    // Losing selected items changes what a selection scope covers, so it is handled like a user
    // change.
    if (selectionShrank)
        onUserSelectionChanged();
}

bool BatchView::dropUnlistedFromSelection()
{
    // An empty selection has nothing to prune; otherwise true is returned only when some id was
    // not listed.
    if (m_selection.isEmpty())
        return false;
    QSet<QUuid> listed;
    for (const FileItem& item : m_store.items())
        if (m_selection.contains(item.id))
            listed.insert(item.id);
    if (listed.size() == m_selection.size())
        return false;
    m_selection = std::move(listed);
    return true;
}

void BatchView::onUserSelectionChanged()
{
    // With the selection as scope, the new names depend on what is selected, so they are
    // recomputed.
    if (!m_store.sections().scopeAllFiles)
        onNamesChanged();
    updateScopeNote();
    // The check is told its inputs changed before it is run, now or after a delay.
    m_check->inputsChanged();
    // An empty list is checked at once, as onItemsChanged does, since the delayed check does not
    // cover it.
    if (m_store.items().isEmpty())
        refreshConflicts();
    else
        startConflictCheck();
}

void BatchView::setSelection(const QSet<QUuid>& ids)
{
    m_selection = ids;
    pushSelectionToView();
    onUserSelectionChanged();
}

void BatchView::pushSelectionToView()
{
    // Consecutive selected rows are merged into ranges, so rows 0 to 5 with ids selected at 1, 2
    // and 4 give the ranges 1 to 2 and 4 to 4.
    QItemSelection sel;
    const int rows = m_model->rowCount();
    const QList<FileItem>& items = m_store.items();
    int runStart = -1;
    // The loop runs one past the last row, where nothing is selected, so a run reaching the end is
    // closed too.
    for (int r = 0; r <= rows; ++r) {
        const bool in = r < rows && m_selection.contains(items.at(m_model->storeIndex(r)).id);
        if (in && runStart < 0)
            runStart = r;
        if (!in && runStart >= 0) {
            sel.select(m_model->index(runStart), m_model->index(r - 1));
            runStart = -1;
        }
    }
    // The flag makes the selectionChanged handler ignore this update, which would otherwise
    // rebuild m_selection from itself.
    m_pushingSelection = true;
    // ClearAndSelect replaces the view's selection, so nothing stale stays highlighted.
    m_list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_pushingSelection = false;
}

void BatchView::updateListPane()
{
    const bool empty = m_store.items().isEmpty();
    // The list page joins the stack only when there are files, and only once.
    if (!empty && m_listStack->indexOf(m_listPage) < 0)
        m_listStack->addWidget(m_listPage);
    m_listStack->setCurrentWidget(empty ? m_emptyState : m_listPage);
    if (empty) {
        m_listShown = false;
        return;
    }
    if (!m_listShown) {
        // The check runs once the list is on screen: until then the count is unknown and the
        // Apply button stays enabled (it checks again itself).
        m_listShown = true;
        // Deferred to after the list is on screen; the flag is checked again because the list may
        // have emptied before the timer ran.
        QTimer::singleShot(0, this, [this] {
            if (m_listShown)
                startConflictCheck();
        });
    }
}

void BatchView::updateScopeNote()
{
    const bool selectedOnly = !m_store.sections().scopeAllFiles;
    // The note shows only when the scope is the selection.
    m_scopeNote->setVisible(selectedOnly);
    if (!selectedOnly)
        return;
    if (m_selection.isEmpty()) {
        m_scopeNote->setText(L("none selected", "未选中"));
        setTextColor(m_scopeNote, kOrange);
        return;
    }
    const QString n = QString::number(m_selection.size());
    m_scopeNote->setText(Lang::zh() ? "已选 " + n + " 个" : n + " selected");
    setTextColor(m_scopeNote, palette().color(QPalette::PlaceholderText));
}

void BatchView::updateFilterBar()
{
    // Fewer than 9 files hides the filter bar.
    m_filterBar->setVisible(m_store.items().size() >= kFilterBarMinimum);
    const bool filtering = isFiltering();
    m_filterCount->setVisible(filtering);
    if (filtering) {
        const QString shown = QString::number(m_model->rowCount());
        const QString total = QString::number(m_store.items().size());
        // The count reads as shown rows of all files, such as "3 of 40".
        m_filterCount->setText(Lang::zh() ? shown + " / " + total : shown + " of " + total);
    }
}

void BatchView::updateSkipWarning()
{
    const int k = int(m_conflicts.size());
    // The warning shows only while at least one row will be skipped.
    m_skipWarning->setVisible(k > 0);
    if (k == 0)
        return;
    const QString n = QString::number(k);
    m_skipWarning->setText(
        "\u26A0 "
        + (Lang::zh() ? n + " 个文件无法使用新名称，应用时会跳过 —— 鼠标停在红色名称上查看原因。"
                      : n + " file(s) can't take their new name and will be skipped — hover a red name for why."));
}

void BatchView::updateApplyBar()
{
    const int total = int(m_store.items().size());
    const QString totalText = QString::number(total);
    m_total->setText(Lang::zh() ? "共 " + totalText + " 个文件" : totalText + " file(s)");
    // m_changing has no value until the first check has run, and the status stays hidden until
    // then.
    m_status->setVisible(m_changing.has_value() && total > 0);
    if (m_changing && total > 0) {
        const QString n = QString::number(*m_changing);
        m_status->setText(*m_changing == 0 ? L("No names change yet", "暂无名称变化")
                                           : (Lang::zh() ? "将重命名 " + n + " 个" : n + " will be renamed"));
    }
    // Counts only show once known and at least 1: with 5, the button reads "Apply Rename (5)".
    const bool counted = m_changing && *m_changing >= 1;
    const QString n = counted ? QString::number(*m_changing) : QString();
    m_apply->setText(counted ? (Lang::zh() ? "应用重命名（" + n + "）" : "Apply Rename (" + n + ")")
                             : L("Apply Rename", "应用重命名"));
    // Apply is off only for an empty list or a check that found nothing to rename; before any
    // check it stays on.
    m_apply->setEnabled(total > 0 && !(m_changing && *m_changing == 0));
}

// ---------------------------------------------------------------- operations

bool BatchView::isFiltering() const
{
    return m_model->isFiltering();
}

QList<QPair<int, FileItem>> BatchView::visibleItems() const
{
    QList<QPair<int, FileItem>> out;
    // Each shown row as its store index paired with its item, in the list's order.
    for (int i : m_model->visibleIndices())
        out.append({i, m_store.items().at(i)});
    return out;
}

void BatchView::refreshConflicts()
{
    m_check->checkNow();
}

void BatchView::startConflictCheck()
{
    m_check->start();
}

bool BatchView::conflictsCurrent() const
{
    return m_check->current();
}

QTimer* BatchView::conflictTimer() const
{
    return m_check->timer();
}

void BatchView::showConflicts(QHash<QUuid, QString> reasons, int willRename)
{
    // The new reasons also go to the model; the rows are then repainted so red names and tooltips
    // update.
    m_conflicts = std::move(reasons);
    // The rename count drives the apply bar and the large-batch confirmation.
    m_changing = willRename;
    m_model->setConflicts(m_conflicts);
    m_list->rowsChanged();
    updateSkipWarning();
    updateApplyBar();
}

void BatchView::moveItems(const QList<int>& sourceOffsets, int destination)
{
    m_store.list().moveItems(sourceOffsets, destination);
}

void BatchView::copyNewNames(const QList<FileItem>& chosen)
{
    const QList<FileItem>& items = m_store.items();
    QStringList names;
    for (const FileItem& c : chosen) {
        // The preview needs each item's current store index; a chosen item no longer listed gives
        // no name.
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].id == c.id) {
                names << m_store.preview().newName(items[i], i, m_selection);
                break;
            }
        }
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the names, one per line, are put in.
    clipboard->clear();
    clipboard->setText(names.join('\n'));
}

QList<FileItem> BatchView::itemsWithIds(const QSet<QUuid>& ids) const
{
    QList<FileItem> out;
    // Items come back in list order, not in the order of the ids.
    for (const FileItem& item : m_store.items())
        if (ids.contains(item.id))
            out << item;
    return out;
}

void BatchView::quickLookSelection(const QSet<QUuid>& ids)
{
    QStringList paths;
    for (const FileItem& item : itemsWithIds(ids))
        paths << item.url;
    QuickLook::shared().show(paths);
}

QSet<QUuid> BatchView::chosenIds(const QModelIndex& clicked) const
{
    // No row under the pointer means nothing is chosen.
    if (!clicked.isValid())
        return {};
    const QUuid id = clicked.data(BatchListModel::ItemIdRole).toUuid();
    // Acting on a selected row acts on the whole selection; on any other row, only on that row.
    return m_selection.contains(id) ? m_selection : QSet<QUuid>{id};
}

QMenu* BatchView::contextMenuFor(const QSet<QUuid>& ids, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<FileItem> chosen = itemsWithIds(ids);
    // When none of the ids is still listed the menu is empty; showContextMenu returns before this
    // for no ids.
    if (chosen.isEmpty())
        return menu;
    QStringList paths;
    for (const FileItem& item : chosen)
        paths << item.url;
    // The paths are fixed when the menu is built, so the actions use the files chosen at that
    // moment.
    menu->addAction(L("Show in File Manager", "在文件管理器中显示"), this, [this, paths] {
        if (!showInFileManager(paths))
            m_store.sayStatus([] { return L("No file manager could be opened.", "无法打开文件管理器。"); });
    });
    menu->addAction(L("Quick Look", "快速查看"), this, [paths] { QuickLook::shared().show(paths); });
    menu->addAction(chosen.size() == 1 ? L("Copy New Name", "拷贝新名称") : L("Copy New Names", "拷贝新名称"), this,
                    [this, chosen] { copyNewNames(chosen); });
    menu->addSeparator();
    menu->addAction(L("Remove from List", "从列表移除"), this, [this, ids] { m_store.list().removeItems(ids); });
    return menu;
}

void BatchView::showContextMenu(const QPoint& pos)
{
    const QSet<QUuid> ids = chosenIds(m_list->indexAt(pos));
    if (ids.isEmpty())
        return;
    QMenu* menu = contextMenuFor(ids, this);
    // The menu deletes itself when closed, as popup does not wait for it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void BatchView::removeSelected()
{
    if (m_selection.isEmpty())
        return;
    const QSet<QUuid> ids = m_selection;
    // The selection is cleared before the removal so no removed id stays in it.
    m_selection.clear();
    m_store.list().removeItems(ids);
    onUserSelectionChanged();
}

bool BatchView::confirmLargeRename()
{
    // No finished check counts as 0, so no confirmation is asked then.
    const int n = m_changing.value_or(0);
    if (n < kLargeBatch)
        return true;
    if (m_store.settings().get(SettingKeys::skipLargeRenameConfirm))
        return true;
    const QString count = QString::number(n);
    const QString base = L("You can undo this with Ctrl+Z, even after quitting.",
                           "可以用 Ctrl+Z 撤销，退出 app 后也可以。");
    QString informative = base;
    if (!m_conflicts.isEmpty()) {
        const QString k = QString::number(m_conflicts.size());
        // When rows will be skipped, their number comes before the undo note.
        informative =
            (Lang::zh() ? k + " 个文件会被跳过（红色显示）。" : k + " file(s) will be skipped (shown in red). ") + base;
    }
    Dialogs::Alert alert;
    alert.style = Dialogs::Style::Warning;
    alert.message = Lang::zh() ? "要重命名 " + count + " 个文件吗？" : "Rename " + count + " files?";
    alert.informative = informative;
    alert.buttons = {L("Rename", "重命名"), L("Cancel", "取消")};
    alert.defaultButton = 0;
    alert.cancelButton = 1;
    alert.suppressionText = L("Don't ask again", "不再询问");
    const Dialogs::AlertResult answer = m_dialogs.alert(alert);
    // Any answer other than Rename cancels.
    if (answer.button != 0)
        return false;
    // "Don't ask again" is saved only together with Rename.
    if (answer.suppressed)
        m_store.settings().set(SettingKeys::skipLargeRenameConfirm, true);
    return true;
}

void BatchView::applyAction()
{
    // The confirmation counts what the current names do; a shown result that is current already says.
    if (!conflictsCurrent())
        refreshConflicts();
    // A cancelled confirmation leaves everything unrenamed.
    if (!confirmLargeRename())
        return;
    // Apply takes the shown names and decides again on them, from the disk as it is now.
    m_store.renamer().applyInScope(m_selection, m_check->shownNames());
    // Apply decided on the disk as it is now, which may differ from what the shown check saw (a
    // name another program took meanwhile): the rows are checked again, even when nothing moved.
    m_check->inputsChanged();
    startConflictCheck();
}

bool BatchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Backspace, Delete and the platform's Delete sequence all remove the selected files.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Delete)) {
            removeSelected();
            return true;  // handled also with nothing selected
        }
    }
    // A double-click anywhere on the empty state opens the add-files panel.
    if (watched == m_emptyState && event->type() == QEvent::MouseButtonDblClick) {
        m_store.intake().addFilesPanel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
