/*
 * Implements the shared test helpers. TestEnv resolves paths inside its own temporary folder and
 * builds StoreServices from its settings and a support folder there. runAndKillWhereItStops forks
 * and execs a helper, waits until it stops itself and kills it. LocalZone swaps TZ for one scope.
 * PoolTaken fills the global thread pool with tasks blocked on a semaphore until it is destroyed.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QString TestEnv::path(const QString& relative) const
{
    // An empty relative path gives the temporary folder itself.
    return relative.isEmpty() ? dir.path() : QDir(dir.path()).filePath(relative);
}

QString TestEnv::makeFile(const QString& relative, const QByteArray& content) const
{
    const QString p = path(relative);
    // Parent folders are made first; when the open fails, the path is still returned with no file
    // behind it.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return p;
}

StoreServices TestEnv::services(const QStringList& languages) const
{
    StoreServices s;
    s.settings = settings;
    // The support folder lies inside the temporary folder, so each test gets its own.
    s.supportFolder = path("support");
    s.preferredLanguages = languages;
    return s;
}

std::unique_ptr<Store> launchStore(StoreServices services)
{
    auto store = std::make_unique<Store>(std::move(services));
    LaunchOrder::run(*store);
    return store;
}

std::unique_ptr<Store> TestEnv::makeStore(const QStringList& languages) const
{
    return launchStore(services(languages));
}

QString fixturesDir()
{
    return qEnvironmentVariable("BRINDLECOVE_FIXTURES");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool runAndKillWhereItStops(const QByteArray& program, const QList<QByteArray>& args, const QList<QByteArray>& env)
{
    // execve takes char*, hence the const_cast; the byte arrays outlive the exec.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& e : env)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv.data(), env.isEmpty() ? environ : envp.data());
        ::_exit(127);
    }
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops (SIGSTOP), not only when it ends; an
    // exec failure ends it with 127 and gives false.
    if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid)
        return false;
    // SIGKILL ends a stopped process too, and the second waitpid reaps it.
    const bool stopped = WIFSTOPPED(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return stopped;
}

// m_had tells an unset TZ from an empty one, so the destructor restores exactly the earlier state.
LocalZone::LocalZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    ::tzset();
}

LocalZone::~LocalZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    ::tzset();
}

struct PoolTaken::Held {
    QSemaphore started;
    QSemaphore release;
    // Set by any task that waited 60 s without being released.
    std::atomic<bool> gaveUp = false;
    int threads = 0;
};

PoolTaken::PoolTaken() : m_held(std::make_shared<Held>())
{
    QThreadPool* pool = QThreadPool::globalInstance();
    m_held->threads = pool->maxThreadCount();
    for (int i = 0; i < m_held->threads; ++i)
        pool->start([held = m_held] {
            held->started.release();
            if (!held->release.tryAcquire(1, 60000))
                held->gaveUp = true;
        });
    // Blocks until every task is running, so the pool is fully taken on return.
    m_held->started.acquire(m_held->threads);
}

PoolTaken::~PoolTaken()
{
    // One permit per task, then waitForDone waits for all pool work to finish.
    m_held->release.release(m_held->threads);
    QThreadPool::globalInstance()->waitForDone();
}

bool PoolTaken::heldThroughout() const
{
    return !m_held->gaveUp;
}
