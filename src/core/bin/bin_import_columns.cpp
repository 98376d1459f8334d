#include "bin_import_columns.h"

#include "bin/bin_columns.h"
#include "interchange/csv_format.h"

#include <QSet>

namespace {
const QHash<QString, QString>& headerKeys()
{
    static const QHash<QString, QString> keys = {
        {"clip name", "clipname"},
        {"name", "clipname"},
        {"title", "title"},
        {"author", "author"},
        {"extra", "extra"},
        {"keywords", "keywords"},
        {"date", "date"},
        {"creation date", "date"},
        {"city", "city"},
        {"country", "country"},
        {"gps", "gps"},
        {"extension", "ext"},
        {"ext", "ext"},
        // The CSV writer's Copyright is what the bin's Extra column holds: an image's copyright,
        // a PDF's subject.
        {"copyright", "extra"},
    };
    return keys;
}

// The ALE writer's logging headers for the bin's columns of other names.
const QHash<QString, QString>& aleHeaderKeys()
{
    static const QHash<QString, QString> keys = {
        {"camroll", "custom:Camera Roll"},
        {"soundroll", "custom:Sound Roll"},
        {"labroll", "custom:Lab Roll"},
        {"fps", "custom:Frame Rate"},
    };
    return keys;
}

// The bin column a CSV export key comes from; empty for what the bin computes or does not hold.
QString binKeyOfExportKey(const QString& exportKey)
{
    if (exportKey.startsWith(QLatin1String("custom:")))
        return exportKey;
    static const QHash<QString, QString> keys = {
        {"clipName", "clipname"}, {"ext", "ext"},           {"date", "date"}, {"title", "title"},
        {"author", "author"},     {"copyright", "extra"},   {"city", "city"}, {"country", "country"},
        {"gps", "gps"},           {"keywords", "keywords"},
    };
    return keys.value(exportKey);
}

// Columns the bin computes from the file itself.
const QStringList& ignoredHeaders()
{
    static const QStringList names = {"file name", "kind",   "duration(s)", "duration", "resolution",
                                      "fps",       "tracks", "start",       "end",      "source file"};
    return names;
}

// Two names that are equal ignoring letter case have the same key: each code point folded
// alone, the rule of a caseless QString::compare.
QString caselessKey(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        key.append(QChar::fromUcs4(QChar::toCaseFolded(c)));
    return key;
}

// Adds `name` under its caseless key unless an earlier name holds it: the first name wins.
void addFirst(QHash<QString, QString>& names, const QString& name)
{
    const QString key = caselessKey(name);
    if (!names.contains(key))
        names.insert(key, name);
}

// The technical column group before the logging group, by caseless key.
const QHash<QString, QString>& groupNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        for (const QStringList* group : {&BinColumns::technical(), &BinColumns::logging()})
            for (const QString& name : *group)
                addFirst(out, name);
        return out;
    }();
    return names;
}

// The custom column names an import knows: the bin's, then those its header adds. A header
// outside the map names a custom column spelled as the column groups or these names spell it.
class CustomNames {
public:
    explicit CustomNames(const QStringList& customCols) : m_exact(customCols.begin(), customCols.end())
    {
        for (const QString& name : customCols)
            addFirst(m_caseless, name);
    }
    QString nameOf(const QString& header)
    {
        const QString key = caselessKey(header);
        QString name = groupNames().value(key);
        if (name.isEmpty())
            name = m_caseless.value(key, header);
        if (!m_exact.contains(name)) {
            m_exact.insert(name);
            addFirst(m_caseless, name);
        }
        return name;
    }

private:
    QSet<QString> m_exact;
    QHash<QString, QString> m_caseless;
};
}  // namespace

namespace BinImportColumns {

OwnHeaders ownHeaders(const BinImport::ImportSource& source)
{
    OwnHeaders own;
    if (source.formatId == QLatin1String("ale"))
        own.keys = aleHeaderKeys();
    if (source.formatId != QLatin1String("csv") || !source.csvFields)
        return own;
    const Exporter::CSVHeaders headers = Exporter::csvHeaders(*source.csvFields);
    own.fileName = headers.fileName;
    for (auto it = headers.keys.cbegin(); it != headers.keys.cend(); ++it)
        own.keys.insert(it.key(), binKeyOfExportKey(it.value()));
    return own;
}

qsizetype fileColumnOf(const QStringList& header, const OwnHeaders& own)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header[i].compare(QLatin1String("File Name"), Qt::CaseInsensitive) == 0)
            return i;
    for (qsizetype i = 0; i < header.size() && !own.fileName.isEmpty(); ++i)
        if (header[i].toLower() == own.fileName)
            return i;
    return -1;
}

Plan planColumns(const QStringList& header, const QStringList& customCols, const OwnHeaders& own)
{
    Plan plan;
    CustomNames known(customCols);
    plan.fileColumn = fileColumnOf(header, own);
    if (plan.fileColumn < 0)
        return plan;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i == plan.fileColumn)
            continue;
        const QString lower = header[i].toLower();
        if (const auto key = own.keys.constFind(lower); key != own.keys.cend()) {
            if (!key->isEmpty())
                plan.columns.append({i, *key});
            continue;
        }
        if (const auto key = headerKeys().constFind(lower); key != headerKeys().cend()) {
            plan.columns.append({i, *key});
            continue;
        }
        if (ignoredHeaders().contains(lower))
            continue;
        plan.columns.append({i, QStringLiteral("custom:") + known.nameOf(header[i])});
    }
    const QString sourceKey = QStringLiteral("custom:") + kSourcePath;
    plan.hasSourcePath = plan.columns.removeIf([&sourceKey](const auto& c) { return c.second == sourceKey; }) > 0;
    return plan;
}

}  // namespace BinImportColumns
