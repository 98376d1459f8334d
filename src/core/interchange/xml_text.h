#pragma once
// Text in and out of the XML interchange documents.
#include "export_item.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>

namespace Exporter {

// Drops what XML 1.0 cannot carry: code points below U+0020 other than TAB, LF and CR,
// U+FFFE, U+FFFF and unpaired surrogates.
QString stripControlCharacters(const QString& text);
// Element text: & < > " escaped; CR as a character reference, since a parser turns a
// literal CR into LF.
QString xmlEscape(const QString& text);
// Attribute values: as element text, and TAB and LF as references too, since a parser
// turns literal ones into blanks.
QString xmlAttributeEscape(const QString& text);
// The absolute path (a relative one, an offline row's name, taken from the current folder)
// with every UTF-8 byte outside the URL path characters as %XX.
QString percentEncodedPath(const QString& path);

// A parse that never loads a DTD or an external entity and never expands an entity other
// than the five predefined ones and character references.
// The document points into `utf8`, which must outlive it.
bool parseXml(pugi::xml_document& doc, QByteArray& utf8);
// The concatenated text of every text node under `node`.
QString textContent(const pugi::xml_node& node);
QString attribute(const pugi::xml_node& node, const char* name);
// A media file's URL as the tools that write these documents give it: "file:" with or without
// "//" and a host, then an absolute path, or an absolute path alone, or a reference without a
// scheme, which is relative to the document's folder. What a strict URL would escape (blanks,
// '#', '?', a '%' that starts no escape) is part of the path. Escapes are decoded in a URL and
// a relative reference and kept in a bare absolute path; a path whose escapes decode to no
// UTF-8 stays as written.
struct FileUrl {
    QString host;  // empty, "localhost" or another computer
    QString path;  // relative when the reference is
};
// None for another scheme and an empty text.
std::optional<FileUrl> parseFileUrl(const QString& url);
// A URL of another scheme than "file:" ("http:", "ftp:"): no file on a disk of this computer.
bool isOtherScheme(const QString& url);
// The file name the URL ends in; empty when it names no file.
QString urlFileName(const QString& url);
// The path on this computer, relative to the document's folder when the reference is, an
// absolute one with its "." and ".." segments resolved; empty for another computer's file and
// for what names no file.
QString urlLocalPath(const QString& url);
// What tells two files of one name apart in a document: the host and the path of the URL (the
// local path resolved as urlLocalPath gives it), or the text of a URL that does not parse.
QString fileKey(const QString& url);
// Elements named `name` anywhere under the document, in document order.
std::vector<pugi::xml_node> elementsNamed(const pugi::xml_document& doc, const char* name);
// Every element of the document in document order, without recursion (a deep document must
// not exhaust the stack).
void forEachElement(const pugi::xml_document& doc, const std::function<void(const pugi::xml_node&)>& visit);
// Parses `utf8` as a document of `kind`: false for text that is no XML, and for a document of
// another kind, which `notes` then names; true with `notes` ready to count clips.
bool parseDocument(pugi::xml_document& doc, QByteArray& utf8, ImportNotes::Kind kind, ImportNotes& notes);

}  // namespace Exporter
