/*
 * Drives LogModeView with real key presses on whichever widget has focus, and checks both what the
 * view shows and what it writes into the Store's metadata drafts. LogFixture builds on BinFixture.
 * Its show() lists files into the store and keeps their ids in list order, so custom(i, key) reads
 * the i-th clip's draft; it then opens the view and waits until it is the active window. That wait
 * matters because enter() and key() send their keys to QApplication::focusWidget(). The tests
 * cover the Return walk through Scene, Take and the next clip with auto-fill, moving with
 * Ctrl+arrows, a deferred read landing after typing, the empty-list hint, and texts in both
 * languages.
 */
#include "../../core/bin/bin_support.h"
#include "bin/bin_logging.h"
#include "bin/log_mode_view.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Log mode over a Store of listed files whose metadata comes from a recording reader.
struct LogFixture : BinFixture {
    // Held here so the destructor can drop the view before the base fixture's store is destroyed;
    // tests reset it before showing another list.
    std::unique_ptr<LogModeView> view;

    // Drops the view first, then puts the store back to English, so a test that switched to
    // Chinese leaves no language setting for the next fixture.
    ~LogFixture()
    {
        view.reset();
        store->setLangZh(false);
    }
    void show(const QStringList& names)
    {
        // Ids are kept in list order, so ids[0] is the clip the counter shows as "1 / 3" for three
        // files.
        ids.clear();
        for (const FileItem& item : list(names))
            ids.append(item.id);
        view = std::make_unique<LogModeView>(*store);
        view->resize(700, 560);
        view->show();
        // Keys go to the focus widget, so the view must be the active window before any enter() or
        // key() call.
        QApplication::setActiveWindow(view.get());
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == view.get(); }, 20000));
    }
    // Types into the focused field, then presses Return there.
    void enter(const QString& text)
    {
        QWidget* field = QApplication::focusWidget();
        // With empty text only Return is sent, which accepts whatever the field already holds,
        // including an auto-filled value.
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    // value() gives an empty string for an absent key, so absent and empty look alike here; where
    // that difference matters, a test checks contains() directly.
    QString custom(int i, const QString& key) { return draft(ids[i]).custom.value(key); }
    QList<QUuid> ids;
};

}  // namespace

TEST(LogModeView, ReturnWalksSceneTakeAndFillsTheNextUnloggedClip)
{
    LogFixture f;
    f.show({"a.jpg", "b.jpg", "c.jpg"});
    EXPECT_EQ(f.view->focusField(), LogModeView::Field::scene);
    EXPECT_EQ(f.view->counter()->text(), "1 / 3");
    EXPECT_EQ(f.view->nameLabel()->text(), "a.jpg");

    // Typing Take 1 on clip one carries Scene 12 to clip two and steps its Take by one, to 2.
    f.enter("12");
    EXPECT_EQ(f.view->focusField(), LogModeView::Field::take);
    EXPECT_EQ(f.view->idx(), 0);  // Return in Scene only moves the focus
    f.enter("1");
    EXPECT_EQ(f.custom(0, "Scene"), "12");
    EXPECT_EQ(f.custom(0, "Take"), "1");

    EXPECT_EQ(f.view->idx(), 1);
    EXPECT_EQ(f.view->counter()->text(), "2 / 3");
    EXPECT_EQ(f.view->focusField(), LogModeView::Field::scene);
    EXPECT_EQ(f.view->scene(), "12");
    EXPECT_EQ(f.view->take(), "2");
    // Both filled values are in the draft, the unchanged Scene too, so Save writes them.
    EXPECT_EQ(f.custom(1, "Scene"), "12");
    EXPECT_EQ(f.custom(1, "Take"), "2");
    // The recording reader's title shows that clip two's metadata was also read into the draft
    // when it was filled.
    EXPECT_EQ(f.draft(f.ids[1]).title, "read b.jpg");

    // Two empty Returns accept clip two's filled values and advance, so clip three gets Take 2 + 1
    // = 3.
    f.enter("");
    f.enter("");
    EXPECT_EQ(f.view->idx(), 2);
    EXPECT_EQ(f.view->scene(), "12");
    EXPECT_EQ(f.view->take(), "3");
    EXPECT_EQ(f.custom(2, "Take"), "3");

    // On the last clip Return in Take only releases the focus.
    f.enter("");
    f.enter("");
    EXPECT_EQ(f.view->idx(), 2);
    EXPECT_EQ(f.view->focusField(), std::nullopt);
    EXPECT_FALSE(f.view->sceneEdit()->hasFocus());
    EXPECT_FALSE(f.view->takeEdit()->hasFocus());
}

TEST(LogModeView, AdvancingFillsOnlyUnloggedClipsAndStepsTheTake)
{
    struct Case {
        QString take;        // typed on the first clip
        QString ownTake;     // the second clip's own Take before logging
        QString shownScene;  // on the second clip after advancing
        QString shownTake;
    };
    // Scene 5 is typed first in every case. "07" steps to 8 and loses its leading zero, "-1" steps
    // to 0 and "+4" to 5. "A", "3b" and an empty Take are carried over unchanged.
    const QList<Case> cases = {
        {"07", "", "5", "8"},  {"-1", "", "5", "0"}, {"+4", "", "5", "5"}, {"A", "", "5", "A"},
        {"3b", "", "5", "3b"}, {"", "", "5", ""},    {"1", "7", "", "7"},  // a clip with its own Take keeps it and gets
                                                                           // no Scene
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.take.toStdString() + "/" + c.ownTake.toStdString());
        // A fresh fixture per case keeps one case's drafts out of the next.
        LogFixture f;
        const QList<FileItem> items = f.list({"a.jpg", "b.jpg"});
        // Seeding clip two's own Take before the view opens makes it count as logged, so advancing
        // does not fill it.
        if (!c.ownTake.isEmpty())
            f.store->editMeta([&](MetaDrafts& m) {
                MetaFields own;
                own.custom.insert("Take", c.ownTake);
                m.metaDraft.insert(items[1].id, own);
            });
        f.view = std::make_unique<LogModeView>(*f.store);
        // The view is opened without show(), so ids are set by hand to match the seeded items.
        f.ids = {items[0].id, items[1].id};
        f.view->show();
        QApplication::setActiveWindow(f.view.get());
        f.enter("5");
        f.enter(c.take);
        EXPECT_EQ(f.view->scene(), c.shownScene);
        EXPECT_EQ(f.view->take(), c.shownTake);
        EXPECT_EQ(f.custom(1, "Take"), c.shownTake);
        EXPECT_EQ(f.custom(1, "Scene"), c.shownScene);
    }
}

TEST(LogModeView, MovingChangesNothingAndStopsAtTheEnds)
{
    LogFixture f;
    f.show({"a.jpg", "b.jpg"});
    f.store->editMeta([&](MetaDrafts& m) { m.metaDraft[f.ids[1]].custom.insert("Scene", "4"); });
    // The snapshot is taken after Scene 4 is seeded, so the later comparison covers only what
    // moving itself changes.
    const MetaDrafts before = f.store->meta();
    EXPECT_FALSE(f.view->previousButton()->isEnabled());
    // Ctrl+Left on the first clip does nothing, matching the disabled Previous button.
    f.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(f.view->idx(), 0);

    f.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f.view->idx(), 1);
    EXPECT_EQ(f.view->scene(), "4");
    EXPECT_EQ(f.view->focusField(), LogModeView::Field::scene);  // the focus stays
    EXPECT_FALSE(f.view->nextButton()->isEnabled());
    // Clicking the disabled Next button leaves the index at 1.
    f.view->nextButton()->click();
    EXPECT_EQ(f.view->idx(), 1);
    f.view->previousButton()->click();
    EXPECT_EQ(f.view->idx(), 0);
    EXPECT_EQ(f.store->meta().metaDraft, before.metaDraft);

    // Erasing a logged Scene keeps its key with empty text.
    f.key(Qt::Key_Right, Qt::ControlModifier);
    // Scene has focus and holds "4" after the move, so one Backspace empties it.
    f.key(Qt::Key_Backspace);
    EXPECT_TRUE(f.draft(f.ids[1]).custom.contains("Scene"));
    EXPECT_EQ(f.custom(1, "Scene"), "");
}

TEST(LogModeView, AMovieReadLandingAfterTypingKeepsTheTypedSceneAndFilledTake)
{
    LogFixture f;
    auto reader = std::make_shared<DeferredReader>();
    // The store is rebuilt with a DeferredReader, so the read of b.mov stays pending until land()
    // is called.
    f.store.reset();
    StoreServices s = f.env.services();
    s.metadataReader = reader;
    f.store = launchStore(std::move(s));
    f.show({"a.jpg", "b.mov"});
    f.enter("3");
    f.enter("9");  // b.mov is read while it shows Scene "3", Take "10"
    EXPECT_EQ(f.view->take(), "10");
    // Replaces the filled Scene "3" with a typed "4" while the read is still outstanding.
    f.key(Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), "4");
    MetaFields onDisk;
    onDisk.kind = MetaKind::video;
    onDisk.title = "on disk";
    onDisk.custom.insert("Scene", "1");
    onDisk.custom.insert("Take", "1");
    // Delivers on-disk Scene 1 and Take 1 together with a condition that holds once logging no
    // longer reports clip two as being read. The checks below show the typed Scene and the filled
    // Take win over the disk values, while the title comes from disk.
    ASSERT_TRUE(reader->land("b.mov", onDisk, [&f] { return !f.bin().logging().isReading(f.ids[1]); }));

    EXPECT_EQ(f.view->scene(), "4");
    EXPECT_EQ(f.view->take(), "10");
    EXPECT_EQ(f.draft(f.ids[1]).title, "on disk");
    EXPECT_EQ(f.custom(1, "Scene"), "4");
    EXPECT_EQ(f.custom(1, "Take"), "10");
}

TEST(LogModeView, ShowsTheHintForAnEmptyListAndNothingPastItsEnd)
{
    LogFixture f;
    f.show({});
    EXPECT_TRUE(f.view->hint()->isVisible());
    EXPECT_FALSE(f.view->clipArea()->isVisible());
    EXPECT_EQ(f.view->hint()->text(), "Drag files in first — Batch Rules or Editor.");

    // Moving to the second clip and then removing it leaves the index past the end. There, neither
    // the hint, the clip area nor the Next button is shown.
    f.view.reset();
    f.show({"a.jpg", "b.jpg"});
    f.view->nextButton()->click();
    f.store->editItems([](QList<FileItem>& items) { items.removeLast(); });
    EXPECT_FALSE(f.view->hint()->isVisible());
    EXPECT_FALSE(f.view->clipArea()->isVisible());
    EXPECT_FALSE(f.view->nextButton()->isVisible());
}

TEST(LogModeView, TextsInBothLanguages)
{
    LogFixture f;
    f.show({"a.jpg"});
    // Collects every non-empty label except the per-clip counter and name, plus the arrow buttons'
    // accessible names. The list is sorted so that layout order does not matter.
    const auto labels = [&f] {
        QStringList texts;
        for (QLabel* label : f.view->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label != f.view->counter() && label != f.view->nameLabel())
                texts.append(label->text());
        texts.append(f.view->previousButton()->accessibleName());
        texts.append(f.view->nextButton()->accessibleName());
        texts.sort();
        return texts;
    };
    QStringList en = {
        "Drag files in first — Batch Rules or Editor.",
        "Next file",
        "Previous file",
        "Return: Scene → Take → next clip (auto-fills the next unlogged clip's Scene/Take)  ·  Ctrl+← / Ctrl+→: "
        "move without changing anything",
        "Scene",
        "Take"};
    en.sort();
    EXPECT_EQ(labels(), en);
    // The open view must relabel itself when the store's language changes, without being rebuilt.
    f.store->setLangZh(true);
    QStringList zh = {QString::fromUtf8("先拖入文件 —— 批量规则或编辑器页面。"),
                      QString::fromUtf8("上一个文件"),
                      QString::fromUtf8("下一个文件"),
                      QString::fromUtf8("回车：场次 → 条次 → 下一个片段（自动带入下一个未记录片段的场次/条次） · "
                                        "Ctrl+← / Ctrl+→：仅移动，不改动内容"),
                      QString::fromUtf8("场次"),
                      QString::fromUtf8("条次")};
    zh.sort();
    EXPECT_EQ(labels(), zh);
}

TEST(LogModeScreenshot, BothLanguages)
{
    const QString dir = qEnvironmentVariable("BRINDLECOVE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set BRINDLECOVE_SCREENSHOTS to a folder to write the pictures";
    LogFixture f;
    f.show({"A001_C001_0531XY_a_rather_long_clip_name_from_camera_card_B.jpg", "A001_C002.jpg", "A001_C003.jpg"});
    f.enter("12");
    f.enter("1");
    QDir().mkpath(dir);
    EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath("log_mode_en.png")));
    f.store->setLangZh(true);
    // Waits for the relayout after the language switch before grabbing the second picture.
    EXPECT_TRUE(ui::settled(f.view.get()));
    EXPECT_TRUE(f.view->grab().save(QDir(dir).filePath("log_mode_zh.png")));
}
