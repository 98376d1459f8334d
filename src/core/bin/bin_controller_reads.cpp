// The bin's background reads: stills and PDF documents a slice at a time on one worker thread,
// movies one after another through the asynchronous reader; results land in the rows on the GUI
// thread unless the row was edited since it was built.
#include "bin/bin_controller.h"
#include "metadata/meta_drafts_state.h"
#include "metadata/metadata_drafts.h"
#include "metadata/metadata_reader.h"

#include <QtConcurrent/QtConcurrentRun>

void BinController::enqueue(SyncQueues queues)
{
    bool startStills = false;
    {
        QMutexLocker lock(&m_readMutex);
        const auto add = [this](QList<ReadJob>& queue, const QList<ReadJob>& jobs) {
            for (const ReadJob& job : jobs)
                if (!m_queued.contains(job.first)) {
                    m_queued.insert(job.first);
                    queue.append(job);
                    ++m_readsLeft;
                }
        };
        add(m_stillQueue, queues.stills);
        add(m_videoQueue, queues.videos);
        startStills = !m_stillQueue.isEmpty() && !m_stillWorker;
        m_stillWorker = m_stillWorker || startStills;
    }
    if (startStills) {
        // The worker reports through queued calls; nothing waits on the future.
        (void)QtConcurrent::run(&m_stillPool, [this, reader = m_reader] { readStills(*reader); });
    }
    if (!m_readingVideo)
        readNextVideo();
}

bool BinController::loading() const
{
    return m_readsLeft > 0;
}

// On the worker: one slice at a time until the queue is empty. Each slice goes to the GUI thread
// as soon as it is read, so the next one need not wait for it to be applied.
void BinController::readStills(const MetadataReader& reader)
{
    for (;;) {
        QList<ReadJob> slice;
        {
            QMutexLocker lock(&m_readMutex);
            if (m_stopping || m_stillQueue.isEmpty()) {
                m_stillWorker = false;
                break;
            }
            slice = m_stillQueue.mid(0, kSliceSize);
            m_stillQueue.remove(0, slice.size());
            for (const ReadJob& job : slice)
                m_queued.remove(job.first);
        }
        QList<QPair<QUuid, MetaFields>> results;
        results.reserve(slice.size());
        QSet<QUuid> gone;
        for (const ReadJob& job : slice) {
            if (reader.isGone(job.second))
                gone.insert(job.first);
            else
                results.append({job.first, reader.readImageOrPDF(job.second)});
        }
        QMetaObject::invokeMethod(
            this,
            [this, results, gone] {
                applyBatch(results);
                takeOffline(gone);
                m_readsLeft -= int(results.size() + gone.size());
            },
            Qt::QueuedConnection);
    }
}

void BinController::readNextVideo()
{
    ReadJob job;
    {
        QMutexLocker lock(&m_readMutex);
        m_readingVideo = !m_videoQueue.isEmpty();
        if (!m_readingVideo)
            return;
        job = m_videoQueue.takeFirst();
        m_queued.remove(job.first);
    }
    if (m_reader->isGone(job.second)) {
        takeOffline({job.first});
        --m_readsLeft;
        // From the event loop, so that a long run of gone files does not nest calls.
        QMetaObject::invokeMethod(this, &BinController::readNextVideo, Qt::QueuedConnection);
        return;
    }
    m_reader->read(job.second)
        .then(this,
              [this, id = job.first](const MetaFields& fields) {
                  applyBatch({{id, fields}});
                  --m_readsLeft;
                  readNextVideo();
              })
        .onCanceled(this, [this] {
            --m_readsLeft;
            readNextVideo();
        });
}

void BinController::applyLoadedMetadata(const QUuid& id, const MetaFields& loaded)
{
    applyBatch({{id, loaded}});
}

void BinController::applyBatch(const QList<QPair<QUuid, MetaFields>>& results)
{
    QList<QUuid> applied;
    m_meta.edit([&](MetaDrafts& m) {
        for (const auto& [id, loaded] : results)
            if (applyOne(id, loaded, m.metaOriginal, m.metaDraft))
                applied.append(id);
    });
    if (!applied.isEmpty())
        emit rowsLoaded(applied);
}

bool BinController::applyOne(const QUuid& id, const MetaFields& loaded, QHash<QUuid, MetaFields>& originals,
                             QHash<QUuid, MetaFields>& drafts)
{
    const int index = indexOf(id);
    const bool relinked = m_relinked.remove(id);
    if (index < 0 || m_rows[index].isOffline())
        return false;
    BinRow& row = m_rows[index];
    if (relinked) {
        row.fields = overlaidBy(loaded, row.fields);
        originals.insert(id, loaded);
        drafts.insert(id, row.fields);
        return true;
    }
    const auto original = originals.constFind(id);
    if (original == originals.cend() || *original != row.fields)
        return false;  // edited since the row was built: the edit wins
    row.fields = loaded;
    originals.insert(id, loaded);
    drafts.insert(id, loaded);
    return true;
}
