#pragma once
// One row of the bin table, and the column keys every cell, tool, import and export goes
// through: "name", "clipname", "online", "title", "author", "extra", "ext", "city", "country",
// "gps", "keywords", "date" and "custom:" + a custom column's name. Those the table hides until
// shown: BinColumns::hiddenByDefault (bin/bin_columns.h).
#include "metadata/meta_fields.h"
#include "model/token_template.h"

#include <QStringList>
#include <QUuid>
#include <optional>

struct BinRow {
    QUuid id;
    std::optional<QString> url;  // absent for an offline row
    MetaKind kind = MetaKind::unsupported;
    bool isDir = false;
    QString name;
    std::optional<QString> pendingName;
    MetaFields fields;
    std::optional<QString> newExt;

    bool operator==(const BinRow&) const = default;

    bool isOffline() const { return !url.has_value(); }

    // The row's text for a column key; never fails (an unknown key is a custom column).
    QString value(const QString& column) const;
    // Writes without asking isEditable(); cell editors ask first.
    void setValue(const QString& text, const QString& column);
    // Takes the column's stored state from another version of the row: a pending name or
    // extension set or not, a date to the second, a custom value present or not.
    void restoreValue(const BinRow& from, const QString& column);
    bool isEditable(const QString& column) const;
    // Why a file cannot hold the text typed into the column's cell (a date that is none, a
    // position that is none or out of range), in the current language; empty when it can.
    QString refusal(const QString& text, const QString& column) const;

    // The cell as shown: a text holding "%" is a formula expanded against the row's tokens.
    QString displayValue(const QString& column) const;
    // The references of the cell's formula that name no token, as the expander reports them.
    QStringList formulaDiagnostics(const QString& column) const;
    // The fields with every formula expanded; exports and Save write these.
    MetaFields resolvedFields() const;

    QString dateText() const;
    // Empty text or text that does not parse clears the date.
    void setDateText(const QString& text);
    const QString& infoText() const { return fields.info; }

    // "yyyy-MM-dd HH:mm:ss" in en_US_POSIX, the shared date text of bin cells and exports.
    static QString formatDate(const QDateTime& date);
    // That text, or an ISO 8601 date and time (with an offset, "Z" or none, as the writers and
    // other tools write it).
    static std::optional<QDateTime> parseDate(const QString& text);
};

// The ten built-in field columns of the table, in order.
const QStringList& binFieldKeys();
// The column title of a built-in field key in the current language.
QString binFieldTitle(const QString& key);

// The tokens a name template can use for one file: its bin row's fields, its name and its place
// (index, 0-based) in the list.
TemplateTokens templateTokens(int index, const BinRow& row);
