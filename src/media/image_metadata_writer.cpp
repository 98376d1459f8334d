#include "heif_metadata_writer.h"
#include "image_tag_places.h"
#include "media_functions.h"
#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"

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

bool holdsMarkerOnly(const Exiv2::IptcData& iptc)
{
    return iptc.count() == 1 && hasUtf8Marker(iptc);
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

bool isIptcText(const TagPlace& p)
{
    return p.family == TagFamily::iptc && p.form != TagForm::iptcDate && p.form != TagForm::iptcTime;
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

// New texts in plain ASCII read the same in any character set: the block stays as it is marked.
// Others need the UTF-8 marker, and the texts already there then become UTF-8.
void markIptcCharset(const MetaFields& f, const QList<EditedField>& changes, Exiv2::IptcData& iptc)
{
    bool ascii = true;
    for (const TagPlace& p : kImageTagPlaces)
        if (isIptcText(p) && changes.contains(p.field))
            ascii = ascii && isAscii(imageTexts(f, p.field));
    if (!ascii && !hasUtf8Marker(iptc)) {
        recodeLatin1Texts(iptc);
        iptc["Iptc.Envelope.CharacterSet"] = std::string(kUtf8Marker);
    }
}

// The default-language text of a text in several languages; the other languages stay, and the
// property goes when no language is left.
void setDefaultLanguage(Exiv2::XmpData& xmp, const Exiv2::XmpKey& key, const QString& text)
{
    Exiv2::LangAltValue value;
    const auto it = xmp.findKey(key);
    if (it != xmp.end() && it->typeId() == Exiv2::langAlt)
        value.value_ = static_cast<const Exiv2::LangAltValue&>(it->value()).value_;
    value.value_.erase("x-default");
    if (!text.isEmpty())
        value.value_["x-default"] = text.toStdString();
    if (it != xmp.end())
        xmp.erase(it);
    if (!value.value_.empty())
        xmp.add(key, &value);
}

void setXmp(Exiv2::XmpData& xmp, const Exiv2::XmpKey& key, TagForm form, const QStringList& values)
{
    if (form == TagForm::langAlt) {
        setDefaultLanguage(xmp, key, values.value(0));
        return;
    }
    if (const auto it = xmp.findKey(key); it != xmp.end())
        xmp.erase(it);
    if (values.isEmpty() || (values.size() == 1 && values[0].isEmpty()))
        return;
    if (form != TagForm::seq && form != TagForm::bag) {
        // Set, not read: a text read would take a leading "type=" as the kind of property.
        Exiv2::XmpTextValue v;
        v.value_ = values.join(QStringLiteral(", ")).toStdString();
        xmp.add(key, &v);
        return;
    }
    Exiv2::XmpArrayValue v(form == TagForm::seq ? Exiv2::xmpSeq : Exiv2::xmpBag);
    for (const QString& text : values)
        v.read(text.toStdString());
    xmp.add(key, &v);
}

// The IPTC creation date or time of day following the capture date. The time keeps the zone it
// was given, unless the date typed has a zone of its own.
void setIptcDate(Exiv2::IptcData& iptc, const TagPlace& p, const QDateTime& date)
{
    const auto it = iptc.findKey(Exiv2::IptcKey(p.exiv2));
    if (it == iptc.end())
        return;
    if (p.form == TagForm::iptcDate) {
        Exiv2::DateValue value;
        Exiv2::DateValue::Date d;
        d.year = date.date().year();
        d.month = date.date().month();
        d.day = date.date().day();
        value.setDate(d);
        it->setValue(&value);
        return;
    }
    Exiv2::TimeValue value;
    Exiv2::TimeValue::Time t;
    if (const auto* old = dynamic_cast<const Exiv2::TimeValue*>(&it->value()))
        t = old->getTime();
    t.hour = date.time().hour();
    t.minute = date.time().minute();
    t.second = date.time().second();
    if (date.timeSpec() != Qt::LocalTime && date.isValid()) {
        t.tzHour = date.offsetFromUtc() / 3600;
        t.tzMinute = date.offsetFromUtc() % 3600 / 60;
    }
    value.setTime(t);
    it->setValue(&value);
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

void eraseExif(Exiv2::ExifData& exif, const std::string& key)
{
    const Exiv2::ExifKey k(key);
    for (auto it = exif.findKey(k); it != exif.end(); it = exif.findKey(k))
        exif.erase(it);
}

// A text tag set afresh as text. An assignment to a tag the file holds keeps the tag's type, and
// a damaged one (a date stored as numbers) would take the text as numbers that read as no date.
void setExifAscii(Exiv2::ExifData& exif, const std::string& key, const std::string& text)
{
    eraseExif(exif, key);
    Exiv2::AsciiValue value;
    // read() ends the text with the zero byte EXIF expects.
    value.read(text);
    exif.add(Exiv2::ExifKey(key), &value);
}

void setExifCoordinate(Exiv2::ExifData& exif, const char* key, double degrees, const char* ref)
{
    if (exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID")) == exif.end()) {
        Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::unsignedByte);
        version->read("2 2 0 0");
        exif["Exif.GPSInfo.GPSVersionID"] = *version;
    }
    Exiv2::URationalValue value;
    value.read(dmsRationals(degrees));
    setExifAscii(exif, std::string(key) + "Ref", ref);
    exif[key] = value;
}

void setExifText(Exiv2::ExifData& exif, const char* key, const QString& text)
{
    if (text.isEmpty())
        eraseExif(exif, key);
    else
        setExifAscii(exif, key, text.toStdString());
}

void setExif(Exiv2::ExifData& exif, const TagPlace& p, const MetaFields& f)
{
    if (p.form == TagForm::text) {
        setExifText(exif, p.exiv2, imageTexts(f, p.field).value(0));
        return;
    }
    if (p.form == TagForm::exifDate) {
        // An EXIF block made here for the date says which EXIF it is, as readers expect.
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion")) == exif.end()) {
            Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::undefined);
            version->read("48 50 51 50");
            exif["Exif.Photo.ExifVersion"] = *version;
        }
        setExifAscii(exif, p.exiv2, exifDateText(*f.date).toStdString());
        return;
    }
    const MetadataWriter::GpsPoint point = *MetadataWriter::parseGps(f.gps);
    if (p.form == TagForm::gpsLatitude)
        setExifCoordinate(exif, p.exiv2, point.latitude, point.latitude >= 0 ? "N" : "S");
    else
        setExifCoordinate(exif, p.exiv2, point.longitude, point.longitude >= 0 ? "E" : "W");
}

// XMP's form of a coordinate: whole degrees, minutes to the millionth, and the direction.
QString xmpCoordinate(double degrees, char positive, char negative)
{
    const qint64 perDegree = qint64(60) * 1000000;
    const qint64 microMinutes = std::llround(std::fabs(degrees) * double(perDegree));
    return QString::asprintf("%lld,%02lld.%06lld%c", microMinutes / perDegree, (microMinutes % perDegree) / 1000000,
                             microMinutes % 1000000, degrees >= 0 ? positive : negative);
}

QStringList xmpValues(const TagPlace& p, const MetaFields& f)
{
    switch (p.form) {
    case TagForm::xmpDate: return {xmpDateText(*f.date)};
    case TagForm::xmpLatitude: return {xmpCoordinate(MetadataWriter::parseGps(f.gps)->latitude, 'N', 'S')};
    case TagForm::xmpLongitude: return {xmpCoordinate(MetadataWriter::parseGps(f.gps)->longitude, 'E', 'W')};
    default: return imageTexts(f, p.field);
    }
}

bool holds(Exiv2::Image& image, const TagPlace& p)
{
    switch (p.family) {
    case TagFamily::exif: return image.exifData().findKey(Exiv2::ExifKey(p.exiv2)) != image.exifData().end();
    case TagFamily::iptc: return image.iptcData().findKey(Exiv2::IptcKey(p.exiv2)) != image.iptcData().end();
    case TagFamily::xmp: return image.xmpData().findKey(Exiv2::XmpKey(p.exiv2)) != image.xmpData().end();
    }
    return false;
}

// Whether the kind of image, as its content says (not its name), can keep the family's tags: a
// WebP keeps no IPTC, and exiv2 drops it there without a word.
bool canHold(const Exiv2::Image& image, TagFamily family)
{
    const Exiv2::MetadataId id = family == TagFamily::exif ? Exiv2::mdExif
                               : family == TagFamily::iptc ? Exiv2::mdIptc
                                                           : Exiv2::mdXmp;
    return (image.checkMode(id) & Exiv2::amWrite) != 0;
}

// Every place of the changed fields that is their home or that the file holds. Most photo tools
// show XMP before IPTC, and would keep showing the old texts where only the IPTC changed; no XMP
// is added where IPTC is the home. True when the XMP changed; `written` gets the places set.
bool writePlaces(const MetaFields& f, const QList<EditedField>& changes, Exiv2::Image& image,
                 QList<const TagPlace*>& written)
{
    const bool markerOnlyBefore = holdsMarkerOnly(image.iptcData());
    markIptcCharset(f, changes, image.iptcData());
    bool xmpChanged = false;
    const auto heldFamily = [&image](TagFamily family) { return canHold(image, family); };
    for (const TagPlace& p : kImageTagPlaces) {
        if (!changes.contains(p.field) || !MetadataWriter::carriedInImage(f, p.field) || !canHold(image, p.family))
            continue;
        if (!isHome(p, heldFamily) && !holds(image, p))
            continue;
        written.append(&p);
        switch (p.family) {
        case TagFamily::exif: setExif(image.exifData(), p, f); break;
        case TagFamily::iptc:
            if (isIptcText(p))
                setIptc(image.iptcData(), p.exiv2, imageTexts(f, p.field));
            else
                setIptcDate(image.iptcData(), p, *f.date);
            break;
        case TagFamily::xmp:
            setXmp(image.xmpData(), Exiv2::XmpKey(p.exiv2), p.form, xmpValues(p, f));
            xmpChanged = true;
            break;
        }
    }
    // A block this save left holding nothing but the marker would add an empty IPTC segment to
    // the file; one another tool wrote so is that tool's, and stays.
    if (!markerOnlyBefore && holdsMarkerOnly(image.iptcData()))
        image.iptcData().clear();
    return xmpChanged;
}

// Whether the file's EXIF date reads as the date written: a tag of another type reads as none.
bool holdsExifDate(Exiv2::Image& image, const TagPlace& p, const MetaFields& f)
{
    const auto it = image.exifData().findKey(Exiv2::ExifKey(p.exiv2));
    return it != image.exifData().end() && it->typeId() == Exiv2::asciiString
        && QString::fromStdString(it->toString()) == exifDateText(*f.date);
}

// The first place written with a value that the new file, read again, does not hold.
const TagPlace* lostPlace(const QByteArray& data, const MetaFields& f, const QList<const TagPlace*>& written)
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    image->readMetadata();
    for (const TagPlace* p : written) {
        const QStringList texts = imageTexts(f, p->field);
        const bool valued = !isTextPlace(*p)
                         || std::any_of(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); });
        if (valued && !holds(*image, *p))
            return p;
        if (p->form == TagForm::exifDate && !holdsExifDate(*image, *p, f))
            return p;
    }
    return nullptr;
}

bool isHeif(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("heic") || ext == QLatin1String("heif");
}

// The whole new file, built in memory; empty with *reason set when exiv2 refuses the file.
QByteArray rebuilt(const MetaFields& f, const QList<EditedField>& changes, const QByteArray& original,
                   MediaProblem* problem)
{
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(original.constData()),
                                               long(original.size()));
        // exiv2 reads these but cannot write them; the file is left as it is.
        if (image->imageType() == Exiv2::ImageType::bmff) {
            *problem = {MediaProblem::Kind::heifOnlyUnderOwnExtension, {}};
            return {};
        }
        image->readMetadata();
        QList<const TagPlace*> written;
        // A packet with nothing changed goes back byte for byte, not as exiv2 would encode it.
        image->writeXmpFromPacket(!writePlaces(f, changes, *image, written));
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0 || io.seek(0, Exiv2::BasicIo::beg) != 0)
            return {};
        const Exiv2::DataBuf buf = io.read(long(io.size()));
        io.close();
        const QByteArray data(reinterpret_cast<const char*>(buf.pData_), buf.size_);
        if (const TagPlace* lost = lostPlace(data, f, written)) {
            *problem = {MediaProblem::Kind::notKept, QLatin1String(lost->exiftool)};
            return {};
        }
        return data;
    } catch (const std::exception& e) {
        *problem = MediaProblem::said(QString::fromStdString(e.what()));
    }
    return {};
}

}  // namespace

bool Media::writeImage(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem)
{
    if (isHeif(path))
        return writeHeifMetadata(fields, changes, path, swap, problem);
    prepareExiv2();
    QFile file(FileSwap::resolveTarget(path));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *problem = {MediaProblem::Kind::unreadable, {}};
        return false;
    }
    const QByteArray original = file.readAll();
    file.close();
    SwapProblem swapProblem;
    if (!FileSwap::mayRewrite(file.fileName(), &swapProblem)) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    const QByteArray data = rebuilt(fields, changes, original, problem);
    if (data.isEmpty()) {
        if (problem->empty())
            *problem = {MediaProblem::Kind::imageNotRebuilt, {}};
        return false;
    }
    const bool done = swap.replaceContent(path, data, &swapProblem);
    if (!done)
        *problem = MediaProblem::ofSwap(swapProblem);
    return done;
}
