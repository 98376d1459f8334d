/*
 * Implements Dialogs with Qt widgets. Each QtDialogs method builds a QFileDialog, QMessageBox,
 * QInputDialog or plain QDialog on m_parent and runs it modally with exec. It then turns the
 * outcome into a plain result, where -1, an empty list or std::nullopt means cancelled. The base
 * helpers question and promptTextAndCheck call only alert and promptText, so every Dialogs
 * implementation gets them.
 */
#include "dialogs.h"

#include "files_or_folder_panel.h"
#include "platform/lang.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Chinese lines have no blanks to break at: a narrow box would cut them anywhere.
constexpr int kMinTextWidth = 420;

// Escape and the close button must always have an answer; without one, QMessageBox ignores both.
void setEscapeAnswer(QMessageBox& box, const QList<QPushButton*>& buttons, int cancel)
{
    // A valid cancel index wins over the other two cases.
    if (cancel >= 0 && cancel < buttons.size()) {
        box.setEscapeButton(buttons[cancel]);
        return;
    }
    // A lone button, such as the default OK, is also what Escape chooses, so Escape there answers
    // 0.
    if (buttons.size() == 1) {
        box.setEscapeButton(buttons.first());
        return;
    }
    // Not one of the caller's buttons, so the answer is -1.
    QPushButton* none = box.addButton(QMessageBox::Cancel);
    none->hide();
    box.setEscapeButton(none);
}

// QMessageBox sizes itself from its layout's minimum each time it is shown and ignores a
// minimum width set on the box, so the minimum goes on its text labels, which the layout honours.
void setMinimumTextWidth(QMessageBox& box)
{
    // These are the object names of QMessageBox's own labels; a label that is not found is left as
    // it is.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
        if (auto* label = box.findChild<QLabel*>(QLatin1String(name)))
            label->setMinimumWidth(kMinTextWidth);
}
}  // namespace

bool Dialogs::question(const QString& message, const QString& informative, const QString& cancelText,
                       const QString& confirmText, bool destructive)
{
    Alert a;
    a.message = message;
    a.informative = informative;
    a.buttons = {cancelText, confirmText};
    // Enter and Escape both choose cancelText, so only a click on the confirm button returns true.
    a.defaultButton = 0;
    a.cancelButton = 0;
    a.destructiveButton = destructive ? 1 : -1;
    return alert(a).button == 1;
}

// This fallback shows no checkbox: the text is ignored and the check always comes back false.
std::optional<Dialogs::CheckedText> Dialogs::promptTextAndCheck(const TextPrompt& prompt, const QString&)
{
    const auto text = promptText(prompt);
    if (!text)
        return std::nullopt;
    return CheckedText{*text, false};
}

Dialogs::OpenResult QtDialogs::openPanel(const OpenPanel& panel)
{
    // The non-native dialog is needed both for folder-only multi-selection and for the
    // accessory checkbox; it also behaves the same on every desktop.
    QFileDialog d(m_parent, panel.title, panel.directory);
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    // Folder-only mode is used only when directories but not files are wanted. When both are
    // wanted, execFilesOrFolder sets its own mode.
    if (panel.chooseDirectories && !panel.chooseFiles) {
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        d.setFileMode(panel.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!panel.nameFilters.isEmpty())
        d.setNameFilters(panel.nameFilters);
    if (!panel.prompt.isEmpty())
        d.setLabelText(QFileDialog::Accept, panel.prompt);
    QCheckBox* box = nullptr;
    if (!panel.checkBoxText.isEmpty()) {
        box = new QCheckBox(panel.checkBoxText, &d);
        box->setChecked(panel.checkBoxChecked);
        // The checkbox goes in a new bottom row spanning every column, and only if the dialog's
        // layout is a QGridLayout.
        if (auto* grid = qobject_cast<QGridLayout*>(d.layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    }
    OpenResult r;
    if (panel.chooseFiles && panel.chooseDirectories)
        r.paths = execFilesOrFolder(d);
    else if (d.exec() == QDialog::Accepted)
        r.paths = d.selectedFiles();
    // Enforces single selection after the fact, because execFilesOrFolder may return several files
    // even when multiple is false.
    if (!panel.multiple && r.paths.size() > 1)
        r.paths = r.paths.mid(0, 1);
    // The checkbox state is read whether or not the panel was accepted.
    r.checkBoxChecked = box && box->isChecked();
    return r;
}

std::optional<QString> QtDialogs::savePanel(const SavePanel& panel)
{
    QFileDialog d(m_parent, panel.title, panel.directory);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!panel.nameFilters.isEmpty())
        d.setNameFilters(panel.nameFilters);
    if (!panel.fileName.isEmpty())
        d.selectFile(panel.fileName);
    // Cancelling and accepting with nothing selected both give std::nullopt.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}

Dialogs::AlertResult QtDialogs::alert(const Alert& a)
{
    QMessageBox box(m_parent);
    box.setIcon(a.style == Style::Information ? QMessageBox::Information
                : a.style == Style::Critical  ? QMessageBox::Critical
                                              : QMessageBox::Warning);
    box.setText(a.message);
    box.setInformativeText(a.informative);
    setMinimumTextWidth(box);
    // With no titles given, a single localized OK is shown at index 0.
    const QStringList titles = a.buttons.isEmpty() ? QStringList{L("OK", "好")} : a.buttons;
    QList<QPushButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        // One role for all keeps the buttons in the order given.
        auto* b = box.addButton(titles[i], QMessageBox::ActionRole);
        buttons.append(b);
    }
    if (a.defaultButton >= 0 && a.defaultButton < buttons.size())
        box.setDefaultButton(buttons[a.defaultButton]);
    if (a.destructiveButton >= 0 && a.destructiveButton < buttons.size())
        buttons[a.destructiveButton]->setProperty("destructive", true);
    setEscapeAnswer(box, buttons, a.cancelButton);
    QCheckBox* check = nullptr;
    if (!a.suppressionText.isEmpty()) {
        check = new QCheckBox(a.suppressionText, &box);
        box.setCheckBox(check);
    }
    box.exec();
    AlertResult r;
    // The clicked button's position in the caller's list, or -1 for the hidden Cancel added by
    // setEscapeAnswer.
    r.button = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // Read for whichever button closed the box.
    r.suppressed = check && check->isChecked();
    return r;
}

std::optional<QString> QtDialogs::promptText(const TextPrompt& p)
{
    QInputDialog d(m_parent);
    d.setWindowTitle(p.title);
    d.setLabelText(p.message);
    d.setTextValue(p.text);
    // QInputDialog has no placeholder setting, so the placeholder goes on its inner line edit,
    // found by type; if there is none, the step is skipped.
    if (auto* edit = d.findChild<QLineEdit*>())
        edit->setPlaceholderText(p.placeholder);
    // Empty texts keep Qt's own button labels.
    if (!p.okText.isEmpty())
        d.setOkButtonText(p.okText);
    if (!p.cancelText.isEmpty())
        d.setCancelButtonText(p.cancelText);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

std::optional<Dialogs::CheckedText> QtDialogs::promptTextAndCheck(const TextPrompt& p, const QString& checkBoxText)
{
    // A custom dialog is built because QInputDialog has no room for a checkbox.
    QDialog d(m_parent);
    d.setWindowTitle(p.title);
    auto* layout = new QVBoxLayout(&d);
    if (!p.message.isEmpty())
        layout->addWidget(new QLabel(p.message, &d));
    auto* edit = new QLineEdit(p.text, &d);
    edit->setPlaceholderText(p.placeholder);
    edit->setMinimumWidth(260);
    layout->addWidget(edit);
    auto* check = new QCheckBox(checkBoxText, &d);
    layout->addWidget(check);
    auto* buttons = new QDialogButtonBox(&d);
    auto* ok = buttons->addButton(p.okText.isEmpty() ? L("OK", "好") : p.okText, QDialogButtonBox::AcceptRole);
    buttons->addButton(p.cancelText.isEmpty() ? L("Cancel", "取消") : p.cancelText, QDialogButtonBox::RejectRole);
    // As the default button, OK is the one Enter presses while the line edit has focus.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    edit->setFocus();
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, without trimming.
    return CheckedText{edit->text(), check->isChecked()};
}
