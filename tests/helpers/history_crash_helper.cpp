// Opens the history of a support folder, as a launch does (recovering what a crash left), then
// undoes, and stops itself (SIGSTOP) at a chosen move, so that a test can kill it there exactly.
//   history_crash_helper <action> <support folder> <point> <n>
//   action: undo        - undo the newest batch
//           restore-all - undo every batch
//           launch      - only open the history: the moves are those of recovery
//   point:  before - before the n-th move (counted from 0, failed moves included)
//           after  - right after the n-th move, before the journal marks it
//           parked - before the move that follows the n-th move into a temporary name (from 1)
// Exit code 3: the point was never reached.
#include "files/history.h"
#include "model/store.h"
#include "platform/folder_access.h"
#include "platform/safe_move.h"
#include "platform/settings.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

// Every move asks whether it may be made just before it is: the place to stop.
class StoppingAccess : public FolderAccess {
public:
    StoppingAccess(QString point, int n) : m_point(std::move(point)), m_n(n) {}

    bool mayMove(const QString& from, const QString& to) const override
    {
        const int call = m_calls++;
        if ((m_point == "before" && call == m_n) || m_stopNext)
            stop();
        if (m_point == "after" && call == m_n) {
            SafeMove::move(from, to);
            stop();
        }
        if (SafeMove::isTemporaryName(PathText::lastComponent(to)) && ++m_parks == m_n && m_point == "parked")
            m_stopNext = true;
        return true;
    }

private:
    static void stop()
    {
        std::fflush(nullptr);
        std::raise(SIGSTOP);
    }

    QString m_point;
    int m_n = 0;
    mutable int m_calls = 0;
    mutable int m_parks = 0;
    mutable bool m_stopNext = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s action support point n\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString action = QString::fromLatin1(argv[1]);
    StoreServices s;
    s.settings = std::make_shared<MemorySettings>();
    s.supportFolder = QString::fromLocal8Bit(argv[2]);
    s.runningUnitTests = true;
    s.folderAccess = std::make_shared<StoppingAccess>(QString::fromLatin1(argv[3]), QByteArray(argv[4]).toInt());
    Store store(std::move(s));
    if (action == "undo")
        store.history().undoLast();
    else if (action == "restore-all")
        store.history().restoreAll();
    std::fflush(nullptr);
    std::_Exit(3);  // as killed: nothing more saved on the way out
}
