/*
 * Builds and runs the Metadata editor's form for one file. The constructor lays out the header,
 * the kind's rows, the clip name, the custom box, the technical box and, for kinds other than
 * unsupported, the action bar, recording each editable widget with its getter. showValues pushes a
 * draft into these widgets. Each user edit copies the draft last shown, changes one field and
 * emits the whole edited draft; the editor stores it and calls showValues again. showActions only
 * enables buttons and shows the busy bar. The free helpers make the labels and the texts telling
 * what a save writes or clears.
 */
#include "metadata/metadata_form.h"

#include "bin/bin_row.h"
#include "common/icons.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_writer.h"
#include "platform/date_text.h"
#include "platform/lang.h"
#include "platform/parse_flag.h"
#include "root/store.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr double kCaption = MetadataForm::kCaption;
constexpr double kCaption2 = MetadataForm::kCaption2;

// The label of a field's row, as the form of a kind shows it.
QString fieldLabel(EditedField field, MetaKind kind)
{
    // The date and author labels depend on the kind: a video's date reads "Creation date", any
    // other kind's "Capture date (EXIF)".
    switch (field) {
    case EditedField::date:
        return kind == MetaKind::video ? L("Creation date", "创建日期") : L("Capture date (EXIF)", "拍摄日期（EXIF）");
    case EditedField::caption: return L("Description", "描述");
    case EditedField::byline: return L("Author (By-line)", "作者");
    case EditedField::copyright: return L("Copyright", "版权");
    case EditedField::keywords: return L("Keywords (comma-separated)", "关键词（逗号分隔）");
    case EditedField::title: return L("Title", "标题");
    case EditedField::author: return kind == MetaKind::video ? L("Artist", "艺术家") : L("Author", "作者");
    case EditedField::subject: return L("Subject", "主题");
    case EditedField::city: return L("City", "城市");
    case EditedField::country: return L("Country", "国家");
    case EditedField::gps: return L("GPS (lat, long)", "GPS（纬度，经度）");
    case EditedField::desc: return L("Description", "描述");
    case EditedField::clipName:
        return L("Clip Name (Avid/Premiere display name; never renames the file)",
                 "剪辑名（Avid/Premiere 显示名；不改文件名）");
    }
    return {};
}

// A label without its note in brackets, to be listed with others: "Keywords", "GPS".
QString shortLabel(const QString& label)
{
    // Cuts at the earliest bracket found after the first character: "Keywords (comma-separated)"
    // finds " (" at 8 and gives "Keywords". " (" is found one place before "(", so its space goes
    // too. A label that starts with a bracket stays whole, because at must be above 0.
    qsizetype cut = label.size();
    for (const QString& open : {QStringLiteral(" ("), QStringLiteral("("), QString::fromUtf8("（")})
        if (const qsizetype at = label.indexOf(open); at > 0)
            cut = std::min(cut, at);
    return label.left(cut);
}

// What a save of the cleared texts removes: each field in every language the movie or document
// holds it in, with how many that is.
QString clearNoteText(const QMap<EditedField, int>& cleared, MetaKind kind)
{
    // QMap walks its keys in EditedField order, so the list order is fixed. A count of 1 takes the
    // singular text, e.g. {title: 2} gives "Title (2 language versions)".
    QStringList fields;
    for (auto it = cleared.cbegin(); it != cleared.cend(); ++it) {
        const QString name = shortLabel(fieldLabel(it.key(), kind));
        fields << (it.value() == 1 ? L("%1 (1 language version)", "%1（1 个语言版本）").arg(name)
                                   : L("%1 (%2 language versions)", "%1（%2 个语言版本）").arg(name).arg(it.value()));
    }
    const QString list = fields.join(L(", ", "、"));
    // Only pdf says "document"; every other kind gets the movie wording.
    if (kind == MetaKind::pdf)
        return L("Saving removes each cleared field in every language the document holds it in: %1.",
                 "保存时将删除文档中已清空字段的所有语言版本：%1。")
            .arg(list);
    return L("Saving removes each cleared field in every language the movie holds it in: %1.",
             "保存时将删除影片中已清空字段的所有语言版本：%1。")
        .arg(list);
}

// A group box whose title is in caption size.
QGroupBox* captionBox(const QString& title, const char* name, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    QFont f = group->font();
    // Qt hands a widget's font down to its children, so everything inside the box also starts at
    // caption size unless reset.
    f.setPointSizeF(f.pointSizeF() * kCaption);
    group->setFont(f);
    return group;
}

}  // namespace

QLabel* MetadataForm::smallLabel(const QString& text, double scale, QWidget* parent, bool secondary)
{
    // The scale applies to the font the label inherits from its parent: a 13 pt parent at kCaption
    // gives 11.05 pt.
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    label->setWordWrap(true);
    if (secondary)
        label->setStyleSheet("color: palette(mid);");
    return label;
}

QString MetadataForm::saveWritesText(const MetaFields& original, const MetaFields& draft, const FieldChanges& carried)
{
    const MetaKind kind = draft.kind;
    // The writer decides which changed fields actually go into files of this kind; the carried
    // fields it does not list are shown apart as kept.
    const QList<EditedField> written = MetadataWriter::writtenChanges(kind, original, draft);
    QStringList names, kept;
    for (EditedField f : written)
        names << shortLabel(fieldLabel(f, kind));
    for (EditedField f : carried.fields)
        if (!written.contains(f))
            kept << shortLabel(fieldLabel(f, kind));
    kept << carried.customKeys;
    const bool zh = Lang::zh();
    const QString sep = zh ? QStringLiteral("、") : QStringLiteral(", ");
    if (names.isEmpty() && kept.isEmpty())
        return L("Save writes: no field changed yet", "保存将写入：尚无更改的字段");
    if (names.isEmpty())
        return L("Save writes: nothing into the files (kept for the bin and exports: ",
                 "保存将写入：不写入文件（仅保留在 Bin 和导出中：")
             + kept.join(sep) + L(")", "）");
    QString text = L("Save writes: ", "保存将写入：") + names.join(sep);
    if (!kept.isEmpty())
        text += L(" (not into the files: ", "（不写入文件：") + kept.join(sep) + L(")", "）");
    return text;
}

MetadataForm::MetadataForm(Store& store, const Shape& shape, const FileItem& primary, QWidget* parent)
    : QWidget(parent), m_store(store), m_shape(shape)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    // Build order fixes the order of m_textRows, and so of fieldLabels(): the kind's rows, then
    // the clip name, then the custom text rows.
    v->addWidget(buildHeader(primary, m_shape.targets));
    v->addWidget(buildKindSection());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    v->addWidget(divider);
    // The clip name row is built for every kind, unsupported included.
    v->addWidget(fieldRow(
        fieldLabel(EditedField::clipName, m_shape.kind), [](const MetaFields& f) { return f.clipName; },
        [](MetaFields& f, const QString& t) { f.clipName = t; }));
    v->addWidget(buildCustomBox());
    // The technical box exists only when the shape lists technical keys.
    if (!m_shape.technical.isEmpty())
        v->addWidget(buildTechnicalBox(m_shape.technical));
    // For an unsupported kind no action bar is built, so the button accessors return nullptr and
    // showActions skips them.
    if (m_shape.kind != MetaKind::unsupported) {
        v->addWidget(buildActionBar());
        auto* note = smallLabel(L("“Apply to all” overwrites these fields on every file of the same type.",
                                  "「应用到全部」会用这些字段覆盖所有同类型文件。"),
                                kCaption2, this);
        note->setObjectName("applyNote");
        v->addWidget(note);
    }
}

QWidget* MetadataForm::buildHeader(const FileItem& item, int targetCount)
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // One file gets the editable name; several get the multi-file header instead. So exactly one
    // of m_nameField and m_saveWrites is set, and showValues checks both.
    if (targetCount < 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        m_nameField = new QLineEdit(box);
        m_nameField->setObjectName("fileNameField");
        m_nameField->setPlaceholderText(L("File name", "文件名"));
        QFont f = m_nameField->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.1);
        m_nameField->setFont(f);
        m_renameButton = new QPushButton(L("Rename", "重命名"), box);
        m_renameButton->setObjectName("renameButton");
        m_renameButton->setAutoDefault(false);
        connect(m_nameField, &QLineEdit::textEdited, this, &MetadataForm::nameEdited);
        // Return renames only while the editor has the button enabled, matching what a click can
        // do.
        connect(m_nameField, &QLineEdit::returnPressed, this, [this] {
            if (m_renameButton->isEnabled())
                emit renameRequested();
        });
        connect(m_renameButton, &QPushButton::clicked, this, &MetadataForm::renameRequested);
        row->addWidget(m_nameField, 1);
        row->addWidget(m_renameButton);
        v->addLayout(row);
        auto* note = smallLabel(L("Renames the actual file on disk — not just this app's display.",
                                  "会更改磁盘上的实际文件名，不只是本 app 里的显示。"),
                                kCaption2, box);
        note->setObjectName("renameNote");
        v->addWidget(note);
        return box;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new QLabel(box);
    icon->setPixmap(symbolIcon("square.stack.3d.up.fill").pixmap(14, 14));
    const QString kind = m_shape.kindLabel;
    auto* text = smallLabel(
        Lang::zh() ? QStringLiteral("正在编辑 %1 个%2文件 —— 保存会应用到所有所选。").arg(targetCount).arg(kind)
                   : QStringLiteral("Editing %1 %2 files — Save applies to all selected.").arg(targetCount).arg(kind),
        kCaption, box, false);
    text->setObjectName("multiHeader");
    text->setStyleSheet("color: palette(highlight);");
    row->addWidget(icon);
    row->addWidget(text, 1);
    v->addLayout(row);
    auto* name = new QLabel(box);
    name->setObjectName("multiHeaderName");
    name->setStyleSheet("color: palette(mid);");
    // Middle elision within 420 px keeps both the start and the extension of a long name; the
    // tooltip holds it whole.
    name->setText(name->fontMetrics().elidedText(item.name, Qt::ElideMiddle, 420));
    name->setToolTip(item.name);
    v->addWidget(name);
    // The other files keep everything else they hold; the user sees what they will take.
    m_saveWrites = smallLabel(QString(), kCaption, box, false);
    m_saveWrites->setObjectName("saveWritesLine");
    m_saveWrites->setStyleSheet("color: palette(highlight);");
    v->addWidget(m_saveWrites);
    return box;
}

QWidget* MetadataForm::buildKindSection()
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    using F = MetaFields;
    using E = EditedField;
    const MetaKind kind = m_shape.kind;
    // A pointer to a QString member lets one helper make both the getter and the setter for any
    // such field of MetaFields.
    auto row = [&](E edited, QString F::*field) {
        v->addWidget(fieldRow(
            fieldLabel(edited, kind), [field](const F& f) { return f.*field; },
            [field](F& f, const QString& t) { f.*field = t; }));
    };
    switch (kind) {
    case MetaKind::image:
        v->addWidget(buildDateRow(fieldLabel(E::date, kind)));
        row(E::caption, &F::caption);
        row(E::byline, &F::byline);
        row(E::copyright, &F::copyright);
        row(E::keywords, &F::keywords);
        if (m_shape.infoShown)
            v->addWidget(infoLine(kCaption));
        row(E::city, &F::city);
        row(E::country, &F::country);
        // The pixel size once: a second line under GPS read as a row shown twice.
        v->addWidget(fieldRow(
            fieldLabel(E::gps, kind), [](const F& f) { return f.gps; }, [](F& f, const QString& t) { f.gps = t; },
            [](const QString& text) { return BinRow().refusal(text, QStringLiteral("gps")); }));
        break;
    case MetaKind::pdf:
        row(E::title, &F::title);
        row(E::author, &F::author);
        row(E::subject, &F::subject);
        row(E::keywords, &F::keywords);
        // Only pdf and video get the clear note, so m_clearNote stays null for other kinds.
        addClearNote(v, box);
        break;
    case MetaKind::video: {
        if (m_shape.infoShown)
            v->addWidget(infoLine(kCaption));
        v->addWidget(buildDateRow(fieldLabel(E::date, kind)));
        row(E::title, &F::title);
        row(E::author, &F::author);
        row(E::desc, &F::desc);
        row(E::copyright, &F::copyright);
        auto* note = smallLabel(L("Saving a video rewrites only its tags; the picture and sound are copied as "
                                  "they are, never encoded again (mp4/mov only).",
                                  "保存视频只改写其标签；画面和声音按原样复制，不会重新编码（仅 mp4/mov）。"),
                                kCaption2, box);
        note->setObjectName("videoNote");
        v->addWidget(note);
        addClearNote(v, box);
        break;
    }
    case MetaKind::unsupported: {
        auto* note = smallLabel(L("File metadata can't be written for this type, but the Bin fields below are "
                                  "still editable & exportable.",
                                  "此类型无法写回文件元数据，但下方 Bin 字段仍可编辑并导出。"),
                                kCaption, box);
        note->setObjectName("unsupportedNote");
        v->addWidget(note);
        break;
    }
    }
    return box;
}

// A cleared field goes in every language the file holds it in, or another language's text would
// read as the field afterwards.
void MetadataForm::addClearNote(QVBoxLayout* layout, QWidget* box)
{
    m_clearNote = smallLabel({}, kCaption2, box);
    m_clearNote->setObjectName("clearNote");
    // Hidden until showValues is given at least one cleared text.
    m_clearNote->setVisible(false);
    layout->addWidget(m_clearNote);
}

QWidget* MetadataForm::infoLine(double scale)
{
    auto* label = smallLabel(QString(), scale, this);
    label->setObjectName("infoLine");
    // Registered so that showValues can fill it with draft.info.
    m_infoLabels << label;
    return label;
}

QWidget* MetadataForm::buildDateRow(const QString& label)
{
    // Only image and video build a date row; for other kinds m_dateSwitch and m_datePicker stay
    // null and showValues skips the date.
    auto* group = new QGroupBox(this);
    group->setObjectName("dateRow");
    auto* v = new QVBoxLayout(group);
    m_dateSwitch = new QCheckBox(label, group);
    m_dateSwitch->setObjectName("dateSwitch");
    m_datePicker = new QDateTimeEdit(group);
    m_datePicker->setObjectName("datePicker");
    m_datePicker->setDisplayFormat("yyyy-MM-dd HH:mm");
    // The picker holds the wall clock as UTC: in local time it would step over (and move) a time
    // the local zone skips, which a file's date without a zone may hold.
    m_datePicker->setTimeSpec(Qt::UTC);
    m_datePicker->setCalendarPopup(true);
    // clicked, unlike toggled, is not emitted by the setChecked call in showValues, so only the
    // user's switch reaches the editor.
    connect(m_dateSwitch, &QCheckBox::clicked, this, &MetadataForm::dateSwitched);
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& dt) {
        // setDateTime in showValues also emits dateTimeChanged; m_syncing keeps that from being
        // sent back as a user edit.
        if (m_syncing)
            return;
        MetaFields d = m_draft;
        // Keeps the picker's wall-clock digits but drops its UTC spec, turning the value back into
        // a plain date and time.
        d.date = QDateTime(dt.date(), dt.time());
        emit dateEdited(d);
    });
    v->addWidget(m_dateSwitch, 0, Qt::AlignLeft);
    v->addWidget(m_datePicker, 0, Qt::AlignLeft);
    return group;
}

QWidget* MetadataForm::fieldRow(const QString& label, std::function<QString(const MetaFields&)> get,
                                std::function<void(MetaFields&, const QString&)> set,
                                std::function<QString(const QString&)> refuse)
{
    auto* row = new QWidget(this);
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // The label is also the row's accessible name and the key that field() looks rows up by.
    auto* caption = smallLabel(label, kCaption, row);
    caption->setWordWrap(false);
    auto* edit = new QLineEdit(row);
    edit->setObjectName("fieldRow");
    edit->setAccessibleName(label);
    v->addWidget(caption);
    v->addWidget(edit);
    // Only the getter is kept; showValues uses it to fill the row, and the setter lives only in
    // the edit handler.
    m_textRows.append({label, edit, get});
    connect(edit, &QLineEdit::textEdited, this, [this, edit, label, set, refuse](const QString& text) {
        // A value the file cannot hold never reaches the draft; the field says so until it can.
        const QString why = refuse ? refuse(text) : QString();
        // The field is red with the reason as its tooltip while refused; the next accepted
        // keystroke clears both.
        edit->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("color: #d70015;"));
        edit->setToolTip(why);
        if (!why.isEmpty())
            return;
        // The edit starts from the draft as last shown, so the one changed field is all that
        // differs from it.
        MetaFields d = m_draft;
        set(d, text);
        emit textEdited(label, d);
    });
    if (refuse)
        // Leaving the field: what it cannot take gives way to the draft's value, and the status
        // gives the bin cell's reason.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, get, refuse] {
            // The refused text never reached the draft, so get(m_draft) restores the last accepted
            // value.
            const QString why = refuse(edit->text());
            if (why.isEmpty())
                return;
            edit->setStyleSheet(QString());
            edit->setToolTip(QString());
            edit->setText(get(m_draft));
            m_store.setStatus(why);
        });
    return row;
}

QWidget* MetadataForm::buildCustomBox()
{
    auto* group = captionBox(L("Logging / custom — editable, synced with Bin (exported, not written to file)",
                               "场记 / 自定义 —— 可编辑，与 Bin 同步（用于导出，不写入文件）"),
                             "customBox", this);
    auto* v = new QVBoxLayout(group);
    v->setSpacing(8);
    v->setContentsMargins(8, 2 + 8, 8, 8);
    // Keys listed in checkboxKeys become checkboxes that report flagClicked; the other keys become
    // text rows labelled by the key itself.
    for (const QString& key : m_shape.customKeys) {
        if (m_shape.checkboxKeys.contains(key)) {
            auto* box = new QCheckBox(key, group);
            box->setObjectName("customFlag");
            // Resets to the form's normal size, or the group's caption-size font would be handed
            // down to the row.
            box->setFont(font());
            connect(box, &QCheckBox::clicked, this, [this, key](bool on) { emit flagClicked(key, on); });
            m_flags.append({key, box});
            v->addWidget(box, 0, Qt::AlignLeft);
            continue;
        }
        QWidget* row = fieldRow(
            key, [key](const MetaFields& d) { return d.custom.value(key); },
            [this, key](MetaFields& d, const QString& t) {
                d.custom.insert(key, t);
                // Each accepted edit of a custom text also asks the drafts to remember its key.
                m_store.metaDrafts().rememberCustomKey(key);
            });
        row->setFont(font());
        v->addWidget(row);
    }
    return group;
}

QWidget* MetadataForm::buildTechnicalBox(const QStringList& keys)
{
    auto* group = captionBox(L("Technical — read-only", "技术信息 —— 只读"), "technicalBox", this);
    auto* v = new QVBoxLayout(group);
    v->setSpacing(3);
    v->setContentsMargins(8, 2 + 8, 8, 8);
    for (const QString& key : keys) {
        auto* row = new QHBoxLayout;
        // At scale 1.0 the technical rows keep the caption size they inherit from the group box.
        auto* name = smallLabel(key, 1.0, group);
        name->setWordWrap(false);
        // The fixed minimum width lines up the values of different key lengths.
        name->setMinimumWidth(110);
        // Filled from draft.custom[key] by showValues; selectable so the value can be copied.
        auto* value = smallLabel(QString(), 1.0, group, false);
        value->setObjectName("technicalValue");
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(name);
        row->addWidget(value, 1);
        v->addLayout(row);
        m_technical.append({key, value});
    }
    return group;
}

QWidget* MetadataForm::buildActionBar()
{
    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    const int n = m_shape.targets;
    // One target reads "Save to file"; with n of 2 or more it reads "Save to n selected".
    m_saveButton = new QPushButton(symbolIcon("square.and.arrow.down"),
                                   n < 2 ? L("Save to file", "保存到文件")
                                         : L(QStringLiteral("Save to %1 selected").arg(n),
                                             QStringLiteral("保存到 %1 个所选").arg(n)),
                                   bar);
    m_saveButton->setObjectName("saveButton");
    // Save is the default button; the others have auto-default off so they never take Return.
    m_saveButton->setDefault(true);
    m_applyButton = new QPushButton(symbolIcon("square.stack.3d.up"),
                                    L(QStringLiteral("Apply to all ") + m_shape.kindLabel,
                                      QStringLiteral("应用到全部") + m_shape.kindLabel),
                                    bar);
    m_applyButton->setObjectName("applyButton");
    m_revertButton = new QPushButton(symbolIcon("arrow.uturn.backward"), L("Revert", "还原"), bar);
    m_revertButton->setObjectName("revertButton");
    m_undoButton = new QPushButton(symbolIcon("arrow.uturn.backward.circle"), L("Undo edit", "撤销编辑"), bar);
    m_undoButton->setObjectName("undoEditButton");
    m_undoButton->setToolTip(
        L("Undo the last metadata field edit (Ctrl+Shift+Z).", "撤销上一次元数据字段编辑（Ctrl+Shift+Z）。"));
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName("busyIndicator");
    // A 0 to 0 range makes Qt draw an indeterminate busy bar; it is shown only while actions.busy
    // holds.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 12);
    for (QPushButton* b : {m_applyButton, m_revertButton, m_undoButton})
        b->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &MetadataForm::saveRequested);
    connect(m_applyButton, &QPushButton::clicked, this, &MetadataForm::applyRequested);
    connect(m_revertButton, &QPushButton::clicked, this, &MetadataForm::revertRequested);
    connect(m_undoButton, &QPushButton::clicked, this, &MetadataForm::undoRequested);
    h->addWidget(m_saveButton);
    h->addWidget(m_applyButton);
    h->addWidget(m_revertButton);
    h->addWidget(m_undoButton);
    h->addWidget(m_progress);
    h->addStretch(1);
    return bar;
}

QLineEdit* MetadataForm::field(const QString& label) const
{
    // Returns the first row with that label, or nullptr for a label this form does not show
    // (another kind or language).
    for (const TextRow& r : m_textRows)
        if (r.label == label)
            return r.edit;
    return nullptr;
}

QCheckBox* MetadataForm::flag(const QString& key) const
{
    // Linear search over the checkbox keys; text-row custom keys are not found here.
    for (const auto& [k, box] : m_flags)
        if (k == key)
            return box;
    return nullptr;
}

QStringList MetadataForm::fieldLabels() const
{
    QStringList out;
    for (const TextRow& r : m_textRows)
        out << r.label;
    return out;
}

QStringList MetadataForm::technicalKeys() const
{
    QStringList out;
    for (const auto& [k, label] : m_technical)
        out << k;
    return out;
}

void MetadataForm::showValues(const Values& values)
{
    m_syncing = true;
    m_draft = values.draft;
    for (const TextRow& r : m_textRows) {
        const QString value = r.get(m_draft);
        // setText would reset the cursor and undo state of the field being typed in, so equal text
        // is left alone.
        if (r.edit->text() != value)
            r.edit->setText(value);
    }
    for (const auto& [key, box] : m_flags)
        box->setChecked(parseFlag(m_draft.custom.value(key)));
    for (const auto& [key, label] : m_technical)
        label->setText(m_draft.custom.value(key));
    for (QLabel* info : m_infoLabels)
        info->setText(m_draft.info);
    if (m_nameField && m_nameField->text() != values.nameDraft)
        m_nameField->setText(values.nameDraft);
    if (m_saveWrites)
        m_saveWrites->setText(values.saveWrites);
    if (m_clearNote) {
        m_clearNote->setText(clearNoteText(values.clearedTexts, m_shape.kind));
        m_clearNote->setVisible(!values.clearedTexts.isEmpty());
    }
    if (m_dateSwitch) {
        // The switch shows whether the draft holds a date at all; with none the picker is hidden
        // but still set to the current time.
        m_dateSwitch->setChecked(m_draft.date.has_value());
        m_datePicker->setVisible(m_draft.date.has_value());
        const QDateTime local = m_draft.date.value_or(QDateTime::currentDateTime());
        // The value is taken as it is when holdsWallClock(local) holds and converted to local time
        // otherwise. Its digits are then relabelled as UTC, e.g. 2021-06-01 14:00 local shows as
        // 2021-06-01 14:00 in the UTC picker.
        const QDateTime wall = holdsWallClock(local) ? local : local.toLocalTime();
        const QDateTime shown(wall.date(), wall.time(), Qt::UTC);
        if (m_datePicker->dateTime() != shown)
            m_datePicker->setDateTime(shown);
    }
    // A non-editable draft disables the whole form, its buttons included.
    setEnabled(values.editable);
    m_syncing = false;
}

void MetadataForm::showActions(const Actions& actions)
{
    if (m_renameButton)
        m_renameButton->setEnabled(actions.canRename);
    // busy turns off save, apply and revert together and shows the progress bar; rename and undo
    // follow their own flags.
    for (QPushButton* b : {m_saveButton, m_applyButton, m_revertButton})
        if (b)
            b->setEnabled(!actions.busy);
    if (m_undoButton)
        m_undoButton->setEnabled(actions.canUndo);
    if (m_progress)
        m_progress->setVisible(actions.busy);
}
