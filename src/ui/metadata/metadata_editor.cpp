/*
 * The metadata editing page. A stacked widget switches between a placeholder shown when there are
 * no files, where a double-click opens the add-files panel, and a splitter holding the file list
 * and an editor pane. The selected file ids choose a primary file, whose MetaFields draft is
 * loaded from MetadataDrafts; every draft change is stored back there. refresh() computes a form
 * Shape, rebuilds the MetadataForm only when that shape differs, then pushes values and action
 * states into it. Form signals feed setDraft and an undo history grouped per field, while save,
 * apply, revert and rename go to the store's drafts and renamer.
 */
#include "metadata/metadata_editor.h"

#include "bin/bin_columns.h"
#include "common/dialogs.h"
#include "common/icons.h"
#include "common/lang_binder.h"
#include "common/wheel_focus.h"
#include "files/intake.h"
#include "files/renamer.h"
#include "metadata/media_info.h"
#include "metadata/metadata_file_list_model.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

namespace {

constexpr std::pair<EditedField, QString MetaFields::*> kMovieTexts[] = {{EditedField::title, &MetaFields::title},
                                                                         {EditedField::author, &MetaFields::author},
                                                                         {EditedField::desc, &MetaFields::desc},
                                                                         {EditedField::copyright,
                                                                          &MetaFields::copyright}};

// The name as it is compared and renamed to, with surrounding whitespace dropped, so "  a.jpg "
// and "a.jpg" count as the same.
QString trimmedName(const QString& s)
{
    return s.trimmed();
}

// The texts a document holds in several languages.
constexpr std::pair<EditedField, QString MetaFields::*> kPdfTexts[] = {{EditedField::title, &MetaFields::title},
                                                                       {EditedField::subject, &MetaFields::subject}};

// The texts of a movie or document the draft empties that the file holds, each with how many
// language versions of it the file holds (one where the reader counted none).
QMap<EditedField, int> clearedTexts(const MetaFields& original, const MetaFields& draft)
{
    QMap<EditedField, int> out;
    using Texts = std::span<const std::pair<EditedField, QString MetaFields::*>>;
    // Kinds other than video and pdf get an empty span, so the result is empty for them.
    const Texts texts = draft.kind == MetaKind::video ? Texts(kMovieTexts)
                      : draft.kind == MetaKind::pdf   ? Texts(kPdfTexts)
                                                      : Texts();
    // For example, an original title "A" with 3 versions and an empty draft title gives {title:
    // 3}; if no count is stored, value() gives 0 and max raises it to 1.
    for (const auto& [field, text] : texts)
        if (!(original.*text).isEmpty() && (draft.*text).isEmpty())
            out.insert(field, std::max(1, original.textVersions.value(field)));
    return out;
}

}  // namespace

MetadataEditor::MetadataEditor(Store& store, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the placeholder and index 1 is the split; the constructor and onItemsChanged
    // choose between them by whether there are any items.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildPlaceholder());
    m_stack->addWidget(buildSplit());
    layout->addWidget(m_stack);

    // Ctrl+Shift+Z works across the whole window, but it only undoes when undoButton() returns a
    // button that is enabled.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, [this] {
        if (undoButton() && undoButton()->isEnabled())
            undoMetaEdit();
    });

    connect(&store, &Store::itemsChanged, this, &MetadataEditor::onItemsChanged);
    connect(&store, &Store::metaChanged, this, &MetadataEditor::refresh);
    connect(&store, &Store::filesMoved, this, &MetadataEditor::followShownFile);
    connect(&store.metaDrafts(), &MetadataDrafts::busyChanged, this, &MetadataEditor::updateActions);
    // A read or replaced draft is taken only for the file now shown, and drafts of other files are
    // ignored. Taking it also ends the reading state that loadDraft set.
    const auto takeStoredDraft = [this](const QUuid& id) {
        const auto p = primary();
        if (!p || p->id != id)
            return;
        m_reading = false;
        setDraft(m_store.meta().metaDraft.value(id));
        refresh();
    };
    connect(&store.metaDrafts(), &MetadataDrafts::draftRead, this, takeStoredDraft);
    connect(&store.metaDrafts(), &MetadataDrafts::draftReplaced, this, takeStoredDraft);
    // A language switch calls refresh(); because Shape carries zh, the form is rebuilt in the new
    // language.
    LangBinder(store).bind(this, [this] { refresh(); });
    m_stack->setCurrentIndex(store.items().isEmpty() ? 0 : 1);
}

MetadataEditor::~MetadataEditor()
{
    // Nothing is shown any more: a movie's read that ends now has nowhere to go.
    m_store.metaDrafts().setShown(std::nullopt);
    // Forms replaced since the event loop last ran have no parent to take them along.
    for (const QPointer<QWidget>& form : std::as_const(m_retiredForms))
        delete form.data();
}

QWidget* MetadataEditor::buildPlaceholder()
{
    // The placeholder's text starts empty and is filled by the binder below.
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName("emptyListPlaceholder");
    auto* v = new QVBoxLayout(m_placeholder);
    v->setSpacing(8);
    auto* icon = new QLabel(m_placeholder);
    icon->setPixmap(symbolIcon("tag").pixmap(40, 40, QIcon::Disabled));
    auto* text = new QLabel(m_placeholder);
    text->setObjectName("emptyListText");
    text->setStyleSheet("color: palette(mid);");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* hint = MetadataForm::smallLabel({}, MetadataForm::kCaption, m_placeholder);
    hint->setObjectName("emptyListHint");
    hint->setEnabled(false);
    hint->setAlignment(Qt::AlignCenter);
    LangBinder tr(m_store);
    tr.bindText(text, "Drag files here to edit their metadata — images, PDFs, and videos (mp4/mov/MXF…).",
                "拖入文件以编辑元数据 —— 图片、PDF、视频（mp4/mov/MXF 等）。");
    tr.bindText(hint, "or double-click here", "或在此处双击");
    v->addStretch(1);
    v->addWidget(icon, 0, Qt::AlignHCenter);
    v->addWidget(text);
    v->addWidget(hint);
    v->addStretch(1);
    // The labels hand their double clicks on to the page.
    m_placeholder->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(text), static_cast<QWidget*>(hint)})
        w->installEventFilter(this);
    return m_placeholder;
}

QWidget* MetadataEditor::buildSplit()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    m_model = new MetadataFileListModel(m_store, this);
    m_list = new QTreeView(split);
    m_list->setObjectName("metadataFileList");
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderHidden(true);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setIconSize(QSize(18, 18));
    // Names are edited in the form, not in the list.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(MetadataFileListModel::Name, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(MetadataFileListModel::Kind, QHeaderView::ResizeToContents);
    m_list->setMinimumWidth(260);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MetadataEditor::onListSelectionChanged);

    m_scroll = new QScrollArea(split);
    m_scroll->setWidgetResizable(true);
    m_scroll->setMinimumWidth(380);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* pane = new QWidget(m_scroll);
    pane->setObjectName("editorPane");
    m_paneLayout = new QVBoxLayout(pane);
    m_paneLayout->setContentsMargins(14, 14, 14, 14);
    m_paneLayout->setSpacing(12);
    // The prompt is shown only while there is no primary file; rebuildForm inserts the form above
    // it and the trailing stretch.
    m_selectPrompt = new QLabel(pane);
    m_selectPrompt->setObjectName("selectPrompt");
    m_selectPrompt->setStyleSheet("color: palette(mid);");
    LangBinder(m_store).bindText(m_selectPrompt, "Select a file on the left.", "在左侧选择一个文件。");
    m_paneLayout->addWidget(m_selectPrompt);
    m_paneLayout->addStretch(1);
    m_scroll->setWidget(pane);
    split->addWidget(m_list);
    split->addWidget(m_scroll);
    // The pane takes any extra width, starting from a 300/600 split.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 600});
    return split;
}

bool MetadataEditor::eventFilter(QObject* watched, QEvent* event)
{
    // This filter runs on the form's line edits and the placeholder. Ignoring Ctrl+Shift+Z's
    // override while returning true stops the field from claiming the keys as its own redo, so the
    // window shortcut fires instead.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Z && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            event->ignore();  // on to the shortcut
            return true;
        }
    }
    // A double-click on the placeholder, or on any of its labels, opens the panel for adding
    // files.
    if (event->type() == QEvent::MouseButtonDblClick && m_stack->currentWidget() == m_placeholder) {
        m_store.intake().addFilesPanel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- selection ----

std::optional<FileItem> MetadataEditor::primary() const
{
    return primaryItem(m_store.items(), m_selection);
}

QList<FileItem> MetadataEditor::targets() const
{
    return targetItems(m_store.items(), m_selection);
}

void MetadataEditor::appear()
{
    // On first showing with nothing selected, the first item is selected; the draft is then loaded
    // either way.
    if (m_selection.isEmpty() && !m_store.items().isEmpty()) {
        m_selection = {m_store.items().first().id};
        selectRows(m_selection);
    }
    loadDraft();
}

void MetadataEditor::setSelection(const QSet<QUuid>& ids)
{
    // The rows are synced even when the set is unchanged, but the draft is reloaded only when the
    // set differs.
    selectRows(ids);
    if (ids != m_selection) {
        m_selection = ids;
        loadDraft();
    }
}

void MetadataEditor::selectRows(const QSet<QUuid>& ids)
{
    // The flag keeps onListSelectionChanged from treating this selection by code as a user's
    // choice; ids with no row are skipped, and each match is selected across all columns.
    m_restoringSelection = true;
    QItemSelection sel;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (ids.contains(m_model->index(row, 0).data(MetadataFileListModel::IdRole).toUuid()))
            sel.select(m_model->index(row, 0), m_model->index(row, MetadataFileListModel::ColumnCount - 1));
    m_list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_restoringSelection = false;
}

void MetadataEditor::onListSelectionChanged()
{
    if (m_restoringSelection)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        ids.insert(index.data(MetadataFileListModel::IdRole).toUuid());
    // Selecting the same set again does not reload, so the undo history survives.
    if (ids == m_selection)
        return;
    m_selection = ids;
    loadDraft();
}

void MetadataEditor::onItemsChanged()
{
    m_stack->setCurrentIndex(m_store.items().isEmpty() ? 0 : 1);
    // shown is the primary file the current form was built for.
    const std::optional<QUuid> shown = m_shape ? m_shape->primary : std::nullopt;
    selectRows(m_selection);
    const auto p = primary();
    // The shown file left the list: show what the selection now points at.
    if ((p ? std::optional(p->id) : std::nullopt) != shown)
        loadDraft();
    else
        refresh();
}

// ---- drafts ----

void MetadataEditor::loadDraft()
{
    // A new primary starts with an empty undo history and no open field run.
    m_history.clear();
    m_lastFieldKey.reset();
    const auto p = primary();
    // Without a primary, the drafts are told nothing is shown, and the draft and the name are
    // emptied.
    if (!p) {
        m_store.metaDrafts().setShown(std::nullopt);
        m_reading = false;
        m_draft = MetaFields();
        m_nameDraft.clear();
        refresh();
        return;
    }
    m_nameDraft = p->name;
    m_shownName = p->name;
    const MetadataDrafts::Loaded loaded = m_store.metaDrafts().load(*p);
    // reading stays true until draftRead or draftReplaced arrives for this file, and syncValues
    // shows the form read-only in the meantime.
    m_reading = loaded.reading;
    m_draft = loaded.draft;
    refresh();
}

void MetadataEditor::setDraft(const MetaFields& draft)
{
    // An unchanged draft is neither stored again nor refreshed.
    if (draft == m_draft)
        return;
    m_draft = draft;
    if (const auto p = primary())
        m_store.metaDrafts().storeDraft(p->id, m_draft);
    refresh();
}

// The shown file was moved (here, in another mode or by an undo): the name field and the
// technical paths show where it is now, unless the user is typing another name.
void MetadataEditor::followShownFile()
{
    const auto p = primary();
    if (!p)
        return;
    // The name follows the move only if the field still holds the last shown name; text the user
    // has typed there is kept.
    if (m_nameDraft == m_shownName)
        m_nameDraft = p->name;
    m_shownName = p->name;
    MediaInfo::followPath(m_draft, p->url);
    refresh();
}

void MetadataEditor::pushDraftHistory()
{
    m_history.push(m_draft);
}

void MetadataEditor::undoMetaEdit()
{
    // takeNewest removes the step it returns; with nothing stored, only a status message is shown.
    auto previous = m_history.takeNewest();
    if (!previous) {
        m_store.sayStatus([] { return L("No metadata edit to undo.", "无元数据编辑可撤销。"); });
        return;
    }
    // Undo takes back edits, not moves: the file stays where it is now.
    if (const auto p = primary())
        MediaInfo::followPath(*previous, p->url);
    m_lastFieldKey.reset();
    setDraft(*previous);
    // The history just shrank, so the undo action's enabled state is refreshed.
    updateActions();
    m_store.sayStatus([] { return L("Undid metadata edit.", "已撤销元数据编辑。"); });
}

void MetadataEditor::saveSelected()
{
    const auto p = primary();
    if (p)
        m_store.metaDrafts().save(targets(), p->id, m_draft);
}

void MetadataEditor::applyToFiles()
{
    if (const auto p = primary())
        m_store.metaDrafts().applyToAll(p->id, m_draft);
}

void MetadataEditor::revertDraft()
{
    // Reverts every selected file, then reloads the draft from the drafts store.
    m_store.metaDrafts().revert(m_selection);
    loadDraft();
}

void MetadataEditor::renameConfirmation()
{
    const auto p = primary();
    const QString newName = trimmedName(m_nameDraft);
    // Nothing happens without a primary, when the trimmed name is empty, or when it equals the
    // current name.
    if (!p || newName.isEmpty() || newName == p->name)
        return;
    Dialogs::Alert a;
    a.style = Dialogs::Style::Warning;
    a.message = L("Rename this file on disk?", "要在磁盘上重命名这个文件吗？");
    a.informative =
        Lang::zh()
            ? QStringLiteral("「%1」→「%2」\n\n这会更改磁盘上的实际文件名，不只是本 app 里的显示。可以用 Ctrl+Z 撤销。")
                  .arg(p->name, newName)
            : QStringLiteral("“%1” → “%2”\n\nThis changes the actual file name on disk, not just this app's display. "
                             "This can be undone with Ctrl+Z.")
                  .arg(p->name, newName);
    a.buttons = {L("Rename", "重命名"), L("Cancel", "取消")};
    a.defaultButton = 0;
    a.cancelButton = 1;
    // Only the Rename button, index 0, goes on; Cancel or any other result leaves the file as it
    // is.
    if (m_dialogs.alert(a).button != 0)
        return;
    // On success, the name field takes the trimmed name; on failure it keeps what was typed.
    if (m_store.renamer().renameOne(p->id, newName)) {
        m_nameDraft = newName;
        refresh();
    }
}

// ---- the form ----

QStringList MetadataEditor::customKeys() const
{
    // Logging columns come first, then each bin custom column that is neither technical nor
    // logging, without repeats. For example, logging [Scene, Take] with custom [Take, Reel,
    // Codec], where Codec is technical, gives [Scene, Take, Reel].
    QStringList keys = BinColumns::logging();
    for (const QString& c : m_store.meta().binCustomCols)
        if (!BinColumns::technical().contains(c) && !BinColumns::logging().contains(c) && !keys.contains(c))
            keys << c;
    return keys;
}

QStringList MetadataEditor::shownTechnicalKeys() const
{
    QStringList keys;
    // Only technical keys with a non-empty value in the draft are shown.
    for (const QString& k : BinColumns::technical())
        if (!m_draft.custom.value(k).isEmpty())
            keys << k;
    return keys;
}

MetadataForm::Shape MetadataEditor::currentShape() const
{
    // Shape holds only what decides the form's layout, not the values, so typing does not rebuild
    // it. Without a primary file, only zh is set.
    MetadataForm::Shape s;
    s.zh = Lang::zh();
    const auto p = primary();
    if (!p)
        return s;
    s.primary = p->id;
    s.primaryName = p->name;
    s.kindLabel = metaKindLabel(*p);
    s.targets = int(targets().size());
    s.kind = m_draft.kind;
    s.infoShown = !m_draft.info.isEmpty();
    s.customKeys = customKeys();
    for (const QString& k : s.customKeys)
        if (m_store.meta().binCheckboxCols.contains(k))
            s.checkboxKeys << k;
    s.technical = shownTechnicalKeys();
    return s;
}

void MetadataEditor::refresh()
{
    MetadataForm::Shape shape = currentShape();
    // A rebuild happens only when there was no shape yet or the shape differs.
    if (!m_shape || !(*m_shape == shape)) {
        m_shape = std::move(shape);
        rebuildForm();
    }
    syncValues();
    updateActions();
}

void MetadataEditor::rebuildForm()
{
    if (m_form) {
        // A focused field that disappears hands the focus on to the next one, and the scroll
        // area scrolls to show it: the pane itself takes the focus instead.
        if (m_form->isAncestorOf(QApplication::focusWidget()))
            m_scroll->widget()->setFocus(Qt::OtherFocusReason);
        // Later: the old form may be where the change came from (a Rename click).
        m_paneLayout->removeWidget(m_form);
        // The form is hidden and unparented, then deleted later; its pointer is kept so that the
        // destructor can delete it if the event loop never runs. Pointers already cleared are
        // pruned first.
        m_form->hide();
        m_form->setParent(nullptr);
        m_form->deleteLater();
        m_retiredForms.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
        m_retiredForms.append(m_form);
        m_form = nullptr;
    }
    const auto p = primary();
    m_selectPrompt->setVisible(!p);
    if (!p)
        return;
    // The form is built from the stored shape and the primary file, as a child of the pane.
    m_form = new MetadataForm(m_store, *m_shape, *p, m_paneLayout->parentWidget());
    m_form->setObjectName("editorForm");
    connectForm();
    // Index 0 puts the form above the select prompt and the stretch.
    m_paneLayout->insertWidget(0, m_form);
    // Ctrl+Shift+Z is the editor's undo even while a field has the focus (the field would take
    // it as its redo); each field has already stored what was typed in it.
    for (QLineEdit* field : m_form->findChildren<QLineEdit*>())
        field->installEventFilter(this);
    // The form scrolls: the wheel must not turn the date picker it passes over.
    takeWheelOnlyWithFocus(m_form);
    m_form->show();  // at once, not when the layout gets round to it
}

void MetadataEditor::connectForm()
{
    connect(m_form, &MetadataForm::textEdited, this, [this](const QString& label, const MetaFields& edited) {
        // A run of changes in one row is one undo step.
        if (m_lastFieldKey != label) {
            // Typing "abc" into Title makes one step; moving to Author starts another, and so does
            // going back to Title. The other edit handlers reset the key, so the next typed text
            // opens a new step.
            pushDraftHistory();
            m_lastFieldKey = label;
        }
        setDraft(edited);
        updateActions();
    });
    // Date edits go straight to setDraft and push no undo step.
    connect(m_form, &MetadataForm::dateEdited, this, &MetadataEditor::setDraft);
    connect(m_form, &MetadataForm::dateSwitched, this, &MetadataEditor::switchDate);
    connect(m_form, &MetadataForm::flagClicked, this, &MetadataEditor::editCustomFlag);
    connect(m_form, &MetadataForm::nameEdited, this, [this](const QString& name) {
        // A typed name is held only in m_nameDraft; it enters neither the draft nor the undo
        // history.
        m_nameDraft = name;
        updateActions();
    });
    connect(m_form, &MetadataForm::renameRequested, this, &MetadataEditor::renameConfirmation);
    connect(m_form, &MetadataForm::saveRequested, this, &MetadataEditor::saveSelected);
    connect(m_form, &MetadataForm::applyRequested, this, &MetadataEditor::applyToFiles);
    connect(m_form, &MetadataForm::revertRequested, this, &MetadataEditor::revertDraft);
    connect(m_form, &MetadataForm::undoRequested, this, &MetadataEditor::undoMetaEdit);
}

void MetadataEditor::switchDate(bool on)
{
    pushDraftHistory();
    m_lastFieldKey.reset();
    MetaFields d = m_draft;
    // Switching off drops the date; switching on keeps an existing date, or uses the current time
    // when there is none.
    if (!on)
        d.date.reset();
    else if (!d.date)
        d.date = QDateTime::currentDateTime();
    setDraft(d);
    updateActions();
}

void MetadataEditor::editCustomFlag(const QString& key, bool on)
{
    pushDraftHistory();
    m_lastFieldKey.reset();
    MetaFields d = m_draft;
    // An on flag is stored as "1" and an off flag as an empty string.
    d.custom.insert(key, on ? QStringLiteral("1") : QString());
    setDraft(d);
    m_store.metaDrafts().rememberCustomKey(key);
    updateActions();
}

void MetadataEditor::syncValues()
{
    if (!m_form)
        return;
    const auto p = primary();
    const FieldChanges carried = p ? m_store.metaDrafts().changesToCarry(p->id, m_draft) : FieldChanges{};
    // The movie's placeholder stands for nothing yet: neither edited nor saved until read.
    const MetaFields original = shownOriginal();
    // The form receives the draft, the typed name, whether a save writes the text, whether editing
    // is allowed (not while a read is running), and the texts the draft empties.
    m_form->showValues({m_draft, m_nameDraft, MetadataForm::saveWritesText(original, m_draft, carried), !m_reading,
                        clearedTexts(original, m_draft)});
}

MetaFields MetadataEditor::shownOriginal() const
{
    const auto p = primary();
    // With no stored original, the draft itself stands as the original, so clearedTexts finds
    // nothing emptied.
    return p ? m_store.meta().metaOriginal.value(p->id, m_draft) : m_draft;
}

void MetadataEditor::updateActions()
{
    if (!m_form)
        return;
    const auto p = primary();
    const QString trimmed = trimmedName(m_nameDraft);
    // Rename is enabled when the trimmed name is not empty and the typed name differs from the
    // file's; undo is enabled while the history holds any step.
    m_form->showActions(
        {m_store.metaDrafts().busy(), !trimmed.isEmpty() && p && m_nameDraft != p->name, !m_history.isEmpty()});
}

QLineEdit* MetadataEditor::field(const QString& label) const
{
    // This accessor and the three below return null or an empty list while no form exists.
    return m_form ? m_form->field(label) : nullptr;
}

QCheckBox* MetadataEditor::flag(const QString& key) const
{
    return m_form ? m_form->flag(key) : nullptr;
}

QStringList MetadataEditor::fieldLabels() const
{
    return m_form ? m_form->fieldLabels() : QStringList();
}

QStringList MetadataEditor::technicalKeys() const
{
    return m_form ? m_form->technicalKeys() : QStringList();
}
