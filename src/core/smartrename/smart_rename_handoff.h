#pragma once
// What takes the Smart Rename results out of the tab: renaming the files behind rows from loaded
// files (through the Store's one batch rename, so moves never replace a file and the batch can
// be undone and is logged), and handing the rows' name parts to the Email tab.
#include "files/rename_batch.h"
#include "files/rename_decision.h"
#include "model/email_file_context.h"
#include "smartrename/smart_rename_row.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

class Store;
class FolderListings;

namespace SmartRename {

// The new full name of every row's file, later rows for the same file winning. An ending of "."
// and the file's own extension (any letter case) is not part of the stem; a variant's extension
// replaces the file's own, an empty one drops it.
RenamePlan renamePlan(const QList<SmartRenameRow>& rows);
// The same for one row; nothing for a row without a file.
std::optional<QString> plannedName(const SmartRenameRow& row);
// The row's file already bears the name the row gives it.
bool isDelivered(const SmartRenameRow& row);
// The last Apply Rename could not give the row's file the name the row still asks for.
bool wasSkipped(const SmartRenameRow& row);
// A row's name parts for the e-mail: its name as shown and its original. A delivered row's name
// is spelled as its file's on disk.
EmailFileContext emailContext(const SmartRenameRow& row);

// Why Apply Rename would leave a row's file under its name, decided as Apply decides it: the
// row's name is not a valid one, another row's file would get it too, or another file holds it.
class ApplyCheck {
public:
    ApplyCheck() = default;
    ApplyCheck(const QList<SmartRenameRow>& rows, FolderListings* listings);
    // In the language of the moment it is asked; empty when nothing stops the row.
    QString reason(const QUuid& rowId) const;

private:
    RenameDecision m_decision;
    QHash<QUuid, qsizetype> m_candidate;  // by row id
};

}  // namespace SmartRename

class SmartRenameHandOff {
public:
    explicit SmartRenameHandOff(Store& store) : m_store(store) {}

    // Renames the files, then rebuilds the rows from the loaded files under their new names; a
    // row whose file kept its name remembers the name it did not get.
    void applyRename();
    // Every row, or the one row with `rowId`, to the Email tab, which is then shown. Rows whose
    // file Apply Rename skipped are left out, and the status says so.
    void generateEmail();
    void generateEmailForRow(const QUuid& rowId);
    // What Copy All Results copies: the names one per line, but those of rows whose file Apply
    // Rename skipped, which the status counts.
    QString allResultsText();

    // The status of rows left out of the e-mail because Apply Rename skipped their files.
    static QString leftOutOfEmailStatus(qsizetype n);

private:
    void handOver(QList<EmailFileContext> contexts);
    // The rows but those Apply Rename skipped; `leftOut` counts these.
    static QList<SmartRenameRow> deliverable(const QList<SmartRenameRow>& rows, qsizetype& leftOut);

    Store& m_store;
};
