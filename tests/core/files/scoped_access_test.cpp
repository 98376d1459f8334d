/*
 * Checks how renames in a sandbox ask for folder access: a declined alert, a granted folder, a
 * different folder picked, and cases where no dialog is shown. The AccessPrompt fixture turns on
 * the fixture's access sandbox flag and makes a sandboxed store before each test. The prompter
 * stub's pressContinue and pick fields decide its answers, and its alerts and panels counters show
 * how often each dialog was opened.
 */
#include "files_fixture.h"

#include "files/renamer.h"
#include "files/scoped_access.h"
#include "platform/lang.h"

#include <cerrno>

class AccessPrompt : public FilesTest {
protected:
    void SetUp() override
    {
        access->sandbox = true;
        store = newStore(/*sandboxed=*/true);
    }
};

TEST_F(AccessPrompt, DeclinedFolderIsAskedOncePerBatch)
{
    file("a");
    file("b");
    const QUuid a = add("a");
    const QUuid b = add("b");
    // With Continue declined, the batch of two renames shows a single alert, both files are
    // skipped, and the work folder is recorded as declined.
    prompter->pressContinue = false;
    store->renamer().applyRenames({{a, "a2"}, {b, "b2"}});
    EXPECT_EQ(prompter->alerts, 1);
    EXPECT_EQ(prompter->lastAlert.message, "Allow access to “w”?");
    EXPECT_EQ(prompter->lastAlert.continueButton, "Continue");
    EXPECT_EQ(store->status(), "Nothing renamed. 2 skipped: You don't have permission to rename “b”.");
    EXPECT_TRUE(store->access().declinedAccessFolders().contains(work()));
    EXPECT_EQ(names(), (QStringList{"a", "b"}));

    // A single rename does not ask again; the next batch does.
    EXPECT_FALSE(store->renamer().renameOne(a, "a3"));
    EXPECT_EQ(prompter->alerts, 1);
    EXPECT_EQ(store->status(), "Failed: You don't have permission to rename “a”.");
    // A new batch clears the one-alert-per-batch rule, so the declined folder is asked about
    // again.
    store->renamer().applyRenames({{a, "a2"}});
    EXPECT_EQ(prompter->alerts, 2);
}

TEST_F(AccessPrompt, GrantedFolderIsRetriedAndHeld)
{
    file("a");
    file("b");
    const QUuid a = add("a");
    const QUuid b = add("b");
    // The panel returns the very folder the rename needs, so the grant covers both files.
    prompter->pick = work();
    Lang::setZh(true);
    store->renamer().applyRenames({{a, "a2"}, {b, "b2"}});
    // The status is still in Chinese after switching back, so it holds text made during the batch,
    // not at the time it is read.
    Lang::setZh(false);
    EXPECT_EQ(prompter->lastAlert.message, "允许访问「w」吗？");
    EXPECT_EQ(prompter->lastPanel.prompt, "授予访问权限");
    EXPECT_EQ(prompter->lastPanel.startFolder, work());
    EXPECT_EQ(prompter->panels, 1);  // the second file's folder is held by then
    EXPECT_EQ(store->access().scopedFolderRoots(), QStringList{work()});
    EXPECT_EQ(names(), (QStringList{"a2", "b2"}));
    EXPECT_EQ(store->status(), "已重命名 2 个。");
}

TEST_F(AccessPrompt, OtherFolderChosenStillFailsButIsNotDeclined)
{
    file("a");
    const QUuid a = add("a");
    // A grant for another folder is held, but the work folder stays unreachable; since it is not
    // marked declined, the next batch alerts again.
    prompter->pick = dir("elsewhere");
    store->renamer().applyRenames({{a, "a2"}});
    EXPECT_EQ(store->access().scopedFolderRoots(), QStringList{work("elsewhere")});
    EXPECT_FALSE(store->access().declinedAccessFolders().contains(work()));
    store->renamer().applyRenames({{a, "a2"}});
    EXPECT_EQ(prompter->alerts, 2);
    EXPECT_EQ(names(), (QStringList{"a", "elsewhere"}));
}

TEST_F(AccessPrompt, NoDialogWhereNoneCanHelp)
{
    const QString from = file("a");
    const QString to = work("b");
    const MoveError denied{EPERM, from, to};

    EXPECT_FALSE(store->access().requestFolderAccess(from, to, MoveError{EROFS, from, to}));  // read-only volume
    EXPECT_EQ(prompter->alerts, 0);

    // With and without a trailing slash these name one root: one entry, and access is started only
    // once.
    store->access().ensureScopedAccess(work());
    store->access().ensureScopedAccess(work() + "/");
    EXPECT_EQ(store->access().scopedFolderRoots(), QStringList{work()});
    EXPECT_EQ(access->starts, 1);
    EXPECT_FALSE(store->access().requestFolderAccess(from, to, denied));  // already held
    EXPECT_EQ(prompter->alerts, 0);
    store->access().stopScopedAccess();
    EXPECT_TRUE(store->access().scopedFolderRoots().isEmpty());

    // Neither a store that is not sandboxed nor one run under unit tests shows an alert, even with
    // the prompter attached.
    store = newStore(/*sandboxed=*/false);
    EXPECT_FALSE(store->access().requestFolderAccess(from, to, denied));
    StoreServices underTests = env.services();
    underTests.sandboxed = true;
    underTests.runningUnitTests = true;
    underTests.accessPrompter = prompter;
    store = launchStore(std::move(underTests));
    EXPECT_FALSE(store->access().requestFolderAccess(from, to, denied));
    EXPECT_EQ(prompter->alerts, 0);
}
