#include "files/plan_stamps.h"

#include "platform/in_parts.h"
#include "platform/volume_ids.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtConcurrent>

#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// A plan that can have its stamps asked after it is written carries this many: enough for the
// first moves to run while the next stamps are asked and synced.
constexpr qsizetype kStampedWithPlan = 1024;

}  // namespace

namespace {

// The stamps of files asked one after another, folder by folder. Each folder is asked once
// whether its volume keeps its numbers through a mount (a file of one that does not is not
// asked), and a run of files of one folder is asked through the folder, opened once, each by its
// name: a walk of the whole path for each file cost the moves as much as the asking itself. A
// lone file is asked by its path, so that a list that goes back and forth between folders opens
// none.
class FolderStamps {
public:
    FolderStamps() = default;
    ~FolderStamps() { closeFolder(); }
    FolderStamps(const FolderStamps&) = delete;
    FolderStamps& operator=(const FolderStamps&) = delete;

    FileStamp operator()(const QString& path)
    {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QStringView folder = QStringView(path).first(std::max<qsizetype>(0, slash));
        const QStringView name = QStringView(path).sliced(slash + 1);
        if (m_inRun == 0 || folder != m_folder)
            enter(folder);
        ++m_inRun;
        if (!keepsNumbers(path))
            return {};
        if (m_inRun > 1 && !m_opened && !folder.isEmpty()) {
            m_opened = true;
            m_fd = ::open(QFile::encodeName(folder.toString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (m_fd < 0 || name.isEmpty())
            return FileStamp::of(path);
        return FileStamp::ofIn(m_fd, QFile::encodeName(name.toString()));
    }

private:
    void enter(QStringView folder)
    {
        closeFolder();
        m_folder = folder;
        m_inRun = 0;
        m_opened = false;
        m_keeps.reset();
    }
    bool keepsNumbers(const QString& path)
    {
        if (!m_keeps) {
            // A file at the root has no folder part to ask by.
            const QString folder = m_folder.isEmpty() ? path : m_folder.toString();
            const auto it = m_volumes.constFind(folder);
            m_keeps = it != m_volumes.cend() ? *it : *m_volumes.insert(folder, VolumeIds::lastAcrossMounts(folder));
        }
        return *m_keeps;
    }
    void closeFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QHash<QString, bool> m_volumes;  // folder -> whether its volume keeps numbers
    QStringView m_folder;
    qsizetype m_inRun = 0;  // files of the folder asked in a row, this one included
    std::optional<bool> m_keeps;
    bool m_opened = false;
    int m_fd = -1;
};

// The moves that start where an earlier move ends, in order. The paths are hashed on the pool and
// only their hashes go into the table: a table of the paths themselves cost the undo of a large
// batch more than writing its plan.
QList<qsizetype> laterMoves(const MoveBatch& plan)
{
    const qsizetype n = plan.size();
    // A move can start where another ends only at a path of the same length: a batch that adds or
    // drops characters, and the undo of one, is told from the lengths alone.
    std::vector<bool> endLength;
    for (const Move& m : plan) {
        if (size_t(m.to.size()) >= endLength.size())
            endLength.resize(size_t(m.to.size()) + 1);
        endLength[size_t(m.to.size())] = true;
    }
    const auto mayStartAtAnEnd = [&](const Move& m) {
        return size_t(m.from.size()) < endLength.size() && endLength[size_t(m.from.size())];
    };
    if (std::none_of(plan.cbegin(), plan.cend(), mayStartAtAnEnd))
        return {};
    std::vector<size_t> starts(n);
    std::vector<size_t> ends(n);
    inParts(n, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            starts[i] = qHash(plan.at(i).from);
            ends[i] = qHash(plan.at(i).to);
        }
    });
    // Open addressing over at least twice as many slots as moves; a slot holds an end's hash and
    // its move + 1 (0: empty).
    size_t size = 1;
    while (size < size_t(2 * n))
        size <<= 1;
    std::vector<std::pair<size_t, qsizetype>> table(size, {0, 0});
    QList<qsizetype> later;
    for (qsizetype i = 0; i < n; ++i) {
        for (size_t s = starts[i] & (size - 1); table[s].second; s = (s + 1) & (size - 1)) {
            const qsizetype k = table[s].second - 1;
            if (table[s].first == starts[i] && plan.at(k).to == plan.at(i).from) {
                later << i;
                break;
            }
        }
        size_t s = ends[i] & (size - 1);
        while (table[s].second)
            s = (s + 1) & (size - 1);
        table[s] = {ends[i], i + 1};
    }
    return later;
}

}  // namespace

PlanStamps::PlanStamps(const MoveBatch& plan, bool chainFree) : m_plan(plan)
{
    if (!chainFree)
        m_later = laterMoves(plan);
    if (!m_later.isEmpty()) {
        m_withPlan = plan.size();
        m_stamps.resize(plan.size());
        return;
    }
    // The few the plan carries are asked while the moves' text is made, which needs none of them.
    m_withPlan = std::min(plan.size(), kStampedWithPlan);
    m_asking = QtConcurrent::run([&plan, n = m_withPlan] { return stampsOf(plan, 0, n); });
    m_waiting = true;
}

PlanStamps::~PlanStamps()
{
    // A plan that could not be written still leaves no thread reading it.
    m_asking.waitForFinished();
}

void PlanStamps::take(qsizetype begin, qsizetype end)
{
    if (m_later.isEmpty())  // no chains: the plan's few are asked on their own
        return;
    FolderStamps stampOf;
    auto k = std::lower_bound(m_later.cbegin(), m_later.cend(), begin);
    for (qsizetype i = begin; i < std::min(end, m_withPlan); ++i) {
        if (k != m_later.cend() && *k == i) {
            ++k;
            continue;
        }
        m_stamps[i] = stampOf(m_plan.at(i).from);
        if (!m_lookedAt.empty() && m_lookedAt[size_t(i)] && !m_stamps[i].known())
            m_looks[i] = FileLook::of(m_plan.at(i).from);
    }
}

void PlanStamps::alsoLooks()
{
    // Where no move starts where an earlier one ends, each move leaves a name no later move takes
    // away: no two points of the plan leave the same names, and the names tell every move.
    if (m_later.isEmpty())
        return;
    QSet<QString> starts;
    starts.reserve(m_plan.size());
    for (const Move& m : m_plan)
        starts.insert(m.from);
    // A move to where another starts (a swap's, a ring's) can leave the names as they were before
    // it. The file of a later move on its way is the first move's: asked once, for that one.
    m_lookedAt.assign(size_t(m_plan.size()), false);
    for (qsizetype i = 0; i < m_plan.size(); ++i)
        m_lookedAt[size_t(i)] = starts.contains(m_plan.at(i).to);
    m_looks.resize(m_plan.size());
}

// A file an earlier move brings is the same file: only the first move of each is asked about.
bool PlanStamps::looksTellApart() const
{
    QSet<QByteArray> seen;
    auto k = m_later.cbegin();
    for (qsizetype i = 0; i < m_plan.size(); ++i) {
        if (k != m_later.cend() && *k == i) {
            ++k;
            continue;
        }
        if (!m_lookedAt[size_t(i)] || m_stamps[i].known())
            continue;
        if (!m_looks[i].known() || seen.contains(m_looks[i].text()))
            return false;
        seen.insert(m_looks[i].text());
    }
    return true;
}

QList<FileStamp> stampsOf(const MoveBatch& plan, qsizetype begin, qsizetype end)
{
    // One system call a file, each waiting mostly on the system: small parts keep every thread busy.
    constexpr qsizetype kFilesPerPart = 128;
    QList<FileStamp> out(end - begin);
    inParts(
        out.size(),
        [&](qsizetype from, qsizetype to) {
            FolderStamps stampOf;
            for (qsizetype i = from; i < to; ++i)
                out[i] = stampOf(plan.at(begin + i).from);
        },
        kFilesPerPart);
    return out;
}

const QList<FileStamp>& PlanStamps::stamps()
{
    if (m_waiting) {
        m_stamps = m_asking.result();  // run here if no thread of the pool has taken it
        m_waiting = false;
    }
    if (!m_lookedAt.empty())
        m_toldApart = looksTellApart();
    QHash<QString, qsizetype> at;  // path -> the move that brought the file there, as the plan goes on
    for (qsizetype i = 0, k = 0; i < m_plan.size() && !m_later.isEmpty(); ++i) {
        const Move& m = m_plan.at(i);
        if (k < m_later.size() && m_later[k] == i) {
            if (const auto it = at.constFind(m.from); it != at.cend()) {
                m_stamps[i] = m_stamps[*it];
                if (!m_looks.isEmpty())
                    m_looks[i] = m_looks[*it];
                at.erase(it);
            }
            ++k;
        }
        at.insert(m.to, i);
    }
    m_later.clear();
    return m_stamps;
}
