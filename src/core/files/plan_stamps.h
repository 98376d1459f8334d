#pragma once
#include "model/move.h"
#include "platform/file_id.h"

#include <QFuture>
#include <QList>
#include <vector>

// What identifies the file each planned move takes, as it stands before the first move: a file
// that an earlier move of the plan brings to a move's start is that move's file. Only files on
// volumes that keep their numbers through a mount are asked. Where moves start where earlier ones
// end, the plan carries every stamp, asked part by part on the threads that make the plan's text.
// Where none does, each file can be asked on its own at any time before its move: the plan then
// carries the first moves' stamps only, asked while the moves' text is made, and the rest are
// asked while the first moves are made (StampsAhead).
class PlanStamps {
public:
    // `chainFree`: no move starts where an earlier one ends (else it is found out here).
    PlanStamps(const MoveBatch& plan, bool chainFree);
    ~PlanStamps();
    PlanStamps(const PlanStamps&) = delete;
    PlanStamps& operator=(const PlanStamps&) = delete;
    // Asks the disk for moves [begin, end) of those the plan carries; parts that do not overlap
    // may be asked at once.
    void take(qsizetype begin, qsizetype end);
    // Once every part is taken: the stamps of the first withPlan() moves, a file an earlier move
    // brings given its own.
    const QList<FileStamp>& stamps();
    // The moves whose stamps the plan carries, from the first.
    qsizetype withPlan() const { return m_withPlan; }
    // Where a volume hands its files new numbers at each mount: the plan also carries the looks of
    // the files of the moves their names cannot decide (a file that trades names with another, or
    // moves along a ring of names), each file with no stamp asked when its stamp would be. Called
    // before any part is taken.
    void alsoLooks();
    // Once every part is taken: one look a move, unknown for the others; empty without alsoLooks().
    const QList<FileLook>& looks() const { return m_looks; }
    // Once stamps() is taken: whether the stamps and looks tell every move the names cannot, each
    // such file with a stamp or a look no other of them shares. True where the names tell them all.
    bool tellEveryMove() const { return m_toldApart; }

private:
    bool looksTellApart() const;

    const MoveBatch& m_plan;
    QList<qsizetype> m_later;  // moves whose file an earlier move brings, in order
    QList<FileStamp> m_stamps;
    std::vector<bool> m_lookedAt;  // per move, whether its file's look is asked
    QList<FileLook> m_looks;
    QFuture<QList<FileStamp>> m_asking;  // the first moves' stamps, while the moves' text is made
    bool m_waiting = false;              // m_asking's result is not taken yet
    bool m_toldApart = true;
    qsizetype m_withPlan = 0;
};

// The stamps of the files of planned moves [begin, end) of a plan in which no move starts where
// an earlier one ends, asked in parts on the shared pool.
QList<FileStamp> stampsOf(const MoveBatch& plan, qsizetype begin, qsizetype end);
