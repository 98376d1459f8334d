// The media module is found beside the program. Without it a write fails with the reason and a
// read stays empty; the program goes on. A movie that would take libavformat's memory is refused
// before the module opens it.
#include "media_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The probe run from `folder`, with the module beside it or not.
QString probeFrom(const QString& folder, bool withModule, const QString& file, const QStringList& also = {})
{
    QDir().mkpath(folder);
    const QString probe = folder + QStringLiteral("/media_probe");
    if (!QFile::copy(QStringLiteral(MEDIA_PROBE), probe))
        return QStringLiteral("probe not copied");
    if (withModule && !QFile::copy(QStringLiteral(MEDIA_MODULE), folder + QStringLiteral("/libbrindlecove_media.so")))
        return QStringLiteral("module not copied");
    QProcess run;
    run.start(probe, QStringList{file} + also);
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("probe ended badly: ") + QString::fromUtf8(run.readAllStandardError());
    return QString::fromUtf8(run.readAllStandardOutput());
}

}  // namespace

TEST(MediaModule, IsFoundBesideTheProgramAndItsAbsenceIsAReasonNotACrash)
{
    QTemporaryDir root;
    const QString movie = root.filePath(QStringLiteral("clip.mp4"));
    const QByteArray content = "not a movie";
    {
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString alone = probeFrom(root.filePath(QStringLiteral("alone")), false, movie);
    EXPECT_TRUE(alone.startsWith(QStringLiteral("not written: "))) << alone.toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("media support could not be loaded"))) << alone.toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("libbrindlecove_media.so"))) << alone.toStdString();

    // With the module the movie's own fault is the reason.
    const QString beside = probeFrom(root.filePath(QStringLiteral("beside")), true, movie);
    EXPECT_TRUE(beside.startsWith(QStringLiteral("not written: "))) << beside.toStdString();
    EXPECT_FALSE(beside.contains(QStringLiteral("media support"))) << beside.toStdString();

    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

// libavformat would allocate and zero 8 bytes for each counted key before reading the first: 1.3 GB
// and many seconds, for each read and each save.
TEST(MediaModule, AKeyTableCountingMoreKeysThanItsBoxHoldsIsRefusedUnopened)
{
    QTemporaryDir root;
    const QString movie = root.filePath(QStringLiteral("fuzzed.mov"));
    const QByteArray content = keysCountingTooMany();
    ASSERT_EQ(content.size(), 93);
    {
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString said = probeFrom(root.filePath(QStringLiteral("probe")), true, movie, {QStringLiteral("movie")});
    EXPECT_TRUE(said.startsWith(QStringLiteral("not written: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the movie is damaged"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\nread: 0.0s\n"))) << said.toStdString();
    const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("peak: (\\d+) KB")).match(said);
    ASSERT_TRUE(peak.hasMatch()) << said.toStdString();
    EXPECT_LT(peak.captured(1).toLongLong(), 700 * 1024) << said.toStdString();

    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

// The key tables are looked at before anything else in the file: one damaged in other ways too is
// refused for its key table, whether its movie box could be read whole or not.
TEST(MediaModule, ADamagedKeyTableIsTheReasonWhateverElseTheFileHolds)
{
    const QByteArray movie = keysCountingTooMany();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"alone", movie},
                 {"a box running past the end", movie + QByteArray("\0\0\1\0free", 8)},
                 {"two movie boxes", movie + box("moov", {})}};
    QTemporaryDir root;
    for (const auto& c : cases) {
        const QString path = root.filePath(QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".mov"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QString said = probeFrom(root.filePath(QStringLiteral("probe_") + QFileInfo(path).baseName()), true,
                                       path);
        EXPECT_TRUE(said.contains(QStringLiteral("a key table counts more keys than it can hold")))
            << c.name << ": " << said.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.content) << c.name;
    }
}
