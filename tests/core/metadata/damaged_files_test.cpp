// Files cut short or otherwise damaged are refused with a reason that says so, in both languages,
// and left byte for byte as they were: a partly copied camera file can still be completed from
// its card.
#include "media_tools.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "test_support.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct TopBox {
    QByteArray type;
    qint64 start = 0;
    qint64 size = 0;
};

// The file's top-level boxes with 32-bit sizes, as ffmpeg writes a short movie.
QList<TopBox> topBoxes(const QByteArray& bytes)
{
    QList<TopBox> out;
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const qint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        if (size < 8)
            break;
        out.append({bytes.mid(at + 4, 4), at, size});
        at += size;
    }
    return out;
}

TopBox boxOf(const QByteArray& bytes, const QByteArray& type)
{
    for (const TopBox& b : topBoxes(bytes))
        if (b.type == type)
            return b;
    return {};
}

// A movie with its index first, cut in the middle of its media data: as the media box says it
// is, and with the media box's size mended to what is left, so that only the index points past
// the end.
QList<std::pair<const char*, QByteArray>> cutMovies(const QByteArray& whole)
{
    const TopBox mdat = boxOf(whole, "mdat");
    const QByteArray cut = whole.left(mdat.start + mdat.size / 2);
    QByteArray mended = cut;
    qToBigEndian<quint32>(quint32(cut.size() - mdat.start), mended.data() + mdat.start);
    return {{"media box past the end", cut}, {"index past the end", mended}};
}

// Each language's reason for a write refused, the file and its folder left as they were.
void expectRefused(const QString& path, const QStringList& reasons)
{
    MetaFields values;
    values.title = "New title";
    expectSaveRefused(path, {EditedField::title}, values, reasons);
}

TEST(DamagedFiles, AMovieCutInItsMediaDataIsRefusedAndLeftAsItIs)
{
    if (const QString m = missingTool({"ffmpeg"}); !m.isEmpty())
        GTEST_SKIP() << m.toStdString();
    TestEnv env;
    const QString made = env.path("made.mov");
    ASSERT_TRUE(makeMovie(made, {"title=Old title"}));
    const QString fast = env.path("fast.mov");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-i", made, "-map", "0", "-c", "copy", "-movflags", "faststart",
                                   "-metadata", "title=Old title", fast})
                    .ok());
    const QByteArray whole = fileBytes(fast);
    ASSERT_LT(boxOf(whole, "moov").start, boxOf(whole, "mdat").start);
    for (const auto& [name, bytes] : cutMovies(whole)) {
        SCOPED_TRACE(name);
        const QString path = env.makeFile(QString("cut/%1.mov").arg(QString(name).replace(' ', '_')), bytes);
        expectRefused(path, {"the movie is damaged", QString::fromUtf8("影片已损坏")});
    }
}

// Documents no reader reads as they are: only a repair could give them a cross-reference table.
TEST(DamagedFiles, APdfWithoutItsTrailerOrCrossReferenceOffsetIsRefusedAndLeftAsItIs)
{
    const QByteArray whole = handWrittenPdf("/Title (Call sheet)");
    const qsizetype trailer = whole.indexOf("trailer");
    const QList<std::pair<const char*, QByteArray>> documents{
        {"cut before startxref", whole.left(whole.indexOf("startxref"))},
        {"without its trailer", whole.left(trailer) + whole.mid(whole.indexOf("startxref"))},
    };
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name);
        TestEnv env;
        expectRefused(env.makeFile("cut/a.pdf", bytes), {"the PDF is damaged", QString::fromUtf8("PDF 已损坏")});
    }
}

}  // namespace
