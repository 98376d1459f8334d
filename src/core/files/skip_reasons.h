#pragma once
// Why rows of a batch were not renamed, kept as what happened (the kind, the file, the error)
// rather than as a sentence: a status said again after a language switch says its reasons in the
// new language too.
#include "model/name_validation.h"
#include "platform/safe_move.h"

#include <QList>
#include <QString>

struct SkipReason {
    enum class Kind : quint8 {
        invalidName,  // `problem` says what is wrong with the new name
        wantedTwice,  // another row of the batch wants the same name
        taken,        // a file that stays holds the name
        moveFailed,   // the move was refused: `error`
        tooSlow,      // the find rule's regular expression ran out of time on the name
    };
    Kind kind = Kind::taken;
    QString name;  // the file's name when it was skipped
    NameProblem problem = NameProblem::empty;
    MoveError error;

    static SkipReason failed(const MoveError& error);
    bool operator==(const SkipReason&) const = default;
    // The reason alone, in the current interface language.
    QString text() const;
};

// A batch's skips in the order they happened.
using SkipReasons = QList<SkipReason>;

// What a status says after "skipped M: ", in the current interface language: the last reason when
// every skip is of one kind, else how many were skipped for each kind. Empty when every skipped
// row only wanted a name another row wanted too: the status then says "(conflicts)".
QString skipsSummary(const SkipReasons& skips);
// Every skipped file with its reason, one a line (the status line's tooltip).
QString skipsDetail(const SkipReasons& skips);
