#include "heif_metadata_writer.h"

#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "platform/lang.h"
#include "platform/process_group.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace {

constexpr int kExiftoolDeadlineMs = 120000;

void setTag(QStringList& args, const char* tag, const QString& value)
{
    args << QStringLiteral("-%1=%2").arg(QLatin1String(tag), value);
}

// A list tag is replaced by the first value given and extended by the others; "" clears it.
void setList(QStringList& args, const char* tag, const QStringList& values)
{
    if (values.isEmpty())
        setTag(args, tag, QString());
    for (const QString& v : values)
        setTag(args, tag, v);
}

// The same fields as the other images, in the same places where HEIC has them: the capture
// date and position in EXIF, the texts in XMP (HEIC has no IPTC). Only the changed fields are
// named. An empty text clears its item (a text in several languages keeps its others), an
// absent date or a position that isn't one leaves the file's own.
QStringList tagArguments(const MetaFields& f, const QList<EditedField>& changes)
{
    using F = EditedField;
    QStringList args;
    auto text = [&](F field, const char* tag, const QString& value) {
        if (changes.contains(field))
            setTag(args, tag, value);
    };
    text(F::caption, "XMP-dc:Description", f.caption);
    if (changes.contains(F::byline))
        setList(args, "XMP-dc:Creator", f.byline.isEmpty() ? QStringList() : QStringList{f.byline});
    text(F::copyright, "XMP-dc:Rights", f.copyright);
    if (changes.contains(F::keywords))
        setList(args, "XMP-dc:Subject", MetadataWriter::keywordList(f.keywords));
    text(F::city, "XMP-photoshop:City", f.city);
    text(F::country, "XMP-photoshop:Country", f.country);
    if (changes.contains(F::date) && f.date && !exifDateText(*f.date).isEmpty())
        setTag(args, "ExifIFD:DateTimeOriginal", exifDateText(*f.date));
    const auto point = MetadataWriter::parseGps(f.gps);
    if (changes.contains(F::gps) && point) {
        setTag(args, "GPS:GPSLatitude", QString::number(std::fabs(point->latitude), 'g', 15));
        setTag(args, "GPS:GPSLatitudeRef", point->latitude >= 0 ? "N" : "S");
        setTag(args, "GPS:GPSLongitude", QString::number(std::fabs(point->longitude), 'g', 15));
        setTag(args, "GPS:GPSLongitudeRef", point->longitude >= 0 ? "E" : "W");
    }
    return args;
}

// exiftool writes `out` as a new file from `source`, which it never changes; empty when it did.
QString runExiftool(const QString& exiftool, const QString& source, const QString& out, const QStringList& tags,
                    bool zh)
{
    // No user configuration file: it could add or redefine tags.
    QStringList args{"-config", "", "-q", "-q", "-charset", "utf8", "-o", out};
    args << tags << source;
    QProcess p;
    // exiftool ends with us, whatever it starts: a write left running after a crash would finish
    // a file nobody swaps in.
    startInGroupOfItsOwn(p, exiftool, args);
    if (!p.waitForStarted() || !p.waitForFinished(kExiftoolDeadlineMs)) {
        endGroup(p);
        return L(zh, "exiftool did not finish", "exiftool 未能完成");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || QFileInfo(out).size() <= 0) {
        const QString said = QString::fromUtf8(p.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        return said.isEmpty() ? L(zh, "exiftool could not write the image", "exiftool 无法写入图像") : said;
    }
    return {};
}

}  // namespace

bool writeHeifMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       bool zh, QString* reason)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        *reason = L(zh, "HEIC and HEIF images are written through exiftool, which is not installed",
                    "HEIC 和 HEIF 图像需通过 exiftool 写入, 但未安装 exiftool");
        return false;
    }
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *reason = L(zh, "the file can't be read", "无法读取文件");
        return false;
    }
    if (!FileSwap::mayRewrite(real, zh, reason))
        return false;
    const QString temp = swap.newTemporary(real, TemporaryFiles::Kind::metadata, QFileInfo(real).suffix(), zh, reason);
    if (temp.isEmpty())
        return false;
    if (const QString error = runExiftool(exiftool, real, temp, tagArguments(fields, changes), zh); !error.isEmpty()) {
        QFile::remove(temp);
        *reason = error;
        return false;
    }
    return swap.swapIn(temp, path, reason, zh);
}
