#include "fcpxml_format.h"

#include "metadata/timecode.h"
#include "xml_text.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <cstring>

using namespace Timecode;

namespace Exporter {
namespace {

const char* const mdKeys[] = {"com.apple.proapps.studio.scene",      "com.apple.proapps.studio.shot",
                              "com.apple.proapps.studio.take",       "com.apple.proapps.studio.reel",
                              "com.apple.proapps.studio.cameraName", "com.apple.proapps.studio.cameraRoll",
                              "com.apple.proapps.studio.soundRoll"};

QString attr(const QString& v)
{
    return xmlAttributeEscape(v);
}

// Frame duration, the media's first frame and the clip duration as rational seconds; NTSC rates
// in exact 1001 steps. The start is the row's Start TC, so that a reader places the media at
// the timecode it carries.
struct Timing {
    QString frameDuration, start, duration;
    bool dropFrame = false;
};

Timing timingOf(const ExportItem& item)
{
    const double fps = usableFps(item.f.fps);
    const int rate = frameRate(fps);
    const qint64 count = std::max<qint64>(frameCount(item.f.durSec, fps), 1);
    const std::optional<SourceStart> first = sourceStart(item, fps);
    const qint64 startFrames = first ? first->frames : 0;
    const bool ntsc = isNtsc(fps);
    const QString base = ntsc ? QStringLiteral("/%1s").arg(qint64(rate) * 1000) : QStringLiteral("/%1s").arg(rate);
    auto time = [&](qint64 frames) { return QString::number(ntsc ? frames * 1001 : frames) + base; };
    return {(ntsc ? QStringLiteral("1001") : QStringLiteral("1")) + base,
            startFrames > 0 ? time(startFrames) : QStringLiteral("0s"), time(count), first && first->dropFrame};
}

// A note comes back into the Description column, so that column goes out first.
QString note(const ExportItem& item)
{
    if (const QString description = custom(item, QStringLiteral("Description")); !description.isEmpty())
        return description;
    if (item.f.custom.contains(QStringLiteral("Log Note")))
        return custom(item, QStringLiteral("Log Note"));
    if (item.f.custom.contains(QStringLiteral("Comments")))
        return custom(item, QStringLiteral("Comments"));
    return item.f.desc;
}

QStringList keywords(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        QString k = piece;
        while (!k.isEmpty() && (k.front() == QLatin1Char(' ') || k.front() == QLatin1Char('\t')))
            k.remove(0, 1);
        while (!k.isEmpty() && (k.back() == QLatin1Char(' ') || k.back() == QLatin1Char('\t')))
            k.chop(1);
        if (!k.isEmpty())
            out << k;
    }
    return out;
}

QStringList mdValues(const ExportItem& item)
{
    auto c = [&item](const char* name) { return custom(item, QString::fromLatin1(name)); };
    const QString reel = c("Reel").isEmpty() ? c("Tape") : c("Reel");
    return {c("Scene"), c("Shot"), c("Take"), reel, c("Camera"), c("Camera Roll"), c("Sound Roll")};
}

void writeResources(QString& out, const ExportItem& item, int n)
{
    const Timing t = timingOf(item);
    const QString id = QString::number(n);
    out += QStringLiteral(
               "    <format id=\"r%1\" name=\"FFVideoFormat\" frameDuration=\"%2\" width=\"%3\" height=\"%4\"/>\n")
               .arg(id, t.frameDuration, QString::number(item.f.vidW > 0 ? item.f.vidW : 1920),
                    QString::number(item.f.vidH > 0 ? item.f.vidH : 1080));
    out += QStringLiteral(
               "    <asset id=\"a%1\" name=\"%2\" start=\"%3\" duration=\"%4\" hasVideo=\"1\" format=\"r%1\">\n")
               .arg(id, attr(item.name), t.start, t.duration);
    out += QStringLiteral("      <media-rep kind=\"original-media\" src=\"%1\"/>\n")
               .arg(attr(QStringLiteral("file://") + percentEncodedPath(item.url)));
    out += QLatin1String("    </asset>\n");
}

void writeClip(QString& out, const ExportItem& item, int n)
{
    const Timing t = timingOf(item);
    const QString start = t.start == QLatin1String("0s") ? QString() : QStringLiteral(" start=\"%1\"").arg(t.start);
    out += QStringLiteral("        <asset-clip ref=\"a%1\" name=\"%2\"%3 duration=\"%4\" format=\"r%1\"%5>\n")
               .arg(QString::number(n), attr(label(item)), start, t.duration,
                    t.dropFrame ? QStringLiteral(" tcFormat=\"DF\"") : QString());
    if (const QString text = note(item); !text.isEmpty())
        out += QLatin1String("          <note>") + xmlEscape(text) + QLatin1String("</note>\n");
    for (const QString& k : keywords(item.f.keywords))
        out += QStringLiteral("          <keyword start=\"%1\" duration=\"%2\" value=\"%3\"/>\n")
                   .arg(t.start, t.duration, attr(k));
    const QStringList values = mdValues(item);
    QString md;
    for (int i = 0; i < 7; ++i)
        if (!values[i].isEmpty())
            md += QStringLiteral("            <md key=\"%1\" value=\"%2\"/>\n")
                      .arg(QLatin1String(mdKeys[i]), attr(values[i]));
    if (!md.isEmpty())
        out += QLatin1String("          <metadata>\n") + md + QLatin1String("          </metadata>\n");
    out += QLatin1String("        </asset-clip>\n");
}

}  // namespace

QString fcpxml(const QList<ExportItem>& items)
{
    const QList<const ExportItem*> kept = videos(items);
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
                                 "<fcpxml version=\"1.10\">\n  <resources>\n");
    out.reserve(out.size() + kept.size() * 1200);  // a video's lines, so the text is never moved
    for (int n = 1; n <= kept.size(); ++n)
        writeResources(out, *kept[n - 1], n);
    // A sequence needs a format even when no video gave one.
    if (kept.isEmpty())
        out += QLatin1String(
            "    <format id=\"r1\" name=\"FFVideoFormat\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n");
    out += QLatin1String("  </resources>\n  <library>\n    <event name=\"Wendlethorpe Export\">\n"
                         "      <project name=\"Metadata\">\n        <sequence format=\"r1\">\n"
                         "          <spine>\n");
    for (int n = 1; n <= kept.size(); ++n)
        writeClip(out, *kept[n - 1], n);
    out += QLatin1String("        </spine>\n        </sequence>\n      </project>\n    </event>\n"
                         "  </library>\n</fcpxml>");
    return out;
}

namespace {

// The media file of an asset: the URL of its original media-rep (1.9 and later), else of the
// asset itself (1.8 and earlier); an empty name when it names none.
struct AssetFile {
    QString name;
    QString path;         // where it is on this computer, when the URL says
    bool remote = false;  // a URL of another scheme, such as http:
    QString where;        // what tells two files of one name apart: the URL's host and path
};

AssetFile assetFile(const pugi::xml_node& asset)
{
    pugi::xml_attribute src;
    for (const pugi::xml_node& rep : asset.children("media-rep"))
        if (rep.attribute("src") && (!src || std::strcmp(rep.attribute("kind").value(), "original-media") == 0)) {
            src = rep.attribute("src");
            if (std::strcmp(rep.attribute("kind").value(), "original-media") == 0)
                break;
        }
    if (!src)
        src = asset.attribute("src");
    if (!src)
        return {};
    const QString url = QString::fromUtf8(src.value());
    return {urlFileName(url), urlLocalPath(url), isOtherScheme(url), fileKey(url)};
}

// What a clip's ref may name: an asset's file (empty for an asset without media) or an
// effect, which generators and titles use.
struct Resources {
    QMap<QString, AssetFile> files;
    QSet<QString> effects;
};

Resources resourcesOf(const pugi::xml_document& doc)
{
    Resources r;
    for (const pugi::xml_node& asset : elementsNamed(doc, "asset"))
        if (const QString id = attribute(asset, "id"); !id.isEmpty())
            r.files.insert(id, assetFile(asset));
    for (const pugi::xml_node& effect : elementsNamed(doc, "effect"))
        r.effects.insert(attribute(effect, "id"));
    return r;
}

QStringList clipCells(const pugi::xml_node& clip)
{
    const QString clipName = attribute(clip, "name");
    QStringList keywords;
    for (const pugi::xml_node& k : clip.children("keyword"))
        if (const pugi::xml_attribute v = k.attribute("value"))
            keywords << QString::fromUtf8(v.value());
    QMap<QString, QString> md;
    for (const pugi::xml_node& meta : clip.children("metadata"))
        for (const pugi::xml_node& m : meta.children("md")) {
            if (!m.attribute("key"))
                continue;
            const pugi::xml_attribute v = m.attribute("value");
            md.insert(attribute(m, "key"), v ? QString::fromUtf8(v.value()) : textContent(m.child("value")));
        }
    QStringList row{clipName, textContent(clip.child("note")), keywords.join(QLatin1String(", "))};
    for (const char* key : mdKeys)
        row << md.value(QString::fromLatin1(key));
    return row;
}

bool isMedia(const pugi::xml_node& n)
{
    return std::strcmp(n.name(), "video") == 0 || std::strcmp(n.name(), "audio") == 0;
}

// A clip's own media: its first video or audio child that is not a connected clip of its own.
pugi::xml_node ownMedia(const pugi::xml_node& clip)
{
    for (const pugi::xml_node& child : clip.children())
        if (isMedia(child) && !child.attribute("lane"))
            return child;
    return {};
}

// The ref through which an element uses media, or none when the element is no clip use:
// asset clips, clips through their media, and video or audio that stand on their own. The
// clips inside sync, multicam and compound clips are elements of their own.
std::optional<QString> useOf(const pugi::xml_node& n)
{
    if (std::strcmp(n.name(), "asset-clip") == 0)
        return attribute(n, "ref");
    if (std::strcmp(n.name(), "clip") == 0)
        return attribute(ownMedia(n), "ref");
    if (std::strcmp(n.name(), "title") == 0)
        return attribute(n, "ref");
    const bool standsAlone = std::strcmp(n.parent().name(), "clip") != 0 || n.attribute("lane");
    if (isMedia(n) && n.attribute("ref") && standsAlone)
        return attribute(n, "ref");
    return std::nullopt;
}

// One row per media file, from its first clip; later clips of the file fill cells it left empty.
// Files are told apart by where the URL puts them: cards restart their numbering, so two files
// of one name in two folders are two rows.
struct Rows {
    QList<QStringList> rows;
    QStringList paths;
    QHash<QString, qsizetype> byFile;

    void add(const AssetFile& file, const QStringList& cells)
    {
        const auto found = byFile.constFind(file.where);
        if (found == byFile.cend()) {
            byFile.insert(file.where, rows.size());
            rows << (QStringList{file.name} + cells);
            paths << file.path;
            return;
        }
        QStringList& row = rows[*found];
        for (qsizetype i = 0; i < cells.size(); ++i)
            if (row[i + 1].isEmpty())
                row[i + 1] = cells[i];
    }
};

}  // namespace

ImportedTable importFCPXML(const QString& text, ImportNotes* notes)
{
    ImportNotes unused;
    ImportNotes& n = notes ? *notes : unused;
    QByteArray utf8 = text.toUtf8();
    pugi::xml_document doc;
    if (!parseDocument(doc, utf8, ImportNotes::Kind::fcpxml, n))
        return {};
    const Resources resources = resourcesOf(doc);
    Rows rows;
    forEachElement(doc, [&](const pugi::xml_node& element) {
        const std::optional<QString> ref = useOf(element);
        if (!ref)
            return;
        const AssetFile file = resources.files.value(*ref);
        if (resources.effects.contains(*ref) || std::strcmp(element.name(), "title") == 0)
            ++n.generators;
        else if (file.remote)
            ++n.notLocal;
        else if (file.name.isEmpty())
            ++n.noMedia;
        else {
            ++n.clips;
            rows.add(file, clipCells(element));
        }
    });
    ImportedTable table;
    table.header = QStringList{"File Name", "Clip Name", "Description", "Keywords",    "Scene",     "Shot",
                               "Take",      "Reel",      "Camera",      "Camera Roll", "Sound Roll"};
    table.rows = rows.rows;
    table.paths = rows.paths;
    return table;
}

}  // namespace Exporter
