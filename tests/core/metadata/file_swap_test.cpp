/*
 * Tests that metadata writes replace a file only through a swap, and that any failure leaves the
 * original's bytes and the folder's entries as they were. FileSwap subclasses inject failures at
 * single steps: a partial write, a refused rename, a failing folder sync. Scratch mounts a small
 * tmpfs when the tests run as root, giving a real full disk or read-only folder. Further tests
 * check that mode, owner and symlinks survive a write. They also check that a helper killed midway
 * leaves temporaries that the next store start removes only when recorded and real, and that files
 * with mode 0444 are refused.
 */
#include "media_tools.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "metadata/temporary_files.h"
#include "root/store.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Half the data goes through the base write, so a partial temporary file really exists on disk.
// Reporting ENOSPC then requires the writer to remove it and keep the original.
class WriteFails : public FileSwap {
protected:
    bool writeAll(int fd, const QByteArray& data) override
    {
        // Half the bytes reach the disk, then it is full.
        FileSwap::writeAll(fd, data.left(data.size() / 2));
        errno = ENOSPC;
        return false;
    }
};

// The temporary file is complete, but the rename fails with EROFS, so it never takes the
// original's place.
class RenameFails : public FileSwap {
protected:
    bool renameOver(const QString&, const QString&) override
    {
        errno = EROFS;
        return false;
    }
};

// A small file system of its own (needs root): a full disk or a read-only folder for real.
class Scratch {
public:
    // Mounts only when the effective user is root and the mount call succeeds. Otherwise mounted()
    // stays false, and callers skip or fall back.
    Scratch(const QString& dir, const char* options) : m_dir(dir)
    {
        m_mounted = geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) == 0;
    }
    // MNT_DETACH unmounts lazily, so teardown does not fail while the mount is still busy.
    ~Scratch()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Remounts the same tmpfs read-only in place, after the file has already been written to it.
    bool makeReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString m_dir;
    bool m_mounted = false;
};

MetaFields someFields()
{
    MetaFields f;
    f.caption = "New caption with some length to it";
    f.title = "New title";
    f.copyright = "New copyright";
    return f;
}

// Both failing swaps run against a PDF and a JPEG. The folder must still hold exactly the two
// originals, which shows no temporary file is left behind.
TEST(FileSwap, AFailedWriteOrRenameLeavesTheOriginalAndNoTemporaryFile)
{
    TestEnv env;
    const QString pdf = env.makeFile("a.pdf", handWrittenPdf("/Title (Old)"));
    const QString jpg = env.path("b.jpg");
    ASSERT_TRUE(makeImage(jpg));
    WriteFails writeFails;
    RenameFails renameFails;
    for (FileSwap* swap : std::initializer_list<FileSwap*>{&writeFails, &renameFails}) {
        for (const QString& path : {pdf, jpg}) {
            const QByteArray before = fileBytes(path);
            QString status;
            EXPECT_FALSE(MetadataWriter::writeImageOrPDF(someFields(), path, &status, swap));
            EXPECT_FALSE(status.isEmpty());
            EXPECT_EQ(fileBytes(path), before);
            EXPECT_EQ(folderEntries(env.path()), (QStringList{"a.pdf", "b.jpg"}));
        }
    }
}

// Records each folder synced; with `failure` set the sync fails with it after the rename.
class FolderSyncs : public FileSwap {
public:
    // 0 lets the base sync run. Any other value becomes errno, and the sync reports failure.
    int failure = 0;
    QStringList synced;

protected:
    bool syncFolder(const QString& folder) override
    {
        synced << folder;
        if (failure == 0)
            return FileSwap::syncFolder(folder);
        errno = failure;
        return false;
    }
};

TEST(FileSwap, AWriteCountsAsDoneOnlyOnceItsFolderIsSynced)
{
    if (const QString m = missingTool({"ffmpeg"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString pdf = env.makeFile("a.pdf", handWrittenPdf("/Title (Old)"));
    const QString jpg = env.path("b.jpg");
    const QString mov = env.path("c.mov");
    ASSERT_TRUE(makeImage(jpg));
    ASSERT_TRUE(makeMovie(mov, {"title=Old"}));
    FolderSyncs swap;
    EXPECT_TRUE(MetadataWriter::writeImageOrPDF(someFields(), pdf, nullptr, &swap));
    EXPECT_TRUE(MetadataWriter::writeImageOrPDF(someFields(), jpg, nullptr, &swap));
    EXPECT_TRUE(MetadataWriter::writeVideo(someFields(), mov, nullptr, &swap));
    const QString folder = QFileInfo(pdf).canonicalPath();
    // Each of the three writes syncs the folder once, and the folder recorded is the file's
    // canonical path, so three equal entries are expected.
    EXPECT_EQ(swap.synced, (QStringList{folder, folder, folder}));

    // With the sync failing after the rename, the write still counts as failed, and the status
    // carries the system's text for EIO.
    swap.failure = EIO;
    QString status;
    EXPECT_FALSE(MetadataWriter::writeImageOrPDF(someFields(), jpg, &status, &swap));
    EXPECT_TRUE(status.contains(qt_error_string(EIO))) << status.toStdString();
}

TEST(FileSwap, AFullDiskLeavesTheOriginalAndNoTemporaryFile)
{
    TestEnv env;
    const QString dir = env.path("disk");
    QDir().mkpath(dir);
    // 256 KiB in all. The PDF below holds 150 × 1024 = 153600 bytes of padding, so the original
    // and a new copy need over 307200 bytes and cannot both fit.
    Scratch disk(dir, "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString pdf = dir + "/a.pdf";
    // A long entry fills the disk to more than half, so the new copy cannot fit beside it.
    const QByteArray big = handWrittenPdf("/Title (Old) /Creator (" + QByteArray(150 * 1024, 'x') + ")");
    ASSERT_TRUE(QFile(env.makeFile("big.pdf", big)).copy(pdf));
    QString pdfStatus;
    EXPECT_FALSE(MetadataWriter::writeImageOrPDF(someFields(), pdf, &pdfStatus));
    EXPECT_TRUE(pdfStatus.contains(qt_error_string(ENOSPC))) << pdfStatus.toStdString();
    EXPECT_EQ(fileBytes(pdf), big);
    EXPECT_EQ(folderEntries(dir), QStringList{"a.pdf"});

    // The movie's own disk holds it and half as much again: the remuxed copy cannot fit.
    ASSERT_TRUE(makeMovie(env.path("b.mov"), {"title=Old"}));
    const qint64 size = QFileInfo(env.path("b.mov")).size();
    const QString movieDir = env.path("moviedisk");
    QDir().mkpath(movieDir);
    // The tmpfs is sized at 1.5 times the movie. For a 100 KiB movie that gives 150 KiB, leaving
    // only 50 KiB for the remuxed copy.
    Scratch movieDisk(movieDir, QByteArray("size=" + QByteArray::number(size * 3 / 2)).constData());
    // Asserted rather than skipped, because the first mount already showed the process runs as
    // root.
    ASSERT_TRUE(movieDisk.mounted());
    const QString movie = movieDir + "/b.mov";
    ASSERT_TRUE(QFile::copy(env.path("b.mov"), movie));
    const QByteArray before = fileBytes(movie);
    QString status;
    EXPECT_FALSE(MetadataWriter::writeVideo(someFields(), movie, &status));
    EXPECT_FALSE(status.isEmpty());
    EXPECT_EQ(fileBytes(movie), before);
    EXPECT_EQ(folderEntries(movieDir), QStringList{"b.mov"});
}

TEST(FileSwap, AReadOnlyFolderLeavesTheOriginal)
{
    TestEnv env;
    const QString dir = env.path("ro");
    QDir().mkpath(dir);
    Scratch disk(dir, "size=1m");
    const QString path = dir + "/a.pdf";
    env.makeFile("ro/a.pdf", handWrittenPdf("/Title (Old)"));
    // As root, the tmpfs is remounted read-only. Root without a tmpfs could still write into a
    // 0555 folder, so that case skips. Any other user gets a 0555 folder through chmod, and the
    // mode is put back to 0755 at the end so the folder can be cleaned up.
    if (disk.mounted())
        ASSERT_TRUE(disk.makeReadOnly());
    else if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; a read-only mount needs a tmpfs";
    else
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    const QByteArray before = fileBytes(path);
    QString status;
    EXPECT_FALSE(MetadataWriter::writeImageOrPDF(someFields(), path, &status));
    EXPECT_FALSE(status.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(dir), QStringList{"a.pdf"});
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

TEST(FileSwap, KeepsPermissionsAndOwnerAndWritesThroughASymlink)
{
    TestEnv env;
    const QString target = env.makeFile("media/a.pdf", handWrittenPdf("/Title (Old)"));
    const QString link = env.path("link.pdf");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const bool root = geteuid() == 0;
    // chown needs root, so the owner part runs only as root. The 0640 mode check runs for every
    // user.
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 1234, 5678), 0);
    }
    // The write goes through the link. The link must stay a link, the target must get the new
    // bytes, and the target's folder must hold only a.pdf afterwards.
    ASSERT_TRUE(MetadataWriter::writeImageOrPDF(someFields(), link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(fileBytes(target).contains("New title"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    EXPECT_EQ(folderEntries(env.path("media")), QStringList{"a.pdf"});
}

// Runs the write helper with `binFirst` first on PATH and kills it where it stops; false when it
// never stopped.
bool writeAndKill(const QStringList& args, const QString& binFirst)
{
    QList<QByteArray> argv;
    for (const QString& a : args)
        argv.push_back(QFile::encodeName(a));
    // binFirst goes ahead of the inherited PATH so the helper finds the exiftool placed there
    // first. Every other variable is copied from environ unchanged.
    QList<QByteArray> envs{"PATH=" + QFile::encodeName(binFirst) + ':' + qgetenv("PATH")};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0)
            envs.push_back(*e);
    return runAndKillWhereItStops(METADATA_WRITE_HELPER, argv, envs);
}

// Processes whose command line names `text`; a process that has ended has none.
QStringList processesNaming(const QString& text)
{
    QStringList found;
    // Non-numeric /proc entries give toInt() 0 and are skipped. A process that ends between the
    // listing and the open fails the open and is skipped too.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            found << pid;
    }
    return found;
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    // Only the permission and special bits are returned, and 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList temporariesIn(const QString& dir)
{
    // Counts only names starting with .rnmeta_ or .rnvid_, so other dot files don't count.
    return folderEntries(dir).filter(QRegularExpression("^\\.rn(meta|vid)_"));
}

// A stand-in exiftool: starts the new file, stops the program that ran it (the parent of the
// process that keeps its group), and stays running under a name that holds the new file's path,
// as a child of its own: a wrapper that does not exec.
const char* kStoppingExiftool = R"(#!/bin/bash
while [ $# -gt 0 ]; do
  if [ "$1" = -o ]; then out="$2"; fi
  shift
done
printf part > "$out"
read -r _ _ _ writer _ < /proc/$PPID/stat
kill -STOP "$writer"
(exec -a "exiftool $out" sleep 120)
)";

TEST(FileSwap, AWriteKilledPartWayLeavesNothingBehindAfterTheNextLaunch)
{
    if (const QString m = missingTool({"bash", "sleep"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString support = env.path("support");
    const QString media = env.path("media");
    const QString jpg = media + "/a.jpg";
    ASSERT_TRUE(QDir().mkpath(media));
    ASSERT_TRUE(makeImage(jpg));
    const QString heic = env.makeFile("media/b.heic", "stands in for a HEIC image");
    const QString bin = env.makeFile("bin/exiftool", kStoppingExiftool);
    // The script must be executable to be found and run through PATH.
    ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0755), 0);
    const QByteArray jpgBefore = fileBytes(jpg);
    const QByteArray heicBefore = fileBytes(heic);

    // The swap mode on the JPEG and the write mode on the HEIC stop the helper at two different
    // points, each leaving its own temporary file in media.
    ASSERT_TRUE(writeAndKill({support, "swap", jpg}, env.path("bin")));
    ASSERT_EQ(temporariesIn(media).size(), 1) << "killed between the new file's making and its swap";
    ASSERT_TRUE(writeAndKill({support, "write", heic}, env.path("bin")));
    ASSERT_EQ(temporariesIn(media).size(), 2) << "killed while exiftool writes";
    // exiftool ends with the program that started it.
    for (int i = 0; i < 100 && !processesNaming(media).isEmpty(); ++i)
        QThread::msleep(50);
    // Polls up to 100 × 50 ms = 5 s for processes whose command line names the media folder to
    // end, then requires none.
    EXPECT_EQ(processesNaming(media), QStringList());

    // Not ours to remove: a look-alike never recorded, the original and a link recorded by mistake.
    const QString lookAlike = env.makeFile("media/.rnmeta_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.jpg", "kept");
    const QString link = media + "/.rnmeta_11111111-2222-3333-4444-555555555555.jpg";
    ASSERT_TRUE(QFile::link(jpg, link));
    // Recording the original and the link puts them on the cleanup's list, so the cleanup must
    // decline both even though they are listed.
    ASSERT_TRUE(TemporaryFiles::record(support, jpg));
    ASSERT_TRUE(TemporaryFiles::record(support, link));

    // Making a store runs the cleanup. Afterwards only the unrecorded look-alike and the link
    // remain among dot files, both originals are byte-identical, and the record file is gone.
    const auto store = env.makeStore();
    EXPECT_EQ(folderEntries(media),
              (QStringList{QFileInfo(lookAlike).fileName(), QFileInfo(link).fileName(), "a.jpg", "b.heic"}));
    EXPECT_EQ(fileBytes(jpg), jpgBefore);
    EXPECT_EQ(fileBytes(heic), heicBefore);
    EXPECT_FALSE(QFile::exists(TemporaryFiles::recordPath(support)));
}

TEST(FileSwap, AReadOnlyFileIsNotRewritten)
{
    if (const QString m = missingTool({"convert", "exiftool", "ffmpeg", "setpriv"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString dir = env.path("media");
    QDir().mkpath(dir);
    const QString jpg = dir + "/a.jpg";
    const QString heic = dir + "/b.heic";
    const QString mov = dir + "/c.mov";
    const QString writable = dir + "/e.jpg";
    ASSERT_TRUE(makeImage(jpg));
    ASSERT_TRUE(makeImage(writable));
    ASSERT_TRUE(runTool("convert", {"-size", "32x32", "xc:red", heic}).ok());
    ASSERT_TRUE(makeMovie(mov, {"title=Old"}));
    const QString pdf = env.makeFile("media/d.pdf", handWrittenPdf("/Title (Old)"));
    const QStringList readOnly{jpg, heic, mov, pdf};
    for (const QString& path : readOnly)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // Root may write any file; the user whose files these are runs the writer. The build tree may
    // lie in a folder that user cannot enter, so the writer and its media module run from a copy.
    const bool root = geteuid() == 0;
    QString helper = METADATA_WRITE_HELPER;
    // As root, the files and the folder go to uid and gid 65534, and the writer runs as that user
    // through setpriv. That way the 0444 modes really stop it.
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(env.path()).constData(), 0755), 0);
        for (const QString& path : readOnly + QStringList{writable, dir})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        // The writer and the media module are copied into one folder under the test folder, and
        // that folder and the test folder are opened to 0755, so the other user can reach both.
        const QString module = QFileInfo(helper).absolutePath() + "/../libbrindlecove_media.so";
        ASSERT_TRUE(QDir().mkpath(env.path("bin")));
        ASSERT_TRUE(QFile::copy(helper, env.path("bin/writer")));
        ASSERT_TRUE(QFile::copy(module, env.path("bin/libbrindlecove_media.so")));
        ASSERT_EQ(::chmod(QFile::encodeName(env.path("bin")).constData(), 0755), 0);
        helper = env.path("bin/writer");
    }
    // The helper's trimmed stdout is its verdict: "written", or "not written: " followed by the
    // status text.
    const auto write = [&](const QString& path) {
        const QStringList args{"-", "write", path};
        if (!root)
            return QString::fromUtf8(runTool(helper, args).out).trimmed();
        const QStringList user{"--reuid=65534", "--regid=65534", "--clear-groups", helper};
        return QString::fromUtf8(runTool("setpriv", user + args).out).trimmed();
    };
    const QStringList entries = folderEntries(dir);
    for (const QString& path : readOnly) {
        const QByteArray before = fileBytes(path);
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(write(path), "not written: Metadata not written to " + name + ": read-only. The file is unchanged.");
        EXPECT_EQ(fileBytes(path), before) << name.toStdString();
        EXPECT_EQ(modeOf(path), 0444u) << name.toStdString();
    }
    EXPECT_EQ(write(writable), "written");
    EXPECT_EQ(folderEntries(dir), entries);
    // Root's own write to the 0444 PDF succeeds and leaves the mode at 0444. The refusal depends
    // on the running user's rights, and the swapped-in file keeps the original's mode.
    if (root) {
        EXPECT_TRUE(MetadataWriter::writeImageOrPDF(someFields(), pdf));
        EXPECT_TRUE(fileBytes(pdf).contains("New title"));
        EXPECT_EQ(modeOf(pdf), 0444u);
    }
}

}  // namespace
