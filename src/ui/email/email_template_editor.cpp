/*
 * Edits the email tab's selected template: its name, batch or per-file mode, the line template
 * used in batch mode, the body and its custom field names, shown as removable chips. Each edit
 * fetches the template through the tab's templateBinding, changes one member on a copy and writes
 * the copy back. refresh goes the other way, copying the template into the widgets only where the
 * text differs. When no template is bound, edits are dropped and refresh leaves the widgets as
 * they are. Adding and removing fields, and resetting all templates, are handed to EmailTab.
 */
#include "email/email_template_editor.h"

#include "common/lang_binder.h"
#include "common/segmented_control.h"
#include "email/email_labels.h"
#include "email/email_tab.h"
#include "platform/lang.h"
#include "root/store.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* smallLabel(QWidget* parent, double scale, bool bold, const char* color, const char* name = "")
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    // scale is a factor on the default point size; for example, 0.85 turns 10 pt into 8.5 pt.
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    label->setFont(f);
    if (*color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(color)));
    label->setWordWrap(true);
    return label;
}

void setIfDifferent(QLineEdit* field, const QString& text)
{
    // Skipped when equal so the cursor stays. No signal blocking is needed here, because these
    // fields are read through textEdited, which setText does not emit.
    if (field->text() != text)
        field->setText(text);
}

}  // namespace

EmailTemplateEditor::EmailTemplateEditor(Store& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName("templateEditor");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#templateEditor { background: palette(alternate-base); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName("templateNameField");
    m_name->setFixedWidth(220);
    m_mode = new SegmentedControl(this);
    m_mode->setObjectName("templateModePicker");
    // The segments start without text; the language hook below gives them their labels. Their tags
    // are the Mode enum's values, so a tag converts straight back to a Mode.
    QToolButton* batchMode = m_mode->addSegment(QString(), int(EmailTemplate::Mode::batch));
    QToolButton* perFileMode = m_mode->addSegment(QString(), int(EmailTemplate::Mode::perFile));
    m_mode->setFixedWidth(320);
    top->addWidget(m_name);
    top->addWidget(m_mode);
    top->addStretch(1);
    column->addLayout(top);

    auto* resetRow = new QHBoxLayout;
    m_resetAll = new QPushButton(this);
    m_resetAll->setObjectName("resetAllTemplatesButton");
    m_resetAll->setFlat(true);
    m_resetAll->setCursor(Qt::PointingHandCursor);
    m_resetAll->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
    QFont small = m_resetAll->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_resetAll->setFont(small);
    resetRow->addWidget(m_resetAll);
    resetRow->addStretch(1);
    column->addLayout(resetRow);

    auto* fieldsCaption = smallLabel(this, 0.85, true, "");
    column->addWidget(fieldsCaption);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(6);
    m_newField = new QLineEdit(this);
    m_newField->setObjectName("newFieldEntry");
    m_newField->setFixedWidth(120);
    m_newField->setFont(small);
    m_addField = new QPushButton(this);
    m_addField->setObjectName("addFieldButton");
    m_addField->setFlat(true);
    m_addField->setCursor(Qt::PointingHandCursor);
    // The Add button takes the same link look as the reset button.
    m_addField->setStyleSheet(m_resetAll->styleSheet());
    m_addField->setFont(small);
    m_chipRow->addWidget(m_newField);
    m_chipRow->addWidget(m_addField);
    m_chipRow->addStretch(1);
    column->addLayout(m_chipRow);

    m_lineSection = new QWidget(this);
    auto* lineColumn = new QVBoxLayout(m_lineSection);
    lineColumn->setContentsMargins(0, 0, 0, 0);
    auto* lineCaption = smallLabel(m_lineSection, 0.75, false, "palette(mid)");
    m_line = new QLineEdit(m_lineSection);
    m_line->setObjectName("lineTemplateField");
    m_line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* reminder = smallLabel(m_lineSection, 0.75, false, "palette(midlight)", "lineTokenReminder");
    // The token reminder is set once and reads the same in both languages.
    reminder->setText(QStringLiteral("%original_name %corrected_name %code %spotname %cuttype %timing %version"));
    lineColumn->addWidget(lineCaption);
    lineColumn->addWidget(m_line);
    lineColumn->addWidget(reminder);
    column->addWidget(m_lineSection);

    auto* bodyCaption = smallLabel(this, 0.85, true, "");
    column->addWidget(bodyCaption);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName("bodyEditor");
    m_body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_body->setMinimumHeight(140);
    m_body->setMaximumHeight(220);
    m_body->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); border-radius: 6px; }"));
    column->addWidget(m_body);
    m_tokenHelp = smallLabel(this, 0.75, false, "palette(mid)", "tokenHelp");
    column->addWidget(m_tokenHelp);
    auto* pluralHint = smallLabel(this, 0.75, false, "palette(mid)", "pluralHint");
    column->addWidget(pluralHint);

    LangBinder tr(store);
    tr.bindText(m_name, "Template name", "模板名称");
    tr.bindText(m_resetAll, "Reset all templates to defaults", "重置全部模板为默认");
    tr.bindText(fieldsCaption, "Custom fields", "自定义字段");
    tr.bindText(m_newField, "field name", "字段名");
    tr.bindText(m_addField, "Add", "添加");
    tr.bindText(lineCaption, "Line template — rendered once per file, joined lines become %filelist",
                "逐行模板 —— 每个文件渲染一行，拼接后作为正文里的 %filelist");
    tr.bindText(bodyCaption, "Body", "正文");
    tr.bindText(
        pluralHint,
        "Write \"file[s]\" or \"box[es]\" to get the plural in Batch (\"files\"/\"boxes\") and the "
        "singular in Per File (\"file\"/\"box\").",
        "写「file[s]」或「box[es]」：「批量」下自动变复数（files/boxes），「逐个文件」下自动变单数（file/box）。");
    // The buttons read as the picker's entries do; the stored mode stays its English raw value.
    tr.bind(this, [batchMode, perFileMode] {
        batchMode->setText(literalAmpersands(EmailTemplate::modeLabel(EmailTemplate::Mode::batch)));
        perFileMode->setText(literalAmpersands(EmailTemplate::modeLabel(EmailTemplate::Mode::perFile)));
    });
    // The chips' remove buttons name themselves in the language of the moment.
    tr.bind(this, [this] {
        // Clearing m_chipFields makes the next refresh see a difference and rebuild every chip,
        // which relabels their remove buttons.
        m_chipFields.clear();
        refresh();
    });

    EmailTab& tab = store.emailTab();
    // change is any callable taking EmailTemplate&. update fetches a copy of the template, applies
    // the change and writes the copy back, and does nothing when templateBinding yields no
    // binding.
    auto update = [&tab](auto change) {
        if (const auto access = tab.templateBinding()) {
            EmailTemplate t = access->get();
            change(t);
            access->set(t);
        }
    };
    // textEdited reacts only to typing, so refresh's setText on these fields does not write back.
    connect(m_name, &QLineEdit::textEdited, this,
            [update](const QString& text) { update([&](EmailTemplate& t) { t.name = text; }); });
    // The tag is cast back to the Mode value that addSegment was given above.
    connect(m_mode, &SegmentedControl::activated, this,
            [update](int tag) { update([&](EmailTemplate& t) { t.mode = EmailTemplate::Mode(tag); }); });
    connect(m_line, &QLineEdit::textEdited, this,
            [update](const QString& text) { update([&](EmailTemplate& t) { t.lineTemplate = text; }); });
    // QPlainTextEdit has no textEdited signal, so this uses textChanged; refresh blocks the
    // editor's signals while it sets the body.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this, update] {
        const QString text = m_body->toPlainText();
        update([&](EmailTemplate& t) { t.body = text; });
    });
    connect(m_resetAll, &QPushButton::clicked, this, [&tab] { tab.resetAllTemplates(); });
    connect(m_newField, &QLineEdit::textEdited, this, [&tab](const QString& text) { tab.setNewFieldName(text); });
    // Pressing Return in the entry does the same as the Add button.
    connect(m_newField, &QLineEdit::returnPressed, this, &EmailTemplateEditor::addField);
    connect(m_addField, &QPushButton::clicked, this, &EmailTemplateEditor::addField);
    refresh();
}

QPushButton* EmailTemplateEditor::removeButton(const QString& field) const
{
    const int i = int(m_chipFields.indexOf(field));
    // A chip has exactly one push button, its remove button, so the first QPushButton child is
    // that button. Returns null for an unknown field.
    return i < 0 ? nullptr : m_chips[i]->findChild<QPushButton*>();
}

void EmailTemplateEditor::addField()
{
    // Nothing happens unless a template is bound.
    if (const auto access = m_store.emailTab().templateBinding())
        m_store.emailTab().addCustomField(*access);
}

void EmailTemplateEditor::rebuildChips(const QStringList& fields)
{
    // Later, not now: the click that removed a field is still being delivered to its chip.
    for (QWidget* chip : m_chips) {
        // Hidden at once, so the old chips disappear before their deletion runs.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    m_chipFields = fields;
    // Chips are inserted at index i, ahead of the name entry, the Add button and the stretch, so
    // they keep the field order.
    for (int i = 0; i < fields.size(); ++i) {
        const QString field = fields[i];
        auto* chip = new QWidget(this);
        chip->setObjectName(QStringLiteral("fieldChip"));
        chip->setAttribute(Qt::WA_StyledBackground, true);
        chip->setStyleSheet(QStringLiteral("#fieldChip { background: rgba(128, 128, 128, 38); border-radius: 10px; }"));
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(6, 3, 6, 3);
        h->setSpacing(4);
        auto* name = new QLabel(field, chip);
        QFont f = name->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        name->setFont(f);
        auto* remove = new QPushButton(chip);
        remove->setFlat(true);
        remove->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
        remove->setIconSize(QSize(12, 12));
        removeButtonLabel(remove);
        // The lambda captures the field name rather than an index, so the right field is removed
        // even if the list changes before the click.
        connect(remove, &QPushButton::clicked, this, [this, field] {
            if (const auto access = m_store.emailTab().templateBinding())
                m_store.emailTab().removeCustomField(*access, field);
        });
        h->addWidget(name);
        h->addWidget(remove);
        m_chipRow->insertWidget(i, chip);
        m_chips << chip;
    }
}

void EmailTemplateEditor::refresh()
{
    const auto access = m_store.emailTab().templateBinding();
    if (!access)
        return;
    // A copy, read once, so every widget below is filled from the same state.
    const EmailTemplate t = access->get();
    setIfDifferent(m_name, t.name);
    m_mode->setCurrentTag(int(t.mode));
    setIfDifferent(m_line, t.lineTemplate);
    // Signals are blocked here, or the textChanged handler would write the same body back through
    // the binding.
    if (m_body->toPlainText() != t.body) {
        const QSignalBlocker block(m_body);
        m_body->setPlainText(t.body);
    }
    setIfDifferent(m_newField, m_store.emailTab().state().newFieldName);
    // The size check covers the language hook's case. If m_chipFields was cleared while the
    // template now has no fields, both lists are empty, yet old chips remain and must be removed.
    if (m_chipFields != t.customFields || m_chips.size() != t.customFields.size())
        rebuildChips(t.customFields);
    // The line template is used only in batch mode, so its section hides in per-file mode.
    m_lineSection->setVisible(t.mode == EmailTemplate::Mode::batch);
    m_tokenHelp->setText(EmailTab::tokenHelp(t));
}
