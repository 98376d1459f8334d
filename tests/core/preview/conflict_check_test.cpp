// When the preview's conflict check runs, and which of its results are handed on: only those of
// the inputs as they are now.
#include "preview/conflict_check.h"
#include "root/store.h"
#include "test_support.h"

#include <QFile>
#include <QFutureWatcher>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct CheckFixture : testing::Test {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    QSet<QUuid> selection;
    std::unique_ptr<ConflictCheck> check;
    QList<QPair<qsizetype, int>> handed;  // each result handed on: reasons, rows to rename

    void list(const QStringList& names)
    {
        QList<FileItem> items;
        for (const QString& n : names)
            items << FileItem::file(env.makeFile(n));
        store->setItems(items);
        check = std::make_unique<ConflictCheck>(store->preview(), [this] { return selection; });
        QObject::connect(check.get(), &ConflictCheck::checked, [this](const QHash<QUuid, QString>& reasons, int n) {
            handed << qMakePair(reasons.size(), n);
        });
    }
    void prefix(const QString& text)
    {
        store->editRules([&](RuleSettings& r) {
            r.prefixEnabled = true;
            r.prefixText = text;
        });
    }
    bool waitUntilCurrent()
    {
        return QTest::qWaitFor([this] { return check->current(); }, 30000);
    }
};

using Handed = QList<QPair<qsizetype, int>>;

}  // namespace

TEST_F(CheckFixture, AResultOfInputsThatChangedMeanwhileIsNeverHandedOn)
{
    list({"a.txt", "b.txt"});
    env.makeFile("x_a.txt");
    prefix("x_");
    check->start();  // on the worker, for "x_"
    prefix("y_");    // changed before it reports
    check->timer()->stop();
    // The worker reports, and its watcher goes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return check->findChildren<QFutureWatcherBase*>().isEmpty(); }, 30000));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(check->current());
    check->start();
    ASSERT_TRUE(waitUntilCurrent());
    EXPECT_EQ(handed, (Handed{{0, 2}}));

    // The selection is the screen's: a change there is told, and the result is stale until
    // checked again.
    selection = {store->items().at(0).id};
    check->inputsChanged();
    EXPECT_FALSE(check->current());
    prefix("x_");
    check->checkNow();
    EXPECT_TRUE(check->current());
    EXPECT_EQ(handed.last(), qMakePair(qsizetype(1), 1));
}

TEST_F(CheckFixture, ABurstOfChangesIsCheckedOnceItSettles)
{
    list({"a.txt", "b.txt"});
    env.makeFile("x_a.txt");
    prefix("x");
    prefix("x_");
    EXPECT_TRUE(check->timer()->isActive());
    EXPECT_TRUE(handed.isEmpty());
    ASSERT_TRUE(waitUntilCurrent());
    EXPECT_EQ(handed, (Handed{{1, 1}}));
    check->start();  // nothing changed since: no second check, now or later
    EXPECT_FALSE(check->timer()->isActive());
    EXPECT_TRUE(check->findChildren<QFutureWatcherBase*>().isEmpty());
    EXPECT_EQ(handed.size(), 1);

    // An empty list is answered at once, without a worker.
    store->setItems({});
    check->start();
    EXPECT_TRUE(check->current());
    EXPECT_EQ(handed.last(), qMakePair(qsizetype(0), 0));
}

// Another program takes away the file that blocked a row: the row is checked again on its own,
// with no edit. A long list reads its folder whole, so a listing kept from before must not hide it.
TEST_F(CheckFixture, ARowTurnsBackOnceTheFileThatBlockedItIsGone)
{
    const struct {
        int files;
        const char* away;  // where the blocking file goes, from the list's folder; none: deleted
    } cases[] = {{2, nullptr}, {2, "../x_n_0001.mov"}, {80, nullptr}, {80, "x_n_0001.mov.old"}};
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << (c.away ? c.away : "deleted"));
        const QString folder = QStringLiteral("case%1/").arg(++k);
        handed.clear();
        QStringList names;
        for (int i = 1; i <= c.files; ++i)
            names << folder + QStringLiteral("n_%1.mov").arg(i, 4, 10, QChar('0'));
        list(names);
        const QString blocker = env.makeFile(folder + "x_n_0001.mov", "another program's");
        prefix("x_");
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->current() && !handed.isEmpty(); }, 30000));
        EXPECT_EQ(handed.last(), qMakePair(qsizetype(1), c.files - 1));

        ASSERT_TRUE(c.away ? QFile::rename(blocker, env.path(folder + c.away)) : QFile::remove(blocker));
        EXPECT_TRUE(QTest::qWaitFor([&] { return check->current() && handed.last().first == 0; }, 30000));
        EXPECT_EQ(handed.last(), qMakePair(qsizetype(0), c.files));
        check.reset();
        prefix("");
    }
}
