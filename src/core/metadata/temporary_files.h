#pragma once
// The hidden files a metadata write builds beside a user's file before swapping them in. Each
// name is recorded in the support folder (synced) before the file is made, with what identifies
// the folder it is made in, so that the launch after a crash removes what was left. A path is
// removed only when it was recorded, still has the hidden name's form, is a regular file and is
// reached without following a link in a folder that is still the recorded one: neither an original
// nor a file we did not make is ever touched. An entry whose folder is away (a volume not mounted)
// is kept for a later launch.
#include "platform/set_aside.h"

#include <QList>
#include <QString>

namespace TemporaryFiles {

enum class Kind {
    metadata,  // ".rnmeta_": a rewritten image or document
    movie      // ".rnvid_": a rewritten movie
};

// The name of the holder's record; another process's is this name, "-" and an id.
QString recordName();
// The record's file in a support folder: the one of the process that holds the folder.
QString recordPath(const QString& folder);
// A new hidden name in `dir`: the prefix of `kind`, a random UUID in upper case, "." + suffix.
QString newName(const QString& dir, Kind kind, const QString& suffix);
// True for a file name of the form newName gives.
bool isTemporaryName(const QString& fileName);
// True: from now on this process records into a record of its own beside the holder's, held
// while it runs (a process that does not hold the support folder); false: into the holder's.
void recordSeparately(bool separately);
// Appends `path` to this process's record in `folder` (made when missing) and syncs it; false
// with errno set.
bool record(const QString& folder, const QString& path);
// Removes every recorded file that is still there, in the holder's record and in those of
// processes that have ended, and the records themselves (keeping the entries whose folder is
// away); returns how many files were removed. A record that is not a regular file or is too large
// to be one is set aside, and added to `setAsideRecords` (when given). Only for the process that
// holds the support folder, before it records anew.
int removeRecorded(const QString& folder, QList<SetAside>* setAsideRecords = nullptr);
// What the launch tells of records set aside, in the current interface language; empty for none.
QString setAsideNotice(const QList<SetAside>& records);

}  // namespace TemporaryFiles
