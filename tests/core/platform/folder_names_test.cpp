// A folder read whole, by one reader or in stretches on several, gives each of its names once.
#include "platform/folder_names.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QList<QByteArray> namesOf(const FolderNames& read)
{
    QList<QByteArray> out;
    quint32 begin = 0;
    for (const quint32 end : read.ends) {
        out << read.names.mid(begin, end - begin);
        begin = end;
    }
    return out;
}

QList<QByteArray> readdirNames(const QString& folder)
{
    QList<QByteArray> out;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
        out << QByteArray(entry->d_name);
    if (dir)
        ::closedir(dir);
    return out;
}

}  // namespace

TEST(FolderNamesTest, EveryNameComesOnceWhetherReadWholeOrInStretches)
{
    // Enough files that ext4 indexes the folder and each stretch of its hash range holds some.
    TestEnv env;
    const QString folder = env.path("clips");
    QDir().mkpath(folder);
    for (int i = 0; i < 3000; ++i)
        ::close(::open(QFile::encodeName(folder + QStringLiteral("/A001C_%1.mov").arg(i)).constData(),
                       O_CREAT | O_WRONLY, 0644));
    env.makeFile(QStringLiteral("clips/Ünïcode naming.mov"));
    QList<QByteArray> expected = readdirNames(folder);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 3003);  // "." and ".." among them

    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A folder given as small is read by one reader; as large, in stretches where the file
    // system allows it.
    for (const qint64 bytes : {qint64(0), qint64(8) << 20}) {
        FolderNames read;
        ASSERT_TRUE(readFolderNames(fd, bytes, read)) << bytes;
        QList<QByteArray> names = namesOf(read);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected) << bytes;
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);  // the caller's descriptor is left where it was

    const std::atomic<bool> stop = true;
    FolderNames stopped;
    EXPECT_FALSE(readFolderNames(fd, qint64(8) << 20, stopped, &stop));
    ::close(fd);
}
