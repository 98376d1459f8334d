/*
 * Classifies a path by its extension and compares, copies and overlays MetaFields records.
 * `textOf` maps each EditedField except date to its QString member. That lets `fieldDiffers` and
 * `copyField` handle the date on its own and reach every text field through one pointer-to-member.
 * `operator==` reuses `fieldDiffers` for the date, so two dates are compared by `sameDate` rather
 * than by QDateTime equality.
 */
#include "meta_fields.h"

#include "model/file_item.h"
#include "platform/date_text.h"

MetaKind metaKindForPath(const QString& path)
{
    // Blanks after the extension are no part of it: "PAD_R.mov " is a movie.
    QString ext = PathText::extension(PathText::lastComponent(path)).toLower();
    // The trailing blanks are dropped only after the extension is cut and lower-cased, so
    // "clip.MOV " becomes "mov".
    while (ext.endsWith(u' '))
        ext.chop(1);
    // The lists hold lower-case names only, which is why `ext` was lower-cased above; "JPG"
    // matches "jpg".
    static const QStringList image{"jpg", "jpeg", "tiff", "tif", "png", "heic", "heif"};
    static const QStringList video{"mp4", "mov", "m4v", "mxf", "mts", "m2ts", "m2t", "ts", "avi"};
    if (image.contains(ext))
        return MetaKind::image;
    if (ext == QLatin1String("pdf"))
        return MetaKind::pdf;
    if (video.contains(ext))
        return MetaKind::video;
    return MetaKind::unsupported;
}

namespace {

// Gives nullptr for date. Every caller must therefore handle date before dereferencing the result,
// as `fieldDiffers` and `copyField` both do.
QString MetaFields::*textOf(EditedField field)
{
    switch (field) {
    case EditedField::date: break;
    case EditedField::caption: return &MetaFields::caption;
    case EditedField::byline: return &MetaFields::byline;
    case EditedField::copyright: return &MetaFields::copyright;
    case EditedField::keywords: return &MetaFields::keywords;
    case EditedField::title: return &MetaFields::title;
    case EditedField::author: return &MetaFields::author;
    case EditedField::subject: return &MetaFields::subject;
    case EditedField::city: return &MetaFields::city;
    case EditedField::country: return &MetaFields::country;
    case EditedField::gps: return &MetaFields::gps;
    case EditedField::desc: return &MetaFields::desc;
    case EditedField::clipName: return &MetaFields::clipName;
    }
    return nullptr;
}

}  // namespace

bool fieldDiffers(const MetaFields& a, const MetaFields& b, EditedField field)
{
    if (field == EditedField::date)
        return a.date.has_value() != b.date.has_value() || (a.date && !sameDate(*a.date, *b.date));
    QString MetaFields::*text = textOf(field);
    return a.*text != b.*text;
}

bool MetaFields::operator==(const MetaFields& o) const
{
    // textVersions is left out on purpose (see the header). The doubles durSec and fps are
    // compared exactly.
    return kind == o.kind && !fieldDiffers(*this, o, EditedField::date) && caption == o.caption && byline == o.byline
        && copyright == o.copyright && keywords == o.keywords && title == o.title && author == o.author
        && subject == o.subject && city == o.city && country == o.country && gps == o.gps && album == o.album
        && genre == o.genre && desc == o.desc && clipName == o.clipName && info == o.info && durSec == o.durSec
        && vidW == o.vidW && vidH == o.vidH && fps == o.fps && custom == o.custom;
}

void copyField(MetaFields& to, const MetaFields& from, EditedField field)
{
    if (field == EditedField::date)
        to.date = from.date;
    else
        to.*textOf(field) = from.*textOf(field);
}

MetaFields overlaidBy(MetaFields read, const MetaFields& cells)
{
    // Also covers album, genre and info, which are not EditedFields. An empty cell never clears
    // what was read: an empty cells.title keeps the file's title.
    for (QString MetaFields::*text :
         {&MetaFields::caption, &MetaFields::byline, &MetaFields::copyright, &MetaFields::keywords, &MetaFields::title,
          &MetaFields::author, &MetaFields::subject, &MetaFields::city, &MetaFields::country, &MetaFields::gps,
          &MetaFields::album, &MetaFields::genre, &MetaFields::desc, &MetaFields::clipName, &MetaFields::info})
        if (!(cells.*text).isEmpty())
            read.*text = cells.*text;
    if (cells.date)
        read.date = cells.date;
    // Zero means "not set" here, so a cell holding 0 can never replace a number read from the
    // file.
    for (double MetaFields::*number : {&MetaFields::durSec, &MetaFields::fps})
        if (cells.*number != 0)
            read.*number = cells.*number;
    for (qint64 MetaFields::*number : {&MetaFields::vidW, &MetaFields::vidH})
        if (cells.*number != 0)
            read.*number = cells.*number;
    // A custom key that the file has but `cells` lacks, or holds empty, keeps the file's text.
    for (auto it = cells.custom.constBegin(); it != cells.custom.constEnd(); ++it)
        if (!it.value().isEmpty())
            read.custom.insert(it.key(), it.value());
    return read;
}
