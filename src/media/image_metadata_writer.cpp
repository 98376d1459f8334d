#include "heif_metadata_writer.h"
#include "media_functions.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>

namespace {

// IPTC's marker for UTF-8 text (ESC % G): without it other readers take the bytes as Latin-1.
const char kUtf8Marker[] = "\x1b%G";

bool hasUtf8Marker(const Exiv2::IptcData& iptc)
{
    const auto it = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
    return it != iptc.end() && it->toString() == kUtf8Marker;
}

// Texts of an unmarked block were Latin-1 to every reader; once the block says UTF-8 they must
// be UTF-8 too, or accented names turn into garbage.
void recodeLatin1Texts(Exiv2::IptcData& iptc)
{
    for (Exiv2::Iptcdatum& d : iptc) {
        if (d.typeId() != Exiv2::string)
            continue;
        const std::string raw = d.toString();
        const QByteArray bytes = QByteArray::fromStdString(raw);
        if (!bytes.isValidUtf8())
            d.setValue(QString::fromLatin1(bytes).toStdString());
    }
}

using F = EditedField;

// Where each text field lives in an image: one IPTC dataset (repeated for a list) and one XMP
// property. A changed field is set in both; an unchanged one is left as the file holds it.
struct Place {
    EditedField field;
    const char* iptc;
    const char* xmp;
    Exiv2::TypeId xmpType;
};
constexpr Place kPlaces[] = {
    {F::caption, "Iptc.Application2.Caption", "Xmp.dc.description", Exiv2::langAlt},
    {F::byline, "Iptc.Application2.Byline", "Xmp.dc.creator", Exiv2::xmpSeq},
    {F::copyright, "Iptc.Application2.Copyright", "Xmp.dc.rights", Exiv2::langAlt},
    {F::keywords, "Iptc.Application2.Keywords", "Xmp.dc.subject", Exiv2::xmpBag},
    {F::city, "Iptc.Application2.City", "Xmp.photoshop.City", Exiv2::xmpText},
    {F::country, "Iptc.Application2.CountryName", "Xmp.photoshop.Country", Exiv2::xmpText},
};

// The keywords are the one text typed as a list; every other text is one value, as typed.
QStringList valuesOf(const MetaFields& f, EditedField field)
{
    switch (field) {
    case F::keywords: return MetadataWriter::keywordList(f.keywords);
    case F::caption: return {f.caption};
    case F::byline: return {f.byline};
    case F::copyright: return {f.copyright};
    case F::city: return {f.city};
    case F::country: return {f.country};
    default: return {};
    }
}

void setIptc(Exiv2::IptcData& iptc, const char* key, const QStringList& values)
{
    const Exiv2::IptcKey k(key);
    for (auto it = iptc.findKey(k); it != iptc.end(); it = iptc.findKey(k))
        iptc.erase(it);
    for (const QString& v : values) {
        if (v.isEmpty())
            continue;
        Exiv2::Iptcdatum d(k);
        d.setValue(v.toStdString());
        iptc.add(d);
    }
}

bool isAscii(const QStringList& texts)
{
    return std::all_of(texts.cbegin(), texts.cend(), [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x80; });
    });
}

void writeIptc(const MetaFields& f, const QList<EditedField>& changes, Exiv2::IptcData& iptc)
{
    bool any = false;
    bool ascii = true;
    for (const Place& p : kPlaces)
        if (changes.contains(p.field)) {
            any = true;
            ascii = ascii && isAscii(valuesOf(f, p.field));
        }
    if (!any)
        return;
    // New texts in plain ASCII read the same in any character set: the block stays as it is
    // marked. Others need the UTF-8 marker, and the texts already there then become UTF-8.
    if (!ascii && !hasUtf8Marker(iptc)) {
        recodeLatin1Texts(iptc);
        iptc["Iptc.Envelope.CharacterSet"] = std::string(kUtf8Marker);
    }
    for (const Place& p : kPlaces)
        if (changes.contains(p.field))
            setIptc(iptc, p.iptc, valuesOf(f, p.field));
    // A block holding nothing but the marker would add an empty IPTC segment to the file.
    if (iptc.count() == 1 && hasUtf8Marker(iptc))
        iptc.clear();
}

// The default-language text of a text in several languages; the other languages stay, and the
// property goes when no language is left.
void setDefaultLanguage(Exiv2::XmpData& xmp, Exiv2::XmpData::iterator it, const QString& text)
{
    Exiv2::LangAltValue value;
    if (it->typeId() == Exiv2::langAlt)
        value.value_ = static_cast<const Exiv2::LangAltValue&>(it->value()).value_;
    value.value_.erase("x-default");
    if (!text.isEmpty())
        value.value_["x-default"] = text.toStdString();
    if (value.value_.empty())
        xmp.erase(it);
    else
        it->setValue(&value);
}

void setXmp(Exiv2::XmpData& xmp, Exiv2::XmpData::iterator it, Exiv2::TypeId type, const QStringList& values)
{
    if (type == Exiv2::langAlt) {
        setDefaultLanguage(xmp, it, values.value(0));
        return;
    }
    const Exiv2::XmpKey key(it->key());
    xmp.erase(it);
    if (values.isEmpty() || (values.size() == 1 && values[0].isEmpty()))
        return;
    if (type == Exiv2::xmpText) {
        // Set, not read: a text read would take a leading "type=" as the kind of property.
        Exiv2::XmpTextValue v;
        v.value_ = values.join(QStringLiteral(", ")).toStdString();
        xmp.add(key, &v);
        return;
    }
    Exiv2::XmpArrayValue v(type);
    for (const QString& text : values)
        v.read(text.toStdString());
    xmp.add(key, &v);
}

// XMP's form of a coordinate: whole degrees, minutes to the millionth, and the direction.
QString xmpCoordinate(double degrees, char positive, char negative)
{
    const qint64 perDegree = qint64(60) * 1000000;
    const qint64 microMinutes = std::llround(std::fabs(degrees) * double(perDegree));
    return QString::asprintf("%lld,%02lld.%06lld%c", microMinutes / perDegree, (microMinutes % perDegree) / 1000000,
                             microMinutes % 1000000, degrees >= 0 ? positive : negative);
}

// The capture date and the position, in the XMP properties the file holds them in.
bool followDateAndPlace(const MetaFields& f, const QList<EditedField>& changes, Exiv2::XmpData& xmp)
{
    QList<std::pair<const char*, QString>> texts;
    if (const QString text = f.date ? xmpDateText(*f.date) : QString(); changes.contains(F::date) && !text.isEmpty())
        texts = {{"Xmp.exif.DateTimeOriginal", text}, {"Xmp.photoshop.DateCreated", text}};
    if (const auto point = MetadataWriter::parseGps(f.gps); changes.contains(F::gps) && point)
        texts << std::pair{"Xmp.exif.GPSLatitude", xmpCoordinate(point->latitude, 'N', 'S')}
              << std::pair{"Xmp.exif.GPSLongitude", xmpCoordinate(point->longitude, 'E', 'W')};
    bool changed = false;
    for (const auto& [key, text] : texts) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end()) {
            setXmp(xmp, it, Exiv2::xmpText, {text});
            changed = true;
        }
    }
    return changed;
}

// Where the file already carries a changed field as XMP, that is changed too: most photo tools
// show XMP before IPTC, and would keep showing the old texts. No XMP is added. True when any
// property changed.
bool followInXmp(const MetaFields& f, const QList<EditedField>& changes, Exiv2::XmpData& xmp)
{
    bool changed = false;
    for (const Place& p : kPlaces) {
        const auto it = xmp.findKey(Exiv2::XmpKey(p.xmp));
        if (changes.contains(p.field) && it != xmp.end()) {
            setXmp(xmp, it, p.xmpType, valuesOf(f, p.field));
            changed = true;
        }
    }
    return followDateAndPlace(f, changes, xmp) || changed;
}

// The IPTC creation date and time, where the file has them, follow the capture date. The time
// keeps the zone it was given, unless the date typed has a zone of its own.
void followInIptcDates(const QDateTime& date, Exiv2::IptcData& iptc)
{
    const auto day = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.DateCreated"));
    if (day != iptc.end()) {
        Exiv2::DateValue value;
        Exiv2::DateValue::Date d;
        d.year = date.date().year();
        d.month = date.date().month();
        d.day = date.date().day();
        value.setDate(d);
        day->setValue(&value);
    }
    const auto time = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.TimeCreated"));
    if (time == iptc.end())
        return;
    Exiv2::TimeValue value;
    Exiv2::TimeValue::Time t;
    if (const auto* old = dynamic_cast<const Exiv2::TimeValue*>(&time->value()))
        t = old->getTime();
    t.hour = date.time().hour();
    t.minute = date.time().minute();
    t.second = date.time().second();
    if (date.timeSpec() != Qt::LocalTime && date.isValid()) {
        t.tzHour = date.offsetFromUtc() / 3600;
        t.tzMinute = date.offsetFromUtc() % 3600 / 60;
    }
    value.setTime(t);
    time->setValue(&value);
}

// Degrees, minutes and seconds to the millionth of a second, so that reading back to six
// decimals of a degree gives the same text.
std::string dmsRationals(double degrees)
{
    const qint64 microSeconds = std::llround(std::fabs(degrees) * 3600e6);
    const qint64 perDegree = qint64(3600) * 1000000;
    const qint64 perMinute = qint64(60) * 1000000;
    const qint64 d = microSeconds / perDegree;
    const qint64 m = (microSeconds % perDegree) / perMinute;
    const qint64 s = microSeconds % perMinute;
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/1000000";
}

void writeGps(const MetaFields& f, Exiv2::ExifData& exif)
{
    const auto point = MetadataWriter::parseGps(f.gps);
    if (!point)
        return;
    if (exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID")) == exif.end()) {
        Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::unsignedByte);
        version->read("2 2 0 0");
        exif["Exif.GPSInfo.GPSVersionID"] = *version;
    }
    Exiv2::URationalValue lat;
    lat.read(dmsRationals(point->latitude));
    Exiv2::URationalValue lon;
    lon.read(dmsRationals(point->longitude));
    exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(point->latitude >= 0 ? "N" : "S");
    exif["Exif.GPSInfo.GPSLatitude"] = lat;
    exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(point->longitude >= 0 ? "E" : "W");
    exif["Exif.GPSInfo.GPSLongitude"] = lon;
}

void writeExif(const MetaFields& f, const QList<EditedField>& changes, Exiv2::ExifData& exif)
{
    if (changes.contains(F::date) && f.date && !exifDateText(*f.date).isEmpty()) {
        // An EXIF block made here for the date says which EXIF it is, as readers expect.
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion")) == exif.end()) {
            Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::undefined);
            version->read("48 50 51 50");
            exif["Exif.Photo.ExifVersion"] = *version;
        }
        exif["Exif.Photo.DateTimeOriginal"] = exifDateText(*f.date).toStdString();
    }
    if (changes.contains(F::gps))
        writeGps(f, exif);
}

bool isHeif(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("heic") || ext == QLatin1String("heif");
}

// The whole new file, built in memory; empty with *reason set when exiv2 refuses the file.
QByteArray rebuilt(const MetaFields& f, const QList<EditedField>& changes, const QByteArray& original, bool zh,
                   QString* reason)
{
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(original.constData()),
                                               long(original.size()));
        // exiv2 reads these but cannot write them; the file is left as it is.
        if (image->imageType() == Exiv2::ImageType::bmff) {
            *reason = L(zh, "HEIC and HEIF images are written only under their own extension",
                        "HEIC 和 HEIF 图像只在其自身扩展名下写入");
            return {};
        }
        image->readMetadata();
        writeExif(f, changes, image->exifData());
        writeIptc(f, changes, image->iptcData());
        if (changes.contains(F::date) && f.date && !exifDateText(*f.date).isEmpty())
            followInIptcDates(*f.date, image->iptcData());
        // A packet with nothing changed goes back byte for byte, not as exiv2 would encode it.
        image->writeXmpFromPacket(!followInXmp(f, changes, image->xmpData()));
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0 || io.seek(0, Exiv2::BasicIo::beg) != 0)
            return {};
        const Exiv2::DataBuf buf = io.read(long(io.size()));
        io.close();
        return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
    } catch (const std::exception& e) {
        *reason = QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

bool Media::writeImage(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       bool zh, QString* reason)
{
    if (isHeif(path))
        return writeHeifMetadata(fields, changes, path, swap, zh, reason);
    prepareExiv2();
    QFile file(FileSwap::resolveTarget(path));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *reason = L(zh, "the file can't be read", "无法读取文件");
        return false;
    }
    const QByteArray original = file.readAll();
    file.close();
    if (!FileSwap::mayRewrite(file.fileName(), zh, reason))
        return false;
    const QByteArray data = rebuilt(fields, changes, original, zh, reason);
    if (data.isEmpty()) {
        if (reason->isEmpty())
            *reason = L(zh, "the image can't be rebuilt", "无法重建图像");
        return false;
    }
    return swap.replaceContent(path, data, reason, zh);
}
