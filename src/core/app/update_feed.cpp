/*
 * Parses an RSS-style release feed and picks the item with the highest version. readItem gathers
 * the version, short version, title and link of one item, taking the version from an enclosure
 * attribute or a child element. readReleaseFeed walks each channel and keeps the best item. It
 * also remembers the channel's link as a fallback page, then builds the FeedRelease.
 * compareVersions orders the leading dotted numbers of two strings and is used both to test and to
 * rank versions.
 */
#include "update_feed.h"

#include "platform/lang.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {

struct ItemText {
    QString version;
    QString shortVersion;
    QString title;
    QString link;
};

// Reads one <item> up to its end tag.
ItemText readItem(QXmlStreamReader& xml)
{
    ItemText item;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"enclosure") {
            const QXmlStreamAttributes attrs = xml.attributes();
            for (const QXmlStreamAttribute& a : attrs) {
                // Attributes are matched by local name and fill only empty fields. A <version> or
                // <shortVersionString> element always overwrites, so an element wins over an
                // attribute in either order.
                if (a.name() == u"version" && item.version.isEmpty())
                    item.version = a.value().toString().trimmed();
                else if (a.name() == u"shortVersionString" && item.shortVersion.isEmpty())
                    item.shortVersion = a.value().toString().trimmed();
            }
            xml.skipCurrentElement();
        } else if (name == u"version") {
            item.version = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == u"shortVersionString") {
            item.shortVersion = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == u"title") {
            item.title = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == u"link") {
            item.link = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else {
            // Unknown children are skipped whole, including anything nested in them.
            xml.skipCurrentElement();
        }
    }
    return item;
}

QUrl pageUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Only a web page may be opened from a feed: no file:, no custom handlers.
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        return url;
    return {};
}

}  // namespace

std::optional<int> compareVersions(const QString& a, const QString& b)
{
    qsizetype restA = 0, restB = 0;
    // Only the leading numbers count: "1.2.3-beta" reads as 1.2.3. Text with no leading number,
    // such as "" or "v1", is null and yields nothing.
    const QVersionNumber va = QVersionNumber::fromString(a.trimmed(), &restA);
    const QVersionNumber vb = QVersionNumber::fromString(b.trimmed(), &restB);
    if (va.isNull() || vb.isNull())
        return std::nullopt;
    // Normalizing drops trailing zeros, so "1.2" and "1.2.0" compare equal.
    return QVersionNumber::compare(va.normalized(), vb.normalized());
}

FeedReadResult readReleaseFeed(const QByteArray& data)
{
    FeedReadResult result;
    QXmlStreamReader xml(data);
    QString channelLink;
    std::optional<ItemText> best;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"channel")
            continue;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"item") {
                ItemText item = readItem(xml);
                // Comparing a version with itself only tests that it parses. An item without a
                // readable version is skipped.
                if (!compareVersions(item.version, item.version))
                    continue;
                // Only a strictly higher version replaces the best, so among equal versions the
                // first item is kept.
                if (!best || *compareVersions(item.version, best->version) > 0)
                    best = item;
            } else if (xml.name() == u"link") {
                channelLink = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // A parse error fails the whole read, even when a good item was already found.
    if (xml.hasError()) {
        result.error = L("The update feed can't be read: %1 (line %2).", "无法读取更新源：%1（第 %2 行）。")
                           .arg(xml.errorString())
                           .arg(xml.lineNumber());
        return result;
    }
    if (!best) {
        result.error = L("The update feed lists no release.", "更新源中没有任何版本。");
        return result;
    }
    FeedRelease r;
    r.version = best->version;
    r.displayVersion = best->shortVersion.isEmpty() ? best->version : best->shortVersion;
    r.title = best->title;
    r.releasePage = pageUrl(best->link);
    // A missing or non-web item link falls back to the channel's link. When both fail, the page
    // stays empty.
    if (r.releasePage.isEmpty())
        r.releasePage = pageUrl(channelLink);
    result.newest = r;
    return result;
}
