#pragma once
// The hidden files a metadata write builds beside a user's file before swapping them in. Each
// name is recorded in the support folder (synced) before the file is made, so that the launch
// after a crash removes what was left; a path is removed only when it was recorded and still has
// the hidden name's form, so neither an original nor a file we did not make is ever touched.
#include <QString>

namespace TemporaryFiles {

enum class Kind {
    metadata,  // ".rnmeta_": a rewritten image or document
    movie      // ".rnvid_": a remuxed movie
};

// The record's file in a support folder.
QString recordPath(const QString& folder);
// A new hidden name in `dir`: the prefix of `kind`, a random UUID in upper case, "." + suffix.
QString newName(const QString& dir, Kind kind, const QString& suffix);
// True for a file name of the form newName gives.
bool isTemporaryName(const QString& fileName);
// Appends `path` to the record in `folder` (made when missing) and syncs it; false with errno set.
bool record(const QString& folder, const QString& path);
// Removes every recorded file that is still there and the record itself; returns how many files
// were removed. Only for the process that holds the support folder, before it records anew.
int removeRecorded(const QString& folder);

}  // namespace TemporaryFiles
