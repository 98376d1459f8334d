#pragma once
// Moves on disk that never replace an existing item. Every rename the application makes goes
// through here, so that a collision is an error and never a lost file.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

struct MoveError {
    int code = 0;  // errno of the failed step
    QString from;  // the paths of the move that failed
    QString to;
    QString text() const;   // a short sentence in the current interface language
    bool exists() const;    // the destination is taken
    bool readOnly() const;  // the volume can't be written
    bool operator==(const MoveError&) const = default;
};

namespace SafeMove {

// How the no-replace guarantee is obtained. Auto tries the atomic kernel call and falls back
// only where the file system lacks it; the others exist so the fallbacks can be exercised.
enum class Method { Auto, LinkUnlink, CheckedRename };

// Whether the folder of a move has an entry of exactly the name (its bytes as stored).
using HoldsName = std::function<bool(const QByteArray& name)>;

// Told the path a change of letter case is about to park the item at, before the item goes there:
// a record of the batch can then name the hidden path should the process die before the item
// comes out under its new spelling. One is handed over with every move of a batch: callers pass
// their lambda through std::cref, which the function holds without allocating.
using OnPark = std::function<void(const QString& parked)>;

// Moves `from` to `to` within one volume; fails when anything exists at `to`. A change of
// letter case only that the volume refuses because it ignores case is done through a temporary
// name, told to `onPark` first. Nothing is moved when an error is returned.
std::optional<MoveError> move(const QString& from, const QString& to, Method method = Method::Auto,
                              const OnPark& onPark = {});
// The same move, with what its folder holds answered by `holds` (a listing kept over many
// moves) where the folder would otherwise be read.
std::optional<MoveError> move(const QString& from, const QString& to, const HoldsName& holds,
                              const OnPark& onPark = {});

// How many moves this process has made or tried through here: a folder listing read before the
// count last changed may miss one of our own renames, whatever the folder's time says (exfat-fuse
// leaves a folder's time as it was on a rename).
quint64 movesMade();

// True when an item exists at the path (a dangling symbolic link counts).
bool exists(const QString& path);

// Whether `folder` holds an entry of exactly each of `names` (their bytes as stored), all found in
// one pass over the folder on the first question. A volume that ignores case finds an item under
// any spelling of its name; only the folder tells which one it holds. Any name not given here is
// held, and so is every name of a folder that cannot be read: nothing is taken for absent on its
// word.
HoldsName namesIn(const QString& folder, QSet<QByteArray> names);

// A hidden name for an item parked during a batch: ".rntmp_" and an upper-case UUID.
QString temporaryName();
// True for a name made by temporaryName().
bool isTemporaryName(QStringView name);

// True when the two names differ only in letter case.
bool isCaseOnlyChange(const QString& from, const QString& to);

// True when a lookup of `to` can find nothing but the item at `from`: `to` is `from` with only
// its letter case changed (read alike in lower and in upper case), and of the two names the
// folder holds an entry of exactly `from`'s alone. A volume that ignores case finds the item
// under either spelling, and one reached through FUSE may number each spelling on its own, so
// inode numbers that differ do not tell two files apart there.
bool reachesOnlyItself(const QString& from, const QString& to, const HoldsName& holds);

// True when both paths lead to the same item: the same inode numbers, or two spellings of one
// entry as reachesOnlyItself() tells from the folder, read now.
bool sameItem(const QString& a, const QString& b);

}  // namespace SafeMove
