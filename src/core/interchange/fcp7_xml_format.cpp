#include "fcp7_xml_format.h"

#include "metadata/timecode.h"
#include "platform/parse_flag.h"
#include "xml_text.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <cmath>
#include <cstring>

using namespace Timecode;

namespace Exporter {
namespace {

QString orElse(const QString& v, const QString& fallback)
{
    return v.isEmpty() ? fallback : v;
}

QString rateLine(int timebase, bool ntsc)
{
    return QStringLiteral("<rate><timebase>%1</timebase><ntsc>%2</ntsc></rate>\n")
        .arg(QString::number(timebase), ntsc ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// The file's source timecode, so that a reader places the media where its timecode says.
QString timecodeLine(const SourceStart& start, double fps)
{
    return QStringLiteral("<timecode>") + rateLine(frameRate(fps), isNtsc(fps)).chopped(1)
         + QStringLiteral("<string>%1</string><frame>%2</frame><displayformat>%3</displayformat></timecode>\n")
               .arg(timecodeText(start.frames, fps, start.dropFrame), QString::number(start.frames),
                    start.dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF"));
}

// At least one frame; a length beyond any real media (or not a number) is held at 10^15 frames
// rather than left to llround, whose result outside the 64-bit range is unspecified.
qint64 lengthInFrames(double seconds, double fps)
{
    const double exact = seconds * fps;
    if (!(exact >= 1))
        return 1;
    return exact >= 1e15 ? qint64(1e15) : std::llround(exact);
}

void writeClip(QString& out, const ExportItem& item, int n)
{
    const double fps = usableFps(item.f.fps);
    const QString frames = QString::number(lengthInFrames(item.f.durSec, fps));
    const QString rate = rateLine(frameRate(fps), isNtsc(fps));
    const QString id = QString::number(n);
    const QString name = xmlEscape(label(item));
    auto c = [&item](const char* key) { return custom(item, QString::fromLatin1(key)); };
    auto line = [&out](int blanks, const QString& text) {
        out.append(QString(blanks, QLatin1Char(' ')));
        out.append(text);
    };
    auto element = [&out](int blanks, const char* tag, const QString& value) {
        const QLatin1String t(tag);
        out.append(QString(blanks, QLatin1Char(' ')));
        out.append(QLatin1Char('<')).append(t).append(QLatin1Char('>')).append(value);
        out.append(QLatin1String("</")).append(t).append(QLatin1String(">\n"));
    };
    line(8, QStringLiteral("<clip id=\"clipitem-%1\">\n").arg(id));
    element(10, "name", name);
    element(10, "duration", frames);
    line(10, rate);
    out += QLatin1String("          <media>\n            <video>\n              <track>\n");
    line(16, QStringLiteral("<clipitem id=\"masterclip-%1\">\n").arg(id));
    element(18, "name", name);
    element(18, "duration", frames);
    line(18, rate);
    line(18, QStringLiteral("<file id=\"file-%1\">\n").arg(id));
    element(20, "name", xmlEscape(item.name));
    element(20, "pathurl", xmlEscape(QStringLiteral("file://localhost") + percentEncodedPath(item.url)));
    line(20, rate);
    element(20, "duration", frames);
    if (const std::optional<SourceStart> first = sourceStart(item, fps))
        line(20, timecodeLine(*first, fps));
    line(20, QStringLiteral("<media><video><samplecharacteristics><width>%1</width><height>%2</height>"
                            "</samplecharacteristics></video></media>\n")
                 .arg(QString::number(item.f.vidW > 0 ? item.f.vidW : 1920),
                      QString::number(item.f.vidH > 0 ? item.f.vidH : 1080)));
    line(18, QStringLiteral("</file>\n"));
    line(18, QStringLiteral("<logginginfo>\n"));
    element(20, "reel", xmlEscape(orElse(c("Reel"), c("Tape"))));
    element(20, "scene", xmlEscape(c("Scene")));
    element(20, "shottake", xmlEscape(c("Take")));
    element(20, "lognote", xmlEscape(orElse(c("Log Note"), c("Comments"))));
    element(20, "good", parseFlag(c("Good")) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // The reader puts it into the Description column, which therefore comes first.
    element(20, "description", xmlEscape(orElse(c("Description"), orElse(item.f.desc, item.f.caption))));
    out += QLatin1String("                  </logginginfo>\n                </clipitem>\n"
                         "              </track>\n            </video>\n          </media>\n"
                         "        </clip>\n");
}

}  // namespace

QString fcp7XML(const QList<ExportItem>& items)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n"
                                 "<xmeml version=\"5\">\n  <project>\n"
                                 "    <name>Brindlecove Export</name>\n    <children>\n      <bin>\n"
                                 "        <name>Brindlecove Bin</name>\n        <children>\n");
    const QList<const ExportItem*> kept = videos(items);
    out.reserve(out.size() + kept.size() * 1800);  // a clip's lines, so the text is never moved
    for (int n = 1; n <= kept.size(); ++n)
        writeClip(out, *kept[n - 1], n);
    out += QLatin1String("        </children>\n      </bin>\n    </children>\n  </project>\n</xmeml>");
    return out;
}

namespace {

QString childText(const pugi::xml_node& node, const char* name)
{
    return textContent(node.child(name));
}

// A file element's file name: its path URL's last component, else its name element. A file
// with no path URL and a media source is a generator (title, slug, bars, black, leader).
struct FileRecord {
    QString name;
    bool generator = false;
    QString path;         // where it is on this computer, when the path URL says
    bool remote = false;  // a path URL of another scheme, such as http:
    QString where;        // what tells two files of one name apart: the URL, else the file's id
};

QMap<QString, FileRecord> fileRecords(const pugi::xml_document& doc)
{
    QMap<QString, QString> names, urls;
    QSet<QString> sources;
    for (const pugi::xml_node& file : elementsNamed(doc, "file")) {
        if (!file.attribute("id"))
            continue;
        const QString id = attribute(file, "id");
        if (const QString name = childText(file, "name"); !name.isEmpty())
            names.insert(id, name);
        if (const QString url = childText(file, "pathurl"); !url.isEmpty())
            urls.insert(id, url);
        if (file.child("mediaSource"))
            sources.insert(id);
    }
    QMap<QString, FileRecord> records;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        records.insert(it.key(),
                       {it.value(), sources.contains(it.key()), QString(), false, QLatin1Char('#') + it.key()});
    for (auto it = urls.cbegin(); it != urls.cend(); ++it)
        if (const QString name = urlFileName(it.value()); !name.isEmpty() || !records.contains(it.key()))
            records.insert(it.key(),
                           {name, false, urlLocalPath(it.value()), isOtherScheme(it.value()), fileKey(it.value())});
    for (const QString& id : sources)
        if (!records.contains(id))
            records.insert(id, {QString(), true, QString(), false, QString()});
    return records;
}

// Master clips by id, for clip items that name theirs (a sequence's uses of a clip).
QHash<QString, pugi::xml_node> masterClips(const pugi::xml_document& doc)
{
    QHash<QString, pugi::xml_node> clips;
    for (const pugi::xml_node& clip : elementsNamed(doc, "clip"))
        if (clip.attribute("id"))
            clips.insert(attribute(clip, "id"), clip);
    return clips;
}

// A bin's clip items lie inside their master clip; a sequence's name it in <masterclipid>.
pugi::xml_node masterClipOf(const pugi::xml_node& clipItem, const QHash<QString, pugi::xml_node>& clips)
{
    for (pugi::xml_node n = clipItem.parent(); n; n = n.parent())
        if (std::strcmp(n.name(), "clip") == 0)
            return n;
    return clips.value(childText(clipItem, "masterclipid"));
}

QString ownLoggingText(const pugi::xml_node& element, const char* name)
{
    for (const pugi::xml_node& info : element.children("logginginfo"))
        if (const QString text = textContent(info.child(name)); !text.isEmpty())
            return text;
    return {};
}

// Editors log on the master clip and write the clip items' logging elements empty; a value
// the clip item gives is its own.
QString loggingText(const pugi::xml_node& clipItem, const pugi::xml_node& master, const char* name)
{
    const QString own = ownLoggingText(clipItem, name);
    return own.isEmpty() && master ? ownLoggingText(master, name) : own;
}

}  // namespace

ImportedTable importFCP7XML(const QString& text, ImportNotes* notes)
{
    ImportNotes unused;
    ImportNotes& n = notes ? *notes : unused;
    QByteArray utf8 = text.toUtf8();
    pugi::xml_document doc;
    if (!parseDocument(doc, utf8, ImportNotes::Kind::xmeml, n))
        return {};
    ImportedTable table;
    table.header = QStringList{"File Name", "Clip Name", "Reel", "Scene", "Take", "Log Note", "Good", "Description"};
    const QMap<QString, FileRecord> files = fileRecords(doc);
    const QHash<QString, pugi::xml_node> masters = masterClips(doc);
    // One row per file, from its first clip item (of the file element, or of another that names
    // the same file).
    QSet<QString> seen;
    for (const pugi::xml_node& clipItem : elementsNamed(doc, "clipitem")) {
        const pugi::xml_node file = clipItem.child("file");
        if (!file.attribute("id"))
            continue;
        const QString id = attribute(file, "id");
        const FileRecord record = files.value(id);
        if (record.generator) {
            ++n.generators;
            continue;
        }
        if (record.name.isEmpty()) {
            n.notLocal += record.remote ? 1 : 0;
            continue;
        }
        ++n.clips;
        if (seen.contains(record.where))
            continue;
        seen.insert(record.where);
        const pugi::xml_node name = clipItem.child("name");
        QStringList row{record.name, name ? textContent(name) : record.name};
        const pugi::xml_node master = masterClipOf(clipItem, masters);
        for (const char* key : {"reel", "scene", "shottake", "lognote", "good", "description"})
            row << loggingText(clipItem, master, key);
        table.rows << row;
        table.paths << record.path;
    }
    return table;
}

}  // namespace Exporter
