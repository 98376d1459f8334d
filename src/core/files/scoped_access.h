#pragma once
// Folder access bookkeeping: which folders this session opened, which the user refused, the one
// move primitive, and the access prompt that a refused move may raise.
#include "platform/safe_move.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class AccessPrompter;
class FolderAccess;
class OpenFolder;

class ScopedAccess {
public:
    // `mayPrompt`: an access prompt can appear at all (sandboxed, and not under unit tests).
    ScopedAccess(std::shared_ptr<FolderAccess> folderAccess, std::shared_ptr<AccessPrompter> prompter, bool mayPrompt)
        : m_folderAccess(std::move(folderAccess)), m_prompter(std::move(prompter)), m_mayPrompt(mayPrompt)
    {}
    // None: a refused move is not asked about.
    void setPrompter(std::shared_ptr<AccessPrompter> prompter) { m_prompter = std::move(prompter); }

    const QStringList& scopedFolderRoots() const { return m_scopedFolderRoots; }
    const QSet<QString>& declinedAccessFolders() const { return m_declinedAccessFolders; }
    void ensureScopedAccess(const QString& folder);
    void stopScopedAccess();
    // A new batch asks again about folders refused during the last one.
    void forgetDeclinedFolders() { m_declinedAccessFolders.clear(); }
    // The one move primitive: never replaces an existing item. `onPark`: as for SafeMove::move().
    std::optional<MoveError> coordinatedMove(const QString& from, const QString& to,
                                             const SafeMove::OnPark& onPark = {});
    // The same, through `near` for a run of moves within one folder.
    std::optional<MoveError> coordinatedMove(const QString& from, const QString& to, OpenFolder& near,
                                             const SafeMove::OnPark& onPark = {});
    // Asks for access to the destination folder of a refused move and retries it once; true
    // when the item is now at `to`. `onPark`: as for coordinatedMove().
    bool requestFolderAccess(const QString& from, const QString& to, const std::optional<MoveError>& error,
                             const SafeMove::OnPark& onPark = {});

    // While on, the path every move is about to make is noted, until the moves of this run are
    // taken: the folder watch then never mistakes a name the application gave for a new arrival.
    // Noted before the move is made (a listing running meanwhile may already see the new name)
    // and let go of when it fails. Moves may run on a worker (a bin save): hence the lock.
    void noteMadePaths(bool on);
    QStringList takeMadePaths();

private:
    FolderAccess& folderAccess() const { return *m_folderAccess; }
    void noteMade(const QString& to);
    void forgetMade(const QString& to);

    std::shared_ptr<FolderAccess> m_folderAccess;
    std::shared_ptr<AccessPrompter> m_prompter;
    bool m_mayPrompt;
    QStringList m_scopedFolderRoots;
    QSet<QString> m_declinedAccessFolders;
    std::atomic<bool> m_notingMade = false;
    QMutex m_madeLock;
    QStringList m_made;
};
