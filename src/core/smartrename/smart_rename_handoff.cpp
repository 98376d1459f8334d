/*
 * Turns Smart Rename rows into a rename plan, applies it through the Renamer, and hands the rows'
 * names to the Email tab or to copied text. applyRename snapshots the rows and builds both the
 * plan and the too-slow skips from that one snapshot. After renaming, it marks each file's last
 * row with any name the file did not get, then passes those rows to m_smartRun. The e-mail and
 * copy paths check each row against the disk with whyLeftOut, keep the deliverable rows, and
 * report the rest on the status line through LeftOut. ApplyCheck works out ahead of time, by row
 * id, why Apply Rename would stop each file's last row.
 */
#include "smartrename/smart_rename_handoff.h"

#include "files/renamer.h"
#include "model/file_list.h"
#include "model/regex_replace.h"
#include "model/rule_engine.h"
#include "model/status_line.h"
#include "platform/lang.h"
#include "platform/path_text.h"
#include "platform/safe_move.h"
#include "smartrename/smart_rename_run.h"

namespace {
constexpr int kEmailTab = 4;

// The name Apply Rename was asked to give a row's file. A row whose pattern ran out of time was
// given up before the plan: its file kept its name, which the row still does not give it.
std::optional<QString> askedName(const SmartRenameRow& row, const QUuid& file, const RenamePlan& plan)
{
    // A too-slow row never enters the plan, so the name it asks for is worked out directly.
    if (row.regexTooSlow)
        return SmartRename::plannedName(row);
    // The plan holds one name per file id, the last row's, or nothing when the file was not
    // planned.
    return plan.contains(file) ? std::optional(plan.value(file)) : std::nullopt;
}
}  // namespace

namespace SmartRename {

std::optional<QString> plannedName(const SmartRenameRow& row)
{
    if (!row.sourceItem)
        return std::nullopt;
    const FileItem& item = *row.sourceItem;
    // Example: a file with extension "mov" and corrected "Spot.MOV" loses the ending to give
    // "Spot", then becomes "Spot.mov". A corrected "Spot" also gives "Spot.mov".
    QString name = row.corrected.trimmed();
    // Whether the name was shown with its extension depends on the box when the row was
    // built, not now: the ending is cut off whatever the box says, so no file gets it twice.
    const QString own = ownExtension(item);
    const QString shownExt = u'.' + own;
    if (!own.isEmpty() && name.endsWith(shownExt, Qt::CaseInsensitive))
        name.chop(shownExt.size());
    // A variant's extension, once cleaned, replaces the file's own. When it comes out empty, the
    // name gets no extension.
    const QString ext = row.variantExt ? cleanExtensionText(*row.variantExt) : own;
    return ext.isEmpty() ? name : name + u'.' + ext;
}

RenamePlan renamePlan(const QList<SmartRenameRow>& rows)
{
    RenamePlan plan;
    for (const SmartRenameRow& row : rows) {
        if (!row.sourceItem)
            continue;
        // Later rows overwrite earlier ones for the same file. A too-slow row also removes an
        // earlier row's entry, so rows (file1 "X") then (file1, too slow) leave file1 out of the
        // plan.
        if (row.regexTooSlow)
            plan.remove(row.sourceItem->id);
        else if (const auto name = plannedName(row))
            plan.insert(row.sourceItem->id, *name);
    }
    return plan;
}

SkipReasons tooSlowRows(const QList<SmartRenameRow>& rows)
{
    // As in the plan, a file's last row decides.
    const QHash<QUuid, SmartRenameRow> byFile = rowsByFile(rows);
    SkipReasons out;
    // The id test keeps only each file's last row, so a file gets at most one tooSlow reason.
    for (const SmartRenameRow& row : rows)
        if (row.sourceItem && row.regexTooSlow && byFile.value(row.sourceItem->id).id == row.id)
            out << SkipReason{SkipReason::Kind::tooSlow, row.sourceItem->name, {}, {}};
    return out;
}

bool isDelivered(const SmartRenameRow& row)
{
    // The name must match exactly, letter case included. A row without a file is never delivered.
    return row.sourceItem && plannedName(row) == row.sourceItem->name;
}

bool wasSkipped(const SmartRenameRow& row)
{
    // Only while the row still asks for the skipped name. Once the user edits the row, the planned
    // name differs and the row no longer counts as skipped.
    return row.skippedName && !isDelivered(row) && plannedName(row) == row.skippedName;
}

EmailFileContext emailContext(const SmartRenameRow& row)
{
    EmailFileContext c{row.original, row.corrected, row.code, row.spotName, row.cutType, row.timing, row.version};
    if (row.sourceItem)
        c.path = row.sourceItem->url;
    // Shown with the extension or without, the name is spelled as the file's on disk.
    if (isDelivered(row)) {
        const FileItem& file = *row.sourceItem;
        // A trimmed name equal to the file's full name (any case) was shown with the extension.
        // Example: for a file "Spot.mov", a delivered "Spot.mov" gives "Spot.mov", and a delivered
        // "Spot" gives the stem "Spot".
        c.correctedName = row.corrected.trimmed().compare(file.name, Qt::CaseInsensitive) == 0 ? file.name : file.stem;
    }
    return c;
}

LeftOutBecause whyLeftOut(const SmartRenameRow& row)
{
    if (!row.sourceItem)
        return LeftOutBecause::nothing;
    // The disk check comes first, so a missing file is reported as gone even if it was also
    // skipped.
    if (!SafeMove::exists(row.sourceItem->url))
        return LeftOutBecause::gone;
    // A failed rename is reported before the general other-name case.
    if (wasSkipped(row))
        return LeftOutBecause::notRenamed;
    return isDelivered(row) ? LeftOutBecause::nothing : LeftOutBecause::otherName;
}

void LeftOut::add(LeftOutBecause why, const QString& path)
{
    switch (why) {
    // Listed rows add nothing. Gone files keep their paths so the status can name them.
    case LeftOutBecause::nothing: break;
    case LeftOutBecause::notRenamed: ++notRenamed; break;
    case LeftOutBecause::otherName: ++otherName; break;
    case LeftOutBecause::gone: gone << path; break;
    }
}

// Chinese sentences join without a blank.
QString LeftOut::said(bool names) const
{
    QStringList en, zh;
    // A zero count adds no sentence, so an empty LeftOut gives empty text in both languages.
    const auto say = [&](qsizetype n, const char* enText, const char* zhText) {
        if (n > 0) {
            en << QString::fromUtf8(enText).arg(n);
            zh << QString::fromUtf8(zhText).arg(n);
        }
    };
    if (names) {
        say(notRenamed, "%1 name(s) left out: Apply Rename did not rename their files.",
            "%1 个名字没有复制：「应用重命名」没有重命名这些文件。");
        say(otherName, "%1 name(s) left out: their files are not on disk under those names.",
            "%1 个名字没有复制：磁盘上的文件不叫这些名字。");
        say(gone.size(), "%1 name(s) left out: their files are no longer on disk.",
            "%1 个名字没有复制：这些文件已不在磁盘上。");
    } else {
        say(notRenamed, "%1 file(s) left out of the e-mail: Apply Rename did not rename them.",
            "%1 个文件未写入邮件：「应用重命名」没有重命名它们。");
        say(otherName, "%1 file(s) left out of the e-mail: not on disk under the name listed.",
            "%1 个文件未写入邮件：磁盘上的文件不叫所列的名字。");
        if (!gone.isEmpty()) {
            // Lists at most the first three file names, then an ellipsis when there are more. Five
            // gone files read "5 file(s) … a, b, c…".
            constexpr int shown = 3;
            QStringList first;
            for (const QString& p : gone.mid(0, shown))
                first << PathText::lastComponent(p);
            const QString n = QString::number(gone.size());
            const QString more = gone.size() > shown ? QStringLiteral("…") : QString();
            en << QStringLiteral("%1 file(s) left out of the e-mail, no longer on disk: %2%3.")
                      .arg(n, first.join(QStringLiteral(", ")), more);
            zh << QStringLiteral("%1 个文件已不在磁盘上，未写入邮件：%2%3。").arg(n, first.join(u'、'), more);
        }
    }
    return L(en.join(' '), zh.join(QString()));
}

ApplyCheck::ApplyCheck(const QList<SmartRenameRow>& rows, FolderListings* listings)
{
    // As in the plan, a file's last row is the one applied.
    QHash<QUuid, qsizetype> lastRowOfFile;
    // The first pass records each file's last row index, so the second pass keeps one row per
    // file.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].sourceItem)
            lastRowOfFile.insert(rows[i].sourceItem->id, i);
    QList<RenameCandidate> candidates;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SmartRenameRow& row = rows[i];
        if (!row.sourceItem || lastRowOfFile.value(row.sourceItem->id) != i)
            continue;
        if (row.regexTooSlow) {
            m_tooSlow.insert(row.id);
            continue;
        }
        // Maps the row id to its index in `candidates`, which is the index the decision's
        // reasonText takes.
        m_candidate.insert(row.id, candidates.size());
        // plannedName has a value here because the row has a file.
        candidates << RenameCandidate{row.sourceItem->url, row.sourceItem->name, *plannedName(row)};
    }
    // All candidates are decided together, so two rows' files asking for the same name can be
    // found.
    m_decision = previewDecision(candidates, listings);
}

QString ApplyCheck::reason(const QUuid& rowId) const
{
    if (m_tooSlow.contains(rowId))
        return regexTooSlowReason();
    const auto it = m_candidate.constFind(rowId);
    // A row without a file, or one that is not its file's last row, gets an empty reason.
    return it == m_candidate.cend() ? QString() : m_decision.reasonText(*it);
}

}  // namespace SmartRename

void SmartRenameHandOff::applyRename()
{
    // The rows as they were: the names before the rename, which the stored rows no longer hold
    // once they have followed the moves.
    const QList<SmartRenameRow> before = m_deps.smart.smartRenameRows;
    // The plan and the too-slow skips both come from the same snapshot, so the same last rows
    // decide both.
    const RenamePlan plan = SmartRename::renamePlan(before);
    const SkipReasons skips = m_renamer.applyRenames(plan, SmartRename::tooSlowRows(before));
    QHash<QString, SkipReason> whyByName;  // a skip names the file as it was when skipped
    for (const SkipReason& s : skips)
        whyByName.insert(s.name, s);
    // One row per file, the last winning, matching what the plan applied.
    QHash<QUuid, SmartRenameRow> kept = SmartRename::rowsByFile(before);
    QHash<QUuid, QString> names;  // of the files Apply Rename was asked to rename
    // Each loaded file's name after the rename, for files that were planned or whose kept row is
    // too slow.
    for (const FileItem& item : m_deps.files.items())
        if (plan.contains(item.id) || kept.value(item.id).regexTooSlow)
            names.insert(item.id, item.name);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const std::optional<QString> planned = askedName(*it, it.key(), plan);
        if (!planned)
            continue;
        const auto now = names.constFind(it.key());
        // A file whose name now differs from the name it was asked to take was skipped. A file no
        // longer among the loaded items is not marked.
        const bool skipped = now != names.cend() && *now != *planned;
        // Clears an earlier skippedName once the file does get its name.
        it->skippedName = skipped ? planned : std::nullopt;
        // Looked up by the row's stored item name, which is the name before this rename, the same
        // name the skip carries.
        const auto why = skipped ? whyByName.constFind(it->sourceItem->name) : whyByName.cend();
        it->skippedWhy = why != whyByName.cend() ? std::optional(*why) : std::nullopt;
    }
    m_smartRun.useLoadedFilesKeeping(kept);
}

QList<SmartRenameRow> SmartRenameHandOff::deliverable(const QList<SmartRenameRow>& rows, SmartRename::LeftOut& leftOut)
{
    QList<SmartRenameRow> out;
    for (const SmartRenameRow& row : rows) {
        const SmartRename::LeftOutBecause why = SmartRename::whyLeftOut(row);
        if (why == SmartRename::LeftOutBecause::nothing)
            out << row;
        else
            leftOut.add(why, row.sourceItem->url);
    }
    return out;
}

void SmartRenameHandOff::sayLeftOut(const SmartRename::LeftOut& leftOut, bool names)
{
    if (leftOut.isEmpty())
        return;
    // Without gone files, only the summary is said. With gone files, their paths one per line go
    // alongside it. The lambdas capture copies because `leftOut` is the caller's local.
    if (leftOut.gone.isEmpty())
        return m_deps.status.sayStatus([leftOut, names] { return leftOut.said(names); });
    m_deps.status.setStatus([leftOut, names] { return std::pair(leftOut.said(names), leftOut.gone.join(u'\n')); });
}

void SmartRenameHandOff::generateEmail()
{
    SmartRename::LeftOut leftOut;
    QList<EmailFileContext> contexts;
    for (const SmartRenameRow& row : deliverable(m_deps.smart.smartRenameRows, leftOut))
        contexts << SmartRename::emailContext(row);
    sayLeftOut(leftOut, false);
    // An empty list still switches tabs when nothing was left out. If every row was left out, only
    // the status speaks.
    if (!contexts.isEmpty() || leftOut.isEmpty())
        handOver(std::move(contexts));
}

void SmartRenameHandOff::generateEmailForRow(const QUuid& rowId)
{
    // An unknown id does nothing.
    for (const SmartRenameRow& row : m_deps.smart.smartRenameRows) {
        if (row.id != rowId)
            continue;
        SmartRename::LeftOut leftOut;
        if (deliverable({row}, leftOut).isEmpty())
            return sayLeftOut(leftOut, false);
        return handOver({SmartRename::emailContext(row)});
    }
}

QString SmartRenameHandOff::allResultsText()
{
    SmartRename::LeftOut leftOut;
    const QString text = SmartRename::joinedResults(deliverable(m_deps.smart.smartRenameRows, leftOut));
    // Worded as names rather than e-mail files.
    sayLeftOut(leftOut, true);
    return text;
}

QString SmartRenameHandOff::rowCopyText(const QUuid& rowId)
{
    for (const SmartRenameRow& row : m_deps.smart.smartRenameRows) {
        if (row.id != rowId)
            continue;
        // Gone copies nothing. Not renamed and other name copy the name on disk, and the status
        // says why.
        switch (SmartRename::whyLeftOut(row)) {
        case SmartRename::LeftOutBecause::gone:
            m_deps.status.sayStatus([name = row.sourceItem->name] {
                return L(QStringLiteral("Nothing copied: “%1” is no longer on disk.").arg(name),
                         QStringLiteral("没有复制：「%1」已不在磁盘上。").arg(name));
            });
            return {};
        case SmartRename::LeftOutBecause::notRenamed:
            m_deps.status.sayStatus([name = row.sourceItem->name] {
                return L(
                    QStringLiteral("Copied “%1”, the name on disk: Apply Rename did not rename this file.").arg(name),
                    QStringLiteral("已复制磁盘上的名字「%1」：「应用重命名」没有重命名这个文件。").arg(name));
            });
            return row.sourceItem->name;
        case SmartRename::LeftOutBecause::otherName:
            m_deps.status.sayStatus([name = row.sourceItem->name] {
                return L(QStringLiteral("Copied “%1”, the name on disk: the file is not on disk under the name listed.")
                             .arg(name),
                         QStringLiteral("已复制磁盘上的名字「%1」：磁盘上的文件不叫所列的名字。").arg(name));
            });
            return row.sourceItem->name;
        case SmartRename::LeftOutBecause::nothing: return row.corrected;
        }
    }
    return {};
}

void SmartRenameHandOff::handOver(QList<EmailFileContext> contexts)
{
    // The contexts are set before the tab switch.
    m_email.setPendingEmailContexts(std::move(contexts));
    m_email.setActiveTab(kEmailTab);
}
