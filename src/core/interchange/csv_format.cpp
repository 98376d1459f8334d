/*
 * Writes the bin's items as comma-separated text and reads such text back into a header and rows.
 * Writing uses the given columns, or builds the default ones (built-ins, then custom names in code
 * point order), and quotes each cell that needs it. Reading feeds the text one character at a time
 * through CsvParser. Its quoting state and its partial field and record carry over from one call
 * of step to the next. csvHeaders and isTabSeparated help a reader decide how to match and split
 * an imported file.
 */
#include "csv_format.h"

#include <QSet>
#include <algorithm>

namespace Exporter {
namespace {

// UTF-16 order puts U+E000..U+FFFF after the surrogates; this restores code point order.
char16_t codePointKey(char16_t u)
{
    // U+E000..U+FFFF move down to 0xD800..0xF7FF and surrogates move up to 0xF800..0xFFFF. For
    // example, U+FF01 keys to 0xF701 and the high surrogate 0xD83D of U+1F600 keys to 0xF83D, so
    // U+FF01 sorts first, as its code point does.
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    if (u >= 0xD800)
        return char16_t(u + 0x2000);
    return u;
}

bool codePointLess(const QString& a, const QString& b)
{
    // A name that is a prefix of another sorts before it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](QChar x, QChar y) {
        return codePointKey(x.unicode()) < codePointKey(y.unicode());
    });
}

QStringList customNames(const QList<ExportItem>& items)
{
    // The set drops repeats across items, but only exact ones: "Scene" and "scene" both stay.
    QSet<QString> seen;
    for (const ExportItem& item : items)
        for (auto it = item.f.custom.keyBegin(); it != item.f.custom.keyEnd(); ++it)
            seen.insert(*it);
    // A custom column named like a built-in one (the "Resolution" of a file's technical facts)
    // would give the header that name twice, and a reader could not tell the two apart.
    static const QList<CSVFieldMap> builtIns = defaultCSVFields({});
    // Built once with no custom names, so it holds only the built-in headers; erase hands back the
    // next iterator, so the loop never steps past a removed name.
    for (const CSVFieldMap& b : builtIns)
        for (auto it = seen.begin(); it != seen.end();)
            it = it->compare(b.header, Qt::CaseInsensitive) == 0 ? seen.erase(it) : std::next(it);
    // QSet iteration order is not stable, so the sort is what fixes the column order.
    QStringList names(seen.begin(), seen.end());
    std::sort(names.begin(), names.end(), codePointLess);
    return names;
}

bool needsQuotes(const QString& v)
{
    // A TAB alone does not force quotes; only comma, quote, CR and LF do.
    for (QChar c : v)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

void appendCell(QString& out, const QString& v)
{
    if (!needsQuotes(v)) {
        out += v;
        return;
    }
    out += QLatin1Char('"');
    // Each quote is doubled inside the quotes: a"b is written as "a""b".
    for (QChar c : v) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

// `automatic`: the sheet made from the built-in and custom columns. Its Description is read back
// into the bin's Description column (whose custom entry has no column of its own there, see
// customNames), so that entry goes out under it before the file's description.
QString cellOf(const CSVFieldMap& column, const ExportItem& item, bool automatic)
{
    // Drops the seven characters of "custom:" to get the entry's name.
    if (column.key.startsWith(QLatin1String("custom:")))
        return item.f.custom.value(column.key.mid(7));
    // `automatic` is true only when csv was called without `fields`.
    if (automatic && column.key == QLatin1String("desc"))
        if (const QString description = custom(item, QStringLiteral("Description")); !description.isEmpty())
            return description;
    return value(column.key, item);
}

}  // namespace

QString csv(const QList<ExportItem>& items, const std::optional<QList<CSVFieldMap>>& fields)
{
    // A given but empty list writes an empty header line and one empty line per item.
    const QList<CSVFieldMap> columns = fields ? *fields : defaultCSVFields(customNames(items));
    QString out;
    // A guess of about 12 characters per cell.
    out.reserve((items.size() + 1) * (columns.size() * 12 + 1));  // rarely moved while it grows
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        appendCell(out, columns[i].header);
    }
    out += QLatin1Char('\n');
    for (const ExportItem& item : items) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            appendCell(out, cellOf(columns[i], item, !fields));
        }
        out += QLatin1Char('\n');
    }
    return out;
}

namespace {

class CsvParser {
public:
    CsvParser(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

    QList<QStringList> records()
    {
        // A leading byte order mark is skipped, not read into the first header cell.
        qsizetype i = m_text.startsWith(QChar(0xFEFF)) ? 1 : 0;
        while (i < m_text.size())
            i = step(i);
        // Closes a last record that has no line break after it. Text that ends in a break leaves
        // both empty, so no extra record is added.
        if (!m_field.isEmpty() || !m_record.isEmpty())
            endRecord();
        return m_records;
    }

private:
    // Handles the character at i; returns the index of the next one.
    qsizetype step(qsizetype i)
    {
        const QChar c = m_text[i];
        const bool quote = c == QLatin1Char('"');
        // Inside quotes, separators and line breaks are kept in the field.
        if (m_quoting) {
            if (!quote) {
                m_field += c;
            } else if (i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('"')) {
                // A doubled quote inside quotes gives one quote and skips both characters.
                m_field += c;
                return i + 2;
            } else {
                // The closing quote. Text after it up to the separator joins the same field: "ab"c
                // reads as abc.
                m_quoting = false;
            }
            return i + 1;
        }
        if (quote) {
            m_quoting = true;
        } else if (c == m_separator) {
            m_record.append(std::exchange(m_field, QString()));
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endRecord();
            // CR LF ends one record, not two; a lone CR or LF also ends one.
            if (c == QLatin1Char('\r') && i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('\n'))
                return i + 2;
        } else {
            m_field += c;
        }
        return i + 1;
    }

    void endRecord()
    {
        m_record.append(std::exchange(m_field, QString()));
        // A record that is one empty field is a blank line and is dropped. A line holding only ""
        // is dropped too.
        if (m_record.size() != 1 || !m_record.front().isEmpty())
            m_records.append(m_record);
        m_record.clear();
    }

    // Held by reference, so the parser must not outlive the text it was given.
    const QString& m_text;
    const QChar m_separator;
    QString m_field;
    QStringList m_record;
    QList<QStringList> m_records;
    bool m_quoting = false;
};

}  // namespace

ImportedTable importCSV(const QString& text, QChar separator)
{
    QList<QStringList> records = CsvParser(text, separator).records();
    if (records.isEmpty())
        return {};
    ImportedTable table;
    // Rows keep their own lengths and are not padded or cut to the header's width.
    table.header = records.takeFirst();
    table.rows = std::move(records);
    return table;
}

CSVHeaders csvHeaders(const QList<CSVFieldMap>& fields)
{
    CSVHeaders headers;
    for (const CSVFieldMap& column : fields) {
        // Headers are matched lower-cased. When several columns carry the "name" key, a later one
        // replaces fileName.
        const QString lower = column.header.toLower();
        if (column.key == QLatin1String("name"))
            headers.fileName = lower;
        else if (!headers.keys.contains(lower))
            headers.keys.insert(lower, column.key);
    }
    return headers;
}

bool isTabSeparated(const QString& text)
{
    // Skips a byte order mark and blank lines, then looks only at the first non-blank line.
    // "Name\tDate" is tab-separated, "a,b\tc" is not, and empty text is not.
    qsizetype from = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (from < text.size() && (text[from] == u'\n' || text[from] == u'\r'))
        ++from;
    qsizetype end = from;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
        ++end;
    const QStringView header = QStringView(text).mid(from, end - from);
    return header.contains(u'\t') && !header.contains(u',');
}

}  // namespace Exporter
