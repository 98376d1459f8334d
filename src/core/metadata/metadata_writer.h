#pragma once
// Writing a record's editable fields back into the file it describes. Every writer rewrites the
// file through FileSwap: when it returns false the file is exactly as it was and *status holds a
// one-line message in the current language for the user.
#include "metadata/media_texts.h"
#include "metadata/meta_fields.h"

class FileSwap;

namespace MetadataWriter {

// Images: EXIF capture date, IPTC caption, by-line, copyright, keywords, city, country, and GPS.
// PDF documents: title, author, subject and keywords of the document information.
bool writeImageOrPDF(const MetaFields& fields, const QString& path, QString* status = nullptr,
                     FileSwap* swap = nullptr);
// mov, mp4 and m4v movies: title, author, description, copyright and date, by a stream-copy
// remux into a hidden file beside the movie that is then swapped in. Other metadata, every
// audio and video packet and the timecode track are kept. Blocks until done.
bool writeVideo(const MetaFields& fields, const QString& path, QString* status = nullptr, FileSwap* swap = nullptr);

// True when the records differ in a field that the writer for `kind` puts into a file. Logging
// and custom values, the clip name and the technical texts live in the drafts, the bin and the
// exports only: a change of them alone is nothing to write.
bool writtenFieldsDiffer(MetaKind kind, const MetaFields& a, const MetaFields& b);

}  // namespace MetadataWriter
