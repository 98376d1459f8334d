/*
 * Exercises intake on a fresh Store per test. Dropped or listed paths go through queueDrops or
 * addURLs, become FileItem entries in store->items(), and leave a one-line report in status()
 * whose wording follows setLangZh. A folder is expanded to its direct regular, non-hidden files,
 * unless renameFolders is on; then it becomes a single folder item and its files are kept in
 * fileBackup. Media drive mode and sample files put their own report in place of the plain count.
 */
#include "files/intake.h"
#include "files/scoped_access.h"
#include "files_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own TestEnv and a Store made from it; env is declared first, so it is built
// before store and destroyed after it.
struct IntakeTest : ::testing::Test {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();

    // Switches folder mode by editing the store's NameSections; tests call it before adding paths
    // so that intake sees the flag.
    void setRenameFolders(bool on)
    {
        store->editSections([on](NameSections& s) { s.renameFolders = on; });
    }
};

}  // namespace

TEST_F(IntakeTest, DropBurstAddsDirectRegularFilesOfFolderAndLooseFilesInOneReport)
{
    const QString shoot = env.path("shoot");
    env.makeFile("shoot/a.mov");
    env.makeFile("shoot/b.mov");
    env.makeFile("shoot/.hidden.mov");
    env.makeFile("shoot/sub/deep.mov");
    // link.mov is a symlink to a.mov and pipe is a FIFO; neither is a regular file, so neither
    // appears among the expected items.
    ASSERT_EQ(::symlink("a.mov", QFile::encodeName(shoot + "/link.mov").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(shoot + "/pipe").constData(), 0600), 0);
    const QString loose = env.makeFile("loose.txt");
    const QString dotfile = env.makeFile(".dotfile");

    QSignalSpy reports(store.get(), &Store::activityChanged);
    // Five drops: the folder, the same loose file twice, a dotfile and a path that doesn't exist;
    // all five are queued, even the duplicate.
    for (const QString& p : {shoot, loose, loose, dotfile, env.path("missing.mov")})
        store->intake().queueDrops(p);
    EXPECT_EQ(store->intake().pendingDrops().size(), 5);
    EXPECT_TRUE(store->items().isEmpty());  // nothing until the burst is over
    // Items arrive only once the burst is handled, so the test runs the event loop for up to 30 s
    // until they appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->items().isEmpty(); }, 30000));

    EXPECT_TRUE(store->intake().pendingDrops().isEmpty());
    EXPECT_EQ(itemNameSet(*store), (QSet<QString>{"a.mov", "b.mov", "loose.txt", ".dotfile"}));
    EXPECT_EQ(store->items().size(), 4);
    for (const FileItem& i : store->items()) {
        const bool inFolder = i.name.endsWith(".mov");
        // Files taken out of the dropped folder record that folder as fromFolder; loose files
        // carry none.
        EXPECT_EQ(i.fromFolder, inFolder ? std::optional<QString>(shoot) : std::nullopt) << i.name.toStdString();
        EXPECT_FALSE(i.isDir);
        EXPECT_TRUE(i.useAI);
    }
    // The whole burst yields one activityChanged signal, so there is one report rather than one
    // per drop.
    EXPECT_EQ(reports.count(), 1);
    // 4 = a.mov and b.mov from the folder plus the two loose files; the duplicate and the missing
    // path add nothing.
    EXPECT_EQ(store->status(), "4 file(s).");
    // Only the dropped folder becomes a scoped root.
    EXPECT_EQ(store->access().scopedFolderRoots(), QStringList{shoot});
}

TEST_F(IntakeTest, AlreadyListedFileIsSkippedAndReportCountsWholeList)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << env.makeFile(QString("clip%1.mov").arg(i));
    store->intake().addURLs(paths);
    const QList<FileItem> before = store->items();
    // The same file again, once by its plain path and once through "./", matches the listed item,
    // so the list stays unchanged.
    store->intake().addURLs({paths[2], env.path("./clip2.mov")});
    EXPECT_EQ(store->items(), before);
    // The report counts the whole list (5), not the zero files this call added.
    EXPECT_EQ(store->status(), "5 file(s).");
    store->setLangZh(true);
    // Even a call that adds nothing rewrites the report, here in the other language.
    store->intake().addURLs({paths[0]});
    EXPECT_EQ(store->status(), "共 5 个文件。");
}

TEST_F(IntakeTest, MissingPathLeavesStatusAlone)
{
    store->setStatus("before");
    // A path that doesn't exist adds no item and leaves the previous status in place.
    store->intake().addURLs({env.path("nope.mov")});
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->status(), "before");
}

TEST_F(IntakeTest, EmptyFolderReportsOrBecomesFolderItem)
{
    QDir().mkpath(env.path("empty/sub"));
    // The folder holds only a subfolder and a hidden file, and neither counts, so it has no files.
    env.makeFile("empty/.only-hidden");
    store->intake().addURLs({env.path("empty")});
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->status(), "That folder has no files.");
    store->setLangZh(true);
    store->intake().addURLs({env.path("empty")});
    EXPECT_EQ(store->status(), "该文件夹没有文件。");

    store->setLangZh(false);
    setRenameFolders(true);
    // In folder mode the same folder given with and without a trailing slash becomes one folder
    // item, with an empty ext.
    store->intake().addURLs({env.path("empty"), env.path("empty/")});
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_TRUE(store->items()[0].isDir);
    EXPECT_EQ(store->items()[0].name, "empty");
    EXPECT_EQ(store->items()[0].ext, "");
    EXPECT_EQ(store->status(), "1 folder(s).");
}

TEST_F(IntakeTest, FolderModeListsFoldersOfAllFilesAndDropsEmptyFolderOfSameGesture)
{
    setRenameFolders(true);
    env.makeFile("A/a1.mov");
    env.makeFile("A/a2.mov");
    const QString loose = env.makeFile("loose.mov");
    QDir().mkpath(env.path("E"));
    // E is empty; dropped in the same call as A and a loose file, it gets no item and no "no
    // files" report.
    store->intake().addURLs({env.path("A"), loose, env.path("E")});
    EXPECT_EQ(itemNames(*store), (QStringList{"A", "loose.mov"}));
    EXPECT_TRUE(store->items()[0].isDir);
    // The backup holds the three files behind the two listed items: a1.mov, a2.mov and loose.mov.
    EXPECT_EQ(store->fileBackup().size(), 3);
    // In this mode the loose file counts toward the folder report: 2 = A plus loose.mov.
    EXPECT_EQ(store->status(), "2 folder(s).");
    store->setLangZh(true);
    store->intake().addURLs({env.path("A")});  // already in the backup: nothing new
    EXPECT_EQ(store->fileBackup().size(), 3);
    EXPECT_EQ(store->status(), "共 2 个文件夹。");
}

TEST_F(IntakeTest, NamesThatAreNotUtf8AreSkippedWithReason)
{
    env.makeFile("cards/good.mov");
    // Tries to create a name in cards that isn't valid UTF-8; some file systems refuse it, and
    // then the test is skipped.
    const NonUtf8File bad(env.path("cards"));
    if (!bad.made)
        GTEST_SKIP() << "file system refuses non-UTF-8 names";
    store->intake().addURLs({env.path("cards")});
    EXPECT_EQ(itemNames(*store), QStringList{"good.mov"});
    EXPECT_EQ(store->status(), "1 file(s). Skipped 1 name(s) that are not valid UTF-8.");
}

TEST_F(IntakeTest, MediaDriveModeScansDroppedFolderAndLooseFilesReplaceItsReport)
{
    store->setMediaDriveMode(true);
    env.makeFile("drive/A/clip.mov");
    env.makeFile("drive/notes.txt");
    // In media drive mode the dropped folder is searched below its top level (clip.mov lies in
    // drive/A), and notes.txt is not taken.
    store->intake().addURLs({env.path("drive")});
    EXPECT_EQ(itemNames(*store), QStringList{"clip.mov"});
    EXPECT_EQ(store->status(), "Media Drive: loaded 1 clip(s) from “drive”.");
    // With a loose file in the same call, the plain count replaces the media drive report: 2 =
    // clip.mov plus extra.txt, while the repeated folder adds nothing.
    store->intake().addURLs({env.makeFile("extra.txt"), env.path("drive")});
    EXPECT_EQ(store->status(), "2 file(s).");
}

TEST_F(IntakeTest, SampleFilesGoIntoFreshPrivateFolderAndReplaceReport)
{
    // Another user planted links at the names the samples would use.
    const QString tmp = env.path("tmp");
    QDir().mkpath(tmp);
    QDir().mkpath(env.path("victim"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Symlinks to victim sit at the sample-folder names for now, now+1 and now+2 seconds, the
    // names a folder stamped with the current second would take while the test runs.
    for (qint64 t = now; t < now + 3; ++t)
        ASSERT_EQ(::symlink(QFile::encodeName(env.path("victim")).constData(),
                            QFile::encodeName(tmp + QString("/Brindlecove Samples %1").arg(t)).constData()),
                  0);
    // TMPDIR points intake at tmp for this one call only.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    store->intake().addSampleFiles();
    qunsetenv("TMPDIR");

    EXPECT_EQ(itemNames(*store),
              (QStringList{"IMG_0412.JPG", "IMG_0413.JPG", "IMG_0414.JPG", "PNCH_POWER_TRLR_AV30_V1.mov",
                           "Holiday video FINAL final (2).mp4", "meeting notes 2024-05-01.txt"}));
    EXPECT_EQ(store->status(), "Sample files added (a temporary folder) — try any rule, Apply and Undo.");
    // victim stays empty, so nothing was written through one of the links.
    EXPECT_TRUE(QDir(env.path("victim")).isEmpty());
    const QString folder = PathText::parent(store->items()[0].url);
    EXPECT_TRUE(PathText::lastComponent(folder).startsWith("Brindlecove Samples "));
    const QFileInfo info(folder);
    // The folder used is a real directory, not one of the links, and only its owner may read,
    // write or enter it.
    EXPECT_FALSE(info.isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const FileItem& i : store->items())
        EXPECT_EQ(QFileInfo(i.url).size(), 0);
}

TEST_F(IntakeTest, SampleFilesFailureReportsReasonInBothLanguages)
{
    const QString blocker = env.makeFile("blocker");
    // TMPDIR lies under a regular file, so no folder can be created there.
    qputenv("TMPDIR", QFile::encodeName(blocker + "/tmp"));
    store->intake().addSampleFiles();
    EXPECT_TRUE(store->status().startsWith("Couldn't create sample files: ")) << store->status().toStdString();
    // The message carries a reason after its prefix.
    EXPECT_GT(store->status().size(), QString("Couldn't create sample files: ").size());
    store->setLangZh(true);
    store->intake().addSampleFiles();
    qunsetenv("TMPDIR");
    EXPECT_TRUE(store->status().startsWith("无法创建示例文件："));
    // Failing in both languages adds no item.
    EXPECT_TRUE(store->items().isEmpty());
}
