/*
 * Checks the main window shell through ShellFixture: menu and mode picker texts in English and
 * Chinese, that no shown text loses an ampersand to Qt's mnemonic handling, mode switching by
 * Ctrl+digit and by the picker, and dropping files and folders on the window. Language and tab
 * changes go through the store, and each test then reads what the window shows, so the window is
 * expected to follow the store's state without further calls.
 */
#include "app/bottom_bar.h"
#include "app/mode_screens.h"
#include "bin/bin_controller.h"
#include "bin/bin_toolbar.h"
#include "bin/bin_view.h"
#include "common/segmented_control.h"
#include "email/email_view.h"
#include "files/history.h"
#include "metadata/metadata_view.h"
#include "presets/presets.h"
#include "shell_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Collects the texts of the menu bar's top-level actions, which are the menu titles.
QStringList menuTitles(QMainWindow* w)
{
    QStringList out;
    for (QAction* a : w->menuBar()->actions())
        out << a->text();
    return out;
}
}  // namespace

TEST(MainWindow, MenusAndModesReadInBothLanguages)
{
    ShellFixture f;
    // The window title stays the same in both languages, as the last check confirms.
    EXPECT_EQ(f.window->windowTitle(), "Brindlecove");
    EXPECT_EQ(menuTitles(f.window.get()), (QStringList{"File", "Go", "Help"}));
    EXPECT_EQ(ui::menuTexts(f.window->fileMenu()),
              (QStringList{"Add Files…", "Add Folder…", "-", "AI Server Settings…", "-", "Quit"}));
    EXPECT_EQ(ui::menuTexts(f.window->goMenu()),
              (QStringList{"Batch Rules", "One by One", "Metadata", "Smart Rename", "Email"}));
    EXPECT_EQ(ui::menuTexts(f.window->helpMenu()),
              (QStringList{"Brindlecove Help", "Contact Support…", "-", "About Brindlecove", "Check for Updates…"}));
    // Nothing can check for updates yet: the item stays visible but disabled.
    EXPECT_FALSE(ui::menuAction(f.window->helpMenu(), "Check for Updates…")->isEnabled());
    // The standard open shortcuts are bound to the two Add items.
    EXPECT_EQ(ui::menuAction(f.window->fileMenu(), "Add Files…")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(ui::menuAction(f.window->fileMenu(), "Add Folder…")->shortcut(), QKeySequence("Ctrl+Shift+O"));

    f.store->setLangZh(true);
    EXPECT_EQ(menuTitles(f.window.get()), (QStringList{"文件", "前往", "帮助"}));
    EXPECT_EQ(ui::menuTexts(f.window->fileMenu()),
              (QStringList{"添加文件…", "添加文件夹…", "-", "AI 服务设置…", "-", "退出"}));
    EXPECT_EQ(ui::menuTexts(f.window->goMenu()), (QStringList{"批量规则", "逐个重命名", "元数据", "智能改名", "邮件"}));
    EXPECT_EQ(ui::menuTexts(f.window->helpMenu()),
              (QStringList{"Brindlecove 帮助", "联系支持…", "-", "关于 Brindlecove", "检查更新…"}));
    QStringList segments;
    for (int i = 0; i < f.window->modePicker()->count(); ++i)
        segments << f.window->modePicker()->segment(i)->text();
    // The mode picker's segments use the same Chinese names as the Go menu.
    EXPECT_EQ(segments, (QStringList{"批量规则", "逐个重命名", "元数据", "智能改名", "邮件"}));
    EXPECT_EQ(f.window->windowTitle(), "Brindlecove");
}

namespace {
// Qt takes a single "&" in a button, action, menu or group box text for a mnemonic marker and
// drops it; a text that shows an ampersand must have it doubled.
bool losesAnAmpersand(QString text)
{
    // The copy taken by value is edited, not the caller's text. For example, "Sound && Picture"
    // loses its "&&" pair and has no "&" left, so it is fine, while "a&b.jpg" keeps a lone "&" and
    // is flagged.
    return text.remove(QStringLiteral("&&")).contains(u'&');
}

// The texts of the screen now shown that would lose an "&", menus filled as when they open.
QStringList lostAmpersands(QWidget* root)
{
    // Two passes are made because a menu filled in the first pass can create submenus that only
    // the second pass fills.
    for (int pass = 0; pass < 2; ++pass) {  // a filled menu may bring submenus of its own
        // QPointer is used because filling one menu can delete submenus already collected in this
        // list; the null check skips those.
        QList<QPointer<QMenu>> menus;
        for (QMenu* menu : root->findChildren<QMenu*>())
            menus << menu;
        for (const QPointer<QMenu>& menu : menus)
            if (menu)  // filling a menu replaces the submenus it had
                emit menu->aboutToShow();
    }
    QStringList texts;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        texts << b->text();
    for (QAction* a : root->findChildren<QAction*>())
        texts << a->text();
    for (QMenu* m : root->findChildren<QMenu*>()) {
        texts << m->title();
        for (QAction* a : m->actions())
            texts << a->text();
    }
    for (QGroupBox* g : root->findChildren<QGroupBox*>())
        texts << g->title();
    // Only the texts that would lose an ampersand are kept, so an empty list means the check
    // passes.
    texts.removeIf([](const QString& t) { return !losesAnAmpersand(t); });
    return texts;
}
}  // namespace

TEST(MainWindow, NoButtonOrActionTextLosesItsAmpersand)
{
    ShellFixture f;
    f.window->show();
    // Ampersands are seeded into a preset name, a listed file and a history entry, so menus built
    // from them show the character.
    f.store->presets().save("Sound & Picture");
    f.store->setItems({FileItem::file(f.env.makeFile("a&b.jpg"))});
    f.store->history().record({Move{f.env.path("x&y.mov"), f.env.path("a&b.jpg")}});
    for (bool zh : {false, true}) {
        f.store->setLangZh(zh);
        for (int tab = 0; tab < kModeCount; ++tab) {
            f.store->setActiveTab(tab);
            auto* metadata = qobject_cast<MetadataView*>(f.window->modeScreen());
            // The metadata screen is checked in each of its three modes; other screens get one
            // pass.
            for (int mode = 0; mode < (metadata ? 3 : 1); ++mode) {
                if (metadata) {
                    metadata->setMode(mode);
                    // An ampersand in a custom bin column name reaches the bin's column texts too.
                    f.store->bin().setCustomCols({"R&D"});
                }
                // Tab and mode are printed on failure to locate the screen.
                EXPECT_EQ(lostAmpersands(f.window.get()), QStringList()) << "tab " << tab << " mode " << mode;
            }
        }
        // The bin's rename confirmation (its answer "Rename & Save").
        f.store->setActiveTab(2);
        QCoreApplication::processEvents();  // the screen shows, and the bin takes its rows
        auto* metadata = qobject_cast<MetadataView*>(f.window->modeScreen());
        metadata->setMode(1);
        ASSERT_EQ(f.store->bin().rows().size(), 1);
        // A field edit on the bin's only row leaves a pending rename, so Save All asks for
        // confirmation.
        f.store->bin().commitFieldEdit("c.jpg", f.store->bin().rows().first().id, "name");
        // Earlier alerts are dropped so the only one left is the confirmation.
        f.dialogs.alerts.clear();
        ui::click(qobject_cast<BinView*>(metadata->modePage())->toolbar()->saveAllButton());
        ASSERT_EQ(f.dialogs.alerts.size(), 1);
        for (const QString& button : f.dialogs.alerts.first().buttons)
            EXPECT_FALSE(losesAnAmpersand(button)) << button.toStdString();
    }
}

TEST(MainWindow, CtrlDigitsSwitchTheFiveModes)
{
    ShellFixture f;
    ASSERT_TRUE(f.showActive());
    // Counting down from 5 makes each key press change the mode from the previous one.
    for (int i = 5; i >= 1; --i) {
        // Digit keys have consecutive codes, so Key_0 + i gives Key_5 down to Key_1, and Ctrl+i
        // selects tab i - 1.
        QTest::keyClick(f.window.get(), Qt::Key(Qt::Key_0 + i), Qt::ControlModifier);
        EXPECT_EQ(f.store->prefs().activeTab, i - 1);
        EXPECT_EQ(f.window->modePicker()->currentTag(), i - 1);
        EXPECT_EQ(f.window->modeScreen()->objectName(), QString("modeScreen%1").arg(i - 1));
    }
}

TEST(MainWindow, ModePickerRebuildsTheScreenAndShowsEmailOutOfRange)
{
    ShellFixture f;
    f.window->show();
    ui::click(f.window->modePicker()->segment(2));
    EXPECT_EQ(f.store->prefs().activeTab, 2);
    // A guarded pointer to the metadata screen, to see whether it survives the switch.
    QPointer<QWidget> metadata = f.window->modeScreen();
    ui::click(f.window->modePicker()->segment(0));
    EXPECT_TRUE(metadata.isNull());  // the screen left behind is discarded with its state
    // Tab 9 is out of range: the picker shows no selection (-1), while the screen falls back to
    // the email screen, modeScreen4.
    f.store->setActiveTab(9);
    EXPECT_EQ(f.window->modePicker()->currentTag(), -1);
    EXPECT_EQ(f.window->modeScreen()->objectName(), "modeScreen4");
    EXPECT_TRUE(qobject_cast<EmailView*>(f.window->modeScreen()));
}

TEST(MainWindow, DroppedFilesAndFoldersJoinTheList)
{
    ShellFixture f;
    f.window->show();
    const QString file = f.env.makeFile("in/A001.mov");
    f.env.makeFile("card/B001.mov");
    const QString folder = QDir::cleanPath(f.env.path("card"));

    // A URL that is not a local file is refused and does not mark the window as a drop target.
    EXPECT_FALSE(ui::dragEnterUrls(f.window.get(), {QUrl("https://example.invalid/x")}));
    EXPECT_FALSE(f.window->isDropTargeted());
    EXPECT_TRUE(ui::dragEnterUrls(f.window.get(), {QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(f.window->isDropTargeted());
    auto* label = f.window->findChild<QLabel*>("dropLabel");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "Drop to add files");
    QDragLeaveEvent leave;
    // A drag leave hides the label and adds nothing.
    QCoreApplication::sendEvent(f.window.get(), &leave);
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(f.store->items().isEmpty());

    // The drop is accepted at once, and the file and the folder are added afterward.
    EXPECT_TRUE(ui::dropUrls(f.window.get(), {QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)}));
    EXPECT_FALSE(f.window->isDropTargeted());
    EXPECT_TRUE(f.store->items().isEmpty());  // accepted before anything is added
    // A file is matched by its own url, and the folder by the fromFolder its listed files carry.
    auto listed = [&](const QString& path) {
        for (const FileItem& it : f.store->items())
            if (it.url == path || it.fromFolder == path)
                return true;
        return false;
    };
    // The folder is scanned after the drop returns, so the check polls for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(listed(file) && listed(folder), 30000);
}

TEST(MainWindow, DropLabelFollowsTheLanguage)
{
    ShellFixture f;
    f.store->setLangZh(true);
    // The hidden label's text changes with the language too, without being shown.
    EXPECT_EQ(f.window->findChild<QLabel*>("dropLabel")->text(), "松开以添加文件");
}
