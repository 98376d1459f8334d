#pragma once
// What takes the Smart Rename results out of the tab: renaming the files behind rows from loaded
// files (through the one batch rename, so moves never replace a file and the batch can be undone
// and is logged), and handing the rows' name parts to the Email tab.
#include "files/rename_batch.h"
#include "files/rename_decision.h"
#include "model/email_file_context.h"
#include "smartrename/email_hand_over.h"
#include "smartrename/smart_rename_row.h"
#include "smartrename/smart_settings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

class Renamer;
class SmartRenameRun;
class FolderListings;

namespace SmartRename {

// The new full name of every row's file, later rows for the same file winning. An ending of "."
// and the file's own extension (any letter case) is not part of the stem; a variant's extension
// replaces the file's own, an empty one drops it.
// Rows whose variant's regular expression ran out of time have no new name: their files are left
// out.
RenamePlan renamePlan(const QList<SmartRenameRow>& rows);
// The files left out of the plan because their variant's regular expression ran out of time.
SkipReasons tooSlowRows(const QList<SmartRenameRow>& rows);
// The same for one row; nothing for a row without a file.
std::optional<QString> plannedName(const SmartRenameRow& row);
// The row's file already bears the name the row gives it.
bool isDelivered(const SmartRenameRow& row);
// The last Apply Rename could not give the row's file the name the row still asks for.
bool wasSkipped(const SmartRenameRow& row);
// A row's name parts for the e-mail: its name as shown and its original. A delivered row's name
// is spelled as its file's on disk.
EmailFileContext emailContext(const SmartRenameRow& row);

// Why a row from a file is left out of the e-mail and Copy All Results, checked against the disk
// when the text is made: the file is not on disk under the name the row lists.
enum class LeftOutBecause {
    nothing,     // listed: a row without a file, or a file on disk under the row's name
    notRenamed,  // the last Apply Rename could not give the file that name
    otherName,   // the file is on disk under another name (not renamed yet, undone, renamed since)
    gone,        // the file is no longer on disk
};
LeftOutBecause whyLeftOut(const SmartRenameRow& row);

// The rows or files left out of a text, by kind, and what the status says of them in the
// language of the moment (`names`: Copy All Results' names rather than an e-mail's files).
struct LeftOut {
    qsizetype notRenamed = 0;
    qsizetype otherName = 0;
    QStringList gone;  // paths

    void add(LeftOutBecause why, const QString& path);
    bool isEmpty() const { return notRenamed == 0 && otherName == 0 && gone.isEmpty(); }
    QString said(bool names) const;
};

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
    QSet<QUuid> m_tooSlow;                // rows whose variant's regular expression ran out of time
};

}  // namespace SmartRename

class SmartRenameHandOff {
public:
    SmartRenameHandOff(SmartRenameDeps deps, EmailHandOver& email, Renamer& renamer, SmartRenameRun& smartRun)
        : m_deps(deps), m_email(email), m_renamer(renamer), m_smartRun(smartRun)
    {}

    // Renames the files, then rebuilds the rows from the loaded files under their new names; a
    // row whose file kept its name remembers the name it did not get.
    void applyRename();
    // Every row, or the one row with `rowId`, to the Email tab, which is then shown. Rows whose
    // file is not on disk under the row's name are left out, and the status says why.
    void generateEmail();
    void generateEmailForRow(const QUuid& rowId);
    // What Copy All Results copies: the names one per line, but those of rows whose file is not
    // on disk under the row's name, which the status counts by reason.
    QString allResultsText();
    // What a row's own Copy copies: its name while its file bears it (or it has no file), else
    // the name on disk, the status saying why (not renamed, undone, renamed since); nothing, with
    // the reason in the status, when the file is gone.
    QString rowCopyText(const QUuid& rowId);

private:
    void handOver(QList<EmailFileContext> contexts);
    // The rows whose names are true on disk now; `leftOut` gets the others.
    static QList<SmartRenameRow> deliverable(const QList<SmartRenameRow>& rows, SmartRename::LeftOut& leftOut);
    void sayLeftOut(const SmartRename::LeftOut& leftOut, bool names);

    SmartRenameDeps m_deps;
    EmailHandOver& m_email;
    Renamer& m_renamer;
    SmartRenameRun& m_smartRun;
};
