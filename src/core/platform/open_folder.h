#pragma once
// A folder held open for a run of moves inside it. Such a move hands the kernel the two names
// only: neither whole path is encoded or walked again for every file of a large batch.
#include "platform/safe_move.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace SafeMove {
// Counts a move made by other means than move() (through a folder held open) as one of its own,
// for movesMade().
void countMove();
}  // namespace SafeMove

class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The same move as SafeMove::move(): never replaces, and on an error nothing moved. When both
    // paths are directly inside one folder the move goes through that folder, opened on first use
    // and kept while the moves stay in it; a move anywhere else lets it go, so a folder that was
    // itself moved is looked up by its path again. Any refusal is retried by path. `onPark`: as for
    // SafeMove::move().
    std::optional<MoveError> move(const QString& from, const QString& to, const SafeMove::OnPark& onPark = {});

private:
    void close();
    bool holds(const QByteArray& name);
    void noteMoved(QStringView from, QStringView to);
    // Moves between two names of the open folder the way SafeMove::move() would, without a
    // refused way's second try by path; false (nothing moved) leaves the move to SafeMove.
    bool moveHere(QStringView fromName, QStringView toName);
    static bool counted();
    void learnVolume();

    int m_fd = -1;
    QString m_path;
    bool m_unsupported = false;  // the volume lacks the no-replace call
    bool m_noLinks = false;      // nor does it take links: a look at the target, then a rename
    dev_t m_device = 0;          // the volume these were learnt on
    // The folder's names, read when a change of letter case is first refused in it and kept up
    // with the moves made here, so that a batch of such changes reads a large folder once.
    std::optional<QSet<QByteArray>> m_names;
};
