// The bin takes 10,000 listed files: the row sync alone, and the sync plus the background reads
// of every file's facts against the bare readers over the same files in the same run.
// "ratio" is the bin's load time over the bare readers' time.
#include "app_bench_support.h"
#include "bin/bin_controller.h"
#include "bin/bin_save.h"
#include "memory_figures.h"
#include "metadata/file_metadata_reader.h"
#include "metadata/metadata_writer.h"
#include "platform/settings.h"
#include "root/store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>

#include <malloc.h>

namespace {

constexpr int fileCount = 10000;
constexpr int videoEvery = 100;  // one short video per hundred files

template <typename F> double secondsFor(F&& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Small stills and one-second videos, each made once and copied under camera-style names.
struct MediaSet {
    QTemporaryDir dir;
    QStringList stills, videos, all;
    MediaSet()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(dir.filePath("seed.jpg"));
        QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=1",
                                     "-c:v", "mpeg4", dir.filePath("seed.mov")});
        const QByteArray jpg = fileBytes(dir.filePath("seed.jpg"));
        const QByteArray mov = fileBytes(dir.filePath("seed.mov"));
        QDir().mkpath(dir.filePath("card"));
        for (int i = 0; i < fileCount; ++i) {
            const bool video = i % videoEvery == 0;
            const QString path = dir.filePath(QStringLiteral("card/A%1_C%2.%3")
                                                  .arg(i / 1000, 3, 10, QChar('0'))
                                                  .arg(i % 1000, 4, 10, QChar('0'))
                                                  .arg(video ? "mov" : "jpg"));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(video ? mov : jpg);
            (video ? videos : stills).append(path);
            all.append(path);
        }
    }
};

const MediaSet& media()
{
    static const MediaSet set;
    return set;
}

std::unique_ptr<Store> makeStore(const QTemporaryDir& dir, std::shared_ptr<MetadataReader> reader)
{
    StoreServices services;
    services.settings = std::make_shared<MemorySettings>();
    services.supportFolder = dir.filePath("support");
    services.metadataReader = std::move(reader);
    return std::make_unique<Store>(std::move(services));
}

QList<FileItem> itemsFor(const QStringList& paths)
{
    QList<FileItem> items;
    items.reserve(paths.size());
    for (const QString& path : paths)
        items.append(FileItem::file(path));
    return items;
}

void waitForLoads(BinController& bin)
{
    while (bin.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void bareReads(const MediaSet& m)
{
    FileMetadataReader reader;
    for (const QString& path : m.stills)
        benchmark::DoNotOptimize(reader.readImageOrPDF(path));
    for (const QString& path : m.videos)
        benchmark::DoNotOptimize(FileMetadataReader::readNow(path, false));
}

// Sync alone: 10,000 files into an empty bin, then 10,000 more into the bin of 10,000.
void BM_BinSync10k(benchmark::State& state)
{
    ensureApplication();
    const QList<FileItem> first = itemsFor(media().all);
    QStringList more;
    for (const QString& path : media().all)
        more.append(path + ".copy");
    const QList<FileItem> second = itemsFor(more);
    double intoEmpty = 0, intoFull = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = makeStore(dir, std::make_shared<EmptyMetadataReader>());
        BinController& bin = store->bin();
        store->setItems(first);
        state.ResumeTiming();
        intoEmpty += secondsFor([&] { bin.syncRows(); });
        state.PauseTiming();
        waitForLoads(bin);
        store->setItems(first + second);
        state.ResumeTiming();
        intoFull += secondsFor([&] { bin.syncRows(); });
        state.PauseTiming();
        waitForLoads(bin);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["sync_10k_ms"] = intoEmpty / n * 1000;
    state.counters["sync_10k_into_10k_ms"] = intoFull / n * 1000;
}

// The whole load: sync and background reads until the last result is in the rows.
void BM_BinLoad10k(benchmark::State& state)
{
    ensureApplication();
    const MediaSet& m = media();
    const QList<FileItem> items = itemsFor(m.all);
    double bin = 0, bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare += secondsFor([&] { bareReads(m); });
        QTemporaryDir dir;
        auto store = makeStore(dir, std::make_shared<FileMetadataReader>());
        store->setItems(items);
        state.ResumeTiming();
        bin += secondsFor([&] {
            store->bin().onAppear();
            waitForLoads(store->bin());
        });
    }
    const double n = double(state.iterations());
    state.counters["files"] = double(m.all.size());
    state.counters["bin_load_ms"] = bin / n * 1000;
    state.counters["bare_readers_ms"] = bare / n * 1000;
    state.counters["ratio"] = bin / bare;
}

// Save of 5,000 stills whose caption changed, against the bare writer loop over the same files,
// the two alternated and the faster run of each compared. "longest_stall_ms" is the longest time
// the GUI thread went without turning its event loop while the bin saved (the window's answer
// time, the tick's own 5 ms included), from the press of Save to the status line;
// "idle_longest_gap_ms" the same with nothing to do, which is what the machine's load alone costs.
void BM_BinSave5k(benchmark::State& state)
{
    ensureApplication();
    constexpr int count = 5000;
    QTemporaryDir dir;
    QStringList paths;
    QImage seed(64, 48, QImage::Format_RGB32);
    seed.fill(Qt::darkCyan);
    seed.save(dir.filePath("seed.jpg"));
    const QByteArray jpg = fileBytes(dir.filePath("seed.jpg"));
    for (int i = 0; i < count; ++i) {
        paths.append(dir.filePath(QStringLiteral("S%1.jpg").arg(i, 4, 10, QChar('0'))));
        QFile f(paths.last());
        f.open(QIODevice::WriteOnly);
        f.write(jpg);
    }
    const QList<FileItem> items = itemsFor(paths);
    int round = 0;
    double bestBin = 1e9, bestBare = 1e9, stall = 0, idleStall = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            ++round;
            MetaFields fields;
            fields.kind = MetaKind::image;
            fields.caption = QStringLiteral("bare %1").arg(round);
            bestBare = std::min(bestBare, secondsFor([&] {
                                    for (const QString& path : paths)
                                        benchmark::DoNotOptimize(MetadataWriter::writeImageOrPDF(fields, path));
                                }));

            QTemporaryDir support;
            auto store = makeStore(support, std::make_shared<EmptyMetadataReader>());
            BinController& bin = store->bin();
            store->setItems(items);
            bin.onAppear();
            waitForLoads(bin);
            bin.editRows([round](QList<BinRow>& rows) {
                QList<int> all;
                for (int i = 0; i < rows.size(); ++i) {
                    rows[i].fields.caption = QStringLiteral("bin %1").arg(round);
                    all.append(i);
                }
                return all;
            });
            QElapsedTimer sinceTurn;
            qint64 longest = 0;
            // A 5 ms tick: one that never waits would take a core from the writer it measures.
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                longest = std::max(longest, sinceTurn.nsecsElapsed());
                sinceTurn.restart();
            });
            tick.start();
            bestBin = std::min(bestBin, secondsFor([&] {
                                   sinceTurn.start();
                                   bin.saver().saveAll();
                                   while (bin.saver().running())
                                       QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                                   longest = std::max(longest, sinceTurn.nsecsElapsed());
                               }));
            stall = std::max(stall, longest / 1e6);
            // The same tick with nothing to do for as long, for what the machine's load alone costs.
            longest = 0;
            sinceTurn.start();
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            idleStall = std::max(idleStall, longest / 1e6);
            if (store->status() != QStringLiteral("Saved %1 file(s).").arg(count))
                state.SkipWithError(qPrintable(store->status()));
        }
    }
    state.counters["files"] = count;
    state.counters["bin_save_ms"] = bestBin * 1000;
    state.counters["bare_writers_ms"] = bestBare * 1000;
    state.counters["ratio"] = bestBin / bestBare;
    state.counters["longest_stall_ms"] = stall;
    state.counters["idle_longest_gap_ms"] = idleStall;
}

// Every listed file reads as a still with a few texts and technical facts; nothing is on disk.
class FilledReader : public MetadataReader {
public:
    MetaFields readImageOrPDF(const QString& path) const override
    {
        MetaFields f;
        f.kind = MetaKind::image;
        f.caption = QStringLiteral("Caption of ") + path;
        f.keywords = QStringLiteral("harbour, dawn, wide");
        f.custom.insert(QStringLiteral("Format"), QStringLiteral("JPEG"));
        f.custom.insert(QStringLiteral("Source Path"), path);
        return f;
    }
    QFuture<MetaFields> read(const QString& path) const override
    {
        return QtFuture::makeReadyFuture(readImageOrPDF(path));
    }
    bool isGone(const QString&) const override { return false; }
};

qint64 residentKiB()
{
    malloc_trim(0);  // what was freed counts as freed
    return statusKiB("VmRSS:");
}

// The bin's undo memory: a bin of N rows, read, then 100 cell edits, each in a row of its own and
// so each its own undo step. "per_step_kb" is the growth of resident memory per step;
// "after_vs_before" the resident memory after the edits over that before them.
void BM_BinUndoMemory(benchmark::State& state)
{
    ensureApplication();
    constexpr int edits = 100;
    const int count = int(state.range(0));
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/media/card/A%1_C%2.jpg")
                         .arg(i / 1000, 3, 10, QChar('0'))
                         .arg(i % 1000, 3, 10, QChar('0')));
    qint64 before = 0, after = 0;
    for (auto _ : state) {
        QTemporaryDir support;
        auto store = makeStore(support, std::make_shared<FilledReader>());
        BinController& bin = store->bin();
        store->setItems(itemsFor(paths));
        bin.onAppear();
        waitForLoads(bin);
        before = residentKiB();
        const QList<BinRow>& rows = bin.rows();
        for (int k = 0; k < edits; ++k)
            bin.commitFieldEdit(QStringLiteral("Edit %1").arg(k), rows[k * (count / edits)].id,
                                QStringLiteral("title"));
        after = residentKiB();
        if (bin.metaHistory().size() != edits)
            state.SkipWithError("each edit is not its own step");
    }
    state.counters["rows"] = count;
    state.counters["rss_before_mb"] = before / 1024.0;
    state.counters["rss_after_mb"] = after / 1024.0;
    state.counters["per_step_kb"] = double(after - before) / edits;
    state.counters["after_vs_before"] = double(after) / double(before);
}

}  // namespace

BENCHMARK(BM_BinUndoMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BinSave5k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BinSync10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinLoad10k)->Unit(benchmark::kMillisecond)->Iterations(2);
