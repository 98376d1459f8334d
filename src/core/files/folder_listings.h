#pragma once
// What a folder holds, for the question whether a rename's target is taken. Many targets in one
// folder are answered from one read of the folder instead of a lookup each (a lookup of a missing
// name costs far more than reading its entry); the preview keeps such listings from one check to
// the next, and Apply may read its folder while its decision is still gathering the rows.
#include "model/move.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

// Targets in one folder from which it is read whole rather than looked up one by one.
constexpr qsizetype kListingThreshold = 64;

// Lower-cased text for comparing names that differ only by case.
QString lowerKey(const QString& path);
// The hash of a name's lower-cased text (lowerKey), without building that text for ASCII names.
size_t foldedHash(QStringView name);
// The path of `name` in `folder`. A valid name has no "/" and is not "." or "..", so the joined
// path is as clean as the folder's.
QString pathInFolder(const QString& folder, const QString& name);

// A move into a folder as the listed file's path and the target's name; the target's whole path
// is built only when the disk itself must be asked about it.
struct NamedMove {
    const QString* from;
    const QString* text;  // the target's path, or its name alone
    qint32 nameAt = 0;    // where the name starts in `text`
    bool isPath = false;  // `text` is the target's path
    bool slash = true;    // the target's path has a "/"

    static NamedMove toName(const QString& from, const QString& name) { return {&from, &name}; }
    static NamedMove toPath(const QString& from, const QString& to)
    {
        const qsizetype slash = to.lastIndexOf(u'/');
        return {&from, &to, qint32(slash + 1), true, slash >= 0};
    }
    QStringView name() const { return QStringView(*text).sliced(nameAt); }
    const QString* to() const { return isPath ? text : nullptr; }
};
// The target's path, `folder` being the folder it is in.
QString targetOf(const QString& folder, const NamedMove& m);

// The real disk's answer. A target is free when nothing is there, or when what is there is the
// moving file itself reached through another spelling (a volume that ignores case): the same
// inode numbers, or, where a volume numbers each spelling on its own, a folder that holds the
// file's entry and none of the target's exact name (SafeMove::reachesOnlyItself). A second hard
// link to the same file is a separate name and holds the target.
QList<bool> targetsTakenOnDisk(const QString& folder, const QList<Move>& moves);

// Folder listings kept from one preview to the next, so that a check after each keystroke does
// not read a large folder again. A listing is used only while its folder is unchanged (same
// device, inode and modification time), and kept only once that time is far enough behind the
// moment it was read that a change within the same clock tick cannot hide. Apply never asks
// here: it looks at the disk itself. Safe to share between threads.
class FolderListings {
public:
    FolderListings();
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // The answer of targetsTakenOnDisk, from a kept listing where there is one.
    QList<bool> taken(const QString& folder, const QList<Move>& moves);
    // Folders whose listing is kept.
    qsizetype size() const;
    // Drops the folder's kept listing: the folder is known to have changed.
    void forget(const QString& folder);

    struct Listing;
    // The folder's kept listing, read now when there is none and `moves` targets are many
    // enough to pay for it; nothing when each target is to be looked up.
    std::shared_ptr<const Listing> listing(const QString& folder, qsizetype moves);

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<const Listing>> m_kept;
};

// A folder read whole on another thread from before a decision on the real disk has its rows,
// on the guess that the decision will read it: the decision takes the listing when it reads
// that folder, and stops the read when it does not.
class FolderReadAhead {
public:
    // `folder` as the decision's rows spell it: the folder part of a listed file's clean path.
    // Nothing is read for a batch of `rows` too few to make the decision read any folder.
    FolderReadAhead(QString folder, qsizetype rows);
    ~FolderReadAhead();  // stops the read and waits for it
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    // The folder being read; empty when nothing is.
    const QString& folder() const { return m_folder; }
    // The listing once read, nothing when the folder could not be read; none is kept here.
    std::shared_ptr<const FolderListings::Listing> take();
    void stop() { m_stop = true; }

private:
    QString m_folder;
    std::atomic<bool> m_stop = false;
    QFuture<std::shared_ptr<const FolderListings::Listing>> m_listing;
};

// The folder read whole now; nothing when it cannot be read (each target is then looked up), or
// when `stop` is set while it is read.
std::shared_ptr<const FolderListings::Listing> readListing(const QString& folder,
                                                           const std::atomic<bool>* stop = nullptr);
// For each move into `folder`: true when its target is held by something other than the moving
// file, answered from `listing` where there is one, else by looking the target up.
QList<bool> takenInFolder(const QString& folder, const std::vector<NamedMove>& moves,
                          const FolderListings::Listing* listing);
