#include "bin_save.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "files/item_bookkeeping.h"
#include "files/scoped_access.h"
#include "metadata/media_info.h"
#include "metadata/metadata_writer.h"
#include "model/file_item.h"
#include "model/name_validation.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/support_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcSave, "brindlecove.bin.save")

QString num(int n)
{
    return QString::number(n);
}

bool hasNameChange(const BinRow& row)
{
    return row.url && row.pendingName && *row.pendingName != PathText::lastComponent(*row.url);
}

bool hasExtensionChange(const BinRow& row)
{
    return row.url && row.newExt && !row.newExt->isEmpty()
        && *row.newExt != PathText::extension(PathText::lastComponent(*row.url));
}

// The worker hands its results over at most this often: each hand-over is one edit of the drafts.
constexpr int kDeliverEveryMs = 50;

QString goneReason()
{
    return L("file gone", "文件已不存在");
}

QString takenReason(const QString& target)
{
    return L("name taken: “%1”", "名称已被占用：「%1」").arg(PathText::lastComponent(target));
}

// The file system's immutable attribute (chattr +i), which refuses a rename even to root.
bool isImmutable(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

QString moveReason(const MoveError& err)
{
    if (err.exists())
        return takenReason(err.to);
    if (err.code == EPERM && isImmutable(err.from))
        return L("immutable", "不可更改");
    return err.text();
}

// A move that found no file: the row goes offline instead of counting as failed.
void markGone(const QString& path, BinSave::Done& done, BinSave::Counts& counts)
{
    done.gone = true;
    ++counts.offline;
    done.failures.append({path, goneReason()});
}

// Moves the file, never over another one; true when it is now at `target`.
bool moveFile(QString& path, const QString& target, ScopedAccess& access, RenameJournal* journal, MoveBatch& moves,
              BinSave::Counts& counts, BinSave::Done& done)
{
    const bool occupied = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (occupied && !isSameFile(path, target)) {
        ++counts.failed;
        done.failures.append({path, takenReason(target)});
        return false;
    }
    const RenameJournal::ParkingMover move = [&access](const QString& from, const QString& to,
                                                       const SafeMove::OnPark& onPark) {
        return access.coordinatedMove(from, to, onPark);
    };
    if (const auto err = journal ? journal->move(path, target, move) : move(path, target, {})) {
        if (err->code == ENOENT && !SafeMove::exists(path)) {
            markGone(path, done, counts);
        } else {
            ++counts.failed;
            done.failures.append({path, moveReason(*err)});
        }
        return false;
    }
    moves.append({path, target});
    path = target;
    ++counts.renamed;
    return true;
}

// The name a new extension gives the file at `path`, when that name is allowed.
std::optional<QString> extensionTarget(const QString& path, const QString& ext)
{
    const QString current = PathText::lastComponent(path);
    const QString proposed = PathText::withoutExtension(current) + QLatin1Char('.') + ext;
    if (validateNewName(proposed, current))
        return std::nullopt;
    return QDir(PathText::parent(path)).filePath(proposed);
}

// Only what the user changed in the row goes into the file, onto what the file holds now; the
// changes are taken by the kind of the name the file has after its moves.
void writeFields(const BinRow& row, const MetaFields& baseline, BinSave::Done& done, BinSave::Counts& counts)
{
    const QString& path = *row.url;
    const auto changes = MetadataWriter::writtenChanges(metaKindForPath(path), baseline, row.fields);
    const MetadataWriter::WriteOutcome out = MetadataWriter::writeChanges(path, changes, row.resolvedFields());
    if (out.result == MetadataWriter::WriteOutcome::Result::nothingToWrite)
        return;
    done.typed = row.fields;
    done.written = out.result == MetadataWriter::WriteOutcome::Result::written;
    if (done.written)
        MediaInfo::takeFileFacts(done.typed, out.written);
    ++(done.written ? counts.saved : counts.failed);
    if (!done.written)
        done.failures.append({path, out.status});
}
}  // namespace

BinSave::BinSave(BinController& bin, const BinDeps& deps)
    : m_bin(bin), m_status(deps.status), m_meta(deps.meta), m_support(deps.support), m_access(deps.access),
      m_bookkeeping(deps.bookkeeping)
{}

BinSave::~BinSave()
{
    // A file being rewritten finishes its swap; the file is never left half-written.
    m_worker.waitForFinished();
}

QString BinSave::label(int pending)
{
    if (pending < 1)
        return L("Save all changes", "保存全部更改");
    return L("Save all changes (", "保存全部更改（") + num(pending) + L(")", "）");
}

QString BinSave::statusText(const Counts& c)
{
    QString text;
    if (Lang::zh()) {
        text = QString::fromUtf8("已保存 ") + num(c.saved) + QString::fromUtf8(" 个");
        if (c.renamed > 0)
            text += QString::fromUtf8("、重命名 ") + num(c.renamed) + QString::fromUtf8(" 个");
        text += c.offline > 0
                  ? QString::fromUtf8("；") + num(c.offline) + QString::fromUtf8(" 个离线（请先「关联文件」）。")
                  : QString::fromUtf8("。");
        if (c.refused > 0)
            text += num(c.refused) + QString::fromUtf8(" 个名称未采用：不能包含“/”、不能为空，也不能以“.”开头。");
        if (c.failed > 0)
            text += num(c.failed) + QString::fromUtf8(" 项更改未能应用。");
        return text;
    }
    text = "Saved " + num(c.saved) + " file(s)";
    if (c.renamed > 0)
        text += ", " + num(c.renamed) + " renamed";
    text += c.offline > 0 ? ". " + num(c.offline) + " offline (relink first)." : QStringLiteral(".");
    if (c.refused > 0)
        text += " " + num(c.refused)
              + QString::fromUtf8(" name(s) not used: “/”, an empty name or a hiding “.” isn't allowed.");
    if (c.failed > 0)
        text += " " + num(c.failed) + " change(s) could not be applied.";
    return text;
}

QString BinSave::failureText(const QList<Failure>& failures)
{
    QStringList lines;
    for (const Failure& f : failures)
        lines << f.path + L(": ", "：") + f.reason;  // in the language the reasons were given in
    return lines.join(QLatin1Char('\n'));
}

bool BinSave::hasMetadataChange(const BinRow& row, const MetaDrafts& meta)
{
    return row.url
        && MetadataWriter::hasWrittenChange(metaKindForPath(*row.url), meta.metaOriginal.value(row.id, MetaFields{}),
                                            row.fields);
}

bool BinSave::hasRename(const BinRow& row)
{
    return hasNameChange(row) || hasExtensionChange(row);
}

int BinSave::pendingCount(const QList<BinRow>& rows, const MetaDrafts& meta)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [&meta](const BinRow& row) {
        return hasNameChange(row) || hasExtensionChange(row) || hasMetadataChange(row, meta);
    }));
}

void BinSave::saveAll()
{
    if (m_running)
        return;
    const QSet<QUuid> gone = m_bin.goneRowIds();
    if (!confirmRenames(gone))
        return;
    m_running = true;
    m_bin.setBusy(true);
    m_counts = {};
    m_moves.clear();
    m_done.clear();
    m_failures.clear();
    // Only the process that holds the support folder keeps journals there.
    m_journal = std::make_unique<RenameJournal>(m_support.mayWrite() ? RenameJournal::newPathIn(m_support.folder())
                                                                     : QString());
    m_delivered = false;
    m_ended = false;
    m_stop = false;
    takeGoneOffline(gone);
    QList<Task> tasks = takeTasks();
    m_worker = QtConcurrent::run([this, tasks = std::move(tasks)] { work(tasks); });
}

// Rows whose file is gone rename nothing: they are not counted in the question.
bool BinSave::confirmRenames(const QSet<QUuid>& gone)
{
    int n = 0;
    for (const BinRow& row : m_bin.rows())
        n += !gone.contains(row.id) && (hasNameChange(row) || hasExtensionChange(row)) ? 1 : 0;
    if (n == 0)
        return true;
    BinDesk* desk = m_bin.desk();
    return desk
        && desk->confirm(
            L("Rename " + num(n) + " file(s) on disk?", "要在磁盘上重命名 " + num(n) + " 个文件吗？"),
            L("You edited the Name/Ext column for these rows. Saving changes the actual file name on disk, not just "
              "this table. This can be undone with Ctrl+Z.",
              "你编辑了这些行的「名称」/「后缀」列。保存会更改磁盘上的实际文件名，不只是这个表格。"
              "可以用 Ctrl+Z 撤销。"),
            L("Rename & Save", "重命名并保存"), L("Cancel", "取消"));
}

// Rows whose file was moved away keep their changes as offline rows, as on Export; each is named
// in the detail, and counted with the offline rows.
void BinSave::takeGoneOffline(const QSet<QUuid>& gone)
{
    for (const BinRow& row : m_bin.rows())
        if (row.url && gone.contains(row.id))
            m_failures.append({*row.url, goneReason()});
    m_bin.takeOffline(gone);
}

// Every online row with something to save, in table order; offline rows are only counted.
QList<BinSave::Task> BinSave::takeTasks()
{
    QList<Task> tasks;
    const MetaDrafts& meta = m_meta.get();
    for (const BinRow& row : m_bin.rows()) {
        if (row.isOffline()) {
            ++m_counts.offline;
            continue;
        }
        Task task;
        task.id = row.id;
        task.path = *row.url;
        if (hasNameChange(row)) {
            if (validateNewName(*row.pendingName, PathText::lastComponent(*row.url)))
                ++m_counts.refused;
            else
                task.name = row.pendingName;
        }
        if (hasExtensionChange(row))
            task.ext = row.newExt;
        if (hasMetadataChange(row, meta)) {
            task.write = row;
            task.baseline = meta.metaOriginal.value(row.id, MetaFields{});
        }
        if (task.name || task.ext || task.write)
            tasks.append(std::move(task));
    }
    return tasks;
}

MoveBatch BinSave::plannedMoves(const QList<Task>& tasks)
{
    MoveBatch plan;
    for (const Task& task : tasks) {
        QString path = task.path;
        if (task.name) {
            const QString target = QDir(PathText::parent(path)).filePath(*task.name);
            plan.append({path, target});
            path = target;
        }
        if (task.ext && *task.ext != PathText::extension(PathText::lastComponent(path)))
            if (const auto target = extensionTarget(path, *task.ext))
                plan.append({path, *target});
    }
    return plan;
}

BinSave::Done BinSave::carryOut(const Task& task, ScopedAccess& access, MoveBatch& moves, Counts& counts,
                                RenameJournal* journal)
{
    Done done;
    done.id = task.id;
    QString path = task.path;
    if (!SafeMove::exists(path)) {
        markGone(path, done, counts);
        return done;
    }
    if (task.name)
        done.nameMoved = moveFile(path, QDir(PathText::parent(path)).filePath(*task.name), access, journal, moves,
                                  counts, done);
    // A new extension is checked as the whole new name would be, on the name the file has now.
    if (!done.gone && task.ext && *task.ext != PathText::extension(PathText::lastComponent(path))) {
        if (const auto target = extensionTarget(path, *task.ext))
            done.extMoved = moveFile(path, *target, access, journal, moves, counts, done);
        else
            ++counts.refused;
    }
    if (done.gone)
        return done;
    if (task.write) {
        BinRow row = *task.write;
        row.url = path;
        row.name = PathText::lastComponent(path);
        row.pendingName.reset();
        row.newExt.reset();
        writeFields(row, task.baseline, done, counts);
    }
    return done;
}

// On the worker.
void BinSave::work(const QList<Task>& tasks)
{
    // The plan is on disk before the first move: a kill part-way leaves every file under a name
    // the next launch can account for.
    if (const MoveBatch plan = plannedMoves(tasks); !plan.isEmpty())
        m_journal->begin(plan, RenameJournal::Kind::binSave);
    RenameJournal* journal = m_journal->written() ? m_journal.get() : nullptr;
    QDeadlineTimer next(kDeliverEveryMs);
    for (const Task& task : tasks) {
        if (m_stop)
            break;
        MoveBatch moves;
        Counts counts;
        Done done = carryOut(task, m_access, moves, counts, journal);
        QMutexLocker lock(&m_mutex);
        m_failures.append(done.failures);
        m_done.append(std::move(done));
        m_moves.append(moves);
        m_counts.saved += counts.saved;
        m_counts.renamed += counts.renamed;
        m_counts.offline += counts.offline;
        m_counts.refused += counts.refused;
        m_counts.failed += counts.failed;
        if (next.hasExpired()) {
            deliver(false);
            next.setRemainingTime(kDeliverEveryMs);
        }
    }
    QMutexLocker lock(&m_mutex);
    deliver(true);
}

// With the mutex held: one hand-over queued at a time.
void BinSave::deliver(bool last)
{
    m_ended = m_ended || last;
    if (m_delivered)
        return;
    m_delivered = true;
    QMetaObject::invokeMethod(this, &BinSave::apply, Qt::QueuedConnection);
}

// On the GUI thread: written rows take their fields as the new baseline and moved rows drop what
// they had pending. Rows are looked up by id: the table may have changed meanwhile.
void BinSave::apply()
{
    QList<Done> done;
    bool ended = false;
    {
        QMutexLocker lock(&m_mutex);
        done.swap(m_done);
        ended = m_ended;
        m_delivered = false;
    }
    if (std::any_of(done.cbegin(), done.cend(), [](const Done& d) { return d.written; }))
        m_meta.edit([&done](MetaDrafts& m) {
            for (const Done& d : done)
                if (d.written)
                    m.metaOriginal.insert(d.id, d.typed);
        });
    goOffline(done);
    QHash<QUuid, const Done*> touched;  // moved or written
    for (const Done& d : done)
        if (d.nameMoved || d.extMoved || d.written)
            touched.insert(d.id, &d);
    if (!touched.isEmpty())
        m_bin.editRows([&touched](QList<BinRow>& rows) {
            QList<int> changed;
            for (int i = 0; i < rows.size(); ++i)
                if (const Done* d = touched.value(rows[i].id)) {
                    if (d->nameMoved)
                        rows[i].pendingName.reset();
                    if (d->extMoved)
                        rows[i].newExt.reset();
                    // The write gave the file a new size and dates.
                    if (d->written)
                        MediaInfo::takeFileFacts(rows[i].fields, d->typed);
                    changed.append(i);
                }
            return changed;
        });
    if (ended)
        finish();
}

// Rows whose file was not there keep their name and fields as offline rows, for Relink to find by
// name; their items leave the file list, so that a relinked file is not listed twice.
void BinSave::goOffline(const QList<Done>& done)
{
    QSet<QUuid> gone;
    for (const Done& d : done)
        if (d.gone)
            gone.insert(d.id);
    m_bin.takeOffline(gone);
}

void BinSave::finish()
{
    m_worker.waitForFinished();
    m_journal->finish();
    for (const Failure& f : std::as_const(m_failures))
        qCWarning(lcSave, "not saved: %s: %s", qUtf8Printable(f.path), qUtf8Printable(f.reason));
    m_status.setStatus([counts = m_counts, detail = failureText(m_failures)] {
        return std::pair(statusText(counts), detail);  // the reasons stay as they were given
    });
    // The rows, drafts and every other view follow the files from this one batch, stored at once.
    m_bookkeeping.recordMovedFiles(m_moves, m_journal.get());
    m_journal.reset();
    m_running = false;
    m_bin.setBusy(false);
    emit finished();
}
