#pragma once
// The texts the media readers and writers make and parse: pure, safe from any thread, and built
// into the library that the media module links as well as the core (see CMakeLists.txt).
#include "metadata/meta_fields.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace MetadataWriter {

// The keywords text as a list: split at commas, blanks and tabs trimmed, empty pieces dropped.
QStringList keywordList(const QString& keywords);

struct GpsPoint {
    double latitude = 0;
    double longitude = 0;
};
// "latitude, longitude" in signed decimal degrees; nothing unless both are finite and in range.
std::optional<GpsPoint> parseGps(const QString& gps);

// Whether a still image takes the record's value of the field: a date that has a date and a time
// of day (also one the local zone skips), a position that parses, any text.
bool carriedInImage(const MetaFields& f, EditedField field);

}  // namespace MetadataWriter

namespace ImagePdfReader {

// Texts as one: each trimmed of white space and line breaks, empty ones dropped, joined by ", ".
QString joinedTexts(const QStringList& texts);
// The "Shutter" text of an exposure time in seconds; empty when there is none to show.
QString shutterText(double seconds);

}  // namespace ImagePdfReader

// EXIF date texts ("yyyy:MM:dd HH:mm:ss"), read by the image reader as a date without a zone (local
// time), also one the local zone skips.
std::optional<QDateTime> exifDateFromText(const QString& text);
// The date and time of day `date` holds, as the image writers write them: never moved through a
// time zone, so that a time the local zone skips is written as it was typed. Empty when the
// date or the time is not one.
QString exifDateText(const QDateTime& date);
// The same in XMP's form ("yyyy-MM-ddTHH:mm:ss", milliseconds where there are any), with the
// offset where `date` has one of its own rather than the local zone's.
QString xmpDateText(const QDateTime& date);
