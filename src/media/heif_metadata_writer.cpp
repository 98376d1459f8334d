#include "heif_metadata_writer.h"

#include "heif_metadata.h"
#include "image_tag_places.h"
#include "media_functions.h"

#include "metadata/file_swap.h"
#include "metadata/metadata_writer.h"
#include "platform/process_group.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace {

constexpr int kExiftoolDeadlineMs = 120000;

void setTag(QStringList& args, const QString& tag, const QString& value)
{
    args << QStringLiteral("-%1=%2").arg(tag, value);
}

// A list tag is replaced by the first value given and extended by the others; "" clears it.
void setList(QStringList& args, const QString& tag, const QStringList& values)
{
    if (values.isEmpty())
        setTag(args, tag, QString());
    for (const QString& v : values)
        setTag(args, tag, v);
}

QString number(double degrees)
{
    return QString::number(std::fabs(degrees), 'g', 15);
}

void setPlace(QStringList& args, const TagPlace& p, const MetaFields& f)
{
    const QString tag = QLatin1String(p.exiftool);
    const auto point = MetadataWriter::parseGps(f.gps);
    switch (p.form) {
    case TagForm::text:
    case TagForm::langAlt: setTag(args, tag, imageTexts(f, p.field).value(0)); return;
    case TagForm::seq:
    case TagForm::bag: setList(args, tag, imageTexts(f, p.field)); return;
    case TagForm::exifDate: setTag(args, tag, exifDateText(*f.date)); return;
    case TagForm::xmpDate: setTag(args, tag, xmpDateText(*f.date)); return;
    case TagForm::gpsLatitude:
        setTag(args, tag, number(point->latitude));
        setTag(args, tag + QStringLiteral("Ref"), point->latitude >= 0 ? "N" : "S");
        return;
    case TagForm::gpsLongitude:
        setTag(args, tag, number(point->longitude));
        setTag(args, tag + QStringLiteral("Ref"), point->longitude >= 0 ? "E" : "W");
        return;
    case TagForm::xmpLatitude:
        setTag(args, tag, number(point->latitude) + (point->latitude >= 0 ? " N" : " S"));
        return;
    case TagForm::xmpLongitude:
        setTag(args, tag, number(point->longitude) + (point->longitude >= 0 ? " E" : " W"));
        return;
    case TagForm::iptcDate:
    case TagForm::iptcTime: return;
    }
}

bool holds(const HeifMetadata& held, const TagPlace& p)
{
    if (p.family == TagFamily::exif)
        return held.exif.findKey(Exiv2::ExifKey(p.exiv2)) != held.exif.end();
    if (p.family == TagFamily::xmp)
        return held.xmp.findKey(Exiv2::XmpKey(p.exiv2)) != held.xmp.end();
    return false;
}

// The changed fields in the places the other images have them, as far as a HEIC holds them: it
// has EXIF and XMP but no IPTC, so its texts live in XMP. Only the changed fields are named. An
// empty text clears its item (a text in several languages keeps its others), an absent date or a
// position that isn't one leaves the file's own.
QStringList tagArguments(const MetaFields& f, const QList<EditedField>& changes, const HeifMetadata& held)
{
    const auto inHeif = [](TagFamily family) { return family != TagFamily::iptc; };
    QStringList args;
    for (const TagPlace& p : kImageTagPlaces) {
        if (!changes.contains(p.field) || !MetadataWriter::carriedInImage(f, p.field) || !inHeif(p.family))
            continue;
        if (isHome(p, inHeif) || holds(held, p))
            setPlace(args, p, f);
    }
    return args;
}

// exiftool writes `out` as a new file from `source`, which it never changes; none when it did.
MediaProblem runExiftool(const QString& exiftool, const QString& source, const QString& out, const QStringList& tags)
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
        return {MediaProblem::Kind::exiftoolUnfinished, {}};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || QFileInfo(out).size() <= 0) {
        const QString said = QString::fromUtf8(p.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        return said.isEmpty() ? MediaProblem{MediaProblem::Kind::exiftoolFailed, {}} : MediaProblem::said(said);
    }
    return {};
}

}  // namespace

bool writeHeifMetadata(const MetaFields& fields, const QList<EditedField>& changes, const QString& path, FileSwap& swap,
                       MediaProblem* problem)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        *problem = {MediaProblem::Kind::exiftoolMissing, {}};
        return false;
    }
    const QString real = FileSwap::resolveTarget(path);
    if (real.isEmpty()) {
        *problem = {MediaProblem::Kind::unreadable, {}};
        return false;
    }
    SwapProblem swapProblem;
    if (!FileSwap::mayRewrite(real, &swapProblem)) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    const QString temp = swap.newTemporary(real, TemporaryFiles::Kind::metadata, QFileInfo(real).suffix(),
                                           &swapProblem);
    if (temp.isEmpty()) {
        *problem = MediaProblem::ofSwap(swapProblem);
        return false;
    }
    Media::prepareExiv2();
    const QStringList tags = tagArguments(fields, changes, readHeifMetadata(real));
    if (MediaProblem error = runExiftool(exiftool, real, temp, tags); !error.empty()) {
        QFile::remove(temp);
        *problem = error;
        return false;
    }
    const bool done = swap.swapIn(temp, path, &swapProblem);
    if (!done)
        *problem = MediaProblem::ofSwap(swapProblem);
    return done;
}
