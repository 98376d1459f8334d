#pragma once
// One result of the Smart Rename tab and the list-wide operations on the results. Pure values:
// no Store, any thread.
#include "files/skip_reasons.h"
#include "model/file_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

struct SmartRenameRow {
    QUuid id;
    QString original;
    QString corrected;
    bool missingVersion = false;
    QString code;
    QString spotName;
    QString cutType;
    QString timing;
    QString version;
    std::optional<FileItem> sourceItem;  // only rows from loaded files are renamed on disk
    std::optional<QString> variantName;
    std::optional<QString> preVariantName;  // the name before variants; what a reset restores
    std::optional<QString> variantExt;      // "" means no extension
    // The name the last Apply Rename could not give the row's file. While the row still asks for
    // it, the file is not delivered: the e-mail and Copy All Results leave the row out.
    std::optional<QString> skippedName;
    std::optional<SkipReason> skippedWhy;  // why it could not, when Apply Rename said
    // The variant's regular expression ran out of time on this name: the row keeps its name from
    // before the variant, and Apply Rename leaves its file as it is, saying why.
    bool regexTooSlow = false;

    bool operator==(const SmartRenameRow&) const = default;
};

namespace SmartRename {

// The extension a new name gives the file: its own, without the blanks around it. A list of names
// does not show them, so a name shown with the extension and the name given on disk would
// otherwise differ ("x.mov " shown as "X.mov" and given as "X.mov.mov ").
QString ownExtension(const FileItem& item);

// Lower-cased corrected names that occur in more than one row.
QSet<QString> duplicateNames(const QList<SmartRenameRow>& rows);
bool isDuplicate(const SmartRenameRow& row, const QSet<QString>& duplicates);
// Rows with a variant get their pre-variant name back; with an id, only that row.
QList<SmartRenameRow> resetToRecognized(QList<SmartRenameRow> rows, const std::optional<QUuid>& id = {});
// The corrected names, one per line, no line feed after the last.
QString joinedResults(const QList<SmartRenameRow>& rows);
// A name that ends in its file's extension ("." + `oldExt`, any letter case) takes the file's
// new extension once the file has moved; with `showExt` a name of a file that had none gains
// it. Any other name stays: the extension a rename gives is then the file's own or a variant's.
QString followExtension(const QString& name, const QString& oldExt, const QString& newExt, bool showExt);
// The row points at `item`, where its file is now: the original name, the names to apply and
// the e-mail hand-off follow it; the recognised parts, edits and variants stay.
void followFile(SmartRenameRow& row, const FileItem& item, bool showExt);

// The rows from files by the file's item id, the last row of a file winning (as in the plan).
QHash<QUuid, SmartRenameRow> rowsByFile(const QList<SmartRenameRow>& rows);
// A row kept for `item` across Apply Rename. When the rename moved its file, the name it was
// given is its delivery name, as on disk (shown with the extension when `showExt`), and the name
// before is its original: applying it again renames nothing. Its recognised parts stay for the
// e-mail; its variant is spent. A row whose file Apply Rename skipped only follows its file.
void settleRow(SmartRenameRow& row, const FileItem& item, bool showExt);

}  // namespace SmartRename
