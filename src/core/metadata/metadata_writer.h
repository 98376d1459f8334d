#pragma once
// Writing a record's editable fields back into the file it describes. Every writer rewrites the
// file through FileSwap: when it returns false the file is exactly as it was and *status holds a
// one-line message in the current language for the user.
#include "metadata/media_texts.h"
#include "metadata/meta_fields.h"

#include <QList>

class FileSwap;

namespace MetadataWriter {

// Images: EXIF capture date, IPTC caption, by-line, copyright, keywords, city, country, and GPS.
// PDF documents: title, author, subject and keywords of the document information.
// Every field the kind takes is written from `fields` (an absent date and a text that is no
// position excepted).
bool writeImageOrPDF(const MetaFields& fields, const QString& path, QString* status = nullptr,
                     FileSwap* swap = nullptr);
// mov, mp4 and m4v movies: title, author, description, copyright and date, by a box-by-box
// rewrite into a hidden file beside the movie that is then swapped in. Every box but the
// changed tag boxes (tracks, chapters, XMP, the timecode track) is copied byte for byte; a
// damaged movie is refused. Blocks until done.
bool writeVideo(const MetaFields& fields, const QString& path, QString* status = nullptr, FileSwap* swap = nullptr);
// Only the `changes` fields, with their values from `fields`, by the writer of the file's kind.
// Each is set in every place the file holds it (IPTC, XMP and EXIF; the document information and
// its XMP); every other tag stays as the file holds it.
bool writeFields(const QList<EditedField>& changes, const MetaFields& fields, const QString& path,
                 QString* status = nullptr, FileSwap* swap = nullptr);

// Which field the writers put into which kind of file: the one rule behind what a save writes,
// what counts as unsaved and what a screen promises to write. Logging and custom values, the
// clip name and the technical texts live in the drafts, the bin and the exports only.
bool writesField(MetaKind kind, EditedField field);
// The fields the writer of `kind` writes, in EditedField order.
QList<EditedField> writtenFields(MetaKind kind);
// The fields a write of `edited` into a file of `kind` changes from `baseline`: written fields
// that differ, a date only when `edited` has one and a position only when it is one (the writers
// leave the file's own in place of an absent date or a text that is no position).
QList<EditedField> writtenChanges(MetaKind kind, const MetaFields& baseline, const MetaFields& edited);
bool hasWrittenChange(MetaKind kind, const MetaFields& baseline, const MetaFields& edited);

struct WriteOutcome {
    enum class Result { written, nothingToWrite, failed };
    Result result = Result::nothingToWrite;
    QString status;      // when failed: the writer's message, naming the file and the reason
    MetaFields written;  // when written: what the file holds now, as read before and changed, with
                         // the size and dates the write left
};
// Writes the changed fields into the file onto what it holds at this moment, and nothing else:
// the writer of its kind sets the tags of those fields and leaves every other tag as it is. The
// file is read on the calling thread for `written` alone. A file with nothing to write is
// neither read nor rewritten.
WriteOutcome writeChanges(const QString& path, const MetaFields& baseline, const MetaFields& edited,
                          FileSwap* swap = nullptr);
// The same with the changes named and their values taken from `values` (a bin row compares
// what was typed and writes its formulas expanded).
WriteOutcome writeChanges(const QString& path, const QList<EditedField>& changes, const MetaFields& values,
                          FileSwap* swap = nullptr);

}  // namespace MetadataWriter
