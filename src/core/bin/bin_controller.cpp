/*
 * Keeps the bin table's rows, selection and custom columns in step with the file list and the
 * shared metadata drafts, and owns the helper tools that work on them. Each row's fields are
 * mirrored into the drafts whenever a cell, tool or undo writes them, and rows for new files queue
 * a read of the file. Undo steps start empty, record each row the first time it is touched after
 * the step opens, and note how many move batches had been seen. With that count, undo can carry
 * restored rows through file moves made since. Offline rows have no path; they outlive list syncs
 * and can be relinked to a file that comes back.
 */
#include "bin_controller.h"

#include "ai/ai_name.h"
#include "bin/bin_categories.h"
#include "bin/bin_column_tools.h"
#include "bin/bin_custom_columns.h"
#include "bin/bin_duplicates.h"
#include "bin/bin_export_presets.h"
#include "bin/bin_logging.h"
#include "bin/bin_presets.h"
#include "bin/bin_proxies.h"
#include "bin/bin_row_actions.h"
#include "bin/bin_save.h"
#include "bin/bin_sort.h"
#include "bin/bin_translator.h"
#include "bin/quick_edit.h"
#include "files/intake.h"
#include "metadata/media_info.h"
#include "metadata/meta_drafts_state.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_reader.h"
#include "model/file_list.h"
#include "model/status_line.h"
#include "platform/composed.h"
#include "platform/lang.h"
#include "platform/path_text.h"

#include <algorithm>

namespace {
MetaFields emptyFields(MetaKind kind)
{
    MetaFields f;
    f.kind = kind;
    return f;
}

QList<QUuid> idsOf(const QList<FileItem>& items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const FileItem& item : items)
        ids.append(item.id);
    return ids;
}
}  // namespace

// Each helper is built with a reference back to this controller and the services it needs from
// deps, and it lives as long as the controller through its unique_ptr.
BinController::BinController(const BinDeps& deps)
    : m_status(deps.status), m_files(deps.files), m_meta(deps.meta), m_reader(deps.reader), m_intake(deps.intake),
      m_columnTools(std::make_unique<BinColumnTools>(*this, deps.status, deps.sections)),
      m_rowActions(std::make_unique<BinRowActions>(*this, deps.status, deps.list)),
      m_customColumns(std::make_unique<BinCustomColumns>(*this, deps.status, deps.meta, deps.settings)),
      m_presets(std::make_unique<BinPresets>(*this, deps.status, deps.support)),
      m_exportPresets(std::make_unique<BinExportPresets>(*this, deps.status, deps.support)),
      m_categories(std::make_unique<BinCategories>(*this, deps)),
      m_translator(std::make_unique<BinTranslator>(*this, deps.status, deps.sections)),
      m_proxies(std::make_unique<BinProxies>(*this, deps.status)), m_logging(std::make_unique<BinLogging>(*this, deps)),
      m_duplicates(std::make_unique<BinDuplicates>(*this, deps.status)), m_save(std::make_unique<BinSave>(*this, deps))
{
    // One slice at a time, always on the same thread, which keeps its per-thread reader caches.
    m_stillPool.setMaxThreadCount(1);
}

// Compares the ordered id lists, so a reorder of the file list also triggers a resync; a hidden
// bin waits for onAppear.
void BinController::followFileList()
{
    if (m_shown && idsOf(m_files.items()) != m_itemIds)
        syncAndSortRows();
}

// A hidden bin does not merge here; onAppear merges the drafts' columns when the bin is shown
// again.
void BinController::followDrafts()
{
    if (m_shown)
        mergeColumnIds();
}

// Sets the stop flag under the read mutex, then blocks until the still pool has no job left.
BinController::~BinController()
{
    {
        QMutexLocker lock(&m_readMutex);
        m_stopping = true;
    }
    m_stillPool.waitForDone();
}

void BinController::setRows(QList<BinRow> rows)
{
    m_rows = std::move(rows);
    emit rowsChanged();
}

void BinController::setSelection(QSet<QUuid> ids)
{
    m_selection = std::move(ids);
    emit selectionChanged();
}

void BinController::setBusy(bool on)
{
    if (on)
        m_stopRequested = false;  // a Stop belongs to the run it was pressed in
    m_busy = on;
    emit busyChanged();
}

// The flag is read between files by the running tool, and the AI requests tied to the category and
// translator tools are cancelled. Busy stays set; the tool clears it when it finishes.
void BinController::requestStop()
{
    m_stopRequested = true;
    AIName::stopRequests(m_categories.get());
    AIName::stopRequests(m_translator.get());
    emit busyChanged();
}

// Every layout applied increments m_tableID, so two layouts in a row never share the same value.
void BinController::applyColumnLayout(const QJsonObject& customization)
{
    m_colcust = customization;
    ++m_tableID;
    emit columnsChanged();
}

// Clearing the last edit key makes the next typed cell edit open its own step instead of joining
// the tool's.
void BinController::pushToolSnapshot()
{
    pushMetaHistory();
    m_lastEditKey.reset();
}

// The names are stored in the drafts too; mergeColumnIds and onAppear read them back from there.
void BinController::setCustomCols(const QStringList& names)
{
    m_customCols = names;
    m_meta.edit([&names](MetaDrafts& m) { m.binCustomCols = names; });
    emit columnsChanged();
}

// Adds the drafts' names missing here at the end and keeps the local order; it never removes a
// name. For example, local [A, B] with drafts [B, C] gives [A, B, C]. An unchanged size means
// nothing new, so no signal is sent.
void BinController::mergeColumnIds()
{
    QStringList merged = m_customCols;
    for (const QString& name : m_meta.get().binCustomCols)
        if (!merged.contains(name))
            merged.append(name);
    if (merged.size() == m_customCols.size())
        return;
    m_customCols = merged;
    emit columnsChanged();
}

// The built-in keys come first. Custom columns follow, with a "custom:"-prefixed id and the bare
// name as title.
QList<BinController::FieldCol> BinController::fieldColumns() const
{
    QList<FieldCol> cols;
    for (const QString& key : binFieldKeys())
        cols.append({key, binFieldTitle(key)});
    for (const QString& name : m_customCols)
        cols.append({QStringLiteral("custom:") + name, name});
    return cols;
}

// Selected ids with no row left are ignored, and the result is in table order.
QList<int> BinController::selectedRowIndices() const
{
    QList<int> out;
    if (m_selection.isEmpty())
        return out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_selection.contains(m_rows[i].id))
            out.append(i);
    return out;
}

// For example, 3 rows with 1 selected and 2 offline give "3 clips · 1 selected · 2 offline"; zero
// selected or offline counts are left out.
QString BinController::statusText() const
{
    const qsizetype n = m_rows.size();
    QStringList parts = {Lang::zh() ? QString::number(n) + QString::fromUtf8(" 个片段")
                                    : QString::number(n) + (n == 1 ? " clip" : " clips")};
    if (const qsizetype k = selectedRowIndices().size())
        parts.append(Lang::zh() ? QString::fromUtf8("已选 ") + QString::number(k) : QString::number(k) + " selected");
    const qsizetype m = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const BinRow& r) { return r.isOffline(); });
    if (m)
        parts.append(QString::number(m) + (Lang::zh() ? QString::fromUtf8(" 离线") : QStringLiteral(" offline")));
    return parts.join(QString::fromUtf8(" · "));
}

// ---- files moved elsewhere ----

// Rows follow their files wherever the application moved them, shown or not; pending names,
// edits and offline rows stay as they are. The drafts follow on their own (metadata_drafts.h).
void BinController::followMoves(const MoveBatch& moves)
{
    // Every batch is counted, but its moves are kept only while an undo step exists that may need
    // to carry rows through them.
    ++m_batchesSeen;
    if (!m_metaHistory.isEmpty())
        m_recentMoves << moves;
    QList<int> online;
    QStringList paths;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].url) {
            online << i;
            paths << *m_rows[i].url;
        }
    // Each entry of now is read at the same index as its path, so a path left unchanged means that
    // row's file did not move.
    const QStringList now = remapMovedURLs(paths, moves);
    bool changed = false;
    for (qsizetype k = 0; k < online.size(); ++k) {
        if (now[k] == paths[k])
            continue;
        moveRow(m_rows[online[k]], now[k]);
        changed = true;
    }
    if (changed)
        emit rowsChanged();
}

// m_recentMoves holds the newest batches, so batch k sits at k minus first. For example, with 10
// batches seen and 3 kept, first is 7: a mark of 5 gives batches 7 to 9, and a mark of 9 gives
// batch 9 only.
MoveBatch BinController::movesSince(quint64 mark) const
{
    const quint64 first = m_batchesSeen - quint64(m_recentMoves.size());
    MoveBatch out;
    for (quint64 k = std::max(mark, first); k < m_batchesSeen; ++k)
        out += m_recentMoves[qsizetype(k - first)];
    return out;
}

// Keeps the batches from the oldest step's mark onward; with no step left, oldest equals the batch
// count and every batch is dropped. For example, with first at 7 and the oldest mark at 9, two
// batches go.
void BinController::dropMovesBeforeOldestSnapshot()
{
    const quint64 oldest = m_metaHistory.isEmpty() ? m_batchesSeen : m_metaHistory.first().mark;
    const quint64 first = m_batchesSeen - quint64(m_recentMoves.size());
    if (oldest > first)
        m_recentMoves.remove(0, qsizetype(std::min(oldest - first, quint64(m_recentMoves.size()))));
}

// A restored row whose file moved since the snapshot takes the file's place now: the path the
// table has for it, or for a row the table no longer holds, the snapshot's path carried through
// every move made since.
void BinController::followMovesSince(quint64 mark, QList<BinRow>& rows,
                                     const QHash<QUuid, std::optional<QString>>& current) const
{
    QList<int> absent;
    QStringList paths;
    for (int i = 0; i < rows.size(); ++i) {
        BinRow& row = rows[i];
        // A row still in the table takes its current path; an empty path there means the row is
        // offline now, so the restored row goes offline too.
        if (const auto it = current.constFind(row.id); it != current.cend()) {
            if (*it == row.url)
                continue;
            if (*it)
                moveRow(row, **it);
            else
                row.url.reset();
        } else if (row.url) {
            absent << i;
            paths << *row.url;
        }
    }
    if (paths.isEmpty())
        return;
    // Only rows that left the table are carried through the moves recorded since the step's mark.
    const QStringList now = remapMovedURLs(paths, movesSince(mark));
    for (qsizetype k = 0; k < absent.size(); ++k)
        if (now[k] != paths[k])
            moveRow(rows[absent[k]], now[k]);
}

// The paths are cleared before the items leave the file list. A later sync then sees offline rows,
// which syncRows keeps instead of removing.
void BinController::takeOffline(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    bool changed = false;
    for (BinRow& row : m_rows)
        if (row.url && ids.contains(row.id)) {
            row.url.reset();
            changed = true;
        }
    const QList<FileItem>& items = m_files.items();
    if (std::any_of(items.cbegin(), items.cend(), [&ids](const FileItem& i) { return ids.contains(i.id); }))
        m_files.editItems(
            [&ids](QList<FileItem>& list) { list.removeIf([&ids](const FileItem& i) { return ids.contains(i.id); }); });
    if (changed)
        emit rowsChanged();
}

// Only online rows are checked; the reader decides whether each file is gone.
QSet<QUuid> BinController::goneRowIds() const
{
    const MetadataReader& reader = *m_reader;
    QSet<QUuid> gone;
    for (const BinRow& row : m_rows)
        if (row.url && reader.isGone(*row.url))
            gone.insert(row.id);
    return gone;
}

// The name and the path-derived fields follow the new path along with the url.
void BinController::moveRow(BinRow& row, const QString& path)
{
    row.url = path;
    row.name = PathText::lastComponent(path);
    MediaInfo::followPath(row.fields, path);
}

// ---- cell edits ----

void BinController::commitFieldEdit(const QString& text, const QUuid& id, const QString& column)
{
    // A refusal is remembered so the next accepted edit clears the status only while it still
    // shows that same refusal. Typing again into the same cell joins the open undo step; another
    // cell opens a new one. recordTouched runs before setValue so the step keeps the row as it
    // was.
    const int index = indexOf(id);
    if (index < 0)
        return;
    // A value the file cannot hold is not taken: the cell keeps what it had and the status says why.
    if (const QString why = m_rows[index].refusal(text, column); !why.isEmpty()) {
        m_refusal = why;
        setStatus(why);
        return;
    }
    if (const QString refused = std::exchange(m_refusal, QString()); !refused.isEmpty() && m_status.status() == refused)
        setStatus(QString());
    const QString editKey = QuickEdit::cellFocusKey(id, column);
    if (m_lastEditKey != editKey) {
        pushMetaHistory();
        m_lastEditKey = editKey;
    }
    recordTouched(index);
    BinRow& row = m_rows[index];
    row.setValue(text, column);
    m_meta.edit([&row](MetaDrafts& m) { m.metaDraft.insert(row.id, row.fields); });
    emit rowEdited(id);
}

// Records the row, the count of steps taken and the last edit key before typing starts. When the
// row is missing, before keeps a default id, which cancelCellEdit checks to do nothing.
BinController::CellEdit BinController::beginCellEdit(const QUuid& id, const QString& column) const
{
    CellEdit edit{id, column, {}, m_snapshotsTaken, m_lastEditKey};
    if (const int index = indexOf(id); index >= 0)
        edit.before = m_rows[index];
    return edit;
}

// Puts back the column's value. If the typing opened a step and the table now equals that step's
// kept rows, the step is removed and the last edit key restored, so a cancelled edit leaves no
// empty undo. Drafts are rewritten and rowEdited sent only when the row changed or a step was
// removed.
void BinController::cancelCellEdit(const CellEdit& edit)
{
    const int index = indexOf(edit.id);
    if (index < 0 || edit.before.id != edit.id)
        return;
    BinRow& row = m_rows[index];
    const BinRow typed = row;
    row.restoreValue(edit.before, edit.column);
    const bool typingStartedAStep = m_snapshotsTaken > edit.snapshotsBefore;
    if (typingStartedAStep && !m_metaHistory.isEmpty() && newestStepUndone()) {
        m_metaHistory.removeLast();
        dropMovesBeforeOldestSnapshot();
        m_lastEditKey = edit.lastEditKeyBefore;
    }
    if (row == typed && !typingStartedAStep)
        return;
    m_meta.edit([&row](MetaDrafts& m) { m.metaDraft.insert(row.id, row.fields); });
    emit rowEdited(edit.id);
}

// A checkbox toggle always opens its own step; on stores "1" and off an empty value.
void BinController::commitCellEdit(bool on, const QUuid& id, const QString& column)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    pushMetaHistory();
    m_lastEditKey.reset();
    recordTouched(index);
    BinRow& row = m_rows[index];
    row.setValue(on ? QStringLiteral("1") : QString(), column);
    m_meta.edit([&row](MetaDrafts& m) { m.metaDraft.insert(row.id, row.fields); });
    emit rowEdited(id);
}

// The comparator is kept so that later syncs sort new rows the same way.
void BinController::sortRows(const QList<BinSortKey>& order)
{
    m_sortOrder = binRowLess(order);
    sortBinRows(m_rows, order);
    emit rowsChanged();
}

// ---- screen life ----

void BinController::onAppear()
{
    // The local custom columns take the drafts' list when they have none. A first appearance with
    // no rows builds the table from scratch and clears the undo history.
    m_shown = true;
    if (m_customCols.isEmpty() && !m_meta.get().binCustomCols.isEmpty()) {
        m_customCols = m_meta.get().binCustomCols;
        emit columnsChanged();
    }
    mergeColumnIds();
    if (m_rows.isEmpty()) {
        resetRows();
    } else {
        // Edits made in the other modes while the bin was hidden reached only the drafts.
        mergeDraftsIntoRows();
        syncRows();
    }
    m_presets->refreshBinPresetNames();
}

void BinController::onDisappear()
{
    m_shown = false;
}

// A row whose draft was dropped meanwhile (the editor's Revert) starts over from its file.
void BinController::mergeDraftsIntoRows()
{
    // Offline rows are skipped. A row whose draft differs takes the draft, and a row with no draft
    // is read again from its file.
    const auto& drafts = m_meta.get().metaDraft;
    QList<int> dropped;
    for (int i = 0; i < m_rows.size(); ++i) {
        const BinRow& row = m_rows.at(i);
        if (row.isOffline())
            continue;
        const auto draft = drafts.constFind(row.id);
        if (draft == drafts.cend())
            dropped << i;
        else if (*draft != row.fields)
            m_rows[i].fields = *draft;
    }
    if (dropped.isEmpty())
        return;
    SyncQueues queues;
    m_meta.edit([&](MetaDrafts& meta) {
        for (int i : dropped) {
            m_rows[i].fields = emptyFields(m_rows[i].kind);
            startOver(m_rows[i], meta, queues);
        }
    });
    enqueue(std::move(queues));
}

void BinController::resetRows()
{
    // Undo steps and kept moves refer to rows about to be rebuilt, so both are cleared with them.
    m_rows.clear();
    m_metaHistory.clear();
    m_recentMoves.clear();
    m_lastEditKey.reset();
    syncRows();
}

void BinController::syncAndSortRows()
{
    syncRows();
    if (m_sortOrder) {
        // A stable sort keeps rows that compare equal in the order the sync left them.
        std::stable_sort(m_rows.begin(), m_rows.end(), m_sortOrder);
        emit rowsChanged();
    }
}

void BinController::syncRows()
{
    const QList<FileItem>& items = m_files.items();
    m_itemIds = idsOf(items);
    const QSet<QUuid> itemIds(m_itemIds.cbegin(), m_itemIds.cend());
    // Online rows whose item left the list are removed, while offline rows stay. rowsChanged is
    // sent even when no row is added.
    m_rows.removeIf([&itemIds](const BinRow& r) { return !r.isOffline() && !itemIds.contains(r.id); });

    QSet<QUuid> rowIds;
    rowIds.reserve(m_rows.size());
    for (const BinRow& row : m_rows)
        rowIds.insert(row.id);
    const bool anyNew = std::any_of(items.cbegin(), items.cend(),
                                    [&rowIds](const FileItem& item) { return !rowIds.contains(item.id); });
    if (!anyNew) {
        emit rowsChanged();
        return;
    }
    SyncQueues queues;
    m_meta.edit([&](MetaDrafts& meta) { addRowsFor(items, rowIds, meta, queues); });
    emit rowsChanged();
    enqueue(std::move(queues));
}

// Appends a row for every item without one, relinking offline rows first: the one that names
// the item's path, else the first of its name (cards restart their numbering, so a name alone
// may be another card's file).
void BinController::addRowsFor(const QList<FileItem>& items, QSet<QUuid>& rowIds, MetaDrafts& meta, SyncQueues& queues)
{
    // An offline row is matched, in priority order, through the pairs linkOffline set up (counted
    // in m_linked), then by the Source Path cell, then by the first row of the same name. Each
    // offline row is relinked at most once per call, and offlineByPath keeps the first row for
    // each path. An item id is added to rowIds as soon as it is handled, so an id listed twice
    // gets one row.
    static const QString sourceKey = QStringLiteral("Source Path");
    // Names and paths by their composed form: a name a document wrote decomposed is the file's.
    QHash<QString, QList<int>> offlineByName;  // table order, so the first match is taken
    QHash<QString, int> offlineByPath;
    QHash<QUuid, int> offlineById;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].isOffline()) {
            offlineById.insert(m_rows[i].id, i);
            offlineByName[PathText::composed(m_rows[i].name)].append(i);
            const QString source = PathText::composed(m_rows[i].fields.custom.value(sourceKey));
            if (!offlineByPath.contains(source))
                offlineByPath.insert(source, i);
        }
    QSet<int> relinked;
    const auto takeOffline = [&](const FileItem& item) {
        if (const auto to = m_linkTo.constFind(item.url); to != m_linkTo.cend())
            if (const int i = offlineById.value(*to, -1); i >= 0 && !relinked.contains(i)) {
                ++m_linked;
                return i;
            }
        if (const int i = offlineByPath.value(PathText::composed(item.url), -1); i >= 0 && !relinked.contains(i))
            return i;
        for (const int i : offlineByName.value(PathText::composed(item.name)))
            if (!relinked.contains(i))
                return i;
        return -1;
    };
    m_rows.reserve(m_rows.size() + items.size() - rowIds.size());
    meta.metaDraft.reserve(meta.metaDraft.size() + items.size());
    meta.metaOriginal.reserve(meta.metaOriginal.size() + items.size());
    for (const FileItem& item : items) {
        if (rowIds.contains(item.id))
            continue;
        rowIds.insert(item.id);
        if (const int offline = takeOffline(item); offline >= 0) {
            relinked.insert(offline);
            relinkOffline(offline, item, meta, queues);
            continue;
        }
        BinRow row;
        row.id = item.id;
        row.url = item.url;
        row.isDir = item.isDir;
        row.name = item.name;
        row.kind = metaKindForPath(item.url);
        // A draft already kept for this item is reused; its original is recorded only when none
        // exists yet.
        const auto draft = meta.metaDraft.constFind(item.id);
        const bool hadDraft = draft != meta.metaDraft.cend();
        row.fields = hadDraft ? *draft : emptyFields(row.kind);
        if (!hadDraft)
            startOver(row, meta, queues);
        else if (!meta.metaOriginal.contains(item.id))
            meta.metaOriginal.insert(item.id, row.fields);
        m_rows.append(std::move(row));
    }
}

// A row without a draft shows what its file holds: empty until the read lands, and never an edit,
// whatever record was kept for the file before (a blank nobody typed must not be saved).
void BinController::startOver(const BinRow& row, MetaDrafts& meta, SyncQueues& queues)
{
    meta.metaOriginal.insert(row.id, row.fields);
    meta.metaDraft.insert(row.id, row.fields);
    queueRead(row, queues);
}

// Folders and unsupported kinds queue no read. The path is dereferenced, so only online rows may
// be passed.
void BinController::queueRead(const BinRow& row, SyncQueues& queues)
{
    if (row.kind == MetaKind::video)
        queues.videos.append({row.id, *row.url});
    else if (row.kind == MetaKind::image || row.kind == MetaKind::pdf)
        queues.stills.append({row.id, *row.url});
}

// The file is read like any new one; its row keeps the imported cells as unsaved edits until
// the read lands and they are laid over what the file says.
void BinController::relinkOffline(int index, const FileItem& item, MetaDrafts& meta, SyncQueues& queues)
{
    // The row takes the item's id. Its original is set empty, so every imported cell stands as an
    // unsaved edit against the read. m_relinked records only the rows whose read was queued.
    BinRow& row = m_rows[index];
    row.id = item.id;
    row.url = item.url;
    // The path cells name where the file is found now, not where it was.
    MediaInfo::followPath(row.fields, item.url);
    row.newExt.reset();
    meta.metaOriginal.insert(item.id, emptyFields(row.kind));
    meta.metaDraft.insert(item.id, row.fields);
    const qsizetype queued = queues.stills.size() + queues.videos.size();
    queueRead(row, queues);
    if (queues.stills.size() + queues.videos.size() > queued)
        m_relinked.insert(item.id);
}

int BinController::linkOffline(const QHash<QUuid, QString>& files)
{
    // Only offline rows with a chosen file are used. Each pair is keyed by the standardized path,
    // which addRowsFor looks up by item url. After the sync the pairs are cleared so later syncs
    // do not reuse them, and the count of rows relinked through them is returned.
    QStringList paths;  // in table order, as the rows are listed
    for (const BinRow& row : std::as_const(m_rows))
        if (const auto file = files.constFind(row.id); row.isOffline() && file != files.cend()) {
            const QString path = PathText::standardized(*file);
            m_linkTo.insert(path, row.id);
            paths.append(path);
        }
    m_linked = 0;
    m_intake.addURLs(paths);
    // A hidden bin does not follow the list; the pairs are known only now.
    if (idsOf(m_files.items()) != m_itemIds)
        syncAndSortRows();
    m_linkTo.clear();
    return std::exchange(m_linked, 0);
}

// Reload throws away what the files do not hold: the edits a Save would write, pending names and
// extensions, values kept only in the bin (logging values never reach a file) and the offline
// rows. Each is counted by the rule Save uses.
bool BinController::confirmReload() const
{
    // Returns true without asking when nothing would be lost, and false when no desk is attached.
    // binOnly counts rows whose fields differ from the original but which a save would not write.
    // The Chinese sentences are joined without spaces.
    int written = 0, renames = 0, binOnly = 0, offline = 0;
    const MetaDrafts& meta = m_meta.get();
    for (const BinRow& row : m_rows) {
        if (row.isOffline()) {
            ++offline;
            continue;
        }
        const bool writes = BinSave::hasMetadataChange(row, meta);
        written += writes ? 1 : 0;
        renames += BinSave::hasRename(row) ? 1 : 0;
        if (!writes && !changedFields(meta.metaOriginal.value(row.id, row.fields), row.fields).isEmpty())
            ++binOnly;
    }
    if (written + renames + binOnly + offline == 0)
        return true;
    QStringList en, zh;
    if (written > 0) {
        en << QStringLiteral("%1 row(s) have edits that are not saved.").arg(written);
        zh << QStringLiteral("%1 行有尚未保存的编辑。").arg(written);
    }
    if (renames > 0) {
        en << QStringLiteral("%1 new file name(s) are not saved.").arg(renames);
        zh << QStringLiteral("%1 个新文件名尚未保存。").arg(renames);
    }
    if (binOnly > 0) {
        en << QStringLiteral("%1 row(s) have values kept only in the bin.").arg(binOnly);
        zh << QStringLiteral("%1 行有仅保存在 Bin 中的值。").arg(binOnly);
    }
    if (offline > 0) {
        en << QStringLiteral("%1 offline row(s) will be removed.").arg(offline);
        zh << QStringLiteral("%1 个离线行将被移除。").arg(offline);
    }
    en << QStringLiteral("Reloading reads every file again and discards them.");
    zh << QStringLiteral("重新读取会再次读取每个文件，并丢弃这些内容。");
    return m_desk
        && m_desk->confirm(L("Reload metadata from disk?", "要从磁盘重新读取元数据吗？"),
                           L(en.join(u' '), zh.join(QString())), L("Reload", "重新读取"), L("Cancel", "取消"));
}

void BinController::reloadMetadata()
{
    if (!confirmReload())
        return;
    // A row whose file is gone is not read again: it stays, as it was, as an offline row.
    const QSet<QUuid> goneIds = goneRowIds();
    // Gone rows go offline and are copied aside, because resetRows clears the table; they are then
    // appended after the rebuilt rows.
    takeOffline(goneIds);
    QList<BinRow> gone = m_rows;
    gone.removeIf([&goneIds](const BinRow& r) { return !goneIds.contains(r.id); });
    // The drafts of every listed file are dropped, so each row rebuilt by resetRows starts over
    // from its file.
    m_meta.edit([this](MetaDrafts& m) {
        for (const FileItem& item : m_files.items()) {
            m.metaDraft.remove(item.id);
            m.metaOriginal.remove(item.id);
        }
    });
    m_relinked.clear();
    resetRows();
    if (!gone.isEmpty()) {
        m_rows += gone;
        emit rowsChanged();
    }
}

void BinController::loadMediaDrive()
{
    if (!m_desk)
        return;
    const QStringList folders = m_desk->chooseFolders(L("Load Media", "载入媒体"),
                                                      L("Choose a media folder or drive (scanned recursively).",
                                                        "选择媒体文件夹或盘（递归扫描）。"));
    if (folders.isEmpty())
        return;
    for (const QString& folder : folders)
        m_intake.loadMediaDrive(folder);
    // The new files get rows through syncRows, without the sort that syncAndSortRows would apply.
    syncRows();
}

// An empty table skips the loop, so the modulo never divides by zero. For example, with 5 rows and
// the hint at 3, rows 3, 4, 0, 1 and 2 are checked in turn.
int BinController::indexOf(const QUuid& id) const
{
    // Results come in table order, so the search starts where the last one was found.
    const qsizetype n = m_rows.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = (m_findHint + k) % n;
        if (m_rows[i].id == id) {
            m_findHint = i + 1;
            return int(i);
        }
    }
    return -1;
}

// ---- edits and their undo ----

void BinController::pushMetaHistory()
{
    // The step starts with no rows and gathers them as they are touched; its mark is the number of
    // move batches seen so far. Past the limit, the oldest step goes along with the moves only it
    // needed.
    m_metaHistory.append(BinUndoStep{{}, {}, {}, m_batchesSeen});
    ++m_snapshotsTaken;
    if (m_metaHistory.size() > kHistoryLimit) {
        m_metaHistory.removeFirst();
        dropMovesBeforeOldestSnapshot();
    }
}

namespace {
// The first touch wins, so a step keeps each row as it was before the step's first change. Rows
// the step added are not kept, since undo removes them.
void keepRow(BinUndoStep& step, const BinRow& row, int index)
{
    if (step.before.contains(row.id) || step.added.contains(row.id))
        return;
    step.before.insert(row.id, row);
    step.at.insert(row.id, index);
}
}  // namespace

// With no undo step open, nothing is recorded.
void BinController::recordTouched(int index)
{
    if (!m_metaHistory.isEmpty())
        keepRow(m_metaHistory.last(), m_rows.at(index), index);
}

// before is the table before the tool edit, and changed holds indices into the current table; an
// undo step must already exist. When the ids match in order, the indices mean the same rows.
// Otherwise rows are matched by id: rows new to the table count as added, and rows no longer in it
// are kept at their old index.
void BinController::recordEdit(const QList<BinRow>& before, const QList<int>& changed)
{
    BinUndoStep& step = m_metaHistory.last();
    const auto keep = [&step, &before](int i) { keepRow(step, before.at(i), i); };
    const bool sameRows = before.size() == m_rows.size()
                       && std::equal(before.cbegin(), before.cend(), m_rows.cbegin(),
                                     [](const BinRow& a, const BinRow& b) { return a.id == b.id; });
    if (sameRows) {
        for (int i : changed)
            keep(i);
        return;
    }
    QHash<QUuid, int> beforeAt;
    for (int i = 0; i < before.size(); ++i)
        beforeAt.insert(before[i].id, i);
    for (int i : changed)
        if (const auto at = beforeAt.constFind(m_rows.at(i).id); at != beforeAt.cend())
            keep(*at);
    QSet<QUuid> now;
    for (const BinRow& row : std::as_const(m_rows)) {
        now.insert(row.id);
        if (!beforeAt.contains(row.id) && !step.before.contains(row.id))
            step.added.insert(row.id);
    }
    for (int i = 0; i < before.size(); ++i)
        if (!now.contains(before[i].id))
            keep(i);
}

// True only when the step added no row and every row it kept is still in the table, unchanged.
bool BinController::newestStepUndone() const
{
    const BinUndoStep& step = m_metaHistory.last();
    if (!step.added.isEmpty())
        return false;
    for (auto it = step.before.cbegin(); it != step.before.cend(); ++it) {
        const int index = indexOf(it.key());
        if (index < 0 || m_rows[index] != *it)
            return false;
    }
    return true;
}

void BinController::writeRow(int index, const BinRow& row)
{
    recordTouched(index);
    m_rows[index] = row;
    m_meta.edit([&row](MetaDrafts& m) { m.metaDraft.insert(row.id, row.fields); });
    emit rowsChanged();
}

// One draft edit and one change signal for a whole tool run.
void BinController::writeRows(const QList<int>& indices)
{
    // rowsChanged is sent even when no index is given.
    if (!indices.isEmpty())
        m_meta.edit([&](MetaDrafts& m) {
            for (int i : indices)
                m.metaDraft.insert(m_rows[i].id, m_rows[i].fields);
        });
    emit rowsChanged();
}

void BinController::undoMetaEdit()
{
    if (m_metaHistory.isEmpty()) {
        m_status.sayStatus([] { return L("No metadata edit to undo.", "无元数据编辑可撤销。"); });
        return;
    }
    // The step's added rows are removed first. A kept row still in the table replaces its current
    // row in place. A row that left the table goes back at its old index, in ascending order and
    // clamped to the end: old indices 2 and 5 in a 3-row table insert at 2, then at min(5, 4),
    // which is 4.
    const BinUndoStep step = m_metaHistory.takeLast();
    if (!step.added.isEmpty())
        m_rows.removeIf([&step](const BinRow& r) { return step.added.contains(r.id); });
    // A file moved since the step stays where it is: undo takes back cells, not moves, and a row
    // pointing at the old place would lose its file.
    QHash<QUuid, std::optional<QString>> currentURL;
    QHash<QUuid, int> at;
    for (int i = 0; i < m_rows.size(); ++i)
        if (step.before.contains(m_rows[i].id)) {
            currentURL.insert(m_rows[i].id, m_rows[i].url);
            at.insert(m_rows[i].id, i);
        }
    QList<BinRow> restored = step.before.values();
    followMovesSince(step.mark, restored, currentURL);
    // A row that has left the table since goes back where it was.
    QList<QPair<int, BinRow>> takenOut;
    for (BinRow& row : restored) {
        if (const auto i = at.constFind(row.id); i != at.cend())
            m_rows[*i] = std::move(row);
        else
            takenOut.append({step.at.value(row.id), std::move(row)});
    }
    std::sort(takenOut.begin(), takenOut.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, row] : takenOut)
        m_rows.insert(std::min(index, int(m_rows.size())), std::move(row));
    dropMovesBeforeOldestSnapshot();
    m_lastEditKey.reset();
    QList<int> touched;
    for (int i = 0; i < m_rows.size(); ++i)
        if (step.before.contains(m_rows[i].id))
            touched.append(i);
    writeRows(touched);
    m_status.sayStatus([] { return L("Undid metadata edit.", "已撤销元数据编辑。"); });
}

QString BinController::kindLabel(const BinRow& row)
{
    // A folder is labelled before its kind is looked at; the unsupported kind gets a dash.
    if (row.isDir)
        return L("Folder", "文件夹");
    switch (row.kind) {
    case MetaKind::image: return L("Image", "图片");
    case MetaKind::pdf: return QStringLiteral("PDF");
    case MetaKind::video: return L("Video", "视频");
    case MetaKind::unsupported: break;
    }
    return QString::fromUtf8("—");
}

void BinController::setStatus(const QString& text)
{
    m_status.setStatus(text);
}
