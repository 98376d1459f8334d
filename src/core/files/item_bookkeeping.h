#pragma once
// Keeping the file list pointed at files after they moved on disk, the folder listing of
// folder mode, and the AI-name switch for every named item.
#include "model/file_list.h"
#include "model/move.h"
#include "model/rule_settings.h"
#include "model/state_slot.h"
#include "platform/file_id.h"

#include <QUuid>
#include <functional>

class RenameJournal;
class FileDates;

class ItemBookkeeping {
public:
    // `sections`: their folder switch is turned here, with the list it changes.
    ItemBookkeeping(FileList& files, StateSlot<NameSections> sections, FileDates& dates)
        : m_files(files), m_sections(std::move(sections)), m_dates(dates)
    {}

    // Makes a batch of moves undoable: the journal it was made under (empty when none), the id of
    // its log entry and the folders it created. The undo history, which is made after this and
    // with it, is set here by the Store.
    using RecordApplied = std::function<void(const MoveBatch& moves, const QString& journal, const QUuid& logId,
                                             const MadeFolders& madeFolders)>;
    void setRecordApplied(RecordApplied record) { m_recordApplied = std::move(record); }

    // Follows the moves in the list and in the files behind a folder listing. `itemMoves`, when the
    // batch knows them, lets the list follow without matching every listed path against the moves.
    void commitRenamed(const MoveBatch& moves, const ItemMoves& itemMoves = {});
    // Moves made outside a rename batch: followed in the list, made undoable and saved at once.
    // `journal`: the record they were made under (may be null or unwritten), removed once the
    // batch is stored; `madeFolders`: folders they created, removed by their undo while still
    // those folders and empty.
    void recordMovedFiles(const MoveBatch& moves, const RenameJournal* journal = nullptr,
                          const MadeFolders& madeFolders = {});
    int aiNamedItemCount() const;
    void setUseAIForNamedItems(bool on);
    void setRenameFolders(bool on);
    static QList<FileItem> folderListing(const QList<FileItem>& items);

private:
    FileList& m_files;
    StateSlot<NameSections> m_sections;
    FileDates& m_dates;
    RecordApplied m_recordApplied;
};
