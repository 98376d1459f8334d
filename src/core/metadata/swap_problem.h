#pragma once
// What stopped a file swap, for its caller to word: the swap is shared with the media module,
// which says nothing to the user itself.
#include <QString>

struct SwapProblem {
    enum class Kind {
        none,
        readOnly,     // the file is one this process may not write
        notRecorded,  // detail: why the temporary file's name could not be recorded
        failed,       // detail: the system's text for the step that failed
    };
    Kind kind = Kind::none;
    QString detail;
};
