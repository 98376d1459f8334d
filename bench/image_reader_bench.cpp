// The still-image reader over 2,000 tagged JPEGs, measured against a bare exiv2 open +
// readMetadata loop over the same files in the same run. Reports both CPU times and the
// throughput ratio (bare time / reader time; 1.0 means as fast as the bare loop).
#include "metadata/file_metadata_reader.h"
#include "metadata/media_bridge.h"
#include "metadata/metadata_writer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <ctime>
#include <malloc.h>

namespace {

constexpr int kFiles = 2000;

// One camera-like JPEG (EXIF camera facts, IPTC texts, GPS), copied kFiles times.
const QStringList& jpegs()
{
    static QTemporaryDir dir;
    static QStringList paths;
    if (!paths.isEmpty())
        return paths;
    const QString first = dir.filePath("IMG_0000.jpg");
    QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=640x480", "-frames:v", "1",
                                 "-update", "1", first});
    prepareExiv2();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(first).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = std::string("Maker");
    exif["Exif.Image.Model"] = std::string("M1");
    exif["Exif.Photo.LensModel"] = std::string("50mm F1.4");
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    image->writeMetadata();
    MetaFields f;
    f.date = QDateTime(QDate(2024, 5, 1), QTime(13, 45));
    f.caption = "Reel 042 take 7";
    f.byline = "DIT Jane";
    f.keywords = "exterior, night, rain";
    f.city = "Paris";
    f.gps = "48.8584, 2.2945";
    MetadataWriter::writeImageOrPDF(f, first);
    paths.append(first);
    for (int i = 1; i < kFiles; ++i) {
        const QString p = dir.filePath(QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
        QFile::copy(first, p);
        paths.append(p);
    }
    return paths;
}

// CPU time of this thread: the machine may be busy with other work, and wall time would
// measure that as much as the code.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double bareSeconds(const QStringList& paths)
{
    const double start = threadSeconds();
    for (const QString& p : paths) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(p).toStdString());
        image->readMetadata();
        benchmark::DoNotOptimize(image->exifData().count());
    }
    return threadSeconds() - start;
}

// Each iteration times both loops back to back; the fastest run of each side is compared, which
// keeps other work on a shared machine out of the ratio.
template <typename Read> void measureAgainstBareExiv2(benchmark::State& state, Read read)
{
    // exiv2 takes and frees a buffer of about 128 KB per file. Whether glibc hands that back to
    // the kernel and faults it in again on the next file depends on what else lies on the heap,
    // which differs between two loops by luck; on a virtual machine that costs more than the
    // read. Both sides run with trimming off, so the ratio compares the code.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    const QStringList& paths = jpegs();
    bareSeconds(paths);  // warm the page cache for both sides
    double bareBest = 1e9, readerBest = 1e9;
    for (auto _ : state) {
        bareBest = std::min(bareBest, bareSeconds(paths));
        const double start = threadSeconds();
        for (const QString& p : paths)
            benchmark::DoNotOptimize(read(p).info.size());
        const double s = threadSeconds() - start;
        readerBest = std::min(readerBest, s);
        state.SetIterationTime(s);
    }
    state.counters["files"] = double(paths.size());
    state.counters["bare_exiv2_ms"] = 1000 * bareBest;
    state.counters["reader_ms"] = 1000 * readerBest;
    state.counters["throughput_vs_bare"] = bareBest / readerBest;
}

void BM_ImageReaderVsBareExiv2(benchmark::State& state)
{
    measureAgainstBareExiv2(state, [](const QString& p) {
        MetaFields f;
        f.kind = MetaKind::image;
        ImagePdfReader::readImage(p, f);
        return f;
    });
}
BENCHMARK(BM_ImageReaderVsBareExiv2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The reading entry as callers use it, file facts included.
void BM_ReadImageOrPdfVsBareExiv2(benchmark::State& state)
{
    const FileMetadataReader reader;
    measureAgainstBareExiv2(state, [&reader](const QString& p) { return reader.readImageOrPDF(p); });
}
BENCHMARK(BM_ReadImageOrPdfVsBareExiv2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
