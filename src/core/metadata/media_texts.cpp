/*
 * Pure text helpers with no shared state: splitting keywords, parsing and checking a GPS pair,
 * deciding whether a still image takes a field, joining texts, wording an exposure time, and
 * converting dates to and from EXIF and XMP text. The date functions read a QDateTime's date() and
 * time() separately rather than as one moment. Because of that, a wall time that the local zone
 * skips, which Qt holds as invalid, still parses and still writes.
 */
#include "media_texts.h"

#include <cmath>
#include <cstdlib>

namespace {

const QString kExifPattern = QStringLiteral("yyyy:MM:dd HH:mm:ss");

// Trims only spaces and tabs, unlike QString::trimmed, which `joinedTexts` uses. A piece such as
// "a\n" therefore keeps its line break.
QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(s.at(begin)))
        ++begin;
    while (end > begin && blank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

}  // namespace

QStringList MetadataWriter::keywordList(const QString& keywords)
{
    QStringList out;
    // SkipEmptyParts drops the empty pieces that ",," leaves. The check after trimming also drops
    // pieces made only of blanks, so "a, ,b" gives ["a", "b"].
    for (const QString& piece : keywords.split(u',', Qt::SkipEmptyParts)) {
        const QString k = trimBlanks(piece);
        if (!k.isEmpty())
            out.append(k);
    }
    return out;
}

std::optional<MetadataWriter::GpsPoint> MetadataWriter::parseGps(const QString& gps)
{
    // SkipEmptyParts means "1,,2" still counts as two pieces and is accepted. "1,2,3" and "48.8,"
    // give three pieces and one piece, and both are refused.
    const QStringList pieces = gps.split(u',', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    const double lat = trimBlanks(pieces[0]).toDouble(&latOk);
    const double lon = trimBlanks(pieces[1]).toDouble(&lonOk);
    // The finiteness check refuses any value the conversion reports as successful but that is
    // infinite or NaN.
    if (!latOk || !lonOk || !std::isfinite(lat) || !std::isfinite(lon))
        return std::nullopt;
    // The bounds themselves pass: "-90, 180" parses. "91, 0" gives nothing.
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return std::nullopt;
    return GpsPoint{lat, lon};
}

bool MetadataWriter::carriedInImage(const MetaFields& f, EditedField field)
{
    if (field == EditedField::date)
        return f.date && f.date->date().isValid() && f.date->time().isValid();
    if (field == EditedField::gps)
        return parseGps(f.gps).has_value();
    return true;
}

QString ImagePdfReader::joinedTexts(const QStringList& texts)
{
    QStringList kept;
    for (const QString& t : texts)
        if (const QString s = t.trimmed(); !s.isEmpty())
            kept.append(s);
    return kept.join(QStringLiteral(", "));
}

// For example, 2.0 gives "2.0s"; 0.004 gives round(250) = "1/250s"; 0.3 gives round(3.33) = 3, so
// "1/3s".
QString ImagePdfReader::shutterText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return {};
    if (seconds >= 1)
        return QString::asprintf("%.1fs", seconds);
    const double inverse = std::round(1.0 / seconds);
    // 1/t of a tiny exposure has no whole-number text.
    if (!(inverse < 9.2e18))
        return {};
    return QStringLiteral("1/%1s").arg(qint64(inverse));
}

std::optional<QDateTime> exifDateFromText(const QString& text)
{
    // A time the local zone skips is invalid to Qt, but the file holds it: kept as date and time.
    const QDateTime date = QDateTime::fromString(text, kExifPattern);
    if (!date.date().isValid() || !date.time().isValid())
        return std::nullopt;
    // Rebuilt from the date and time parts alone, so the result is a local-time value with no zone
    // or offset carried over.
    return QDateTime(date.date(), date.time());
}

QString exifDateText(const QDateTime& date)
{
    // date() and time() keep what was set even where the local zone skips that time.
    if (!date.date().isValid() || !date.time().isValid())
        return {};
    return date.date().toString(QStringLiteral("yyyy:MM:dd ")) + date.time().toString(QStringLiteral("HH:mm:ss"));
}

QString xmpDateText(const QDateTime& date)
{
    if (!date.date().isValid() || !date.time().isValid())
        return {};
    QString text = date.date().toString(QStringLiteral("yyyy-MM-ddT"))
                 + date.time().toString(QStringLiteral("HH:mm:ss"));
    // A time with 250 ms gains ".250"; a time with 0 ms gains nothing.
    if (date.time().msec() != 0)
        text += date.time().toString(QStringLiteral(".zzz"));
    // A local time gets no offset. An invalid date (a skipped wall time) also stops here, since it
    // has no offset to trust.
    if (date.timeSpec() == Qt::LocalTime || !date.isValid())
        return text;
    const int offset = date.offsetFromUtc();
    // Only a UTC spec writes "Z". A fixed offset of zero falls through and writes "+00:00".
    if (offset == 0 && date.timeSpec() == Qt::UTC)
        return text + u'Z';
    // For an offset of -19800 s: 19800 / 60 = 330 minutes, which writes "-05:30".
    const int minutes = std::abs(offset) / 60;
    return text + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}
