// The open panel of Relink files and Pair proxy files, in a real file dialog: it takes files, and
// a folder through its "Choose Folder…" button.
#include "common/dialogs.h"
#include "platform/lang.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Opens a files-and-folders panel on `folder` and lets `act` answer it.
QStringList answered(const QString& folder, std::function<void(QFileDialog*)> act)
{
    // The single-shot runs once openPanel() enters its modal loop. It finds the dialog as the
    // active modal widget and lets act answer it. If the dialog is still open afterwards, it
    // rejects it so openPanel() returns.
    QtDialogs dialogs;
    Dialogs::OpenPanel panel;
    panel.chooseFiles = true;
    panel.chooseDirectories = true;
    panel.directory = folder;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    return dialogs.openPanel(panel).paths;
}

QPushButton* chooseFolder(QFileDialog* dialog)
{
    // Found by object name, not by its text, which changes with the language.
    return dialog->findChild<QPushButton*>("chooseFolderButton");
}
}  // namespace

TEST(FilesOrFolderPanel, TakesTheFolderShownOrSelectedAndStillTakesFiles)
{
    TestEnv env;
    const QString file = env.makeFile("Card/b.mov");
    env.makeFile("Card/Sub/a.mov");
    // Cleaned so it compares equal to the paths the panel answers.
    const QString card = QDir::cleanPath(env.path("Card"));
    for (bool zh : {false, true}) {
        Lang::setZh(zh);
        QString text;
        EXPECT_EQ(answered(card,
                           [&](QFileDialog* d) {
                               ASSERT_TRUE(chooseFolder(d));
                               text = chooseFolder(d)->text();
                               chooseFolder(d)->click();
                           }),
                  QStringList{card});
        EXPECT_EQ(text, zh ? QString::fromUtf8("选择文件夹…") : QString("Choose Folder…"));
    }
    Lang::setZh(false);
    EXPECT_EQ(answered(card,
                       [&](QFileDialog* d) {
                           d->selectFile(card + "/Sub");
                           // Emitted by hand so the panel sees Sub as the current item, as a click
                           // in the list would report it. Choose Folder then answers Sub rather
                           // than the folder being shown.
                           emit d->currentChanged(card + "/Sub");
                           chooseFolder(d)->click();
                       }),
              QStringList{card + "/Sub"});
    EXPECT_EQ(answered(card,
                       [&](QFileDialog* d) {
                           d->selectFile(file);
                           static_cast<QDialog*>(d)->accept();
                       }),
              QStringList{QDir::cleanPath(file)});
    // Rejecting the panel answers no paths at all.
    EXPECT_TRUE(answered(card, [](QFileDialog* d) { d->reject(); }).isEmpty());
}
