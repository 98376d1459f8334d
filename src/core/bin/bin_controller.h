#pragma once
// The bin table without widgets: its rows kept in step with the file list, the selection,
// background metadata reads (bin_controller_reads.cpp) and the undo of its edits. The Store owns
// it, so it outlives a switch of modes and a load it started is neither lost nor run twice.
// Each group of operations (column tools, row actions, custom columns, presets, the file tools)
// is a class of its own, owned here; they change rows only through editRows/writeRow, which
// store every changed row's fields as its draft through the drafts' slot.
#include "bin/bin_desk.h"
#include "bin/bin_row.h"
#include "interchange/export_item.h"
#include "model/move.h"
#include "model/state_slot.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BinSave;
class StatusLine;
class FileList;
class Settings;
class SupportFiles;
class MetadataReader;
class MetadataDrafts;
class Intake;
class ListOperations;
class ScopedAccess;
class ItemBookkeeping;
struct BinSortKey;
class BinColumnTools;
class BinRowActions;
class BinCustomColumns;
class BinPresets;
class BinExportPresets;
class BinDuplicates;
class BinCategories;
class BinTranslator;
class BinProxies;
class BinLogging;
struct FileItem;
struct MetaDrafts;
struct NameSections;
struct AppPrefs;

// What the bin is made with. What it names outlives the bin.
struct BinDeps {
    StatusLine& status;
    FileList& files;
    StateSlot<MetaDrafts> meta;    // the drafts, and the bin's own columns kept with them
    const NameSections& sections;  // the Clip Name template and the language of AI output
    const AppPrefs& prefs;         // the interface language the AI categories are asked in
    const SupportFiles& support;   // presets, and the journal of moves
    Settings& settings;            // the checkbox columns
    std::shared_ptr<MetadataReader> reader;
    MetadataDrafts& drafts;
    Intake& intake;
    ListOperations& list;
    ScopedAccess& access;
    ItemBookkeeping& bookkeeping;
};

// One step of the bin's metadata undo: only what it changed, so that memory grows with the edits
// and not with the table. Each row it touched as it was before the step first touched it, with its
// place in the table then (where undo puts back a row that has left the table since), and the rows
// it put in.
struct BinUndoStep {
    QHash<QUuid, BinRow> before;
    QHash<QUuid, int> at;
    QSet<QUuid> added;
    quint64 mark = 0;  // how many move batches had been seen when the step began
};

class BinController : public QObject {
    Q_OBJECT
public:
    struct FieldCol {
        QString id;  // column key
        QString title;
    };
    using SortOrder = std::function<bool(const BinRow&, const BinRow&)>;
    static constexpr int kSliceSize = 64;
    static constexpr int kHistoryLimit = 100;

    explicit BinController(const BinDeps& deps);
    ~BinController() override;

    void setDesk(std::shared_ptr<BinDesk> desk) { m_desk = std::move(desk); }
    // The screens' side; none in a bin without a screen.
    BinDesk* desk() const { return m_desk.get(); }

    // ---- operation groups ----
    BinColumnTools& columnTools() { return *m_columnTools; }
    BinRowActions& rowActions() { return *m_rowActions; }
    BinCustomColumns& customColumns() { return *m_customColumns; }
    BinPresets& presets() { return *m_presets; }
    // Saved CSV column lists, and the CSV column sheet's state.
    BinExportPresets& exportPresets() { return *m_exportPresets; }
    // The Tools menu: duplicates, AI categories and category folders, column translation, proxies.
    BinDuplicates& duplicates() { return *m_duplicates; }
    BinCategories& categories() { return *m_categories; }
    BinTranslator& translator() { return *m_translator; }
    BinProxies& proxies() { return *m_proxies; }
    // Save all changes: renames, extension changes and metadata written into the files.
    BinSave& saver() { return *m_save; }
    // Log mode: Scene and Take clip by clip into the drafts.
    BinLogging& logging() { return *m_logging; }

    // ---- state ----
    const QList<BinRow>& rows() const { return m_rows; }
    // Replaces the rows whole (an import merge); takes no snapshot.
    void setRows(QList<BinRow> rows);
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(QSet<QUuid> ids);
    bool busy() const { return m_busy; }
    // Becoming busy clears an earlier stop request.
    void setBusy(bool on);
    // Safe from any thread: a tool's worker checks it between files.
    bool stopRequested() const { return m_stopRequested; }
    void setStopRequested(bool on) { m_stopRequested = on; }
    // Stop pressed: the running tool ends before its next step, and a model question in flight
    // at once. busyChanged() tells the screens, which say the tool is stopping.
    void requestStop();
    // Empty: the table's own order.
    void setSortOrder(SortOrder order) { m_sortOrder = std::move(order); }
    const QStringList& customCols() const { return m_customCols; }
    // Also becomes the drafts' list of custom columns.
    void setCustomCols(const QStringList& names);
    const QJsonObject& columnCustomization() const { return m_colcust; }
    void setColumnCustomization(const QJsonObject& c) { m_colcust = c; }
    // A saved layout: the table is rebuilt with this column customization.
    void applyColumnLayout(const QJsonObject& customization);
    int tableID() const { return m_tableID; }
    // The columns CSV export writes; none means the automatic columns.
    const std::optional<QList<Exporter::CSVFieldMap>>& csvFields() const { return m_csvFields; }
    void setCsvFields(std::optional<QList<Exporter::CSVFieldMap>> fields) { m_csvFields = std::move(fields); }
    const QList<BinUndoStep>& metaHistory() const { return m_metaHistory; }
    const std::optional<QString>& lastEditKey() const { return m_lastEditKey; }
    void setLastEditKey(std::optional<QString> key) { m_lastEditKey = std::move(key); }

    QList<FieldCol> fieldColumns() const;
    QList<int> selectedRowIndices() const;
    QString statusText() const;

    // ---- what the owner tells the bin ----
    // The file list changed: while shown, the rows follow a change of its files or their order.
    void followFileList();
    // The drafts changed: while shown, custom columns another view added join the table.
    void followDrafts();
    // Every batch of moves the application makes or undoes, once, as recorded for undo.
    void followMoves(const MoveBatch& moves);

    // ---- screen life, row sync and metadata loading ----
    // The bin mode is shown: rows follow the file list and the drafts again while shown.
    void onAppear();
    void onDisappear();
    void resetRows();
    void syncRows();
    void syncAndSortRows();
    // Asks first when it would discard edits or offline rows; nothing changes on Cancel.
    void reloadMetadata();
    void loadMediaDrive();
    // A read result for one row; dropped when the row is gone or was edited since it was built.
    void applyLoadedMetadata(const QUuid& id, const MetaFields& loaded);
    // Reads queued or running, or read and not yet landed in the rows.
    bool loading() const;
    // The rows of files that are gone become offline rows: each keeps its name and cells, so that
    // Relink finds it by name, and its file leaves the file list.
    void takeOffline(const QSet<QUuid>& ids);
    // The rows whose file is no longer where the row says: moved away or deleted behind the
    // application's back. Export, Save and Reload take them offline.
    QSet<QUuid> goneRowIds() const;
    // Lists each file for the offline row (by id) it belongs to, which the row sync then gives it
    // whatever other rows share its name; returns how many of those rows took their file.
    int linkOffline(const QHash<QUuid, QString>& files);

    // ---- edits ----
    // One change of a text cell; a run of changes to one cell is one undo step. A row that is
    // gone is left alone.
    void commitFieldEdit(const QString& text, const QUuid& id, const QString& column);
    // A cell editor opening: what Escape brings back.
    struct CellEdit {
        QUuid id;
        QString column;
        BinRow before;
        quint64 snapshotsBefore = 0;
        std::optional<QString> lastEditKeyBefore;
    };
    CellEdit beginCellEdit(const QUuid& id, const QString& column) const;
    // Escape in a cell editor: the cell gets back what it held when the editor opened. The undo
    // step its typing started goes too when the table is then as that step recorded it.
    void cancelCellEdit(const CellEdit& edit);
    // One checkbox toggle, each its own undo step.
    void commitCellEdit(bool on, const QUuid& id, const QString& column);
    // Sorts the rows now, and the rows a later sync brings in with them.
    void sortRows(const QList<BinSortKey>& order);
    void pushMetaHistory();
    // A tool's edit starts here: one snapshot, and the next cell edit starts a snapshot of its own.
    void pushToolSnapshot();
    // Puts the row at its index and stores its fields as the file's draft.
    void writeRow(int index, const BinRow& row);
    // Stores the fields of the rows at these indices as their drafts, in one edit, and
    // tells the screens once.
    void writeRows(const QList<int>& indices);
    // `change` edits the rows in place and returns the indices it changed; those are written
    // as writeRows does.
    template <typename F> void editRows(F&& change)
    {
        // Shared with m_rows until the change writes: the rows it touched are kept from it.
        const QList<BinRow> before = m_metaHistory.isEmpty() ? QList<BinRow>() : m_rows;
        const QList<int> changed = change(m_rows);
        if (!m_metaHistory.isEmpty())
            recordEdit(before, changed);
        writeRows(changed);
    }
    void undoMetaEdit();
    static QString kindLabel(const BinRow& row);

signals:
    void rowsChanged();
    // A cell edit changed this row and nothing else.
    void rowEdited(const QUuid& id);
    // Read results landed in these rows (a slice of stills or one video).
    void rowsLoaded(const QList<QUuid>& ids);
    void selectionChanged();
    void busyChanged();
    void columnsChanged();

private:
    using ReadJob = QPair<QUuid, QString>;
    struct SyncQueues {
        QList<ReadJob> stills;
        QList<ReadJob> videos;
    };

    // The newest undo step keeps the row at this index as it is now, unless it already holds it.
    void recordTouched(int index);
    void recordEdit(const QList<BinRow>& before, const QList<int>& changed);
    // The table as the newest step found it, in every row that step touched.
    bool newestStepUndone() const;
    // The moves seen since the snapshot with this mark, oldest first.
    MoveBatch movesSince(quint64 mark) const;
    void dropMovesBeforeOldestSnapshot();
    void followMovesSince(quint64 mark, QList<BinRow>& rows, const QHash<QUuid, std::optional<QString>>& current) const;
    bool confirmReload() const;
    static void moveRow(BinRow& row, const QString& path);
    void mergeDraftsIntoRows();
    void addRowsFor(const QList<FileItem>& items, QSet<QUuid>& rowIds, MetaDrafts& meta, SyncQueues& queues);
    void relinkOffline(int index, const FileItem& item, MetaDrafts& meta, SyncQueues& queues);
    static void startOver(const BinRow& row, MetaDrafts& meta, SyncQueues& queues);
    static void queueRead(const BinRow& row, SyncQueues& queues);
    void enqueue(SyncQueues queues);
    void readStills(const MetadataReader& reader);
    void readNextVideo();
    void applyBatch(const QList<QPair<QUuid, MetaFields>>& results);
    bool applyOne(const QUuid& id, const MetaFields& loaded, QHash<QUuid, MetaFields>& originals,
                  QHash<QUuid, MetaFields>& drafts);
    int indexOf(const QUuid& id) const;
    void mergeColumnIds();
    void setStatus(const QString& text);

    StatusLine& m_status;
    FileList& m_files;
    StateSlot<MetaDrafts> m_meta;
    std::shared_ptr<MetadataReader> m_reader;
    Intake& m_intake;
    std::shared_ptr<BinDesk> m_desk;
    QList<BinRow> m_rows;
    QSet<QUuid> m_selection;
    bool m_busy = false;
    std::atomic<bool> m_stopRequested = false;
    SortOrder m_sortOrder;
    QStringList m_customCols;
    QJsonObject m_colcust;
    int m_tableID = 0;
    std::optional<QList<Exporter::CSVFieldMap>> m_csvFields;
    QList<BinUndoStep> m_metaHistory;
    // The move batches seen since the oldest step began, kept to bring rows it restores to where
    // their files are now.
    quint64 m_batchesSeen = 0;
    QList<MoveBatch> m_recentMoves;
    quint64 m_snapshotsTaken = 0;
    std::optional<QString> m_lastEditKey;
    QString m_refusal;  // the status a refused cell value set

    bool m_shown = false;
    QList<QUuid> m_itemIds;  // the file list's ids at the last sync, to notice reorders
    // The read queues are shared with the still worker.
    QMutex m_readMutex;
    QList<ReadJob> m_stillQueue;
    QList<ReadJob> m_videoQueue;
    QSet<QUuid> m_queued;  // waiting in a queue, so a file is never queued twice
    mutable qsizetype m_findHint = 0;
    bool m_stillWorker = false;
    bool m_stopping = false;
    QThreadPool m_stillPool;  // after what its worker touches, so it is stopped first
    // Reads queued or running whose results have not yet been handled on the GUI thread.
    int m_readsLeft = 0;
    bool m_readingVideo = false;
    // Offline rows taken over by a file: their non-empty cells go over the file's read values.
    QSet<QUuid> m_relinked;
    // While linkOffline lists files: the offline row each path is for, and the rows that took it.
    QHash<QString, QUuid> m_linkTo;
    int m_linked = 0;

    std::unique_ptr<BinColumnTools> m_columnTools;
    std::unique_ptr<BinRowActions> m_rowActions;
    std::unique_ptr<BinCustomColumns> m_customColumns;
    std::unique_ptr<BinPresets> m_presets;
    std::unique_ptr<BinExportPresets> m_exportPresets;
    std::unique_ptr<BinCategories> m_categories;
    std::unique_ptr<BinTranslator> m_translator;
    std::unique_ptr<BinProxies> m_proxies;
    std::unique_ptr<BinLogging> m_logging;
    std::unique_ptr<BinDuplicates> m_duplicates;  // its worker is stopped before the rest goes
    std::unique_ptr<BinSave> m_save;              // last: a movie being written finishes first
};
