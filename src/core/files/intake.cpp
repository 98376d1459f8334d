// Bringing files in: URLs handed in by drops, open panels and the command line become list
// items; folders contribute their direct files, themselves, or a media scan.
#include "files/intake.h"

#include "files/dir_walk.h"
#include "files/item_bookkeeping.h"
#include "files/media_drive_scan.h"
#include "files/scoped_access.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/natural_sort.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Appends the items whose path is not yet in `seen`; first occurrence wins. Paths compare
// exactly: on Linux two Unicode spellings of one name are two different files.
void appendNew(QList<FileItem>& into, QList<FileItem>&& candidates, QSet<QString>& seen)
{
    // Duplicates are found by whether an insert grows `seen`. For example, candidates [a, b, a]
    // with an empty `seen` keep a and b, and drop the second a.
    seen.reserve(seen.size() + candidates.size());
    if (into.isEmpty()) {
        // The usual first listing: the candidates become the list, with no second copy of it.
        candidates.removeIf([&](const FileItem& item) {
            const qsizetype before = seen.size();
            seen.insert(item.url);
            return seen.size() == before;
        });
        into = std::move(candidates);
        return;
    }
    // This is the general case: `into` already holds items, and each new path is moved onto its
    // end.
    into.reserve(into.size() + candidates.size());
    for (FileItem& item : candidates) {
        const qsizetype before = seen.size();
        seen.insert(item.url);
        if (seen.size() != before)
            into << std::move(item);
    }
}

// The set of listed URLs that appendNew checks new paths against.
QSet<QString> pathsOf(const QList<FileItem>& items)
{
    QSet<QString> out;
    out.reserve(items.size());
    for (const FileItem& i : items)
        out.insert(i.url);
    return out;
}

// When either text is empty the other is returned alone, so two empty texts give an empty string.
QString joinSentences(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(' ') + b;
}

// A folder's files as the walk hands them over: their names' bytes one after the other.
struct FolderFiles {
    // The names are stored packed, one after another. `at` holds each name's (offset, size),
    // because appending can move the buffer and views taken during the walk would be left pointing
    // at the old one.
    QByteArray bytes;
    std::vector<std::string_view> names;  // into `bytes`, once it is complete
    std::vector<std::pair<qsizetype, qsizetype>> at;

    void add(const char* name, qsizetype size)
    {
        at.emplace_back(bytes.size(), size);
        bytes.append(name, size);
    }
    // A folder is listed in the file system's order, which on ext4 is its hash order: its files
    // join the list by name, in the file manager's order, so a card's clips come in shot order.
    // The order is found before the items are made, which are then made in it.
    QList<int> byName()
    {
        // The views are made here, after every add, when `bytes` no longer changes.
        names.reserve(at.size());
        for (const auto& [offset, size] : at)
            names.emplace_back(bytes.constData() + offset, size_t(size));
        // The names are ordered as raw bytes first. When that gives no order, each name is decoded
        // to text and ordered naturally instead. The returned indices point into `names`.
        if (std::optional<QList<int>> ascii = naturalAsciiOrder(names))
            return std::move(*ascii);
        QStringList decoded;
        decoded.reserve(qsizetype(names.size()));
        for (const std::string_view name : names)
            decoded << QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
        return naturalOrder(decoded);
    }
};

// What an addition left in the list: nothing to say, an empty folder, folders or files.
enum class Listed { nothing, emptyFolder, folders, files };

// Listed::nothing falls out of the switch and returns an empty string, which joinSentences then
// leaves out.
QString listedReport(Listed listed, qsizetype count)
{
    switch (listed) {
    case Listed::nothing: break;
    case Listed::emptyFolder: return L("That folder has no files.", "该文件夹没有文件。");
    case Listed::folders: return L("%1 folder(s).", "共 %1 个文件夹。").arg(count);
    case Listed::files: return L("%1 file(s).", "共 %1 个文件。").arg(count);
    }
    return {};
}

// For example, 3 clips with 2 collapsed frames gives "Media Drive: loaded 3 clip(s) from “X” (2
// sequence/span frames collapsed)." The skipped-name and unopened-folder notices follow, each
// after a space, only when their counts are above zero.
QString mediaDriveReport(const QString& drive, int added, const MediaDriveScan& scan)
{
    QString report;
    if (Lang::zh()) {
        report = QStringLiteral("媒体盘：从「%1」载入 %2 个片段").arg(drive, QString::number(added));
        if (scan.collapsed > 0)
            report += QStringLiteral("（合并 %1 个序列/分卷帧）").arg(scan.collapsed);
        report += QStringLiteral("。");
    } else {
        report = QStringLiteral("Media Drive: loaded %1 clip(s) from “%2”").arg(QString::number(added), drive);
        if (scan.collapsed > 0)
            report += QStringLiteral(" (%1 sequence/span frames collapsed)").arg(scan.collapsed);
        report += QLatin1Char('.');
    }
    if (scan.skippedNames > 0)
        report += QLatin1Char(' ') + skippedNamesNotice(scan.skippedNames);
    if (scan.unopenedFolders > 0)
        report += QLatin1Char(' ') + unopenedFoldersNotice(scan.unopenedFolders, scan.firstUnopened);
    return report;
}

}  // namespace

// Each path is sorted into files and folders, then the list is extended once at the end. Paths
// that are empty or that stat cannot reach are dropped without being counted. A folder in
// media-drive mode goes to loadMediaDrive and says its own status. Any other folder gives its
// direct regular files in name order, each remembering that folder. A folder without any gives an
// empty-folder report, and in folder mode it is listed as itself.
void Intake::addURLs(const QStringList& paths)
{
    QList<FileItem> folders;   // F
    QList<FileItem> files;     // L
    bool emptyFolder = false;  // E
    int skipped = 0;
    // Each folder's files reserve their own room again once the folder has been walked.
    files.reserve(paths.size());  // most are files: the command line hands in thousands
    for (const QString& raw : paths) {
        struct stat st {};
        if (raw.isEmpty() || ::stat(QFile::encodeName(raw).constData(), &st) != 0)  // follows symbolic links
            continue;
        // Anything stat does not call a directory is taken as a file.
        if (!S_ISDIR(st.st_mode)) {
            files << FileItem::file(raw);
            continue;
        }
        // Access is asked for before the folder is read, in both modes.
        m_deps.access.ensureScopedAccess(raw);
        if (m_deps.prefs.mediaDriveMode) {
            loadMediaDrive(raw);
            continue;
        }
        const QString folder = PathText::standardized(raw);
        // For the root folder the prefix is empty rather than "/", so joining does not produce a
        // doubled slash.
        const QString prefix = folder == QLatin1String("/") ? QString() : folder;
        const std::optional<QString> from = folder;  // one for all its files, not one each
        FolderFiles found;
        // Only entries of the Regular kind are kept, so subfolders are not descended into. The
        // first entry reserves room for the folder's whole listed count.
        const DirWalk::Result r = DirWalk::walkRaw(folder, {}, [&](const DirWalk::RawEntry& e) {
            if (found.at.empty())
                found.at.reserve(size_t(e.listed));
            if (e.kind == DirWalk::Kind::Regular)
                found.add(e.name, e.nameSize);
        });
        // Skipped names are added up across all the folders so they can be reported together.
        skipped += r.skippedNames;
        const qsizetype kept = qsizetype(found.at.size());
        files.reserve(files.size() + kept);
        for (const int i : found.byName())
            files << FileItem::file(DirWalk::joinedPath(prefix, found.names[size_t(i)].data(),
                                                        qsizetype(found.names[size_t(i)].size())),
                                    from);
        // A folder with subfolders but no regular files also counts as empty here.
        if (kept == 0) {
            emptyFolder = true;
            if (m_deps.sections.renameFolders)
                folders << FileItem::folder(folder);
        }
    }

    // Folder items go straight into the visible list, skipping any path it already holds.
    const bool anyFolders = !folders.isEmpty();
    if (anyFolders) {
        QSet<QString> seen = pathsOf(m_deps.files.items());
        QList<FileItem> next = m_deps.files.items();
        appendNew(next, std::move(folders), seen);
        m_deps.files.setItems(std::move(next));
    }
    Listed listed = Listed::nothing;
    // Files take precedence in the report. With no files, listed folders come before the
    // empty-folder notice.
    if (files.isEmpty()) {
        if (anyFolders)
            listed = Listed::folders;
        else if (emptyFolder)
            listed = Listed::emptyFolder;
    } else if (m_deps.sections.renameFolders) {
        // In folder mode the files join the backup behind the folder listing, and the visible list
        // is rebuilt from that backup as folders.
        m_deps.files.editFileBackup([&](QList<FileItem>& backup) {
            QSet<QString> seen = pathsOf(backup);
            appendNew(backup, std::move(files), seen);
        });
        m_deps.files.setItems(ItemBookkeeping::folderListing(m_deps.files.fileBackup()));
        listed = Listed::folders;
    } else {
        QSet<QString> seen = pathsOf(m_deps.files.items());
        QList<FileItem> next = m_deps.files.items();
        appendNew(next, std::move(files), seen);
        m_deps.files.setItems(std::move(next));
        listed = Listed::files;
    }
    if (listed != Listed::nothing || skipped > 0)
        m_deps.status.sayStatus([listed, count = m_deps.files.items().size(), skipped] {
            return joinSentences(listedReport(listed, count), skippedNamesNotice(skipped));
        });
}

void Intake::queueDrops(const QString& path)
{
    // Only the first path of a burst starts the 50 ms timer. For example, three drops within 50 ms
    // reach addURLs as one list of three.
    const bool firstOfBurst = m_pendingDrops.isEmpty();
    m_pendingDrops << path;
    if (firstOfBurst)
        QTimer::singleShot(50, this, [this] { flushDrops(); });
}

void Intake::flushDrops()
{
    // The queue is emptied before adding, so a drop that comes afterwards starts a new timer.
    const QStringList taken = std::exchange(m_pendingDrops, {});
    addURLs(taken);
}

namespace {

// A fresh private folder in the temporary folder: 0700, never an existing one, so another
// user cannot plant links where the samples go.
int makePrivateFolder(const QString& base, QString* made, int* error)
{
    // The names tried are base, "base (2)" and so on up to "base (99)". mkdir fails on any name
    // that already exists, so only a folder made by this call is used.
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString candidate = attempt == 1 ? base : base + QStringLiteral(" (%1)").arg(attempt);
        if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) {
            // The folder just made is opened without following links. Its descriptor lets the
            // files be created inside it by openat.
            const int fd = ::open(QFile::encodeName(candidate).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                break;
            *made = candidate;
            return fd;
        }
        // Any failure other than the name already existing ends the attempts. Its errno, or
        // mkdir's EEXIST after the last try, is reported.
        if (errno != EEXIST)
            break;
    }
    *error = errno;
    return -1;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

void Intake::addSampleFiles()
{
    static const char* const names[] = {"IMG_0412.JPG",
                                        "IMG_0413.JPG",
                                        "IMG_0414.JPG",
                                        "PNCH_POWER_TRLR_AV30_V1.mov",
                                        "Holiday video FINAL final (2).mp4",
                                        "meeting notes 2024-05-01.txt"};
    // The lambda returns void, so `return fail(...)` both reports the error and leaves the method.
    const auto fail = [this](int error) {
        m_deps.status.sayStatus([error] {
            return L("Couldn't create sample files: ", "无法创建示例文件：") + errorText(error) + L(".", "。");
        });
    };
    const QString temp = QDir::tempPath();
    // When errno is still zero after a failure, EACCES is reported in its place.
    if (!QDir().mkpath(temp))
        return fail(errno ? errno : EACCES);
    // The seconds timestamp makes each run's base name differ. A clash within one second is
    // settled by makePrivateFolder's numbered names.
    const QString base = QDir(temp).filePath(
        QStringLiteral("Brindlecove Samples %1").arg(QDateTime::currentSecsSinceEpoch()));
    QString folder;
    int error = 0;
    const int dirFd = makePrivateFolder(base, &folder, &error);
    if (dirFd < 0)
        return fail(error);
    QStringList paths;
    for (const char* name : names) {
        // Each sample is created empty, with mode 0600, relative to the private folder's
        // descriptor. O_EXCL makes the call fail rather than open a file that is already there.
        const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            ::close(dirFd);
            return fail(error);
        }
        ::close(fd);
        paths << QDir(folder).filePath(QString::fromUtf8(name));
    }
    ::close(dirFd);
    addURLs(paths);
    // This status is said after the one from addURLs.
    m_deps.status.sayStatus([] {
        return L("Sample files added (a temporary folder) — try any rule, Apply and Undo.",
                 "已添加示例文件（在临时文件夹中）—— 随意试试规则、应用和撤销。");
    });
}

void Intake::loadMediaDrive(const QString& root)
{
    m_deps.access.ensureScopedAccess(root);
    // A scan that could not open the root returns at once, leaving the list as it was and saying
    // nothing.
    const MediaDriveScan scan = scanMediaDrive(root);
    if (!scan.opened)
        return;
    QSet<QString> listed = pathsOf(m_deps.files.items());
    listed.reserve(listed.size() + scan.kept.size());
    QList<FileItem> next = m_deps.files.items();
    next.reserve(next.size() + scan.kept.size());
    int added = 0;
    // Paths already listed, and repeats within the scan, are skipped. `added` counts only new
    // items.
    for (const QString& path : scan.kept) {
        if (listed.contains(path))
            continue;
        listed.insert(path);
        next << FileItem::file(path);
        ++added;
    }
    m_deps.files.setItems(std::move(next));
    const QString drive = PathText::lastComponent(PathText::standardized(root));
    // The lambda captures a copy with the path list emptied, because the report only needs the
    // counts.
    MediaDriveScan counts = scan;
    counts.kept.clear();  // only the counts are said
    m_deps.status.sayStatus([drive, added, counts] { return mediaDriveReport(drive, added, counts); });
}

void Intake::addFilesPanel()
{
    // Without open panels both add commands do nothing.
    if (!m_openPanels)
        return;
    const QStringList chosen = m_openPanels->chooseFiles();
    // A cancelled panel returns an empty list, so nothing is added and no status is said.
    if (!chosen.isEmpty())
        addURLs(chosen);
}

void Intake::addFoldersPanel()
{
    if (!m_openPanels)
        return;
    const QStringList chosen = m_openPanels->chooseFolders(L("Add Folder", "添加文件夹"));
    if (!chosen.isEmpty())
        addURLs(chosen);
}
