#include "bin_relink.h"

#include "bin/bin_controller.h"
#include "bin/bin_desk.h"
#include "files/dir_walk.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/path_text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

namespace BinRelink {
namespace {

// Mac tools write names decomposed, Linux keeps them as typed: one name either way.
QString canonical(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// The folders a path lies in, the nearest first. A path recorded on Windows separates them
// with backslashes.
QStringList foldersUp(const QString& path, bool recorded = false)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = recorded ? canonical(path).split(separators, Qt::SkipEmptyParts)
                                 : canonical(path).split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// How well a file of the row's name fits a row that recorded where its file was: two for each
// folder both paths end in, and one more when the file lies in no folder below the chosen one
// that the recorded path lacks. Without a recorded path every file of the name fits alike.
int fit(const std::optional<QStringList>& recorded, const FoundFile& file)
{
    if (!recorded)
        return 0;
    const QStringList folders = foldersUp(file.path);
    qsizetype same = 0;
    while (same < recorded->size() && same < folders.size() && recorded->at(same) == folders[same])
        ++same;
    return int(same) * 2 + (same >= file.depth ? 1 : 0);
}

// The one index whose fit is highest among those still free; -1 when none is free or two tie.
int onlyBest(qsizetype count, const std::function<bool(qsizetype)>& free, const std::function<int(qsizetype)>& fitOf)
{
    int best = -1;
    int bestFit = -1;
    bool tied = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (!free(i))
            continue;
        const int f = fitOf(i);
        if (f > bestFit) {
            best = int(i);
            bestFit = f;
            tied = false;
        } else if (f == bestFit) {
            tied = true;
        }
    }
    return tied ? -1 : best;
}

// Pairs each row with a file where each is the other's one best fit, round after round: a pair
// settled takes a rival away from the rest. `fits[r][f]`; returns the file of each row, or -1.
QList<int> settle(const QList<QList<int>>& fits, qsizetype files)
{
    QList<int> fileOf(fits.size(), -1);
    QList<bool> taken(files, false);
    for (bool progress = true; progress;) {
        progress = false;
        const auto rowFree = [&fileOf](qsizetype r) { return fileOf[r] < 0; };
        const auto fileFree = [&taken](qsizetype f) { return !taken[f]; };
        QList<int> bestRowOf(files, -1);
        for (qsizetype f = 0; f < files; ++f)
            if (fileFree(f))
                bestRowOf[f] = onlyBest(fits.size(), rowFree, [&fits, f](qsizetype r) { return fits[r][f]; });
        for (qsizetype r = 0; r < fits.size(); ++r) {
            if (!rowFree(r))
                continue;
            const int f = onlyBest(files, fileFree, [&fits, r](qsizetype i) { return fits[r][i]; });
            if (f >= 0 && bestRowOf[f] == r) {
                fileOf[r] = f;
                taken[f] = true;
                progress = true;
            }
        }
    }
    return fileOf;
}

}  // namespace

QList<FoundFile> filesFound(const QStringList& chosen)
{
    QList<FoundFile> found;
    QSet<QString> seen;
    const auto add = [&found, &seen](const QString& path, int depth) {
        const QString clean = PathText::standardized(path);
        if (!seen.contains(clean)) {
            seen.insert(clean);
            found.append({clean, depth});
        }
    };
    DirWalk::Options options;
    options.recursive = true;
    options.skipHidden = true;
    options.skipPackages = true;
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink()) {
            add(path, 0);
            continue;
        }
        const QString root = PathText::standardized(path);
        const qsizetype rootSlashes = root == QLatin1String("/") ? 0 : root.count(u'/');
        DirWalk::walk(root, options, [&add, rootSlashes](const DirWalk::Entry& entry) {
            if (entry.kind == DirWalk::Kind::Regular)
                add(entry.path(), int(entry.folder->count(u'/') - rootSlashes));
        });
    }
    return found;
}

QHash<QUuid, QString> pairs(const QList<BinRow>& rows, const QList<FoundFile>& found)
{
    QHash<QString, QList<qsizetype>> filesByName;
    for (qsizetype i = 0; i < found.size(); ++i)
        filesByName[canonical(PathText::lastComponent(found[i].path))].append(i);
    QHash<QString, QList<qsizetype>> rowsByName;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].isOffline())
            rowsByName[canonical(rows[i].name)].append(i);
    QHash<QUuid, QString> out;
    for (auto group = rowsByName.cbegin(); group != rowsByName.cend(); ++group) {
        const QList<qsizetype> files = filesByName.value(group.key());
        if (files.isEmpty())
            continue;
        QList<QList<int>> fits;
        for (const qsizetype r : *group) {
            const QString source = rows[r].fields.custom.value(QStringLiteral("Source Path"));
            const std::optional<QStringList> recorded = source.isEmpty() ? std::nullopt
                                                                         : std::optional(foldersUp(source, true));
            QList<int>& line = fits.emplace_back();
            for (const qsizetype f : files)
                line.append(fit(recorded, found[f]));
        }
        const QList<int> fileOf = settle(fits, files.size());
        for (qsizetype i = 0; i < fileOf.size(); ++i)
            if (fileOf[i] >= 0)
                out.insert(rows[group->at(i)].id, found[files[fileOf[i]]].path);
    }
    return out;
}

int relink(BinController& bin, const QList<FoundFile>& found)
{
    return bin.linkOffline(pairs(bin.rows(), found));
}

void relinkOffline(StatusLine& status, BinController& bin, BinDesk& desk)
{
    const QStringList chosen = desk.chooseFilesAndFolders(
        L("Choose files, or a parent folder to scan recursively (all subfolders included).",
          "选择文件，或选一个母文件夹递归扫描（含所有子文件夹）。"));
    if (chosen.isEmpty())
        return;
    const QString n = QString::number(relink(bin, filesFound(chosen)));
    status.sayStatus([n] { return L("Relinked " + n + " file(s).", "已关联 " + n + " 个文件。"); });
}

QString relinkLabel()
{
    return L("Relink files", "关联文件");
}

QString relinkHelp()
{
    return L("Attach real files to offline (imported) rows by matching file name.",
             "按文件名把磁盘文件关联到离线（导入）行。");
}

QString importExportLabel()
{
    return L("Import / Export", "导入 / 导出");
}

}  // namespace BinRelink
