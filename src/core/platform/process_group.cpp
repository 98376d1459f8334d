#include "platform/process_group.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The keeper: the program runs as its child; the parent-death signal (TERM) kills the group.
// Were the application gone before the trap is set, TERM ends the keeper before the program starts.
const char* const kKeeper = R"(trap 'kill -KILL 0' TERM; "$0" "$@" & wait $!)";

}  // namespace

void startInGroupOfItsOwn(QProcess& process, const QString& program, const QStringList& args)
{
    const pid_t parent = ::getpid();
    // Between fork and exec only calls that are safe there are made.
    process.setChildProcessModifier([parent] {
        if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
            ::_exit(127);
    });
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), QString::fromLatin1(kKeeper), program} + args);
}

void endGroup(QProcess& process)
{
    if (const qint64 pid = process.processId(); pid > 0)
        ::killpg(pid_t(pid), SIGKILL);
    process.waitForFinished();
}
