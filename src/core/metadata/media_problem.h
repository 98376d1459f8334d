#pragma once
// What went wrong in a media writer, as the module reports it: a kind and its detail, worded for
// the user by MediaProblems::worded (core side), so that the module builds no sentences of its own.
#include "metadata/meta_fields.h"
#include "metadata/swap_problem.h"

#include <QString>

struct MediaProblem {
    enum class Kind {
        none,
        said,  // detail is the whole text, as a library or the file swap gave it
        unreadable,
        heifOnlyUnderOwnExtension,
        notKept,  // detail: the tag the file lost
        imageNotRebuilt,
        exiftoolMissing,
        exiftoolUnfinished,
        exiftoolFailed,
        pdfDamaged,
        pdfPassword,
        pdfNotReadBack,
        readsOtherwise,  // detail: what `field` would read after the save
        documentNotRebuilt,
        notWritableMovie,
        keyTableOverfull,
        textTooLongForMovie,
        rewrittenMovieUnopenable,
        heldWhereUnclearable,  // detail: the tag
        movieBoxPastEnd,
        movieIndexPastEnd,
        noMovieBox,
        twoMovieBoxes,
        unmovableOffsets,
        fragmentedTagsFixed,
        offsetsTooLarge,
        newFileUnwritten,
        moduleUnavailable,  // detail: why the module could not be loaded
        readOnly,
        temporaryNotRecorded,  // detail: the system's text for why
    };
    Kind kind = Kind::none;
    QString detail;
    EditedField field{};

    static MediaProblem said(const QString& text) { return {Kind::said, text}; }
    // A failed step of the swap says the system's own text, as it reads.
    static MediaProblem ofSwap(const SwapProblem& p)
    {
        switch (p.kind) {
        case SwapProblem::Kind::none: return {};
        case SwapProblem::Kind::readOnly: return {Kind::readOnly, {}};
        case SwapProblem::Kind::notRecorded: return {Kind::temporaryNotRecorded, p.detail};
        case SwapProblem::Kind::failed: return said(p.detail);
        }
        return said(p.detail);
    }
    // Nothing to say: no problem, or a library that threw without a message.
    bool empty() const { return kind == Kind::none || (kind == Kind::said && detail.isEmpty()); }
};
