/*
 * Turns raw technical values into display text for the metadata columns: codec four-character
 * codes, MXF labels, colour primaries and transfer names, channel counts, file extensions and byte
 * counts. The functions keep no state apart from lookup tables, which are function-local statics
 * built on first use. The name lookups fall back to the raw text, or to an em dash when a code
 * gives no text, or to a generic "MXF" name, instead of failing. technicalColumnNames fixes the
 * list of technical column keys. takeFileFacts copies the size and date columns from one record
 * into another.
 */
#include "media_info.h"

#include <QHash>
#include <unicode/ucnv.h>

namespace {

// The four bytes as Mac OS Roman text (every byte has a character there), trimmed of blanks
// and tabs.
QString fourCCText(quint32 code)
{
    // Big-endian: the high byte is the first character, so a code built by fcc("avc1") reads back
    // as "avc1".
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    UErrorCode status = U_ZERO_ERROR;
    // ucnv_convert returns the output length in bytes, which is why n / 2 UTF-16 units are taken
    // below. Sixteen units leave room for the four characters.
    char16_t out[16];
    const int32_t n = ucnv_convert("UTF-16LE", "macintosh", reinterpret_cast<char*>(out), sizeof out, bytes, 4,
                                   &status);
    if (U_FAILURE(status))
        return {};
    QString text(reinterpret_cast<const QChar*>(out), n / 2);
    qsizetype b = 0;
    qsizetype e = text.size();
    // Only spaces and tabs are trimmed, e.g. "aac " becomes "aac", and four blanks become an empty
    // text.
    while (b < e && (text.at(b) == u' ' || text.at(b) == u'\t'))
        ++b;
    while (e > b && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\t'))
        --e;
    return text.mid(b, e - b);
}

// constexpr, so a code can serve as a case label. The array holds four characters and the
// terminator, and the first character lands in the high byte.
constexpr quint32 fcc(const char (&s)[5])
{
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8 | quint8(s[3]);
}

}  // namespace

const QStringList& MediaInfo::technicalColumnNames()
{
    // Built once; every call returns a reference to the same list of 27 names.
    static const QStringList names = {
        "Format",         "Resolution",     "Frame Rate",  "Codec",       "Video Bit Depth",
        "Color Space",    "Gamma/Transfer", "Color Range", "Scan",        "Data Rate",
        "Duration TC",    "Start TC",       "Audio Codec", "Audio SR",    "Audio Bit Depth",
        "Audio Channels", "Camera",         "Lens",        "ISO",         "Aperture",
        "Shutter",        "Focal Length",   "File Size",   "Source Path", "Folder Path",
        "Date Created",   "Date Modified",
    };
    return names;
}

std::optional<QString> MediaInfo::formatName(const QString& extension)
{
    static const QHash<QString, QString> names{
        {"r3d", "REDCODE RAW"},
        {"braw", "Blackmagic RAW"},
        {"ari", "ARRIRAW"},
        {"arx", "ARRIRAW"},
        {"arriraw", "ARRIRAW"},
        {"crm", "Canon Cinema RAW Light"},
        {"rmf", "Canon RAW"},
        {"cine", "Phantom Cine"},
        {"mxf", "MXF"},
        {"dpx", "DPX"},
        {"exr", "OpenEXR"},
        {"dng", "CinemaDNG"},
        {"cin", "Cineon"},
        {"ocn", "Sony X-OCN"},
        {"x-ocn", "Sony X-OCN"},
        {"mts", "AVCHD / MPEG-TS"},
        {"m2ts", "AVCHD / MPEG-TS"},
        {"m2t", "AVCHD / MPEG-TS"},
        {"ts", "AVCHD / MPEG-TS"},
        {"avi", "AVI"},
        {"wav", "Broadcast WAV"},
        {"bwf", "Broadcast WAV"},
        {"aif", "AIFF"},
        {"aiff", "AIFF"},
    };
    // The lookup is case-insensitive: "BRAW" gives "Blackmagic RAW". An unknown extension gives
    // nullopt, and technicalColumns then leaves Format and Codec as read.
    const auto it = names.constFind(extension.toLower());
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

QString MediaInfo::videoCodecName(quint32 fourCC)
{
    static const QHash<QString, QString> names{
        {"avc1", "H.264"},
        {"h264", "H.264"},
        {"hvc1", "HEVC"},
        {"hev1", "HEVC"},
        {"apcn", "ProRes 422"},
        {"apcs", "ProRes 422 LT"},
        {"apco", "ProRes 422 Proxy"},
        {"apch", "ProRes 422 HQ"},
        {"ap4h", "ProRes 4444"},
        {"ap4x", "ProRes 4444 XQ"},
        {"dvh1", "DVCPRO HD"},
        {"dvhp", "DVCPRO HD"},
        {"mp4v", "MPEG-4"},
        {"mjpa", "Motion JPEG"},
        {"mjpb", "Motion JPEG"},
    };
    const QString text = fourCCText(fourCC);
    // A code whose text is empty, because it is all blanks or the conversion failed, shows as an
    // em dash.
    if (text.isEmpty())
        return QStringLiteral("\u2014");
    // An unknown code is shown as its own trimmed text; a known one, e.g. "hvc1", gives "HEVC".
    return names.value(text, text);
}

QString MediaInfo::audioCodecName(quint32 fourCC)
{
    // Matches the raw integer before any conversion. "aac ", "aach" and "aacp" all give AAC.
    switch (fourCC) {
    case fcc(".mp3"): return QStringLiteral("MP3");
    case fcc("aac "):
    case fcc("aach"):
    case fcc("aacp"): return QStringLiteral("AAC");
    case fcc("ac-3"): return QStringLiteral("AC-3");
    case fcc("alac"): return QStringLiteral("ALAC");
    case fcc("ec-3"): return QStringLiteral("E-AC-3");
    case fcc("flac"): return QStringLiteral("FLAC");
    case fcc("lpcm"): return QStringLiteral("PCM");
    case fcc("opus"): return QStringLiteral("Opus");
    default: break;
    }
    const QString text = fourCCText(fourCC);
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

QString MediaInfo::colorPrimariesName(const QString& primaries)
{
    // Substring tests in this order, and the first match wins: "bt2020" gives Rec.2020, "SMPTE_C"
    // gives Rec.601, and anything unmatched is returned as given.
    if (primaries.contains(u"2020"))
        return QStringLiteral("Rec.2020");
    if (primaries.contains(u"709"))
        return QStringLiteral("Rec.709");
    if (primaries.contains(u"P3") || primaries.contains(u"2100"))
        return QStringLiteral("Display P3");
    if (primaries.contains(u"601") || primaries.contains(u"EBU") || primaries.contains(u"SMPTE_C"))
        return QStringLiteral("Rec.601");
    return primaries;
}

QString MediaInfo::transferFunctionName(const QString& transfer)
{
    // Only the PQ test ignores case: "smpte2084" and "pq" both give "PQ (HDR10)". "hlg" in lower
    // case falls through to the later tests.
    if (transfer.contains(u"2084") || transfer.toUpper().contains(u"PQ"))
        return QStringLiteral("PQ (HDR10)");
    if (transfer.contains(u"HLG"))
        return QStringLiteral("HLG (HDR)");
    if (transfer.contains(u"709"))
        return QStringLiteral("Rec.709");
    if (transfer.contains(u"sRGB"))
        return QStringLiteral("sRGB");
    if (transfer.contains(u"2020"))
        return QStringLiteral("Rec.2020");
    return transfer;
}

QString MediaInfo::channelLayoutName(qint64 channels, bool zh)
{
    // Only 1, 2, 6 and 8 get a layout name, and only mono and stereo are translated. For example,
    // 4 gives "4".
    switch (channels) {
    case 1: return zh ? QStringLiteral("1 (单声道)") : QStringLiteral("1 (Mono)");
    case 2: return zh ? QStringLiteral("2 (立体声)") : QStringLiteral("2 (Stereo)");
    case 6: return QStringLiteral("6 (5.1)");
    case 8: return QStringLiteral("8 (7.1)");
    default: return QString::number(channels);
    }
}

QString MediaInfo::mxfCodecName(const QByteArray& label)
{
    // The label must have at least 14 bytes, with bytes 8 to 11 matching the tested prefix;
    // otherwise the result is "MXF". Byte 12 selects the name, and for 0x01 byte 13 narrows it
    // further.
    if (label.size() < 14 || label.mid(8, 4) != QByteArray::fromHex("04010202"))
        return QStringLiteral("MXF");
    switch (quint8(label.at(12))) {
    case 0x01:
        if (quint8(label.at(13)) == 0x31)
            return QStringLiteral("AVC / H.264");
        if (quint8(label.at(13)) == 0x32)
            return QStringLiteral("AVC-Intra");
        return QStringLiteral("MPEG-2");
    case 0x02: return QStringLiteral("DV");
    case 0x03: return QStringLiteral("JPEG 2000");
    case 0x06: return QStringLiteral("Uncompressed");
    case 0x71: return QStringLiteral("Apple ProRes");
    default: return QStringLiteral("MXF video");
    }
}

void MediaInfo::takeFileFacts(MetaFields& to, const MetaFields& from)
{
    // Only keys present in `from` are copied. A key missing there leaves `to`'s value as it was.
    for (const QString& key :
         {QStringLiteral("File Size"), QStringLiteral("Date Created"), QStringLiteral("Date Modified")})
        if (const auto it = from.custom.constFind(key); it != from.custom.cend())
            to.custom.insert(key, *it);
}

QString MediaInfo::fileSizeText(qint64 bytes)
{
    // Decimal units of 1000, not 1024. For example, 1 gives "1 byte" and 999 gives "999 bytes".
    if (bytes < 1000)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // The threshold is 999.5 so that a value that would round to "1000" moves up a unit. For
    // example, 999,600 bytes is 999.6 KB, then 0.9996 MB, which prints "1 MB". The cap at unit 5
    // (EB) covers the largest qint64.
    while (value >= 999.5 && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    // KB are shown as whole numbers, MB with one decimal, and GB and above with two. Trailing
    // zeros and a bare point are dropped, so 1,500,000 gives "1.5 MB" and 2,000,000,000 gives "2
    // GB".
    const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u' ' + QLatin1String(units[unit]);
}
