#pragma once
// A PDF document's XMP packet (the catalog's /Metadata stream) holds its own title, author,
// subject and keywords, which many readers prefer to the document information. A write of a field
// of the information changes it there too, so that every reader sees the same values.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

// The changed texts; an absent one is left as the packet holds it.
struct PdfXmpTexts {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> subject;
    std::optional<QStringList> keywords;
    QString oldSubject;  // the document's subject before the write
};

// The packet with dc:title, dc:creator, dc:description and pdf:Keywords (and pdf:Author and
// dc:subject where it has them) set to the changed texts; an empty text removes its property with
// every language it held, a new text in several languages keeps its other languages. Every other
// part of the packet stays.
// Nothing when the packet is not XMP that can be read.
std::optional<std::string> updatedXmp(const std::string& packet, const PdfXmpTexts& texts);

// The texts the packet holds, each empty where it holds none: the default language of dc:title
// and dc:description, the names of dc:creator (else pdf:Author), pdf:Keywords (else the items of
// dc:subject). Lists are joined by ", ".
struct PdfXmpValues {
    QString title;
    QString author;
    QString subject;
    QString keywords;
};
PdfXmpValues xmpValues(const std::string& packet);

// How many texts a clear of a field in several languages (dc:title, dc:description) removes from
// the packet: every language item and every other form of it, with the default language's text.
struct PdfXmpVersions {
    int count = 0;
    QString defaultText;
};
struct PdfXmpLanguages {
    PdfXmpVersions title;
    PdfXmpVersions subject;
};
PdfXmpLanguages xmpLanguages(const std::string& packet);
