#pragma once
// The media module, libbrindlecove_media.so: the readers, writers and previews that need FFmpeg,
// exiv2, qpdf, libheif, Poppler, Tesseract or Qt PDF. Those libraries bring in well over a hundred shared
// libraries that drawing the window has no use for, so the program loads the module the first
// time a file's media is read or written and reaches it through this one table.
//
// The module calls nothing in the program that loads it. It links its own copy of the pure texts
// and the file swap it shares with the core (brindlecove_media_shared in CMakeLists.txt), and
// takes whatever else a call needs as arguments: the swap to use. It words nothing for the user:
// a writer says what went wrong as a MediaProblem, which the core words in the user's language.
#include "metadata/media_problem.h"
#include "metadata/meta_fields.h"

#include <QList>
#include <QString>
#include <optional>

class FileSwap;
class QImage;
class QSize;

namespace MediaModule {

// Raised with every change to the table, so that a module left from another build is refused.
constexpr int version = 7;

struct Table {
    int version;
    void (*prepareExiv2)();
    void (*readImage)(const QString& path, MetaFields& fields);
    void (*readPdf)(const QString& path, MetaFields& fields);
    // The technical texts come in English, for the caller to word.
    MetaFields (*readVideo)(const QString& path);
    // The writers write the `changes` fields of `fields` and leave every other tag as it is. What
    // went wrong, the swap's refusals included, comes back as a problem for the caller to word.
    bool (*writeImage)(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem);
    bool (*writePdf)(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                     MediaProblem* problem);
    bool (*writeVideo)(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem);
    std::optional<QString> (*pdfText)(const QString& path);
    std::optional<QString> (*describeImage)(const QString& path);
    // The previews fill in the caller's image (a null one when there is nothing to draw): the
    // core, which passes them on, does not link Qt's GUI library.
    void (*firstVideoFrame)(const QString& path, const QSize& maxSize, QImage& image);
    void (*firstPdfPage)(const QString& path, const QSize& maxSize, QImage& image);
};

// The module's table, loaded by the first call from any thread; nullptr when the module can't be
// loaded (said once on the log). Only media_bridge.cpp calls through it; the rest of the program
// calls the bridge.
const Table* table();
// Why the module could not be loaded, as the dynamic loader said it (worded for the user as the
// problem moduleUnavailable).
QString loadError();

}  // namespace MediaModule

// The module's one exported entry.
extern "C" const MediaModule::Table* brindlecove_media_module();
