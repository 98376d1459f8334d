/*
 * Keeps the model-server settings, tells whether the model can be used, and runs the AI questions
 * off the caller's thread. The settings sit behind one mutex. setServerConfig replaces them and
 * invalidates the availability cache, whose probe reads them back. On the window's thread,
 * availability() does not call the cache's get(): refreshAvailability queues at most one probe on
 * a one-thread pool, and the notifier announces the result on the window's thread. Each question
 * goes through runAsync, which files its stop under the context object so stopRequests can reach
 * it, runs the work on a two-thread pool and delivers the result on the context's thread.
 */
#include "ai_name.h"

#include "platform/lang.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMultiHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>
#include <type_traits>

namespace AIName {

namespace {

// Guards configSlot(). QMutex is not recursive, so nothing may call serverConfig() while holding
// it.
QMutex& configLock()
{
    static QMutex lock;
    return lock;
}

// Empty until the application hands over the user's settings: nothing built without them (a
// test, a tool) reaches a server by chance, and the model counts as unavailable.
std::optional<ModelServerConfig>& configSlot()
{
    static std::optional<ModelServerConfig> config;
    return config;
}

// Requests wait on the network for long stretches; they get threads of their own so that the
// shared pool stays free for file work.
QThreadPool& aiPool()
{
    // At most two threads, so a third question waits in the queue; idle threads end after 30
    // seconds. The pool is not deleted here, so it lasts as long as the process.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

QThreadPool& probePool()
{
    // One thread: together with the probing flag, probes run one at a time.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

bool onWindowThread()
{
    // False before the application object exists or after it is gone, so such callers take the
    // waiting path in availability().
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Set while a probe is queued or running. exchange(true) in refreshAvailability lets only the
// first caller start one, and the probe clears it after its get().
std::atomic<bool> probing{false};

// The stops of the questions still being asked, by the object they were asked for.
struct Asking {
    QMutex lock;
    // One entry per unanswered question; a context may hold several at once.
    QMultiHash<const QObject*, std::shared_ptr<Http::Stop>> stops;
};

Asking& asking()
{
    static Asking state;
    return state;
}

// Runs `work` (given the question's stop) on an AI thread and hands its result to `done` on the
// thread of `context`, never once `context` is gone.
template <typename Work, typename Done> void runAsync(QObject* context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work, Http::Stop*>;
    // The stop is filed before the work is queued, so stopRequests can mark a question that is
    // still waiting for a pool thread.
    auto stop = std::make_shared<Http::Stop>();
    {
        QMutexLocker lock(&asking().lock);
        asking().stops.insert(context, stop);
    }
    // The continuation is attached with `context`, so Qt runs `done` on that object's thread and
    // drops it if the object is destroyed first.
    QtConcurrent::run(&aiPool(), [work = std::move(work), stop, context] {
        Result result = work(stop.get());
        QMutexLocker lock(&asking().lock);
        // Removed on the worker as soon as the work returns, so a later stopRequests no longer
        // touches this question.
        asking().stops.remove(context, stop);
        return result;
    }).then(context, [done = std::move(done)](Result result) { done(std::move(result)); });
}

}  // namespace

void setServerConfig(const ModelServerConfig& config)
{
    {
        QMutexLocker lock(&configLock());
        configSlot() = config;
    }
    // Invalidated after the lock is released; the next read probes with the new settings through
    // probeConfigured.
    availabilityCache().invalidate();
}

ModelServerConfig serverConfig()
{
    QMutexLocker lock(&configLock());
    if (configSlot())
        return *configSlot();
    // Until settings are handed over, callers get a disabled config.
    ModelServerConfig off;
    off.enabled = false;
    return off;
}

namespace {
Probe probeConfigured()
{
    {
        QMutexLocker lock(&configLock());
        if (!configSlot())
            return Availability::unavailable;
    }
    // The lock was dropped before this call because serverConfig() takes it again, and a
    // non-recursive mutex held across the call would deadlock.
    return ModelServer::check(serverConfig());
}
}  // namespace

AvailabilityCache& availabilityCache()
{
    // Built on first use, with probeConfigured as its probe.
    static AvailabilityCache cache(probeConfigured);
    return cache;
}

AvailabilityNotifier& AvailabilityNotifier::instance()
{
    // Moved to the application's thread so the queued availabilityChanged sent from the probe pool
    // is emitted there; if it is created before the application exists, it stays on the creating
    // thread.
    static AvailabilityNotifier* notifier = [] {
        auto* n = new AvailabilityNotifier;
        if (QCoreApplication::instance())
            n->moveToThread(QCoreApplication::instance()->thread());
        return n;
    }();
    return *notifier;
}

void refreshAvailability()
{
    // Nothing to do while the stored answer is fresh. Otherwise exchange(true) tests and sets the
    // flag in one step, so two calls in a row start only one probe.
    if (availabilityCache().fresh() || probing.exchange(true))
        return;
    // A probe still talking to the server when the application object goes would use a torn-down
    // network stack: the application waits for it on its way out.
    static const bool waitsAtExit = [] {
        // Registered once, with the first probe; post routines run while the application object is
        // being destroyed.
        qAddPostRoutine([] {
            ModelServer::stopForQuit();  // a silent server would otherwise hold the exit for seconds
            probePool().waitForDone();
        });
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    AvailabilityNotifier* notifier = &AvailabilityNotifier::instance();
    // get() on the worker refreshes the cache. The flag is cleared before the notifier fires, so a
    // handler that reads availability may start the next probe.
    probePool().start([notifier] {
        availabilityCache().get();
        probing = false;
        QMetaObject::invokeMethod(notifier, &AvailabilityNotifier::availabilityChanged, Qt::QueuedConnection);
    });
}

Availability availability()
{
    AvailabilityCache& cache = availabilityCache();
    // Off the window's thread the caller can afford to wait, so get() answers, going to the server
    // when needed.
    if (!onWindowThread())
        return cache.get();
    if (auto value = cache.fresh())
        return *value;
    refreshAvailability();
    // A stale or missing answer is replaced for now by the last known one, or by unavailable
    // before any probe has finished.
    return cache.lastKnown().value_or(Availability::unavailable);
}

Probe status()
{
    return availabilityCache().probe(availability());
}

QString unavailableMessage()
{
    return unavailableMessage(status());
}

QString unavailableMessage(Availability state)
{
    return unavailableMessage(availabilityCache().probe(state));
}

QString unavailableMessage(const Probe& probe)
{
    return unavailableMessage(probe.state, probe.reason, probe.httpStatus);
}

namespace {
// Where the server settings say the server is, as the user wrote it.
QString serverAddress()
{
    return serverConfig().address.trimmed();
}
}  // namespace

QString unavailableMessage(Availability state, Reason reason, int httpStatus)
{
    if (state == Availability::unavailable) {
        // An unavailable state with a known reason gets a text that names the server's address;
        // Reason::unknown breaks out to the general texts below.
        switch (reason) {
        case Reason::unknown: break;
        case Reason::noAnswer:
            return L(QStringLiteral("AI unavailable: nothing answers at %1. Start the model server, or change its "
                                    "address in AI Server Settings…"),
                     QStringLiteral("AI 不可用：%1 没有应答。请启动模型服务，或在「AI 服务设置…」里更改地址。"))
                .arg(serverAddress());
        case Reason::notAChatServer:
            return L(QStringLiteral(
                         "AI unavailable: what answers at %1 is not a chat model server (OpenAI-compatible). "
                         "Check the address in AI Server Settings…"),
                     QStringLiteral(
                         "AI 不可用：%1 上应答的不是对话模型服务（兼容 OpenAI）。请在「AI 服务设置…」里检查地址。"))
                .arg(serverAddress());
        case Reason::modelMissing:
            return L(QStringLiteral("AI unavailable: the server at %1 has no model named “%2”. Choose another in AI "
                                    "Server Settings…"),
                     QStringLiteral("AI 不可用：%1 上的服务没有名为「%2」的模型。请在「AI 服务设置…」里另选一个。"))
                .arg(serverAddress(), serverConfig().model);
        case Reason::errorStatus:
            return L(QStringLiteral("AI unavailable: the server at %1 answered with an error (HTTP %2). Check the "
                                    "server's log, or its address in AI Server Settings…"),
                     QStringLiteral("AI 不可用：%1 上的服务返回了错误（HTTP %2）。请查看模型服务的日志，"
                                    "或在「AI 服务设置…」里检查地址。"))
                .arg(serverAddress(), QString::number(httpStatus));
        case Reason::noModel:
            return L(QStringLiteral("AI unavailable: the server at %1 offers no model. Load a model into it, or "
                                    "choose another server in AI Server Settings…"),
                     QStringLiteral("AI 不可用：%1 上的服务没有提供任何模型。请先在服务里加载一个模型，"
                                    "或在「AI 服务设置…」里换一个服务。"))
                .arg(serverAddress());
        }
    }
    switch (state) {
    case Availability::available: return {};
    case Availability::notEligible:
        return L("AI unavailable: the model server is not on this computer. Confirm its address in AI server settings.",
                 "AI 不可用：模型服务不在本机。请在 AI 服务设置里确认其地址。");
    case Availability::notEnabled:
        return L("AI unavailable: the model server is switched off. Turn on “Use a language model server” in AI "
                 "Server Settings…",
                 "AI 不可用：模型服务已关闭。请在「AI 服务设置…」里开启「使用语言模型服务」。");
    case Availability::notReady:
        return L("AI model is still downloading. Try again later.", "AI 模型正在下载，请稍后再试。");
    case Availability::unavailable: return L("AI is currently unavailable.", "AI 当前不可用。");
    case Availability::unsupportedOS:
        return L("AI naming needs a local model server (OpenAI-compatible). Start one, or set its address in AI server "
                 "settings.",
                 "AI 命名需要本机模型服务（兼容 OpenAI）。请启动一个，或在 AI 服务设置里填写其地址。");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

void contentText(const QString& path, QObject* context, std::function<void(std::optional<QString>)> done)
{
    // Reading takes no stop, so a content question runs to its end even after stopRequests.
    runAsync(
        context, [path](Http::Stop*) { return contentTextNow(path); }, std::move(done));
}

void suggestName(const QString& text, const QString& language, QObject* context,
                 std::function<void(std::optional<QString>)> done)
{
    runAsync(
        context, [text, language](Http::Stop* stop) { return suggestNameNow(text, language, stop); }, std::move(done));
}

void nameReply(const QString& text, const QString& language, QObject* context, std::function<void(Reply)> done)
{
    runAsync(
        context, [text, language](Http::Stop* stop) { return suggestNameReply(text, language, stop); },
        std::move(done));
}

void classify(const QString& text, bool chinese, QObject* context, std::function<void(std::optional<QString>)> done)
{
    runAsync(
        context, [text, chinese](Http::Stop* stop) { return classifyNow(text, chinese, stop); }, std::move(done));
}

void translate(const QString& text, const QString& language, QObject* context,
               std::function<void(std::optional<QString>)> done)
{
    runAsync(
        context, [text, language](Http::Stop* stop) { return translateNow(text, language, stop); }, std::move(done));
}

void stopRequests(const QObject* context)
{
    QMutexLocker lock(&asking().lock);
    // A QMultiHash keeps a key's values together, so the walk from constFind ends at the first
    // other key. Entries are not removed here; each one goes when its work returns.
    for (auto it = asking().stops.constFind(context); it != asking().stops.cend() && it.key() == context; ++it)
        it.value()->request();
}

}  // namespace AIName
