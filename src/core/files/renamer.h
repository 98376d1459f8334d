#pragma once
// Renaming on disk: a batch of proposed names (worked out by rename_batch.h and carried out
// here against the real disk) and single items renamed by typing a name.
#include "files/rename_batch.h"
#include "model/rule_settings.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class FileList;
class StatusLine;
class SupportFiles;
class NameSource;
class ScopedAccess;
class FileDates;
class ItemBookkeeping;
class History;
struct PreviewNames;

// What renaming reads (the list, the scope, where journals go), reports to, and the siblings that
// carry a rename out and record it.
struct RenamerDeps {
    const FileList& files;
    const NameSections& sections;
    const SupportFiles& support;
    StatusLine& status;
    const NameSource& names;  // the names for an Apply handed none
    ScopedAccess& access;
    FileDates& dates;
    ItemBookkeeping& bookkeeping;
    History& history;
};

class Renamer {
public:
    explicit Renamer(RenamerDeps deps) : m_deps(deps) {}

    // Renames the listed items in scope to the names the preview shows, row for row: `shown`,
    // the preview's names while nothing they depend on has changed since, else the names
    // `RenamerDeps::names` works out now. A row the preview gave up on (its regular expression
    // ran out of time) keeps its name and is counted as skipped, saying why.
    void applyInScope(const QSet<QUuid>& selection, const PreviewNames* shown = nullptr);
    // `skipped`: rows the caller gave up on before making its plan, counted among the skipped.
    // Returns why each skipped row was skipped.
    SkipReasons applyRenames(const RenamePlan& plan, const SkipReasons& skipped = {});

    bool renameOne(const QUuid& id, const QString& typedName);
    void finishRenameOne(const FileItem& item, const QString& target);
    bool renameItemByID(const QUuid& id, const QString& stem, const std::optional<QString>& ext);

private:
    // Says why a typed name was refused; a later rename that works takes the sentence back.
    void refuse(const std::function<QString()>& say);

    RenamerDeps m_deps;
    std::function<QString()> m_refusal;
};
