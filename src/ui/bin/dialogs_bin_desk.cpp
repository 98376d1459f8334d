/*
 * Implements the bin controller's desk on top of the app's Dialogs service and platform helpers:
 * text and custom-column prompts, folder and file pickers, a confirmation alert, the clipboard,
 * and opening, previewing and revealing files. Each method turns the controller's plain arguments
 * into a Dialogs request or platform call and hands back a plain result.
 */
#include "dialogs_bin_desk.h"

#include "common/dialogs.h"
#include "common/file_manager.h"
#include "common/lang_binder.h"
#include "common/prompts.h"
#include "common/quick_look.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

std::optional<QString> DialogsBinDesk::promptText(const QString& title, const QString& message,
                                                  const QString& startText)
{
    return ::promptText(m_dialogs, title, message, startText);
}

std::optional<std::pair<QString, bool>> DialogsBinDesk::promptCustomColumn()
{
    // A cancelled prompt gives nullopt; otherwise the name and the checkbox flag come back as a
    // pair.
    const auto answer = ::promptCustomColumn(m_dialogs);
    if (!answer)
        return std::nullopt;
    return std::make_pair(answer->name, answer->isCheckbox);
}

QStringList DialogsBinDesk::chooseFolders(const QString& prompt, const QString& message)
{
    Dialogs::OpenPanel panel;
    panel.title = message;
    panel.prompt = prompt;
    // Folders only, several at once; the paths the panel returns are passed back unchanged.
    panel.chooseFiles = false;
    panel.chooseDirectories = true;
    panel.multiple = true;
    return m_dialogs.openPanel(panel).paths;
}

QStringList DialogsBinDesk::chooseFilesAndFolders(const QString& message)
{
    Dialogs::OpenPanel panel;
    panel.title = message;
    panel.chooseFiles = true;
    panel.chooseDirectories = true;
    panel.multiple = true;
    return m_dialogs.openPanel(panel).paths;
}

bool DialogsBinDesk::confirm(const QString& message, const QString& informative, const QString& accept,
                             const QString& cancel)
{
    Dialogs::Alert alert;
    alert.style = Dialogs::Style::Warning;
    alert.message = message;
    alert.informative = informative;
    // The bin's answers are plain texts ("Rename & Save"); the alert's buttons read "&" as a mnemonic.
    alert.buttons = {literalAmpersands(accept), literalAmpersands(cancel)};
    // Button 0 is accept and the default, button 1 is cancel; only an answer of button 0 counts as
    // confirmed, and anything else returns false.
    alert.defaultButton = 0;
    alert.cancelButton = 1;
    return m_dialogs.alert(alert).button == 0;
}

void DialogsBinDesk::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first drops any other formats on the clipboard, so only this plain text remains.
    clipboard->clear();
    clipboard->setText(text);
}

void DialogsBinDesk::openFile(const QString& path)
{
    // fromLocalFile turns the path into a file URL, which the desktop opens with its default
    // application.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DialogsBinDesk::preview(const QStringList& paths)
{
    QuickLook::shared().show(paths);
}

void DialogsBinDesk::reveal(const QStringList& paths)
{
    showInFileManager(paths);
}
