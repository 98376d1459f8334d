#pragma once
// What a HEIC or HEIF image holds as EXIF and XMP, for its reader and its writer alike.
#include <QString>
#include <exiv2/exiv2.hpp>

struct HeifMetadata {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    qint64 width = 0;  // the picture as shown (cropped and rotated); 0 when unknown
    qint64 height = 0;
};

// exiv2's reading, completed from libheif's items where exiv2 found none. Never throws.
HeifMetadata readHeifMetadata(const QString& path);
