#include "xml_text.h"

#include "platform/path_text.h"

#include <QStringDecoder>
#include <cstring>

namespace Exporter {
namespace {

bool forbidden(char32_t c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

QString escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : stripControlCharacters(text)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        default: out += c;
        }
    }
    return out;
}

// The URL without the line breaks and indentation a document's layout puts around it; blanks
// that end it on its own line are part of the name.
QString urlText(const QString& url)
{
    qsizetype from = 0;
    while (from < url.size() && url[from].isSpace())
        ++from;
    qsizetype to = url.size();
    while (to > from && url[to - 1].isSpace())
        --to;
    const QStringView tail = QStringView(url).mid(to);
    if (!tail.contains(u'\n') && !tail.contains(u'\r') && !tail.contains(u'\t'))
        to = url.size();
    return url.mid(from, to - from);
}

// The blanks that start a relative reference, which are part of its first name unless the
// document's layout put them there with a line break or indentation.
QString leadingBlanks(const QString& url)
{
    qsizetype n = 0;
    while (n < url.size() && url[n].isSpace())
        ++n;
    const QStringView head = QStringView(url).left(n);
    return head.contains(u'\n') || head.contains(u'\r') || head.contains(u'\t') ? QString() : head.toString();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded where they are escapes; the text as written when the bytes they give
// are no UTF-8. "%00" stays as written: a NUL would end the path early for the file system.
QString decoded(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const int high = i + 2 < utf8.size() && utf8[i] == '%' ? hexValue(utf8[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(utf8[i + 2]) : -1;
        if (low < 0 || high + low == 0) {
            bytes += utf8[i];
            continue;
        }
        bytes += char(high * 16 + low);
        i += 2;
    }
    QStringDecoder toUtf16(QStringDecoder::Utf8);
    const QString out = toUtf16(bytes);
    return toUtf16.hasError() ? text.toString() : out;
}

// The scheme a URL starts with ("file", "http"); empty for a reference without one, whose first
// segment holds no ':' before a '/'.
QString schemeOf(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0 || !text[0].isLetter() || text[0].unicode() >= 0x80)
        return {};
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        const bool ascii = c.unicode() < 0x80;
        if (!ascii || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return {};
    }
    return text.left(colon);
}

// "/C:/…" and "/c:\\…": a Windows drive, which no file on this computer is on.
bool isDrivePath(const QString& path)
{
    return path.size() >= 3 && path[0] == u'/' && path[1].isLetter() && path[1].unicode() < 0x80 && path[2] == u':'
        && (path.size() == 3 || path[3] == u'/' || path[3] == u'\\');
}

}  // namespace

QString stripControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && !forbidden(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString xmlEscape(const QString& text)
{
    return escaped(text, false);
}

QString xmlAttributeEscape(const QString& text)
{
    return escaped(text, true);
}

QString percentEncodedPath(const QString& path)
{
    const QString absolute = path.startsWith(u'/') ? path : QLatin1Char('/') + path;
    return QString::fromLatin1(absolute.toUtf8().toPercentEncoding("!$&'()*+,-./:;=@_~"));
}

bool parseXml(pugi::xml_document& doc, QByteArray& utf8)
{
    // No parse_doctype: a DOCTYPE, internal subset included, is skipped without being read.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
    return doc.load_buffer_inplace(utf8.data(), size_t(utf8.size()), options, pugi::encoding_utf8);
}

QString textContent(const pugi::xml_node& node)
{
    QByteArray text;
    for (pugi::xml_node n = node.first_child(); n && n != node;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node && !n.next_sibling())
            n = n.parent();
        if (n != node)
            n = n.next_sibling();
    }
    return QString::fromUtf8(text);
}

QString attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

std::optional<FileUrl> parseFileUrl(const QString& url)
{
    const QString text = urlText(url);
    if (text.startsWith(u'/'))
        return FileUrl{QString(), text};
    // "C:\Media\a.mov": a Windows drive, not a scheme.
    if (isDrivePath(QLatin1Char('/') + text))
        return FileUrl{QString(), QLatin1Char('/') + text};
    const QString scheme = schemeOf(text);
    if (scheme.isEmpty())
        return text.isEmpty() ? std::nullopt
                              : std::optional<FileUrl>(FileUrl{QString(), decoded(leadingBlanks(url) + text)});
    if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringView rest = QStringView(text).mid(5);
    FileUrl parsed;
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return std::nullopt;
        parsed.host = decoded(rest.left(slash));
        rest = rest.mid(slash);
    }
    if (!rest.startsWith(u'/'))
        return std::nullopt;
    parsed.path = decoded(rest);
    return parsed;
}

bool isOtherScheme(const QString& url)
{
    const QString text = urlText(url);
    const QString scheme = schemeOf(text);
    return !scheme.isEmpty() && scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0
        && !isDrivePath(QLatin1Char('/') + text);
}

QString urlFileName(const QString& url)
{
    const std::optional<FileUrl> parsed = parseFileUrl(url);
    if (!parsed)
        return {};
    QString path = parsed->path;
    // A Windows path names its folders with either slash; a name there holds neither.
    if (isDrivePath(path))
        path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString urlLocalPath(const QString& url)
{
    const std::optional<FileUrl> parsed = parseFileUrl(url);
    if (!parsed || urlFileName(url).isEmpty() || isDrivePath(parsed->path))
        return {};
    if (!parsed->host.isEmpty() && parsed->host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    // "sub/../a.mov" names the file a URL resolver reaches, as a relative reference does once
    // it is taken from the document's folder.
    return parsed->path.startsWith(u'/') ? PathText::standardized(parsed->path) : parsed->path;
}

QString fileKey(const QString& url)
{
    if (const QString local = urlLocalPath(url); !local.isEmpty())
        return local;
    const std::optional<FileUrl> parsed = parseFileUrl(url);
    return parsed ? QStringLiteral("//") + parsed->host.toLower() + parsed->path : url;
}

std::vector<pugi::xml_node> elementsNamed(const pugi::xml_document& doc, const char* name)
{
    std::vector<pugi::xml_node> found;
    forEachElement(doc, [&found, name](const pugi::xml_node& n) {
        if (std::strcmp(n.name(), name) == 0)
            found.push_back(n);
    });
    return found;
}

void forEachElement(const pugi::xml_document& doc, const std::function<void(const pugi::xml_node&)>& visit)
{
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.type() == pugi::node_element)
            visit(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
}

bool parseDocument(pugi::xml_document& doc, QByteArray& utf8, ImportNotes::Kind kind, ImportNotes& notes)
{
    notes = {};
    if (!parseXml(doc, utf8))
        return false;
    const char* root = doc.document_element().name();
    const ImportNotes::Kind found = std::strcmp(root, "fcpxml") == 0 ? ImportNotes::Kind::fcpxml
                                  : std::strcmp(root, "xmeml") == 0  ? ImportNotes::Kind::xmeml
                                                                     : ImportNotes::Kind::otherXml;
    if (found != kind) {
        notes.kind = found;
        return false;
    }
    notes.clips = 0;
    return true;
}

}  // namespace Exporter
