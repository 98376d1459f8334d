#pragma once
// A PDF document's XMP packet (the catalog's /Metadata stream) holds its own title, author,
// subject and keywords, which many readers prefer to the document information. A write of the
// information changes them too, so that every reader sees the same values.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

struct PdfXmpTexts {
    QString title;
    QString author;
    QString subject;
    QStringList keywords;
    QString oldSubject;  // the document's subject before the write
};

// The packet with dc:title, dc:creator, dc:description and pdf:Keywords (and pdf:Author and
// dc:subject where it has them) set to the texts; an empty text removes its property. Every other
// part of the packet stays. Nothing when the packet is not XMP that can be read.
std::optional<std::string> updatedXmp(const std::string& packet, const PdfXmpTexts& texts);
