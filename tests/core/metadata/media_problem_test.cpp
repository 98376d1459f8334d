// The module's writers say what went wrong as a kind and its detail; the core words it. Each case
// reaches the module's table directly, as the bridge does, and reads the kind it gives.
#include "media_module.h"
#include "media_tools.h"
#include "metadata/file_swap.h"
#include "metadata/media_problems.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using Kind = MediaProblem::Kind;
using Writer = bool (*)(const MetaFields&, const QList<EditedField>&, const QString&, FileSwap&, MediaProblem*);

// A movie with two movie boxes, each empty.
QByteArray twoMovies()
{
    // An ftyp box followed by two empty moov boxes, so that the writer meets a second movie box.
    return box("ftyp", QByteArray("qt  \0\0\x02\0qt  ", 12)) + box("moov", {}) + box("moov", {});
}

}  // namespace

// Each writer is called on a file it must refuse, and the kind of problem it reports is compared
// with the expected one.
TEST(MediaProblem, EachRefusalComesBackAsItsKindAndTheFileStaysAsItWas)
{
    // The table is null when the module could not be loaded, and loadError then explains why.
    const MediaModule::Table* media = MediaModule::table();
    ASSERT_NE(media, nullptr) << MediaModule::loadError().toStdString();
    QTemporaryDir dir;
    MetaFields values;
    values.title = QStringLiteral("New title");
    const struct {
        const char* name;
        // A pointer to a member of the table, so that one loop can call writeImage, writePdf or
        // writeVideo.
        Writer MediaModule::Table::*writer;
        QByteArray content;  // empty: no such file
        Kind kind;
    } cases[] = {
        {"missing.jpg", &MediaModule::Table::writeImage, {}, Kind::unreadable},
        {"missing.pdf", &MediaModule::Table::writePdf, {}, Kind::unreadable},
        {"missing.mov", &MediaModule::Table::writeVideo, {}, Kind::unreadable},
        {"clip.avi", &MediaModule::Table::writeVideo, "RIFF", Kind::notWritableMovie},
        {"fuzzed.mov", &MediaModule::Table::writeVideo, keysCountingTooMany(), Kind::keyTableOverfull},
        {"twice.mov", &MediaModule::Table::writeVideo, twoMovies(), Kind::twoMovieBoxes},
        {"broken.pdf", &MediaModule::Table::writePdf, "%PDF-1.4\nnothing else\n", Kind::pdfDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // An empty content leaves the file uncreated, which is what the three missing cases rely
        // on.
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        MediaProblem problem;
        // Only the title is requested, through the standard swap, and every write here must return
        // false.
        EXPECT_FALSE((media->*c.writer)(values, {EditedField::title}, path, FileSwap::standard(), &problem));
        EXPECT_EQ(problem.kind, c.kind) << MediaProblems::worded(problem, false).toStdString();
        // A refused write leaves an existing file byte for byte as it was and does not create a
        // missing one.
        if (!c.content.isEmpty())
            EXPECT_EQ(fileBytes(path), c.content);
        else
            EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(MediaProblem, TheSwapsRefusalsAreWordedInBothLanguages)
{
    // The system's own text for EIO is used as the detail, so the expected wording matches
    // whatever the platform says.
    const QString eio = qt_error_string(EIO);
    const struct {
        SwapProblem swap;
        QString english;
        QString chinese;
    } cases[] = {
        {{SwapProblem::Kind::none, {}}, {}, {}},
        {{SwapProblem::Kind::readOnly, {}}, QStringLiteral("read-only"), QStringLiteral("只读")},
        {{SwapProblem::Kind::notRecorded, eio},
         QStringLiteral("its temporary file could not be recorded (%1)").arg(eio),
         QStringLiteral("无法记录其临时文件（%1）").arg(eio)},
        {{SwapProblem::Kind::failed, eio}, eio, eio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english.toStdString());
        const MediaProblem problem = MediaProblem::ofSwap(c.swap);
        EXPECT_EQ(problem.empty(), c.swap.kind == SwapProblem::Kind::none);
        EXPECT_EQ(MediaProblems::worded(problem, false), c.english);
        EXPECT_EQ(MediaProblems::worded(problem, true), c.chinese);
    }
}
