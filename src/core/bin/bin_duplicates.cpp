/*
 * Fingerprints each row's file on a one-thread pool, then marks groups of equal fingerprints back
 * on this object's thread. findDuplicates copies id and path pairs and runs the reads off the main
 * thread. It hands the Scan to apply through QFuture::then with this as context. apply matches
 * fingerprints to the current rows by id, groups them with duplicateGroups, fills the Duplicate
 * column and selects the duplicates. The shared m_closing flag and the bin's stop request let the
 * worker quit between files, and the destructor sets that flag before waiting for the pool.
 */
#include "bin_duplicates.h"

#include "bin/bin_controller.h"
#include "bin/file_fingerprint.h"
#include "model/status_line.h"
#include "platform/lang.h"

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kColumn = QStringLiteral("Duplicate");
const QString kKey = QStringLiteral("custom:Duplicate");
}  // namespace

// Results of one scan: ids and prints are parallel by index, and stopped is set when the loop quit
// before the last file.
struct BinDuplicates::Scan {
    QList<QUuid> ids;
    QList<std::optional<QString>> prints;
    bool stopped = false;
};

// A hash from fingerprint to group index makes one pass enough. For example, [a, none, b, a, b, c]
// gives [0,3] and [2,4], and c's one-member group is removed.
QList<QList<int>> duplicateGroups(const QList<std::optional<QString>>& fingerprints)
{
    QHash<QString, int> groupOf;
    QList<QList<int>> groups;
    for (int i = 0; i < fingerprints.size(); ++i) {
        if (!fingerprints[i])
            continue;
        auto it = groupOf.constFind(*fingerprints[i]);
        if (it == groupOf.cend()) {
            groupOf.insert(*fingerprints[i], int(groups.size()));
            groups.append(QList<int>{i});
        } else {
            groups[*it].append(i);
        }
    }
    // Removal comes after grouping because groupOf holds indexes into groups, and removing earlier
    // would shift them.
    groups.removeIf([](const QList<int>& g) { return g.size() < 2; });
    return groups;
}

BinDuplicates::BinDuplicates(BinController& bin, StatusLine& status) : m_bin(bin), m_status(status)
{
    // One file at a time: parallel reads only make a spinning disk seek.
    m_pool.setMaxThreadCount(1);
}

// Setting the flag first makes a running worker stop at its next file, so waitForDone does not
// wait for the whole list.
BinDuplicates::~BinDuplicates()
{
    *m_closing = true;
    m_pool.waitForDone();
}

void BinDuplicates::findDuplicates()
{
    if (m_bin.busy())
        return;
    // Rows without a url are not fingerprinted.
    QList<QPair<QUuid, QString>> jobs;
    for (const BinRow& row : m_bin.rows())
        if (row.url)
            jobs.append({row.id, *row.url});
    m_running = true;
    m_bin.setBusy(true);
    // The worker reads the bin only through stopRequested. The flag is shared by pointer so the
    // lambda's copy stays valid.
    const BinController* bin = &m_bin;
    QtConcurrent::run(&m_pool, [jobs, bin, closing = m_closing] {
        Scan scan;
        scan.ids.reserve(jobs.size());
        scan.prints.reserve(jobs.size());
        for (const auto& [id, path] : jobs) {
            if (*closing || bin->stopRequested()) {
                scan.stopped = true;
                break;
            }
            scan.ids.append(id);
            scan.prints.append(fileFingerprint(path));
        }
        return scan;
    }).then(this, [this](const Scan& scan) { apply(scan); });
}

// Rows are matched by id: the user may sort, edit or remove rows while the scan runs, and the
// numbers follow the table as it is when the scan ends.
void BinDuplicates::apply(const Scan& scan)
{
    const auto done = [this] {
        m_running = false;
        m_bin.setBusy(false);
        emit finished();
    };
    // Stop pressed after the last read but before this result arrived still counts.
    if (scan.stopped || m_bin.stopRequested()) {
        m_status.sayStatus([] { return L("Stopped. No duplicates were marked.", "已停止。未标记重复。"); });
        return done();
    }
    QHash<QUuid, QString> byId;
    for (int k = 0; k < scan.ids.size(); ++k)
        if (scan.prints[k])
            byId.insert(scan.ids[k], *scan.prints[k]);
    QList<std::optional<QString>> inTable;
    for (const BinRow& row : m_bin.rows()) {
        const auto it = byId.constFind(row.id);
        // Positions in inTable match the current rows, so group positions index rows directly
        // inside editRows.
        inTable.append(row.url && it != byId.cend() ? std::optional<QString>(*it) : std::nullopt);
    }
    const QList<QList<int>> groups = duplicateGroups(inTable);

    // The column is added even when no group is found.
    if (!m_bin.customCols().contains(kColumn))
        m_bin.setCustomCols(m_bin.customCols() + QStringList{kColumn});
    QSet<QUuid> duplicates;
    if (!groups.isEmpty()) {
        // A snapshot is pushed only when rows will change.
        m_bin.pushToolSnapshot();
        m_bin.editRows([&](QList<BinRow>& rows) {
            QList<int> changed;
            for (int g = 0; g < groups.size(); ++g) {
                const QString n = QString::number(g + 1);
                for (int i : groups[g]) {
                    // The first row of each group in table order gets "original #n" and the others
                    // "dup #n". For example, group 2 with rows 4 and 9 gives "original #2" and
                    // "dup #2", and only row 9 is selected.
                    const bool first = i == groups[g].first();
                    rows[i].setValue((first ? QStringLiteral("original #") : QStringLiteral("dup #")) + n, kKey);
                    if (!first)
                        duplicates.insert(rows[i].id);
                    changed.append(i);
                }
            }
            return changed;
        });
    }
    m_bin.setSelection(duplicates);
    if (duplicates.isEmpty()) {
        m_status.sayStatus([] { return L("No duplicates found.", "未发现重复文件。"); });
    } else {
        const QString d = QString::number(duplicates.size());
        const QString g = QString::number(groups.size());
        m_status.sayStatus([d, g] {
            return Lang::zh() ? QString::fromUtf8("发现 ") + d + QString::fromUtf8(" 个重复（") + g
                                    + QString::fromUtf8(" 组）。重复项已选中，按 Delete 删除。")
                              : "Found " + d + " duplicate(s) in " + g
                                    + QString::fromUtf8(" group(s). Duplicates selected — press Delete to remove.");
        });
    }
    done();
}
