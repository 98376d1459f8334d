// Importing a CSV whose header names many distinct columns, each a new custom column of the bin,
// against reading the same text into a table in the same run. The import should grow with the
// number of columns as the reading does: "per_column_us" stays flat from 5,000 to 40,000 columns,
// and so does "ratio", the import's time over the reading's.
#include "bin/bin_controller.h"
#include "bin/bin_import.h"
#include "interchange/csv_format.h"
#include "platform/settings.h"
#include "root/store.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int rowCount = 3;

// "File Name" and `columns` headers no column group or other header shares, then a few rows
// with a value in every column.
QString wideCsv(int columns)
{
    QString text = QStringLiteral("File Name");
    for (int c = 0; c < columns; ++c)
        text += QStringLiteral(",Note %1").arg(c);
    text += QLatin1Char('\n');
    for (int r = 0; r < rowCount; ++r) {
        text += QStringLiteral("clip%1.mov").arg(r);
        for (int c = 0; c < columns; ++c)
            text += QStringLiteral(",v%1").arg(c % 97);
        text += QLatin1Char('\n');
    }
    return text;
}

std::unique_ptr<Store> emptyStore(const QTemporaryDir& dir)
{
    StoreServices services;
    services.settings = std::make_shared<MemorySettings>();
    services.supportFolder = dir.filePath("support");
    return std::make_unique<Store>(std::move(services));
}

template <typename F> double secondsFor(F&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each timed import is paired with a reading of the same text just before it, so both see the
// same machine load. Every import starts from an empty bin.
void BM_BinImportWideCsv(benchmark::State& state)
{
    const int columns = int(state.range(0));
    const QString text = wideCsv(columns);
    double total = 0, baseline = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::unique_ptr<Store> store = emptyStore(dir);
        baseline += secondsFor([&] { benchmark::DoNotOptimize(Exporter::importCSV(text).header.size()); });
        state.ResumeTiming();
        total += secondsFor([&] {
            BinImport::importTable(*store, store->files(), store->bin(), store->intake(), Exporter::importCSV(text),
                                   "CSV", {"csv", {}});
        });
        state.PauseTiming();
        if (store->bin().customCols().size() != columns)
            state.SkipWithError("the import did not add every column");
        ++runs;
        state.ResumeTiming();
    }
    state.SetComplexityN(columns);
    state.counters["per_column_us"] = total / runs / columns * 1e6;
    state.counters["baseline_per_column_us"] = baseline / runs / columns * 1e6;
    state.counters["ratio"] = total / baseline;
}

BENCHMARK(BM_BinImportWideCsv)
    ->Arg(5000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace
