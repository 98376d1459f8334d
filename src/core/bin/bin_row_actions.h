#pragma once
// What the bin's context menu does with chosen rows: open, preview, reveal, copy paths and
// remove. Owned by the BinController; files on disk are never changed here.
#include <QSet>
#include <QStringList>
#include <QUuid>

class BinController;
class BinDesk;
class ListOperations;
class StatusLine;

class BinRowActions {
public:
    BinRowActions(BinController& bin, StatusLine& status, ListOperations& list)
        : m_bin(bin), m_status(status), m_list(list)
    {}

    // The files of the rows with these ids, in table order; offline rows give none.
    QStringList selectedURLs(const QSet<QUuid>& ids) const;
    // Above kOpenWithoutAsking files, only once the user agrees.
    void openFiles(const QSet<QUuid>& ids);
    static constexpr int kOpenWithoutAsking = 10;
    // No ids: every file of the table.
    void quickLookRows(const QSet<QUuid>& ids);
    void revealInFinder(const QSet<QUuid>& ids);
    void copyPaths(const QSet<QUuid>& ids);
    // The rows leave the table; their files leave the list (never the disk).
    void removeRows(const QSet<QUuid>& ids);

private:
    static bool confirmOpening(BinDesk& desk, int count);

    BinController& m_bin;
    StatusLine& m_status;
    ListOperations& m_list;
};
