/*
 * Works out the insert-date rule's texts through two cache layers and runs the two date actions as
 * chains continued on m_context. File dates are keyed by kind and path, and texts by everything
 * that shapes them. extractCaptureDates reads stills in parallel, then videos one at a time
 * through readNextVideo, and finishExtraction writes the dates back. setFileDatesFromCapture walks
 * the list in stampNext and waits only for video reads. clearCaches moves m_generation on, so
 * keep() drops results worked out on an older snapshot.
 */
#include "dates/file_dates.h"

#include "metadata/metadata_reader.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/lang.h"

#include <QFile>
#include <QPromise>
#include <QStringBuilder>
#include <QtConcurrent/QtConcurrentMap>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Least size of a cache: texts are cleared past it, and keep() stops adding at it.
constexpr qsizetype kDateTextBound = 20000;

QString sourceWord(DateSource s)
{
    return rawValue(s);
}

QString patternOrDefault(const QString& pattern)
{
    return pattern.isEmpty() ? QStringLiteral("yyyy-MM-dd") : pattern;
}

struct FileTimes {
    std::optional<QDateTime> modified;
    std::optional<QDateTime> created;  // only where the file system keeps one
};

QDateTime utcOf(const struct statx_timestamp& t)
{
    // Nanoseconds are truncated to milliseconds, e.g. tv_sec 10 and tv_nsec 999999999 give 10999
    // ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// One statx call; dates in UTC, so that writing them in local time needs no C-library zone lookup.
FileTimes readFileTimes(const QString& path)
{
    struct statx st {};
    FileTimes times;
    // A failed statx, such as for a missing file, leaves both dates absent; each is set only when
    // the mask says the kernel filled it.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_MTIME | STATX_BTIME, &st) != 0)
        return times;
    if (st.stx_mask & STATX_MTIME)
        times.modified = utcOf(st.stx_mtime);
    if (st.stx_mask & STATX_BTIME)
        times.created = utcOf(st.stx_btime);
    return times;
}

// Sets the modification date (the creation date has no setter on Linux). False on any failure.
bool stampModificationDate(const QString& path, const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    struct timespec times[2];
    // UTIME_OMIT leaves the access time unchanged.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Floor division, so negative instants split correctly: ms = -1500 gives (-2499)/1000 = -2
    // seconds and (-1500 + 2000) * 1000000 = 500000000 ns.
    times[1].tv_sec = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = long((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The capture date's part of a date-text key. A local date is keyed by its wall-clock reading:
// turning it into an instant asks the C library for the zone, a file-system call per name.
QString captureKey(const std::optional<QDateTime>& date)
{
    if (!date)
        return QStringLiteral("-1.0");
    if (date->timeSpec() == Qt::LocalTime)
        return u'L' % QString::number(date->date().toJulianDay()) % u'.'
             % QString::number(date->time().msecsSinceStartOfDay());
    // Seconds since the epoch with three decimals, e.g. 1.5 s gives "1.500".
    return QString::number(double(date->toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

std::optional<QDateTime> fileDateThrough(const QString& path, bool creation,
                                         QHash<QString, std::optional<QDateTime>>& cache,
                                         const QHash<QString, std::optional<QDateTime>>* known = nullptr)
{
    // The prefix keeps a path's creation and modification dates apart.
    const QString cacheKey = (creation ? QStringLiteral("creationDate|") : QStringLiteral("contentModificationDate|"))
                           + path;
    // Hits in the read-only `known` are returned without being copied; misses are read from disk
    // and stored in `cache`, absent dates included, so a file without a birth time is not read
    // again.
    if (known) {
        const auto it = known->constFind(cacheKey);
        if (it != known->constEnd())
            return *it;
    }
    const auto it = cache.constFind(cacheKey);
    if (it != cache.constEnd())
        return *it;
    const FileTimes times = readFileTimes(path);
    const std::optional<QDateTime> date = creation ? times.created : times.modified;
    cache.insert(cacheKey, date);
    return date;
}

QString fileDateText(const RuleSettings& rules, const FileItem& item,
                     QHash<QString, std::optional<QDateTime>>& fileDates,
                     const QHash<QString, std::optional<QDateTime>>* known = nullptr)
{
    std::optional<QDateTime> date;
    switch (rules.dateSource) {
    case DateSource::capture:
        // A capture date of the item wins; without one, the file's modification date is used.
        date = item.captureDate ? item.captureDate : fileDateThrough(item.url, false, fileDates, known);
        break;
    case DateSource::modified: date = fileDateThrough(item.url, false, fileDates, known); break;
    case DateSource::created: date = fileDateThrough(item.url, true, fileDates, known); break;
    }
    if (!date)
        return {};
    // An empty pattern formats as yyyy-MM-dd.
    return DateFormatterCache::format(*date, patternOrDefault(rules.dateFormat));
}

struct Listed {
    QUuid id;
    QString path;
    MetaKind kind;
    std::optional<QDateTime> captureDate;
};

QList<Listed> listed(const QList<FileItem>& items)
{
    QList<Listed> out;
    out.reserve(items.size());
    for (const FileItem& it : items)
        out.append({it.id, it.url, metaKindForPath(it.url), it.captureDate});
    return out;
}

using DateById = QHash<QUuid, std::optional<QDateTime>>;

}  // namespace

struct FileDates::ExtractRun {
    QList<Listed> videos;
    qsizetype next = 0;
    DateById dates;
    QPromise<void> done;
};

// Items without an entry in run.dates keep their capture date; runs on the main thread after every
// read.
void FileDates::finishExtraction(ExtractRun& run)
{
    m_deps.files.editItems([&](QList<FileItem>& items) {
        for (FileItem& item : items) {
            const auto it = run.dates.constFind(item.id);
            if (it != run.dates.constEnd())
                item.captureDate = *it;  // an absent date clears an earlier one
        }
    });
    m_deps.status.sayStatus([] { return L("Capture dates extracted.", "已提取拍摄/创建日期。"); });
    m_deps.activity.edit([](Activity& a) { a.dateBusy = false; });
    // The future finishes last, so whoever waits on it sees the updated list and the cleared busy
    // flag.
    run.done.finish();
}

// Each video's continuation calls this again; the captured shared_ptr keeps the run alive between
// reads.
void FileDates::readNextVideo(std::shared_ptr<ExtractRun> run)
{
    if (run->next >= run->videos.size()) {
        finishExtraction(*run);
        return;
    }
    // The index moves on before the asynchronous read, so the callback continues with the
    // following video.
    const Listed video = run->videos.at(run->next++);
    m_deps.reader->read(video.path).then(&m_context, [this, run, video](const MetaFields& f) {
        run->dates.insert(video.id, f.date);
        readNextVideo(run);
    });
}

struct FileDates::StampRun {
    QList<Listed> files;
    qsizetype next = 0;
    int stamped = 0;
    QPromise<void> done;
};

void FileDates::finishStamping(StampRun& run)
{
    // The stamped files' modification dates changed: cached dates and texts are stale now.
    if (run.stamped > 0)
        clearCaches();
    m_deps.status.sayStatus([n = QString::number(run.stamped)] {
        return Lang::zh() ? QStringLiteral("已把 ") + n + QStringLiteral(" 个文件的日期设为拍摄/创建日期。")
                          : QStringLiteral("Set file date on ") + n + QStringLiteral(" file(s) from capture date.");
    });
    run.done.finish();
}

void FileDates::stampNext(std::shared_ptr<StampRun> run)
{
    // Files whose dates are at hand are stamped in this loop at once; only a video without a
    // capture date leaves it and resumes from its read.
    for (;;) {
        if (run->next >= run->files.size()) {
            finishStamping(*run);
            return;
        }
        const Listed file = run->files.at(run->next++);
        std::optional<QDateTime> date = file.captureDate;
        // An image without a capture date is read synchronously here.
        if (!date && file.kind == MetaKind::image)
            date = m_deps.reader->readImageOrPDF(file.path).date;
        if (!date && file.kind == MetaKind::video) {
            m_deps.reader->read(file.path).then(&m_context, [this, run, file](const MetaFields& f) {
                // A read with no date, or a failed stamp, is not counted.
                if (f.date && stampModificationDate(file.path, *f.date))
                    ++run->stamped;
                stampNext(run);
            });
            return;
        }
        if (date && stampModificationDate(file.path, *date))
            ++run->stamped;
    }
}

void FileDates::clearCaches()
{
    m_fileDateCache.clear();
    m_dateStringCache.clear();
    // Invalidates snapshots handed out before, see keep().
    ++m_generation;
}

// A text per listed item, so that a long list's names do not push out each other's.
qsizetype FileDates::textBound() const
{
    // E.g. 5000 items give 20000, 15000 items give 30000.
    return std::max(kDateTextBound, 2 * m_deps.files.items().size());
}

void FileDates::keep(const DateCaches& found, quint64 generation) const
{
    // A snapshot taken before the last clearCaches() is dropped whole.
    if (generation != m_generation)
        return;
    const qsizetype bound = textBound();
    // Adds entries only while the cache is below the bound; the rest are not kept.
    for (auto it = found.texts.cbegin(); it != found.texts.cend() && m_dateStringCache.size() < bound; ++it)
        m_dateStringCache.insert(it.key(), it.value());
    for (auto it = found.fileDates.cbegin(); it != found.fileDates.cend() && m_fileDateCache.size() < bound; ++it)
        m_fileDateCache.insert(it.key(), it.value());
}

QString FileDates::dateText(const FileItem& item) const
{
    return cachedDateText(m_deps.rules, item, m_fileDateCache, m_dateStringCache, textBound());
}

QString FileDates::computeDateText(const FileItem& item) const
{
    // Bypasses the text cache and does not check dateEnabled, so it gives a text even while the
    // rule is off.
    return fileDateText(m_deps.rules, item, m_fileDateCache);
}

std::optional<QDateTime> FileDates::cachedFileDate(const QString& path, FileDateKey key) const
{
    return fileDateThrough(path, key == FileDateKey::creation, m_fileDateCache);
}

namespace {

QString dateTextThrough(const RuleSettings& rules, const FileItem& item, const DateCaches* known,
                        QHash<QString, std::optional<QDateTime>>& fileDates, QHash<QString, QString>& texts,
                        qsizetype bound)
{
    if (!rules.dateEnabled)
        return {};
    // Any change of id, path hash, source, format or capture date gives a new key, so the old text
    // is not reused.
    const QString key = item.id.toString(QUuid::WithoutBraces) % u'|' % QString::number(qHash(item.url)) % u'|'
                      % sourceWord(rules.dateSource) % u'|' % rules.dateFormat % u'|' % captureKey(item.captureDate);
    if (known) {
        const auto it = known->texts.constFind(key);
        if (it != known->texts.constEnd())
            return *it;
    }
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    const QString text = fileDateText(rules, item, fileDates, known ? &known->fileDates : nullptr);
    // Past the bound the whole text cache is dropped before the insert, so it holds at most bound
    // + 1 texts.
    if (texts.size() > bound)
        texts.clear();
    texts.insert(key, text);
    return text;
}

}  // namespace

QString cachedDateText(const RuleSettings& rules, const FileItem& item,
                       QHash<QString, std::optional<QDateTime>>& fileDates, QHash<QString, QString>& texts,
                       qsizetype bound)
{
    return dateTextThrough(rules, item, nullptr, fileDates, texts, bound);
}

QString cachedDateText(const RuleSettings& rules, const FileItem& item, const DateCaches& known, DateCaches& added)
{
    // The thread variant fills only `added`, with the fixed bound.
    return dateTextThrough(rules, item, &known, added.fileDates, added.texts, kDateTextBound);
}

QString ruleSetDateText(const RuleSettings& rules, const std::optional<QString>& path,
                        const std::optional<QDateTime>& captureDate)
{
    if (!rules.dateEnabled)
        return {};
    std::optional<QDateTime> date;
    // Without a path the current time is used, whatever the source.
    if (!path) {
        date = QDateTime::currentDateTime();
    } else {
        const FileTimes times = readFileTimes(*path);
        switch (rules.dateSource) {
        case DateSource::modified: date = times.modified; break;
        case DateSource::created: date = times.created; break;
        // A missing capture date falls back to the modification time.
        case DateSource::capture: date = captureDate ? captureDate : times.modified; break;
        }
    }
    if (!date)
        return {};
    return DateFormatterCache::format(*date, patternOrDefault(rules.dateFormat));
}

QFuture<void> FileDates::extractCaptureDates()
{
    // An empty list gives a finished future, and the busy flag is never set.
    if (m_deps.files.items().isEmpty())
        return QtFuture::makeReadyFuture();
    m_deps.activity.edit([](Activity& a) { a.dateBusy = true; });
    auto run = std::make_shared<ExtractRun>();
    run->done.start();
    QList<Listed> stills;
    for (const Listed& l : listed(m_deps.files.items())) {
        if (l.kind == MetaKind::image)
            stills.append(l);
        else if (l.kind == MetaKind::video)
            run->videos.append(l);
    }
    QFuture<void> result = run->done.future();
    // The still reader captures a copy of the reader pointer, not `this`, since it runs on worker
    // threads.
    std::shared_ptr<MetadataReader> reader = m_deps.reader;
    const auto readStill = [reader](const Listed& l) {
        return std::pair<QUuid, std::optional<QDateTime>>(l.id, reader->readImageOrPDF(l.path).date);
    };
    QtConcurrent::mapped(stills, readStill)
        .then(&m_context, [this, run](QFuture<std::pair<QUuid, std::optional<QDateTime>>> f) {
            // The still results are merged on the main thread before the first video is read.
            for (const auto& [id, date] : f.results())
                run->dates.insert(id, date);
            readNextVideo(run);
        });
    return result;
}

QFuture<void> FileDates::setFileDatesFromCapture()
{
    if (m_deps.files.items().isEmpty())
        return QtFuture::makeReadyFuture();
    auto run = std::make_shared<StampRun>();
    run->done.start();
    run->files = listed(m_deps.files.items());
    QFuture<void> result = run->done.future();
    // Without videos to read, stampNext finishes synchronously, so the future may already be
    // finished on return.
    stampNext(run);
    return result;
}
