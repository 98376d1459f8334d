#pragma once
// Renaming on disk: a batch of proposed names (worked out by rename_batch.h and carried out
// here against the real disk) and single items renamed by typing a name.
#include "files/rename_batch.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class Store;

// Rows a caller gave up on before making its plan, counted among the skipped with their reason.
struct SkippedRows {
    int count = 0;
    QString reason;
};

class Renamer {
public:
    explicit Renamer(Store& store) : m_store(store) {}

    // The new names of the current rules for the listed items in scope, worked out as the
    // preview does: within the time a regular expression may take over the list, rows not
    // reached by then keep their names and are counted as skipped, saying why.
    void applyInScope(const QSet<QUuid>& selection);
    void applyRenames(const RenamePlan& plan, const SkippedRows& skipped = {});

    bool renameOne(const QUuid& id, const QString& typedName);
    void finishRenameOne(const FileItem& item, const QString& target);
    bool renameItemByID(const QUuid& id, const QString& stem, const std::optional<QString>& ext);

private:
    Store& m_store;
};
