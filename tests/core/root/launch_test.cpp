#include "platform/support_lock.h"
#include "test_support.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Every file and folder under `root` with its size, so that anything made, moved or written shows.
QStringList tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out << QDir(root).relativeFilePath(info.filePath()) + ' ' + QString::number(info.size());
    }
    out.sort();
    return out;
}
}  // namespace

// A Store only wires: the support folder is locked, a damaged history set aside and its news said
// by the launch order run on it afterwards, as the application's main() does.
TEST(Launch, AStoreLeavesTheDiskAloneUntilTheLaunchRunsOnIt)
{
    TestEnv env;
    env.makeFile("support/undo-history.json", "not json");
    const QStringList before = tree(env.path());

    Store store(env.services());
    EXPECT_EQ(tree(env.path()), before);
    EXPECT_EQ(store.status(), "Drag files here to begin.");

    LaunchOrder::run(store);
    EXPECT_TRUE(QFileInfo::exists(SupportLock::lockFilePath(env.path("support"))));
    EXPECT_FALSE(QFileInfo::exists(env.path("support/undo-history.json")));
    EXPECT_TRUE(store.status().startsWith("The undo history could not be read")) << store.status().toStdString();
    EXPECT_TRUE(store.writesSupportFiles());
    // The lock the launch took is held: a second launch on the folder saves nothing and says so.
    EXPECT_FALSE(env.makeStore()->writesSupportFiles());
}
