// Saving a title into a large movie against `cp` of the same file in the same run: the save
// rewrites the movie box and copies the media once, so it should take about as long as a copy
// (1.0 = as fast). The movie is 1 GB of media behind its index; BRINDLECOVE_BENCH_MOVIE_MB sets
// another size.
#include "metadata/metadata_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

qint64 movieBytes()
{
    const int mb = qEnvironmentVariableIntValue("BRINDLECOVE_BENCH_MOVIE_MB");
    return qint64(mb > 0 ? mb : 1024) * 1024 * 1024;
}

// A short movie with its index first whose media box is grown to `total` bytes: the chunks stay
// where they were at its start, and the rest is media no track reads. The index grows with the
// new title, so every chunk offset moves too.
bool makeLargeMovie(const QString& path, const QString& scratch, qint64 total)
{
    if (!run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=320x240:r=25", "-c:v",
                        "libx264", "-movflags", "faststart", "-metadata", "title=Old", scratch}))
        return false;
    QFile in(scratch);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = in.readAll();
    const qint64 mdat = bytes.indexOf("mdat") - 4;
    if (mdat < 0 || qFromBigEndian<quint32>(bytes.constData() + mdat) != quint32(bytes.size() - mdat))
        return false;
    // The media box keeps its 32-bit size: up to 4 GB.
    const qint64 grown = total - mdat;
    if (grown > 0xFFFFFFFFLL)
        return false;
    qToBigEndian<quint32>(quint32(grown), bytes.data() + mdat);
    if (out.write(bytes) != bytes.size())
        return false;
    const QByteArray block(8 * 1024 * 1024, '\0');
    for (qint64 left = total - bytes.size(); left > 0; left -= block.size())
        if (out.write(block.constData(), std::min<qint64>(left, block.size())) <= 0)
            return false;
    return out.flush();
}

void BM_MovieTitleSaveVsCopy(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath("A001C001.mov");
    if (!makeLargeMovie(movie, dir.filePath("scratch.mov"), movieBytes())) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    double copy = 0, save = 0;
    int n = 0;
    for (auto _ : state) {
        const QString copied = dir.filePath("copy.mov");
        QElapsedTimer t;
        t.start();
        // The copy is synced as the save's new file is before it is swapped in.
        if (!run("cp", {movie, copied}) || !run("sync", {copied})) {
            state.SkipWithError("cp failed");
            return;
        }
        copy += t.nsecsElapsed() / 1e9;
        QFile::remove(copied);
        MetaFields f;
        f.title = QStringLiteral("Title %1").arg(++n);
        t.restart();
        if (!MetadataWriter::writeFields({EditedField::title}, f, movie)) {
            state.SkipWithError("the save failed");
            return;
        }
        save += t.nsecsElapsed() / 1e9;
    }
    state.counters["cp_s"] = copy / double(state.iterations());
    state.counters["save_s"] = save / double(state.iterations());
    state.counters["speed_vs_cp"] = copy / save;
}

}  // namespace

BENCHMARK(BM_MovieTitleSaveVsCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
