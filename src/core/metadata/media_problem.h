#pragma once
// What went wrong in a media writer, as the module reports it: a kind and its detail, worded for
// the user by MediaProblems::worded (core side), so that the module builds no sentences of its own.
#include "metadata/meta_fields.h"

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
    };
    Kind kind = Kind::none;
    QString detail;
    EditedField field{};

    static MediaProblem said(const QString& text) { return {Kind::said, text}; }
    // Nothing to say: no problem, or a library that threw without a message.
    bool empty() const { return kind == Kind::none || (kind == Kind::said && detail.isEmpty()); }
};
