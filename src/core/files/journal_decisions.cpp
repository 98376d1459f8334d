#include "files/journal_decisions.h"

#include "platform/path_text.h"
#include "platform/safe_move.h"
#include "platform/volume_ids.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>

using namespace JournalMark;

namespace {

// The first move past the last mark the journal holds.
qsizetype pastLastMark(const QByteArray& marks)
{
    qsizetype i = marks.size();
    while (i > 0 && marks[i - 1] == pending)
        --i;
    return i;
}

// Whether `stamp` can tell its file from others now: recorded with size and time on a volume
// that kept the numbers, or (an earlier version's) on one whose type keeps them.
class Trust {
public:
    explicit Trust(const std::function<bool(const QString&)>& keepsNumbers) : m_keepsNumbers(keepsNumbers) {}
    bool operator()(const FileStamp& stamp, const QString& path)
    {
        if (!stamp.known())
            return false;
        if (stamp.hasContent())
            return true;
        const QString folder = PathText::parent(path);
        auto it = m_folders.find(folder);
        if (it == m_folders.end())
            it = m_folders.insert(folder, m_keepsNumbers(folder));
        return *it;
    }

private:
    const std::function<bool(const QString&)>& m_keepsNumbers;
    QHash<QString, bool> m_folders;
};

// How many planned moves start or end at each name, made on the first question.
class Touches {
public:
    explicit Touches(const MoveBatch& plan) : m_plan(plan) {}
    // True when no other planned move starts or ends where move `i` does: the names alone tell it.
    bool alone(qsizetype i)
    {
        if (m_count.isEmpty())
            for (const Move& m : m_plan) {
                ++m_count[m.from];
                ++m_count[m.to];
            }
        return m_count.value(m_plan[i].from) == 1 && m_count.value(m_plan[i].to) == 1;
    }

private:
    const MoveBatch& m_plan;
    QHash<QString, int> m_count;
};

// Each file with a stamp to trust is followed along its planned moves to where it is now: past
// the last mark, every move up to there was made, none after. A move marked made that the file
// plainly has not made (it is still at an earlier point of its way) is not counted as made: a
// drive can lose moves its marks outlived (earlier versions marked ahead of the drive). Before the
// last mark a file found where a mark says it is not decides nothing. True when a mark was taken back.
bool settleByFiles(const JournalMoves& j, qsizetype tail, Trust& trust, QList<bool>& decided)
{
    const MoveBatch& plan = j.plan;
    bool takenBack = false;
    if (j.files.size() != plan.size())
        return takenBack;
    QList<qsizetype> next(plan.size(), -1);  // the move that takes the same file on
    QList<bool> continues(plan.size(), false);
    QHash<QString, qsizetype> arrived;  // path -> the move that brought a file there
    Touches touches(plan);
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const Move& m = plan.at(i);
        if (const auto it = arrived.constFind(m.from); it != arrived.cend() && j.files[*it] == j.files[i]) {
            next[*it] = i;
            continues[i] = true;
        }
        arrived.insert(m.to, i);
    }
    for (qsizetype first = 0; first < plan.size(); ++first) {
        if (continues[first] || !trust(j.files[first], plan[first].from))
            continue;
        QList<qsizetype> way;
        for (qsizetype i = first; i >= 0; i = next[i])
            way << i;
        const bool pastMark = way.last() >= tail;
        if (!pastMark && std::none_of(way.cbegin(), way.cend(), [&](qsizetype i) { return j.marks[i] == done; }))
            continue;
        const FileStamp& file = j.files[first];
        const auto point = [&](qsizetype k) { return k == 0 ? plan[way[0]].from : plan[way[k - 1]].to; };
        // Where the file is: after the move way[reached - 1] (0: still at its start).
        qsizetype reached = way.size();
        while (reached >= 0 && !file.isAt(point(reached)))
            --reached;
        // A way that comes back to a name it left finds the file there at either point: it does
        // not tell how far the file went.
        bool twice = false;
        for (qsizetype k = 0; k < reached && !twice; ++k)
            twice = point(k) == point(reached);
        if (twice)
            continue;
        if (reached < 0) {
            // Rewritten since (a bin save's caption swaps in a new file): a lone move whose names
            // no other move touches is settled as the one under way is.
            if (pastMark && way.size() == 1 && touches.alone(first)) {
                j.marks[first] = madeOnDisk(plan[first]) ? done : pending;
                decided[first - tail] = true;
            }
            continue;
        }
        const bool wentOffPlan = std::any_of(way.cbegin(), way.cend(), [&](qsizetype i) {
            return j.offPlan.contains(plan[i].from) || j.offPlan.contains(plan[i].to);
        });
        bool agrees = true;
        for (qsizetype k = 0; k < way.size() && way[k] < tail; ++k) {
            if (k >= reached && j.marks[way[k]] == done && !wentOffPlan) {
                j.marks[way[k]] = pending;
                takenBack = true;
            }
            agrees = agrees && (j.marks[way[k]] == done) == (k < reached);
        }
        if (!agrees || !pastMark)
            continue;
        for (qsizetype k = 0; k < way.size(); ++k)
            if (way[k] >= tail) {
                j.marks[way[k]] = k < reached ? done : pending;
                decided[way[k] - tail] = true;
            }
    }
    return takenBack;
}

// Before the last mark, a move marked made whose names no other move touches, with no stamp to
// trust, is not counted as made where its file is plainly still at its old name: the old name
// holds a file and the new one none. True when a mark was taken back.
bool unmarkContradictedByNames(const JournalMoves& j, qsizetype tail, Trust& trust)
{
    bool takenBack = false;
    Touches touches(j.plan);
    for (qsizetype i = 0; i < tail; ++i) {
        const Move& m = j.plan[i];
        if (j.marks[i] != done || SafeMove::isCaseOnlyChange(m.from, m.to) || j.offPlan.contains(m.from)
            || j.offPlan.contains(m.to))
            continue;
        if (i < j.files.size() && trust(j.files[i], m.from))
            continue;  // settleByFiles has asked the file itself
        if (touches.alone(i) && SafeMove::exists(m.from) && !SafeMove::exists(m.to)) {
            j.marks[i] = pending;
            takenBack = true;
        }
    }
    return takenBack;
}

// Past the last mark, a file whose look no other file shares is looked for along its planned way:
// where the one point whose name holds a file that looks as it did tells that its moves up to
// there were made and none after. A file found at no point or at two (a change of letter case on
// a volume that ignores case finds it under both), or at a point that the marks or the steps
// before contradict, decides nothing.
void settleByLooks(const JournalMoves& j, qsizetype tail, QList<bool>& decided)
{
    const MoveBatch& plan = j.plan;
    if (j.looks.size() != plan.size() || std::all_of(decided.cbegin(), decided.cend(), [](bool d) { return d; }))
        return;
    QList<qsizetype> next(plan.size(), -1);  // the move that takes the same file on
    QList<bool> continues(plan.size(), false);
    QHash<QString, qsizetype> arrived;  // path -> the move that brought a file there
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const Move& m = plan.at(i);
        if (const auto it = arrived.constFind(m.from);
            it != arrived.cend() && j.looks[i].known() && j.looks[*it] == j.looks[i]) {
            next[*it] = i;
            continues[i] = true;
        }
        arrived.insert(m.to, i);
    }
    QHash<QByteArray, int> alike;  // a look as text -> how many files had it
    for (qsizetype i = 0; i < plan.size(); ++i)
        if (!continues[i] && j.looks[i].known())
            ++alike[j.looks[i].text()];
    QHash<QString, FileLook> now;  // path -> the look of the file there, asked once
    auto lookAt = [&](const QString& path) {
        auto it = now.find(path);
        if (it == now.end())
            it = now.insert(path, FileLook::of(path));
        return *it;
    };
    auto open = [&](qsizetype i) { return i >= tail && !decided[i - tail]; };
    for (qsizetype first = 0; first < plan.size(); ++first) {
        const FileLook& look = j.looks[first];
        if (continues[first] || !look.known() || alike.value(look.text()) != 1)
            continue;
        QList<qsizetype> way;
        for (qsizetype i = first; i >= 0; i = next[i])
            way << i;
        if (std::none_of(way.cbegin(), way.cend(), open))
            continue;
        // Where the file is: after the move way[reached - 1] (0: still at its start).
        qsizetype reached = -1;
        int found = 0;
        for (qsizetype k = 0; k <= way.size(); ++k)
            if (lookAt(k == 0 ? plan[way[0]].from : plan[way[k - 1]].to) == look) {
                reached = k;
                ++found;
            }
        bool agrees = found == 1;
        for (qsizetype k = 0; k < way.size(); ++k)
            agrees = agrees && (open(way[k]) || (j.marks[way[k]] == done) == (k < reached));
        if (!agrees)
            continue;
        for (qsizetype k = 0; k < way.size(); ++k)
            if (open(way[k])) {
                j.marks[way[k]] = k < reached ? done : pending;
                decided[way[k] - tail] = true;
            }
    }
}

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(PathText::lastComponent(path));
}

// Whether a file is at each path that moves past the last mark start or end at. A volume that
// ignores case finds a file under either spelling of its name: the names that a change of letter
// case takes and gives are looked for as the folder holds them, each folder read once.
class NamesNow {
public:
    NamesNow(const MoveBatch& plan, qsizetype tail)
    {
        QHash<QString, QSet<QByteArray>> names;
        for (qsizetype i = tail; i < plan.size(); ++i)
            if (SafeMove::isCaseOnlyChange(plan[i].from, plan[i].to))
                names[PathText::parent(plan[i].from)] << nameOf(plan[i].from) << nameOf(plan[i].to);
        for (auto it = names.begin(); it != names.end(); ++it)
            m_folders.insert(it.key(), {it.value(), SafeMove::namesIn(it.key(), it.value())});
    }
    bool operator()(const QString& path) const
    {
        if (m_folders.isEmpty())
            return SafeMove::exists(path);
        const auto it = m_folders.constFind(PathText::parent(path));
        const QByteArray name = nameOf(path);
        if (it == m_folders.cend() || !it->asked.contains(name))
            return SafeMove::exists(path);
        return it->holds(name);
    }

private:
    struct Folder {
        QSet<QByteArray> asked;
        SafeMove::HoldsName holds;
    };
    QHash<QString, Folder> m_folders;
};

// The names past the last mark against what each point of those moves would leave on disk, the
// moves taken as made in order: the points that match bound what was made. Moves between the
// first and the last that match stay undecided (a swap made whole leaves the names as they were).
void settleByNames(const JournalMoves& j, qsizetype tail, QList<bool>& decided)
{
    const MoveBatch& plan = j.plan;
    QHash<QString, bool> model;  // path -> a file there, as the moves go on
    QHash<QString, bool> now;
    const NamesNow present(plan, tail);
    for (qsizetype i = tail; i < plan.size(); ++i)
        for (const QString& path : {plan[i].from, plan[i].to})
            if (!model.contains(path)) {
                model.insert(path, path == plan[i].from);
                now.insert(path, present(path) || j.parkedOffPlan.contains(path));
            }
    qsizetype differ = 0;
    for (auto it = model.cbegin(); it != model.cend(); ++it)
        differ += now.value(it.key()) != *it;
    // Moves decided already bound the points: those made lie before it, the others after.
    qsizetype lowest = 0, highest = decided.size();
    for (qsizetype p = 0; p < decided.size(); ++p)
        if (decided[p] && j.marks[tail + p] == done)
            lowest = p + 1;
        else if (decided[p] && highest == decided.size())
            highest = p;
    auto turn = [&](const QString& path, bool to) {
        differ += now.value(path) == model.value(path) ? 1 : -1;
        model.insert(path, to);
    };
    qsizetype least = -1, most = -1;  // the points that match, counted in moves past the mark
    for (qsizetype p = 0; p <= highest; ++p) {
        if (differ == 0 && p >= lowest) {
            if (least < 0)
                least = p;
            most = p;
        }
        if (p == decided.size())
            break;
        const Move& m = plan[tail + p];
        if (!model.value(m.from) || model.value(m.to))
            break;  // the plan can't be made from here on: the disk has changed beside it
        turn(m.from, false);
        turn(m.to, true);
    }
    if (least < 0)
        return;
    for (qsizetype p = 0; p < decided.size(); ++p) {
        if (decided[p] || (p >= least && p < most))
            continue;
        j.marks[tail + p] = p < least ? done : pending;
        decided[p] = true;
    }
}

// A file makes a move only once the moves before it on its way are made and the file last at the
// move's new name has left it (nothing is moved over a file): a move past the last mark decided
// made where one of those, decided past the last mark too, is not is one the disk contradicts,
// whichever step decided it. It takes the other's mark, pending or undecided. A mark before the
// last one stands as the record has it.
void holdToTheWay(const JournalMoves& j, qsizetype tail)
{
    const MoveBatch& plan = j.plan;
    QHash<QString, qsizetype> arrived, left;  // path -> the last move that brought a file there, took one away
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const Move& m = plan[i];
        if (i >= tail && j.marks[i] == done && !j.offPlan.contains(m.from) && !j.offPlan.contains(m.to))
            for (const qsizetype before : {arrived.value(m.from, -1), left.value(m.to, -1)})
                if (before >= tail && j.marks[before] != done) {
                    j.marks[i] = j.marks[before] == undecided ? undecided : pending;
                    break;
                }
        arrived.insert(m.to, i);
        left.insert(m.from, i);
    }
}

}  // namespace

bool isTemporaryPath(const QString& path)
{
    return SafeMove::isTemporaryName(PathText::lastComponent(path));
}

bool madeOnDisk(const Move& m)
{
    // A volume that ignores case finds the file under both names of a change of letter case: the
    // folder tells which one it holds.
    if (SafeMove::isCaseOnlyChange(m.from, m.to)) {
        const QByteArray from = nameOf(m.from);
        const QByteArray to = nameOf(m.to);
        const SafeMove::HoldsName holds = SafeMove::namesIn(PathText::parent(m.from), {from, to});
        return holds(to) && !holds(from);
    }
    return !SafeMove::exists(m.from) && SafeMove::exists(m.to);
}

void settleMoves(JournalMoves j)
{
    settleMoves(j, VolumeIds::lastAcrossMounts);
}

void settleMoves(JournalMoves j, const std::function<bool(const QString&)>& keepsNumbers)
{
    const MoveBatch& plan = j.plan;
    const qsizetype tail = pastLastMark(j.marks);
    for (qsizetype i = 0; i < tail; ++i)
        if (j.marks[i] == underWay)
            j.marks[i] = madeOnDisk(plan[i]) ? done : pending;
    QList<bool> decided(plan.size() - tail, false);
    Trust trust(keepsNumbers);
    // Marks the drive contradicts ran ahead of it: none of them is taken as whole.
    const bool byFiles = settleByFiles(j, tail, trust, decided);
    if (unmarkContradictedByNames(j, tail, trust) || byFiles)
        j.marksWhole = false;
    // Where the marks were written the moves they leave pending were not made, nor any past the
    // bound the marks lag by: the names need not tell it.
    qsizetype open = 0;  // moves from writtenThrough on not marked made
    for (qsizetype i = std::min(tail, j.writtenThrough); j.writtenThrough >= 0 && i < plan.size(); ++i) {
        if (i >= j.writtenThrough && j.marks[i] != done)
            ++open;
        if (i >= tail && !decided[i - tail] && (i < j.writtenThrough || open > j.lag + 1)) {
            j.marks[i] = pending;
            decided[i - tail] = true;
        }
    }
    // Temporary names are the batch's own: a file under one was parked there and not moved on.
    // Before the last mark, a mark that the page cache kept whole stands.
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const bool decidable = i >= tail || j.marks[i] == undecided || (!j.marksWhole && j.marks[i] != done);
        if (decidable && isTemporaryPath(plan[i].to) && SafeMove::exists(plan[i].to))
            j.marks[i] = done;
        else if (i >= tail && isTemporaryPath(plan[i].from) && SafeMove::exists(plan[i].from))
            j.marks[i] = pending;
        else
            continue;
        if (i >= tail)
            decided[i - tail] = true;
    }
    if (!j.marksWhole) {
        settleByLooks(j, tail, decided);
        settleByNames(j, tail, decided);
        for (qsizetype p = 0; p < decided.size(); ++p)
            if (!decided[p])
                j.marks[tail + p] = undecided;
    }
    holdToTheWay(j, tail);
}
