#include "pdf_xmp.h"

#include "metadata/media_texts.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
constexpr const char* kPdf = "http://ns.adobe.com/pdf/1.3/";

enum class Shape { simple, alt, seq, bag };

struct Property {
    const char* uri;
    const char* local;
    const char* prefix;  // the usual prefix, for a property the packet does not have yet
    Shape shape;
    QStringList values;
    bool onlyWhereThere = false;
};

std::string prefixOf(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, colon) : std::string();
}

const char* localOf(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The namespace `prefix` stands for at `node`; empty when it is not declared.
std::string namespaceOf(pugi::xml_node node, const std::string& prefix)
{
    const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    for (; node; node = node.parent())
        if (const pugi::xml_attribute a = node.attribute(attr.c_str()))
            return a.value();
    return {};
}

bool isNamed(pugi::xml_node scope, const char* name, const char* uri, const char* local)
{
    return std::strcmp(localOf(name), local) == 0 && namespaceOf(scope, prefixOf(name)) == uri;
}

// The first prefix an element anywhere in the packet declares for `uri` that `node` may take
// (not bound to another namespace there); empty when there is none.
std::string declaredPrefix(pugi::xml_node node, const char* uri)
{
    std::string found;
    node.root().find_node([&](pugi::xml_node n) {
        for (const pugi::xml_attribute a : n.attributes())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), uri) == 0) {
                const std::string bound = namespaceOf(node, a.name() + 6);
                if (bound.empty() || bound == uri) {
                    found = a.name() + 6;
                    return true;
                }
            }
        return false;
    });
    return found;
}

bool declaredAnywhere(pugi::xml_node node, const std::string& prefix)
{
    const std::string attr = "xmlns:" + prefix;
    return bool(node.root().find_node([&](pugi::xml_node n) { return bool(n.attribute(attr.c_str())); }));
}

// A prefix for `uri` usable inside `node`, declared there when none is in scope. The XMP toolkit
// takes a namespace to have one prefix in the whole packet, so the one the packet gives it in
// another description is taken over, and a new one is a prefix no element declares.
std::string prefixFor(pugi::xml_node node, const char* uri, const char* preferred)
{
    for (pugi::xml_node n = node; n; n = n.parent())
        for (const pugi::xml_attribute a : n.attributes())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), uri) == 0
                && namespaceOf(node, a.name() + 6) == uri)
                return a.name() + 6;
    std::string prefix = declaredPrefix(node, uri);
    if (prefix.empty()) {
        prefix = preferred;
        for (int n = 1; declaredAnywhere(node, prefix); ++n)
            prefix = preferred + std::to_string(n);
    }
    node.append_attribute(("xmlns:" + prefix).c_str()) = uri;
    return prefix;
}

// The name of RDF's element `local` written inside `scope`: bare where RDF is the namespace
// there without a prefix, else with the prefix the packet gives it (declared where none is).
std::string rdfName(pugi::xml_node scope, const char* local)
{
    if (namespaceOf(scope, "") == kRdf)
        return local;
    return prefixFor(scope, kRdf, "rdf") + ':' + local;
}

std::vector<pugi::xml_node> descriptions(pugi::xml_node rdf)
{
    std::vector<pugi::xml_node> found;
    for (const pugi::xml_node child : rdf.children())
        if (child.type() == pugi::node_element && isNamed(child, child.name(), kRdf, "Description"))
            found.push_back(child);
    if (found.empty()) {
        pugi::xml_node d = rdf.append_child(rdfName(rdf, "Description").c_str());
        // An attribute takes no namespace without a prefix.
        d.append_attribute((prefixFor(d, kRdf, "rdf") + ":about").c_str()) = "";
        found.push_back(d);
    }
    return found;
}

void fill(pugi::xml_node element, const Property& p)
{
    while (element.first_child())
        element.remove_child(element.first_child());
    if (p.shape == Shape::simple) {
        element.append_child(pugi::node_pcdata).set_value(p.values.join(QStringLiteral(", ")).toStdString().c_str());
        return;
    }
    const char* container = p.shape == Shape::alt ? "Alt" : p.shape == Shape::seq ? "Seq" : "Bag";
    pugi::xml_node list = element.append_child(rdfName(element, container).c_str());
    for (const QString& value : p.values) {
        pugi::xml_node li = list.append_child(rdfName(list, "li").c_str());
        if (p.shape == Shape::alt)
            li.append_attribute("xml:lang") = "x-default";
        li.append_child(pugi::node_pcdata).set_value(value.toStdString().c_str());
    }
}

// The element's first list of texts in several languages, the one the reader reads.
pugi::xml_node firstAlt(pugi::xml_node element)
{
    for (const pugi::xml_node child : element.children())
        if (child.type() == pugi::node_element && isNamed(child, child.name(), kRdf, "Alt"))
            return child;
    return {};
}

// A text in several languages given a new default: the other languages stay. False, with nothing
// changed, when the element holds no other language.
bool setDefaultLanguage(pugi::xml_node element, const QString& value)
{
    pugi::xml_node list = firstAlt(element);
    auto isDefault = [](pugi::xml_node li) {
        const pugi::xml_attribute lang = li.attribute("xml:lang");
        return !lang || std::strcmp(lang.value(), "x-default") == 0;
    };
    std::vector<pugi::xml_node> defaults;
    bool others = false;
    for (const pugi::xml_node li : list.children())
        if (li.type() == pugi::node_element && isDefault(li))
            defaults.push_back(li);
        else if (li.type() == pugi::node_element)
            others = true;
    if (!others)
        return false;
    for (pugi::xml_node li : defaults)
        list.remove_child(li);
    pugi::xml_node li = list.prepend_child(rdfName(list, "li").c_str());
    li.append_attribute("xml:lang") = "x-default";
    li.append_child(pugi::node_pcdata).set_value(value.toStdString().c_str());
    return true;
}

// The property written once, in place of every form the packet held it in (an element or an
// attribute of any description).
void setProperty(pugi::xml_node rdf, const Property& p)
{
    pugi::xml_node home;
    pugi::xml_node kept;
    std::vector<pugi::xml_node> extra;
    for (pugi::xml_node d : descriptions(rdf)) {
        for (pugi::xml_attribute a = d.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            if (!prefixOf(a.name()).empty() && isNamed(d, a.name(), p.uri, p.local)) {
                home = home ? home : d;
                d.remove_attribute(a);
            }
            a = next;
        }
        for (const pugi::xml_node child : d.children())
            if (child.type() == pugi::node_element && isNamed(child, child.name(), p.uri, p.local)) {
                if (kept)
                    extra.push_back(child);
                else
                    kept = child;
            }
    }
    for (pugi::xml_node e : extra)
        e.parent().remove_child(e);
    // A cleared text loses every language: readers show another language where the default is
    // missing, so the text would still read.
    if (p.shape == Shape::alt && kept && !p.values.isEmpty() && setDefaultLanguage(kept, p.values.front()))
        return;
    if ((p.onlyWhereThere && !kept && !home) || p.values.isEmpty()) {
        if (kept)
            kept.parent().remove_child(kept);
        return;
    }
    if (!kept) {
        home = home ? home : descriptions(rdf).front();
        kept = home.append_child((prefixFor(home, p.uri, p.prefix) + ':' + p.local).c_str());
    }
    fill(kept, p);
}

QStringList listOf(const QString& text)
{
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// The texts of a property's list items, wherever a description holds it as an element.
QStringList itemsOf(pugi::xml_node rdf, const char* uri, const char* local)
{
    QStringList items;
    for (const pugi::xml_node d : descriptions(rdf))
        for (const pugi::xml_node child : d.children())
            if (child.type() == pugi::node_element && isNamed(child, child.name(), uri, local))
                for (const pugi::xml_node list : child.children())
                    for (const pugi::xml_node li : list.children())
                        if (li.type() == pugi::node_element)
                            items << QString::fromUtf8(li.child_value());
    return items;
}

// dc:subject holds the keywords to the XMP standard, but some writers put a document's subject
// there: it follows whichever of the two it held, when that one changed. Cleared keywords take it
// along even where it held the subject, as the reader shows it as the keywords where no other
// keywords are left.
std::optional<QStringList> dcSubject(pugi::xml_node rdf, const PdfXmpTexts& texts)
{
    if (texts.keywords && texts.keywords->isEmpty())
        return QStringList();
    const QStringList held = itemsOf(rdf, kDc, "subject");
    if (!texts.oldSubject.isEmpty() && held == QStringList{texts.oldSubject})
        return texts.subject ? std::optional<QStringList>(listOf(*texts.subject)) : std::nullopt;
    return texts.keywords;
}

pugi::xml_node findRdf(const pugi::xml_document& doc)
{
    return doc.find_node(
        [](pugi::xml_node n) { return n.type() == pugi::node_element && isNamed(n, n.name(), kRdf, "RDF"); });
}

// The texts of an element: its list's items (only the default language of a text in several,
// or the first language where none is the default), or its own text.
QStringList textsOf(pugi::xml_node element)
{
    QStringList texts;
    for (const pugi::xml_node list : element.children()) {
        if (list.type() != pugi::node_element)
            continue;
        const bool alt = isNamed(list, list.name(), kRdf, "Alt");
        for (const pugi::xml_node li : list.children()) {
            if (li.type() != pugi::node_element)
                continue;
            const pugi::xml_attribute lang = li.attribute("xml:lang");
            if (alt && lang && std::strcmp(lang.value(), "x-default") == 0)
                return {QString::fromUtf8(li.child_value())};
            texts << QString::fromUtf8(li.child_value());
        }
        if (alt)
            return texts.mid(0, 1);
    }
    if (texts.isEmpty())
        texts << QString::fromUtf8(element.child_value());
    return texts;
}

// One property's text, where a description holds it as an element or an attribute.
QString valueOf(pugi::xml_node rdf, const char* uri, const char* local)
{
    for (const pugi::xml_node d : rdf.children()) {
        if (d.type() != pugi::node_element || !isNamed(d, d.name(), kRdf, "Description"))
            continue;
        for (const pugi::xml_attribute a : d.attributes())
            if (!prefixOf(a.name()).empty() && isNamed(d, a.name(), uri, local))
                return QString::fromUtf8(a.value()).trimmed();
        for (const pugi::xml_node child : d.children())
            if (child.type() == pugi::node_element && isNamed(child, child.name(), uri, local))
                return ImagePdfReader::joinedTexts(textsOf(child));
    }
    return {};
}

int itemCount(pugi::xml_node element)
{
    int n = 0;
    for (const pugi::xml_node list : element.children())
        for (const pugi::xml_node li : list.children())
            n += li.type() == pugi::node_element ? 1 : 0;
    return n;
}

// The text of the default language, or the element's own text where it holds no list.
QString defaultOf(pugi::xml_node element, int items)
{
    if (items == 0)
        return QString::fromUtf8(element.child_value()).trimmed();
    for (const pugi::xml_node list : element.children())
        for (const pugi::xml_node li : list.children())
            if (std::strcmp(li.attribute("xml:lang").value(), "x-default") == 0)
                return QString::fromUtf8(li.child_value()).trimmed();
    return {};
}

// Every text of a property in every description, as the writer removes them on a clear.
PdfXmpVersions versionsOf(pugi::xml_node rdf, const char* uri, const char* local)
{
    PdfXmpVersions v;
    for (const pugi::xml_node d : rdf.children()) {
        if (d.type() != pugi::node_element || !isNamed(d, d.name(), kRdf, "Description"))
            continue;
        for (const pugi::xml_attribute a : d.attributes())
            if (!prefixOf(a.name()).empty() && isNamed(d, a.name(), uri, local)) {
                ++v.count;
                v.defaultText = QString::fromUtf8(a.value()).trimmed();
            }
        for (const pugi::xml_node child : d.children())
            if (child.type() == pugi::node_element && isNamed(child, child.name(), uri, local)) {
                const int items = itemCount(child);
                v.count += std::max(1, items);
                if (const QString text = defaultOf(child, items); !text.isEmpty())
                    v.defaultText = text;
            }
    }
    return v;
}

}  // namespace

PdfXmpValues xmpValues(const std::string& packet)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(packet.data(), packet.size(), pugi::parse_default, pugi::encoding_utf8))
        return {};
    const pugi::xml_node rdf = findRdf(doc);
    PdfXmpValues values;
    values.title = valueOf(rdf, kDc, "title");
    values.author = valueOf(rdf, kDc, "creator");
    if (values.author.isEmpty())
        values.author = valueOf(rdf, kPdf, "Author");
    values.subject = valueOf(rdf, kDc, "description");
    values.keywords = valueOf(rdf, kPdf, "Keywords");
    if (values.keywords.isEmpty())
        values.keywords = valueOf(rdf, kDc, "subject");
    return values;
}

std::optional<std::string> updatedXmp(const std::string& packet, const PdfXmpTexts& texts)
{
    pugi::xml_document doc;
    const unsigned options = pugi::parse_full | pugi::parse_ws_pcdata;
    if (!doc.load_buffer(packet.data(), packet.size(), options, pugi::encoding_utf8))
        return std::nullopt;
    const pugi::xml_node rdf = findRdf(doc);
    if (!rdf)
        return std::nullopt;
    std::vector<Property> properties;
    if (texts.title)
        properties.push_back({kDc, "title", "dc", Shape::alt, listOf(*texts.title)});
    if (texts.author) {
        properties.push_back({kDc, "creator", "dc", Shape::seq, listOf(*texts.author)});
        properties.push_back({kPdf, "Author", "pdf", Shape::simple, listOf(*texts.author), true});
    }
    if (texts.subject)
        properties.push_back({kDc, "description", "dc", Shape::alt, listOf(*texts.subject)});
    if (texts.keywords)
        properties.push_back(
            {kPdf, "Keywords", "pdf", Shape::simple, listOf(texts.keywords->join(QStringLiteral(", ")))});
    if (const auto subject = dcSubject(rdf, texts))
        properties.push_back({kDc, "subject", "dc", Shape::bag, *subject, true});
    for (const Property& p : properties)
        setProperty(rdf, p);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

PdfXmpLanguages xmpLanguages(const std::string& packet)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(packet.data(), packet.size(), pugi::parse_default, pugi::encoding_utf8))
        return {};
    const pugi::xml_node rdf = findRdf(doc);
    return {versionsOf(rdf, kDc, "title"), versionsOf(rdf, kDc, "description")};
}
