#include "media_tools.h"
#include "metadata/temporary_files.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = ".rnmeta_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.jpg";

// What the user may have done with a recorded temporary's place before the next launch.
enum class Then {
    nothing,         // left as it was: removed
    folderAway,      // the folder's volume is away: the entry waits for it, then it is removed
    folderLinked,    // the folder is now a link to a folder holding a file of that name
    folderReplaced,  // another folder of the same name, holding a file of that name
    notAFile,        // a folder of that name in its place
};

}  // namespace

// An entry is removed only when it is still the temporary that was recorded: a regular file in
// the recorded folder, reached without following a link. One whose volume is away is kept.
TEST(TemporaryFiles, AnEntryRemovesOnlyTheTemporaryItRecorded)
{
    for (const Then then :
         {Then::nothing, Then::folderAway, Then::folderLinked, Then::folderReplaced, Then::notAFile}) {
        SCOPED_TRACE(int(then));
        TestEnv env;
        const QString support = env.path("support");
        const QString temp = env.makeFile("media/" + kName, "temporary");
        ASSERT_TRUE(TemporaryFiles::record(support, temp));
        const QString media = env.path("media");
        const QString other = env.makeFile("other/" + kName, "the user's");
        switch (then) {
        case Then::nothing: break;
        case Then::folderAway: ASSERT_TRUE(QDir().rename(media, env.path("unplugged"))); break;
        case Then::folderLinked:
            ASSERT_TRUE(QDir(media).removeRecursively());
            ASSERT_TRUE(QFile::link(env.path("other"), media));
            break;
        case Then::folderReplaced:
            ASSERT_TRUE(QDir(media).removeRecursively());
            env.makeFile("media/" + kName, "the user's");
            break;
        case Then::notAFile:
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_TRUE(QDir().mkpath(temp));
            break;
        }
        QList<SetAside> setAside;
        EXPECT_EQ(TemporaryFiles::removeRecorded(support, &setAside), then == Then::nothing ? 1 : 0);
        EXPECT_TRUE(setAside.isEmpty());
        EXPECT_EQ(readFile(other), "the user's");
        if (then == Then::folderReplaced) {
            EXPECT_EQ(readFile(temp), "the user's");
        }
        if (then == Then::notAFile) {
            EXPECT_TRUE(QFileInfo(temp).isDir());
        }
        EXPECT_EQ(QFile::exists(TemporaryFiles::recordPath(support)), then == Then::folderAway);
        if (then == Then::folderAway) {
            ASSERT_TRUE(QDir().rename(env.path("unplugged"), media));
            EXPECT_EQ(TemporaryFiles::removeRecorded(support), 1) << "its entry waited for the volume";
            EXPECT_FALSE(QFile::exists(temp));
            EXPECT_FALSE(QFile::exists(TemporaryFiles::recordPath(support)));
        }
    }
}

// A record that is not a regular file, or too large to be one we wrote, is set aside with a
// message at once: a FIFO would hold up the launch, a huge file its memory.
TEST(TemporaryFiles, ARecordThatIsNoFileOfOursIsSetAside)
{
    enum class Record { fifo, oversized, link };
    for (const Record kind : {Record::fifo, Record::oversized, Record::link}) {
        SCOPED_TRACE(int(kind));
        TestEnv env;
        const QString support = env.path("support");
        const QString record = TemporaryFiles::recordPath(support);
        ASSERT_TRUE(QDir().mkpath(support));
        const QString temp = env.makeFile("media/" + kName, "temporary");
        switch (kind) {
        case Record::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0); break;
        case Record::oversized: {
            QFile f(record);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.write(QFile::encodeName(temp) + '\0'));
            ASSERT_TRUE(f.resize(64 * 1024 * 1024));
            break;
        }
        case Record::link:
            ASSERT_TRUE(QFile::link(env.makeFile("elsewhere", QFile::encodeName(temp) + '\0'), record));
            break;
        }
        QElapsedTimer took;
        took.start();
        QList<SetAside> setAside;
        EXPECT_EQ(TemporaryFiles::removeRecorded(support, &setAside), 0);
        EXPECT_LT(took.elapsed(), 2000);
        const QStringList kept = QDir(support).entryList({"metadata-temporaries.damaged-*"},
                                                         QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(TemporaryFiles::setAsideNotice(setAside),
                  "The record of temporary metadata files is not a file that can be read; it was kept as “"
                      + kept.first() + "”.");
        EXPECT_EQ(readFile(temp), "temporary");
        EXPECT_FALSE(QFileInfo(record).exists() || QFileInfo(record).isSymLink());
    }
}

// A process that does not hold the support folder records its temporaries in a record of its
// own: the holder's launch removes them once that process has ended, never while it runs.
TEST(TemporaryFiles, ASecondProcessRecordsItsTemporariesToo)
{
    TestEnv env;
    const QString support = env.path("support");
    const QString ended = env.path("media/.rnmeta_11111111-2222-3333-4444-555555555555.pdf");
    const QString running = env.makeFile("media/" + kName, "still being written");
    const pid_t child = ::fork();
    if (child == 0) {
        TemporaryFiles::recordSeparately(true);
        const bool ok = TemporaryFiles::record(support, ended);
        QFile f(ended);
        ::_exit(ok && f.open(QIODevice::WriteOnly) && f.write("4 MB of a rewrite") > 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(ended));
    TemporaryFiles::recordSeparately(true);  // this process is the second one now, and runs on
    ASSERT_TRUE(TemporaryFiles::record(support, running));
    TemporaryFiles::recordSeparately(false);

    EXPECT_EQ(TemporaryFiles::removeRecorded(support), 1);
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_EQ(readFile(running), "still being written");
    EXPECT_EQ(QDir(support).entryList({"metadata-temporaries-*"}).size(), 1);
}
