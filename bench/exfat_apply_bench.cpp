// Apply of N files of one folder on an exFAT card mounted through exfat-fuse, through the Store
// (the decision, the crash journal in the support folder, the moves, the list following them),
// against a loop that looks at each target with lstat() and then renames, over the very moves
// the Apply makes (its parks included), on the same card in the same run.
// The batch is shaped as a camera card's renumbering: three in five files trade names in pairs
// (each pair parks one file), the others take new names, so N files make 1.3 N moves.
// The two sides take turns, each round starting with the other side than the last: a machine
// loaded by other work slows single runs by half and more. ratio_*: Apply's time over the
// loop's within each round (lowest, median and highest of the rounds); the aim is at most 1.3.
// Needs root, /dev/fuse, a free loop device and exfat-fuse; skipped with the reason otherwise.
// Run with --benchmark_filter=BM_ApplyOnExfat; N is the argument. BENCH_ROUNDS set in the
// environment prints each round's two times as it ends.
#include "files/history.h"
#include "files/rename_batch.h"
#include "files/renamer.h"
#include "fuse_volume.h"
#include "platform/path_text.h"
#include "platform/settings.h"
#include "root/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void ensureCoreApp()
{
    static int argc = 1;
    static char name[] = "brindlecove_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

QString clipName(int i)
{
    return QStringLiteral("C%1.mov").arg(i, 6, 10, QChar('0'));
}

// The name file `i` is given: the first three in five trade names in pairs, the rest are renamed.
QString newName(int i, int count)
{
    const int paired = count * 3 / 5 / 2 * 2;
    if (i < paired)
        return clipName(i ^ 1);
    return QStringLiteral("Shot_%1.mov").arg(i, 6, 10, QChar('0'));
}

// Seconds for the moves, each after an lstat() of its target; a taken target aborts, as it would
// falsify the figure.
double lstatLoop(const std::vector<std::pair<QByteArray, QByteArray>>& moves)
{
    QElapsedTimer t;
    t.start();
    struct stat st {};
    for (const auto& [from, to] : moves)
        if (::lstat(to.constData(), &st) == 0 || ::rename(from.constData(), to.constData()) != 0)
            std::abort();
    return t.nsecsElapsed() / 1e9;
}

// A reason to skip, kept for the library to print once the benchmark is over.
const char* kept(const QString& reason)
{
    static std::string text;
    text = reason.toStdString();
    return text.c_str();
}

// Writes out what the card holds, so that neither side pays for what the other left to write.
void settle(const QString& root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // exfat-fuse writes out the whole card and the loop device on it
        ::close(fd);
    }
}

double middle(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ApplyOnExfat(benchmark::State& state)
{
    ensureCoreApp();
    if (const QString why = FuseVolume::unavailableReason(FuseVolume::Kind::exfat); !why.isEmpty()) {
        state.SkipWithError(kept(why));
        return;
    }
    const int n = int(state.range(0));
    QTemporaryDir work;
    FuseVolume card(FuseVolume::Kind::exfat, work.path(), 512);
    if (!card.mounted()) {
        state.SkipWithError(kept(card.error()));
        return;
    }
    const QString folder = card.root() + "/DCIM";
    QDir().mkpath(folder);
    QList<FileItem> items;
    RenamePlan plan;
    QSet<QString> existing;
    for (int i = 0; i < n; ++i) {
        const QString path = folder + '/' + clipName(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(clipName(i).toUtf8() + '\n') <= 0) {
            state.SkipWithError("cannot fill the card");
            return;
        }
        items << FileItem::file(path);
        plan.insert(items.last().id, newName(i, n));
        existing.insert(path);
    }
    // The loop makes the moves the Apply makes, parks included, under the same kind of names.
    std::vector<std::pair<QByteArray, QByteArray>> forth, back;
    QHash<QString, QString> parked;  // the simulated park's name -> a real temporary name
    auto real = [&](const QString& path) {
        if (!endsInTemporaryName(path))
            return QFile::encodeName(path);
        auto it = parked.find(path);
        if (it == parked.end())
            it = parked.insert(path, PathText::parent(path) + '/' + SafeMove::temporaryName());
        return QFile::encodeName(*it);
    };
    for (const Move& m : planRenameBatch(items, plan, existing).moves)
        forth.emplace_back(real(m.from), real(m.to));
    for (auto it = forth.crbegin(); it != forth.crend(); ++it)
        back.emplace_back(it->second, it->first);

    StoreServices services;
    services.settings = std::make_shared<MemorySettings>();
    services.supportFolder = QDir(work.path()).filePath("support");
    Store store(services);
    store.setItems(std::move(items));
    const QString firstPath = store.items().first().url;

    std::vector<double> plain, applied, ratios;
    int round = 0;
    for (auto _ : state) {
        double p = 0, a = 0;
        auto runPlain = [&] {
            settle(card.root());
            p = lstatLoop(forth);
            lstatLoop(back);
        };
        auto runApply = [&] {
            settle(card.root());
            QElapsedTimer t;
            t.start();
            store.renamer().applyRenames(plan);
            a = t.nsecsElapsed() / 1e9;
            store.history().flushPendingSaves();
            store.history().undoLast();
            store.history().flushPendingSaves();
        };
        if (round++ % 2 == 0) {
            runPlain();
            runApply();
        } else {
            runApply();
            runPlain();
        }
        if (store.items().first().url != firstPath)
            state.SkipWithError("files did not come back");
        plain.push_back(p);
        applied.push_back(a);
        ratios.push_back(a / p);
        if (qEnvironmentVariableIsSet("BENCH_ROUNDS"))
            fprintf(stderr, "round %d plain %.3f apply %.3f\n", round, p, a);
    }
    state.counters["moves"] = double(forth.size());
    state.counters["plain_s_median"] = middle(plain);
    state.counters["apply_s_median"] = middle(applied);
    state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = middle(ratios);
    state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
}

}  // namespace

BENCHMARK(BM_ApplyOnExfat)->Arg(2000)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
