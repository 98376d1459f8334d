/*
 * Helpers on Smart Rename rows: duplicate checks, undoing variants, joining results, and keeping a
 * row in step with its file after a move or rename. followExtension and followFile rewrite a row's
 * names for the file's new extension and item. settleRow either follows the file, for a skipped
 * row, or adopts the file's new name as the row's delivery name.
 */
#include "smartrename/smart_rename_row.h"

namespace SmartRename {

QString ownExtension(const FileItem& item)
{
    return item.ext.trimmed();
}

QSet<QString> duplicateNames(const QList<SmartRenameRow>& rows)
{
    QSet<QString> seen;
    QSet<QString> duplicates;
    for (const SmartRenameRow& row : rows) {
        // Compares lower-cased, so "A.mov" and "a.MOV" count as duplicates.
        const QString key = row.corrected.toLower();
        if (seen.contains(key))
            duplicates.insert(key);
        else
            seen.insert(key);
    }
    return duplicates;
}

bool isDuplicate(const SmartRenameRow& row, const QSet<QString>& duplicates)
{
    return duplicates.contains(row.corrected.toLower());
}

QList<SmartRenameRow> resetToRecognized(QList<SmartRenameRow> rows, const std::optional<QUuid>& id)
{
    for (SmartRenameRow& row : rows) {
        // Rows without a pre-variant name have no variant to undo and are left as they are.
        if ((id && row.id != *id) || !row.preVariantName)
            continue;
        row.corrected = *row.preVariantName;
        row.preVariantName.reset();
        row.variantName.reset();
        row.variantExt.reset();
        row.regexTooSlow = false;
    }
    return rows;
}

QString joinedResults(const QList<SmartRenameRow>& rows)
{
    QStringList names;
    names.reserve(rows.size());
    for (const SmartRenameRow& row : rows)
        names << row.corrected;
    return names.join(u'\n');
}

QString followExtension(const QString& name, const QString& oldExt, const QString& newExt, bool showExt)
{
    // Only exactly equal extensions count as unchanged.
    if (oldExt == newExt)
        return name;
    const QString ending = u'.' + oldExt;
    // Example: "Spot.MOV" from "mov" to "mp4" gives "Spot.mp4", or "Spot" when the new extension
    // is empty. A name that is only ".mov" is kept.
    if (!oldExt.isEmpty() && name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive)) {
        const QString stem = name.chopped(ending.size());
        return newExt.isEmpty() ? stem : stem + u'.' + newExt;
    }
    // With showExt, "Spot" from no extension to "mp4" gives "Spot.mp4".
    if (oldExt.isEmpty() && showExt && !newExt.isEmpty())
        return name + u'.' + newExt;
    return name;
}

void followFile(SmartRenameRow& row, const FileItem& item, bool showExt)
{
    // A row without a file treats its old extension as empty.
    const QString oldExt = row.sourceItem ? ownExtension(*row.sourceItem) : QString();
    const QString newExt = ownExtension(item);
    row.corrected = followExtension(row.corrected, oldExt, newExt, showExt);
    if (row.preVariantName)
        row.preVariantName = followExtension(*row.preVariantName, oldExt, newExt, showExt);
    row.original = item.name;
    row.sourceItem = item;
}

QHash<QUuid, SmartRenameRow> rowsByFile(const QList<SmartRenameRow>& rows)
{
    QHash<QUuid, SmartRenameRow> byFile;
    for (const SmartRenameRow& row : rows)
        if (row.sourceItem)
            byFile.insert(row.sourceItem->id, row);
    return byFile;
}

void settleRow(SmartRenameRow& row, const FileItem& item, bool showExt)
{
    // A skipped row keeps the names it asks for and only follows its file when the path changed.
    if (row.skippedName) {
        if (row.sourceItem && row.sourceItem->url != item.url)
            followFile(row, item, showExt);
        row.sourceItem = item;
        return;
    }
    // The file moved: its old name becomes the original and its new name the one to deliver. For
    // example, with showExt off, "Spot.mov" gives "Spot".
    if (row.sourceItem && row.sourceItem->url != item.url) {
        row.original = row.sourceItem->name;
        row.corrected = showExt ? item.name : item.stem;
        row.variantName.reset();
        row.preVariantName.reset();
        row.variantExt.reset();
    }
    // With the same path, only the stored item is refreshed.
    row.sourceItem = item;
}

}  // namespace SmartRename
