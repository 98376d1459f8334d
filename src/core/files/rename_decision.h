#pragma once
// Which rows of a batch will be renamed and why the others won't. The preview shows this
// decision and Apply carries it out, so the two never disagree about a row.
//
// The stricter reading is kept throughout: new names that differ only in letter case collide
// (files are copied to cards and shares that fold case), and a target is taken unless a listed
// file that really moves away leaves exactly that path (same letters, same case).
#include "files/folder_listings.h"
#include "files/skip_reasons.h"
#include "model/move.h"
#include "model/name_validation.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct RenameCandidate {
    QString from;      // the listed file's path
    QString name;      // its current name
    QString proposed;  // the new full name
};

enum class RenameVerdict {
    unchanged,  // the proposed name is the current one
    rename,
    invalid,     // the name itself can't be used (the reason says why)
    duplicate,   // another row of the batch would get the same name, letter case aside
    heldInList,  // a listed file that keeps its name already has it, letter case aside
    taken,       // something on the disk that stays holds the target
};

struct RenameDecision {
    QList<RenameVerdict> verdicts;          // one per candidate, in the candidates' order
    QList<QString> targets;                 // the target path of each row to rename
    QHash<qsizetype, NameProblem> reasons;  // what is wrong with each invalid row's name, by row
    int willRename = 0;
    // Why a row whose file is named `name` is skipped; nothing for a row renamed or unchanged.
    std::optional<SkipReason> skipReason(qsizetype row, const QString& name) const;
    // The reason the preview shows for a row, in the current interface language.
    QString reasonText(qsizetype row) const;
};

// Asked once per folder for the targets the list alone cannot settle: true for each move whose
// target is held by something other than the moving file itself.
using TakenTargets = std::function<QList<bool>(const QString& folder, const QList<Move>& moves)>;

RenameDecision decideRenames(const QList<RenameCandidate>& candidates, const TakenTargets& taken);

// A candidate whose texts are kept elsewhere (a batch's list and plan): a large batch is decided
// without a copy of each.
struct CandidateRef {
    const QString& from;
    const QString& name;
    const QString& proposed;
};
// The decision on such rows leaves `targets` empty: targetPath() gives a row's.
RenameDecision decideRenames(const std::vector<CandidateRef>& candidates, const TakenTargets& taken);

// decideRenames() asking the real disk, as targetsTakenOnDisk() answers, without a list of
// moves built for each folder.
RenameDecision decideRenamesOnDisk(const std::vector<CandidateRef>& candidates, FolderReadAhead* ahead = nullptr);

// The path a row's file is renamed to: its folder, as the list spells it, joined with the new
// (valid) name.
QString targetPath(const QString& from, const QString& name);

// The same decision for the preview, without the target paths (`targets` stays empty): the
// disk is asked through the listings kept in `listings`, or as targetsTakenOnDisk() does when
// there are none.
RenameDecision previewDecision(const QList<RenameCandidate>& candidates, FolderListings* listings);
