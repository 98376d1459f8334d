#include "files/history.h"
#include "files/intake.h"
#include "files/rename_journal.h"
#include "test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(LaunchNotice, ADamageMessageAtLaunchStaysBesideTheFirstReport)
{
    TestEnv env;
    env.makeFile("support/undo-history.json", "not json");
    auto store = env.makeStore();
    const QString damage = store->status();
    ASSERT_TRUE(damage.startsWith("The undo history could not be read")) << damage.toStdString();

    store->intake().addURLs({env.makeFile("in/a.mov")});  // files given on the command line
    EXPECT_EQ(store->status(), "1 file(s). " + damage);
    // Said again, the report keeps the news beside it, and says that in the new language too.
    const QString keptAs = damage.section(u'“', 1).section(u'”', 0, 0);
    store->setLangZh(true);
    EXPECT_EQ(store->status(), "共 1 个文件。无法读取撤销历史；该文件已保留为「" + keptAs + "」。");
    store->setLangZh(false);
    EXPECT_EQ(store->status(), "1 file(s). " + damage);
    store->intake().addURLs({env.makeFile("in/b.mov")});
    EXPECT_EQ(store->status(), "2 file(s).");  // told once; later reports stand alone
}

const QString kSaveRecoveredEn = QStringLiteral(
    "A save was interrupted; 1 completed rename(s) were recovered and can be undone.");
const QString kSaveRecoveredZh = QStringLiteral("上次保存被中断；已找回 1 个已完成的重命名，可以撤销。");

// What recovery found is said at launch and not again: the next report (an undo) stands alone,
// while the news of a damaged file still stays beside it; Chinese sentences join without a blank.
TEST(LaunchNotice, WhatRecoveryFoundIsToldOnceAtLaunch)
{
    struct Case {
        const char* language;
        bool damagedLog;
        QString recovered;
        QString undone;
    };
    const QList<Case> cases = {
        {"en-US", false, kSaveRecoveredEn, "Undid 1 rename(s)."},
        {"zh-Hans", false, kSaveRecoveredZh, "已撤销 1 个重命名。"},
        {"zh-Hans", true, kSaveRecoveredZh, "已撤销 1 个重命名。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.damagedLog ? " damaged log" : ""));
        TestEnv env;
        const QString from = env.makeFile("in/a.mov");
        const QString to = env.path("in/b.mov");
        {
            RenameJournal journal(RenameJournal::newPathIn(env.path("support")));
            ASSERT_TRUE(journal.begin({{from, to}}, RenameJournal::Kind::binSave));
            ASSERT_FALSE(journal.move(from, to, [](const QString& f, const QString& t, const SafeMove::OnPark& p) {
                return SafeMove::move(f, t, SafeMove::Method::Auto, p);
            }));
            journal.finish();
        }  // a kill before the batch is stored
        if (c.damagedLog)
            env.makeFile("support/rename-log.json", "not json");
        auto store = env.makeStore({c.language});
        const QString launch = store->status();
        EXPECT_TRUE(launch.startsWith(c.recovered)) << launch.toStdString();
        const QString damage = launch.mid(c.recovered.size());
        EXPECT_EQ(damage.isEmpty(), !c.damagedLog) << launch.toStdString();
        EXPECT_FALSE(damage.startsWith(' ')) << launch.toStdString();
        // Still on screen, the news follows a language switch, and comes back unchanged.
        const bool zh = QByteArray(c.language).startsWith("zh");
        store->setLangZh(!zh);
        const QString other = store->status();
        EXPECT_TRUE(other.startsWith(zh ? kSaveRecoveredEn : kSaveRecoveredZh)) << other.toStdString();
        store->setLangZh(zh);
        EXPECT_EQ(store->status(), launch);

        store->history().undoLast();
        EXPECT_EQ(store->status(), c.undone + damage);
        EXPECT_TRUE(QFileInfo::exists(from));
        store->history().restoreAll();
        EXPECT_FALSE(store->status().contains(c.recovered)) << store->status().toStdString();
    }
}

TEST(LaunchNotice, LastingNewsAddsUpOnceEachAndJoinsChineseWithoutABlank)
{
    TestEnv env;
    auto store = env.makeStore();
    store->setLastingStatus("A lost.");
    store->setLastingStatus("B lost.");
    EXPECT_EQ(store->status(), "B lost. A lost.");
    store->setStatus("Done.");
    EXPECT_EQ(store->status(), "Done. B lost. A lost.");
    store->setStatus("Next.");
    EXPECT_EQ(store->status(), "Next.");

    store->setLangZh(true);
    store->setLastingStatus("甲已丢失。");
    store->setStatus("完成。");
    EXPECT_EQ(store->status(), "完成。甲已丢失。");
}
