#pragma once
// The readers, writers and previews that run in the media module (src/media/media_module.h), as
// the rest of the program calls them. Without the module a read gives what an unreadable file
// gives and a write fails with the reason. Safe from any thread.
#include "metadata/meta_fields.h"

#include <QList>
#include <QString>
#include <optional>

class FileSwap;
class QImage;
class QSize;

// exiv2 keeps process-wide state (the XMP toolkit, its log level) that must be set up once
// before the first image is opened from any thread.
void prepareExiv2();

namespace ImagePdfReader {

// Still images (exiv2; HEIC/HEIF through libheif where exiv2 finds no Exif block): fills the date,
// IPTC texts, GPS, camera texts, pixel size and info line of an image record. Never fails: what
// can't be read stays empty.
void readImage(const QString& path, MetaFields& fields);
// PDF documents (qpdf): fills title, author, subject and keywords from the document information.
void readPdf(const QString& path, MetaFields& fields);

}  // namespace ImagePdfReader

// Descriptive metadata and technical facts of a movie or camera file (mp4, mov, m4v, mts, m2ts,
// m2t, ts, avi) read with FFmpeg, and the file facts. Never fails: an unreadable file gives
// "0.0s" as its info and the file facts. `zh` picks the language of the texts, read once by the
// caller for the whole read.
MetaFields readVideo(const QString& path, bool zh);

// The writers behind MetadataWriter. Each writes the fields named in `changes`, with their values
// from `fields`, into every place of the file that holds them, and leaves every other tag as it
// is; it builds the new file apart and gives it to `swap`. False with *reason (current language)
// when the file could not be rewritten, and it is then untouched.
// Images (exiv2): EXIF, IPTC and the XMP the file already has; the pixels, further pages of a
// TIFF and other tags as they were.
bool writeImageMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path,
                        FileSwap& swap, QString* reason);
// PDF documents (qpdf, which must never write onto its input): the document information's Title,
// Author, Subject and Keywords and their XMP; encryption, streams and every other object as they
// were.
bool writePdfMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                      QString* reason);
// Movies: rewritten box by box (the tag boxes changed, every other box copied as it is) into a
// hidden ".rnvid_" file beside the movie, which is gone again when the write fails. A movie whose
// boxes or index point past its end is refused as damaged.
bool writeVideoMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path,
                        FileSwap& swap, QString* reason);

namespace MediaContent {

// The text of a PDF document's first pages (Poppler), or nothing when it has none.
std::optional<QString> pdfText(const QString& path);
// The text recognised in an image (Tesseract), or nothing.
std::optional<QString> describeImage(const QString& path);

}  // namespace MediaContent

// Pictures for the preview window, scaled to fit maxSize (keeping the aspect). `image` is set to
// the picture, or to a null image when the file has none that can be drawn; without the module
// it is left as it was. (An out-parameter, because the core does not link Qt's GUI library.)
namespace MediaPreview {

// The first decodable frame of the file's best video stream.
void firstVideoFrame(const QString& path, const QSize& maxSize, QImage& image);
// The first page of a PDF document, on a transparent background.
void firstPdfPage(const QString& path, const QSize& maxSize, QImage& image);

}  // namespace MediaPreview
