/*
 * Maps the bin's column keys onto a row's fields. Each column name is turned into a Key, and
 * value, setValue, restoreValue and isEditable switch on it; text keys go through textField to the
 * member that fits the row's MetaKind. Any column outside the built-in names is a custom field,
 * keyed by the column name after its first seven characters. A text containing '%' is a formula,
 * expanded with the row's template tokens for display, for diagnostics and in resolvedFields.
 * Dates are held as QDateTime and parsed from a fixed pattern or from ISO 8601.
 */
#include "bin_row.h"

#include "metadata/media_texts.h"
#include "model/file_item.h"
#include "model/token_template.h"
#include "platform/date_text.h"
#include "platform/lang.h"
#include "platform/path_text.h"

namespace {
// Only its length is used, by customName.
const QString kCustom = QStringLiteral("custom:");
// The pattern parseDate tries first; other forms must be ISO 8601 and contain a 'T'.
const QString kDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

enum class Key { name, clipname, online, title, author, extra, ext, city, country, gps, keywords, date, custom };

// Anything not in the table falls to Key::custom, including every "custom:..." key.
Key keyOf(const QString& column)
{
    static const QHash<QString, Key> keys = {
        {"name", Key::name},       {"clipname", Key::clipname}, {"online", Key::online},     {"title", Key::title},
        {"author", Key::author},   {"extra", Key::extra},       {"ext", Key::ext},           {"city", Key::city},
        {"country", Key::country}, {"gps", Key::gps},           {"keywords", Key::keywords}, {"date", Key::date},
    };
    return keys.value(column, Key::custom);
}

// The custom rule drops the first seven characters whatever they are.
QString customName(const QString& column)
{
    // For example, "custom:Proxy Path" gives "Proxy Path".
    return column.mid(kCustom.size());
}

// The field a text key reads and writes for the row's kind; nullptr when it has none.
template <typename Fields> auto textField(Fields& f, MetaKind kind, Key key) -> decltype(&f.clipName)
{
    const bool image = kind == MetaKind::image;
    switch (key) {
    case Key::clipname: return &f.clipName;
    case Key::title: return image ? &f.caption : &f.title;
    case Key::author: return image ? &f.byline : &f.author;
    case Key::extra: return image ? &f.copyright : kind == MetaKind::pdf ? &f.subject : nullptr;
    case Key::city: return &f.city;
    case Key::country: return &f.country;
    case Key::gps: return &f.gps;
    case Key::keywords: return &f.keywords;
    default: return nullptr;
    }
}

// A bin formula reads the row's tokens at position 0, so "%n" and "%seq" are "1".
TemplateTokens rowTokens(const BinRow& row)
{
    return templateTokens(0, row);
}

bool isFormula(const QString& text)
{
    return text.contains(u'%');
}
}  // namespace

TemplateTokens templateTokens(int index, const BinRow& row)
{
    // Token names are the custom keys lower-cased, with '/' and ' ' turned into '_': "Proxy Path"
    // becomes "proxy_path".
    TemplateTokens tokens;
    for (auto it = row.fields.custom.constBegin(); it != row.fields.custom.constEnd(); ++it) {
        QString name = it.key().toLower();
        name.replace(u'/', u'_').replace(u' ', u'_');
        // Values are read through value, so a token holds the raw text, with any formula left
        // unexpanded.
        tokens.insert(name, row.value(QStringLiteral("custom:") + it.key()));
    }
    static const char* const builtIn[] = {"clipname", "title",   "author", "extra", "keywords",
                                          "city",     "country", "gps",    "ext"};
    for (const char* key : builtIn)
        tokens.insert(QLatin1String(key), row.value(QLatin1String(key)));
    tokens.insert(QStringLiteral("clip_name"), tokens.value(QStringLiteral("clipname")));
    // Both tokens take the stored name without its extension, not a pending rename.
    const QString stem = PathText::withoutExtension(row.name);
    tokens.insert(QStringLiteral("name"), stem);
    tokens.insert(QStringLiteral("original"), stem);
    tokens.insert(QStringLiteral("date"), row.fields.date ? BinRow::formatDate(*row.fields.date) : QString());
    // Index 0 gives "1"; widening to qint64 keeps the largest int index from overflowing when 1 is
    // added.
    const QString seq = QString::number(qint64(index) + 1);
    tokens.insert(QStringLiteral("n"), seq);
    tokens.insert(QStringLiteral("seq"), seq);
    return tokens;
}

QString BinRow::value(const QString& column) const
{
    const Key key = keyOf(column);
    switch (key) {
    // A typed rename wins, then the linked file's name, then the stored name.
    case Key::name: return pendingName ? *pendingName : url ? PathText::lastComponent(*url) : name;
    case Key::online: return isOffline() ? L("Offline", "离线") : L("Online", "在线");
    case Key::ext: {
        if (newExt)
            return *newExt;
        // The extension comes from a set extension first, then the linked file's name, then the
        // stored name.
        const QString fromUrl = url ? PathText::extension(PathText::lastComponent(*url)) : QString();
        return !fromUrl.isEmpty() ? fromUrl : PathText::extension(name);
    }
    case Key::date: return dateText();
    case Key::custom: return fields.custom.value(customName(column));
    default: {
        const QString* field = textField(fields, kind, key);
        return field ? *field : QString();
    }
    }
}

void BinRow::setValue(const QString& text, const QString& column)
{
    const Key key = keyOf(column);
    switch (key) {
    case Key::name:
        // Clearing the name cell drops the pending rename and keeps the stored name.
        if (text.isEmpty())
            pendingName.reset();
        else
            pendingName = text;
        return;
    // The online status follows the file and cannot be typed.
    case Key::online: return;
    // Unlike name, an empty text still sets the extension, to an empty one.
    case Key::ext: newExt = text; return;
    // Text that does not parse clears the date, since parseDate then gives nullopt.
    case Key::date: setDateText(text); return;
    case Key::custom: fields.custom.insert(customName(column), text); return;
    default:
        // A write to a field the row's kind lacks is dropped.
        if (QString* field = textField(fields, kind, key))
            *field = text;
    }
}

void BinRow::restoreValue(const BinRow& from, const QString& column)
{
    const Key key = keyOf(column);
    switch (key) {
    case Key::name: pendingName = from.pendingName; return;
    case Key::online: return;
    case Key::ext: newExt = from.newExt; return;
    case Key::date: fields.date = from.fields.date; return;
    case Key::custom: {
        const QString name = customName(column);
        // A custom field missing from `from` is removed, so restoring does not leave an empty
        // entry behind.
        if (const auto it = from.fields.custom.constFind(name); it != from.fields.custom.cend())
            fields.custom.insert(name, *it);
        else
            fields.custom.remove(name);
        return;
    }
    default:
        QString* field = textField(fields, kind, key);
        const QString* old = textField(from.fields, kind, key);
        if (field && old)
            *field = *old;
    }
}

bool BinRow::isEditable(const QString& column) const
{
    const bool image = kind == MetaKind::image;
    switch (keyOf(column)) {
    // Title and author are editable for every kind except unsupported, and the date only for
    // images and videos. Unknown and custom columns are always editable.
    case Key::title:
    case Key::author: return kind != MetaKind::unsupported;
    case Key::extra:
    case Key::keywords: return image || kind == MetaKind::pdf;
    case Key::city:
    case Key::country:
    case Key::gps: return image;
    case Key::date: return image || kind == MetaKind::video;
    default: return true;
    }
}

namespace {
// Two numbers, whatever their range.
bool isNumberPair(const QString& text)
{
    // "1,2,3" gives three pieces and fails; "48.8, 2.2" passes.
    const QStringList pieces = text.split(u',', Qt::SkipEmptyParts);
    bool ok = pieces.size() == 2;
    for (const QString& piece : pieces)
        if (ok)
            piece.trimmed().toDouble(&ok);
    return ok;
}
}  // namespace

QString BinRow::refusal(const QString& text, const QString& column) const
{
    // An empty text is always accepted.
    if (text.isEmpty())
        return {};
    const Key key = keyOf(column);
    if (key == Key::date && !parseDate(text))
        return L("Not a date: type yyyy-MM-dd HH:mm:ss or ISO 8601 such as 2024-07-01T23:30:00+09:00.",
                 "不是日期：请输入 yyyy-MM-dd HH:mm:ss 或 ISO 8601 格式，如 2024-07-01T23:30:00+09:00。");
    // A GPS formula passes unchecked, as does any text parseGps accepts; every column other than
    // date and GPS passes here.
    if (key != Key::gps || isFormula(text) || MetadataWriter::parseGps(text))
        return {};
    // Text that is two numbers yet fails parseGps gets the range message; anything else gets the
    // format message.
    if (isNumberPair(text))
        return L("GPS out of range: latitude must be within ±90 and longitude within ±180.",
                 "GPS 超出范围：纬度须在 ±90 之内，经度须在 ±180 之内。");
    return L("Not a GPS position: type latitude, longitude in decimal degrees, such as 48.8584, 2.2945.",
             "不是 GPS 位置：请输入十进制度数的纬度，经度，如 48.8584, 2.2945。");
}

QString BinRow::displayValue(const QString& column) const
{
    const QString text = value(column);
    // The date column is never expanded.
    if (column == QLatin1String("date") || !isFormula(text))
        return text;
    return expandTemplate(text, rowTokens(*this)).text;
}

QStringList BinRow::formulaDiagnostics(const QString& column) const
{
    const QString text = value(column);
    if (column == QLatin1String("date") || !isFormula(text))
        return {};
    return expandTemplate(text, rowTokens(*this)).unresolved;
}

MetaFields BinRow::resolvedFields() const
{
    MetaFields out = fields;
    const TemplateTokens tokens = rowTokens(*this);
    const auto expand = [&tokens](QString& text) {
        if (isFormula(text))
            text = expandTemplate(text, tokens).text;
    };
    // Every text member is expanded, including those the row's kind does not show.
    for (QString* f : {&out.clipName, &out.title, &out.caption, &out.author, &out.byline, &out.copyright, &out.keywords,
                       &out.subject, &out.city, &out.country, &out.gps, &out.album, &out.genre, &out.desc})
        expand(*f);
    // Custom values are expanded too. The tokens come from the unexpanded row, so a formula naming
    // another formula field gets that field's raw text.
    for (auto it = out.custom.begin(); it != out.custom.end(); ++it)
        expand(it.value());
    return out;
}

QString BinRow::dateText() const
{
    return fields.date ? formatDate(*fields.date) : QString();
}

void BinRow::setDateText(const QString& text)
{
    fields.date = parseDate(text);
}

QString BinRow::formatDate(const QDateTime& date)
{
    return ::dateText(date);
}

std::optional<QDateTime> BinRow::parseDate(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Parsed as date and time of day: a time the local zone skips stays as typed.
    const QDateTime typed = QDateTime::fromString(text, kDatePattern);
    if (holdsWallClock(typed))
        return QDateTime(typed.date(), typed.time());
    QDateTime date;
    // ISO 8601 is tried only for text that contains a 'T'.
    if (text.contains(u'T'))
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid() && !holdsWallClock(date))
        return std::nullopt;
    return date;
}

const QStringList& binFieldKeys()
{
    // The built-in columns in the order they are offered; "name" and "date" are not among them.
    static const QStringList keys = {"clipname", "online", "title",   "author", "extra",
                                     "ext",      "city",   "country", "gps",    "keywords"};
    return keys;
}

QString binFieldTitle(const QString& key)
{
    // Unknown keys are titled by their custom name, so "custom:Scene" shows as "Scene".
    switch (keyOf(key)) {
    case Key::clipname: return L("Clip Name", "剪辑名");
    case Key::online: return L("Status", "在线状态");
    case Key::title: return L("Title", "标题");
    case Key::author: return L("Author", "作者");
    case Key::extra: return L("Extra", "附加");
    case Key::ext: return L("Ext", "后缀");
    case Key::city: return L("City", "城市");
    case Key::country: return L("Country", "国家");
    case Key::gps: return QStringLiteral("GPS");
    case Key::keywords: return L("Keywords", "关键词");
    default: return customName(key);
    }
}
