#pragma once
// Where each field of a still image lives, by exiv2's key and by exiftool's tag, for the writer of
// each: the two kinds of image follow the same places. A changed field is written in its first
// place that the kind of image can hold (a HEIC holds no IPTC, so its texts go to XMP), and in
// every other place where the file already holds it, so that no reader keeps the old value.
#include "metadata/media_texts.h"
#include "metadata/meta_fields.h"

#include <QStringList>

enum class TagFamily { exif, iptc, xmp };

// How a place holds its field's value.
enum class TagForm {
    text,          // one text
    langAlt,       // a text in several languages: the default one
    seq,           // an ordered list
    bag,           // a list
    exifDate,      // "yyyy:MM:dd HH:mm:ss"
    iptcDate,      // the day of the date
    iptcTime,      // the time of day, keeping the zone the file gave it
    xmpDate,       // XMP's date form
    gpsLatitude,   // degrees, minutes and seconds, with the reference beside it
    gpsLongitude,  //
    xmpLatitude,   // XMP's coordinate form, direction included
    xmpLongitude,  //
};

struct TagPlace {
    EditedField field;
    TagFamily family;
    TagForm form;
    const char* exiv2;
    const char* exiftool;
};

// A field's places in the order they are preferred.
inline constexpr TagPlace kImageTagPlaces[] = {
    {EditedField::caption, TagFamily::iptc, TagForm::text, "Iptc.Application2.Caption", "IPTC:Caption-Abstract"},
    {EditedField::caption, TagFamily::xmp, TagForm::langAlt, "Xmp.dc.description", "XMP-dc:Description"},
    {EditedField::caption, TagFamily::exif, TagForm::text, "Exif.Image.ImageDescription", "IFD0:ImageDescription"},
    {EditedField::byline, TagFamily::iptc, TagForm::seq, "Iptc.Application2.Byline", "IPTC:By-line"},
    {EditedField::byline, TagFamily::xmp, TagForm::seq, "Xmp.dc.creator", "XMP-dc:Creator"},
    {EditedField::byline, TagFamily::exif, TagForm::text, "Exif.Image.Artist", "IFD0:Artist"},
    {EditedField::copyright, TagFamily::iptc, TagForm::text, "Iptc.Application2.Copyright", "IPTC:CopyrightNotice"},
    {EditedField::copyright, TagFamily::xmp, TagForm::langAlt, "Xmp.dc.rights", "XMP-dc:Rights"},
    {EditedField::copyright, TagFamily::exif, TagForm::text, "Exif.Image.Copyright", "IFD0:Copyright"},
    {EditedField::keywords, TagFamily::iptc, TagForm::bag, "Iptc.Application2.Keywords", "IPTC:Keywords"},
    {EditedField::keywords, TagFamily::xmp, TagForm::bag, "Xmp.dc.subject", "XMP-dc:Subject"},
    {EditedField::city, TagFamily::iptc, TagForm::text, "Iptc.Application2.City", "IPTC:City"},
    {EditedField::city, TagFamily::xmp, TagForm::text, "Xmp.photoshop.City", "XMP-photoshop:City"},
    {EditedField::country, TagFamily::iptc, TagForm::text, "Iptc.Application2.CountryName",
     "IPTC:Country-PrimaryLocationName"},
    {EditedField::country, TagFamily::xmp, TagForm::text, "Xmp.photoshop.Country", "XMP-photoshop:Country"},
    {EditedField::date, TagFamily::exif, TagForm::exifDate, "Exif.Photo.DateTimeOriginal", "ExifIFD:DateTimeOriginal"},
    {EditedField::date, TagFamily::xmp, TagForm::xmpDate, "Xmp.exif.DateTimeOriginal", "XMP-exif:DateTimeOriginal"},
    {EditedField::date, TagFamily::xmp, TagForm::xmpDate, "Xmp.photoshop.DateCreated", "XMP-photoshop:DateCreated"},
    {EditedField::date, TagFamily::iptc, TagForm::iptcDate, "Iptc.Application2.DateCreated", "IPTC:DateCreated"},
    {EditedField::date, TagFamily::iptc, TagForm::iptcTime, "Iptc.Application2.TimeCreated", "IPTC:TimeCreated"},
    {EditedField::gps, TagFamily::exif, TagForm::gpsLatitude, "Exif.GPSInfo.GPSLatitude", "GPS:GPSLatitude"},
    {EditedField::gps, TagFamily::exif, TagForm::gpsLongitude, "Exif.GPSInfo.GPSLongitude", "GPS:GPSLongitude"},
    {EditedField::gps, TagFamily::xmp, TagForm::xmpLatitude, "Xmp.exif.GPSLatitude", "XMP-exif:GPSLatitude"},
    {EditedField::gps, TagFamily::xmp, TagForm::xmpLongitude, "Xmp.exif.GPSLongitude", "XMP-exif:GPSLongitude"},
};

// Whether the place is its field's home in an image that holds `families`: the first family of
// the field's places that the image can hold. A home is written whether the file holds it or not.
template <typename HasFamily> bool isHome(const TagPlace& place, HasFamily hasFamily)
{
    for (const TagPlace& p : kImageTagPlaces)
        if (p.field == place.field && hasFamily(p.family))
            return p.family == place.family;
    return false;
}

// Whether the place holds a text (one, a list, or one in several languages).
inline bool isTextPlace(const TagPlace& p)
{
    return p.form == TagForm::text || p.form == TagForm::langAlt || p.form == TagForm::seq || p.form == TagForm::bag;
}

// The record's text a text field's places hold; nothing for a field that is no text.
inline QString* imageTextOf(MetaFields& f, EditedField field)
{
    switch (field) {
    case EditedField::keywords: return &f.keywords;
    case EditedField::caption: return &f.caption;
    case EditedField::byline: return &f.byline;
    case EditedField::copyright: return &f.copyright;
    case EditedField::city: return &f.city;
    case EditedField::country: return &f.country;
    default: return nullptr;
    }
}

// The texts a text field's places take: the keywords are the one text typed as a list; every
// other text is one value, as typed.
inline QStringList imageTexts(const MetaFields& f, EditedField field)
{
    switch (field) {
    case EditedField::keywords: return MetadataWriter::keywordList(f.keywords);
    case EditedField::caption: return {f.caption};
    case EditedField::byline: return {f.byline};
    case EditedField::copyright: return {f.copyright};
    case EditedField::city: return {f.city};
    case EditedField::country: return {f.country};
    default: return {};
    }
}
