/*
 * Runs a QFileDialog in ExistingFiles mode with an added "Choose Folder…" button, so one panel can
 * return either the selected files or one folder.
 */
#include "files_or_folder_panel.h"

#include "platform/lang.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

QStringList execFilesOrFolder(QFileDialog& dialog)
{
    dialog.setFileMode(QFileDialog::ExistingFiles);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // If Qt's button box is not found by its object name, the panel falls back to choosing files
    // only.
    if (!buttons)
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    // The panel reports the entry under the cursor; a folder selected in the shown one counts.
    QString current;
    // Captured by reference, which is sound because the lambdas run only inside exec below, while
    // current and folder still exist.
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [&current](const QString& path) { current = path; });
    QString folder;
    QPushButton* choose = buttons->addButton(L("Choose Folder…", "选择文件夹…"), QDialogButtonBox::ActionRole);
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    QObject::connect(choose, &QPushButton::clicked, &dialog, [&] {
        const QString shown = dialog.directory().absolutePath();
        const QFileInfo selected(current);
        // A highlighted folder counts only if it sits directly in the shown directory. Example:
        // showing /home/a with /home/a/docs highlighted gives /home/a/docs, while a stale entry
        // from another directory gives /home/a.
        folder = selected.isDir() && QDir::cleanPath(selected.absolutePath()) == QDir::cleanPath(shown)
                   ? selected.absoluteFilePath()
                   : shown;
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);  // not its own accept, which would open the folder
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An empty folder means the ordinary accept button closed the panel, so the selected files are
    // returned.
    return folder.isEmpty() ? dialog.selectedFiles() : QStringList{QDir::cleanPath(folder)};
}
