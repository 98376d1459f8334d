#pragma once
// The module's side of the table in media_module.h.
#include "metadata/media_problem.h"
#include "metadata/media_texts.h"
#include "metadata/meta_fields.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class FileSwap;
class QPDF;
struct MovieTagBoxes;

namespace Media {

void prepareExiv2();
void readImage(const QString& path, MetaFields& fields);
void readPdf(const QString& path, MetaFields& fields);
// The texts of an opened document as readPdf shows them (throws where qpdf does).
void readPdfDocument(QPDF& pdf, MetaFields& fields);
// The technical texts in English; the caller words them in the user's language.
MetaFields readVideo(const QString& path);
// The same, or nothing when libavformat can't open the movie.
std::optional<MetaFields> readOpenedVideo(const QString& path);
// The same of a movie whose key tables are known to fit and whose tag boxes (`boxes`) are read.
std::optional<MetaFields> readOpenedVideo(const QString& path, const MovieTagBoxes& boxes);
bool writeImage(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                MediaProblem* problem);
bool writePdf(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
              MediaProblem* problem);
bool writeVideo(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                MediaProblem* problem);
std::optional<QString> pdfText(const QString& path);
std::optional<QString> describeImage(const QString& path);
QImage firstVideoFrame(const QString& path, const QSize& maxSize);
// The first page of a PDF document drawn to fit maxSize; a null image when it can't be drawn.
QImage firstPdfPage(const QString& path, const QSize& maxSize);

}  // namespace Media
