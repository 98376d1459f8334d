// The local model server: what its answers mean, the memory of that answer, and requests.
#include "ai/ai_name.h"
#include "ai/model_server.h"
#include "fake_model_server.h"
#include "platform/lang.h"
#include "platform/settings.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>

using AIName::Availability;

namespace {

// Both time-outs are 1.5 s. Tests that expect a stall lower them so that each stall costs less.
ModelServerConfig configFor(const QString& address)
{
    ModelServerConfig c;
    c.address = address;
    c.probeTimeoutMs = 1500;
    c.requestTimeoutMs = 1500;
    return c;
}

// An address where nothing listens: a port taken and released again.
QString deadAddress()
{
    // Listening on port 0 lets the system pick a free port. Closing releases it again, and that
    // port becomes the returned address.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace

TEST(ModelServer, AvailabilityFollowsWhatTheServerAnswers)
{
    using AIName::Reason;
    // reason defaults to unknown and status to 0, for cases where the probe should report neither.
    struct Case {
        const char* name;
        FakeResponse models;
        QString model;
        Availability expected;
        Reason reason = Reason::unknown;
        int status = 0;
    };
    // Only a 500 gives errorStatus with its code. A 404 counts as notAChatServer instead, a 503
    // saying "Loading model" gives notReady, and an empty model list gives noModel. A stall and a
    // hang-up both give noAnswer. A named model must appear in the list, or the result is
    // modelMissing.
    const QList<Case> cases{
        {"a listed model", FakeModelServer::models({"qwen"}), {}, Availability::available},
        {"the named model is listed", FakeModelServer::models({"a", "qwen"}), "qwen", Availability::available},
        {"the named model is missing", FakeModelServer::models({"a"}), "qwen", Availability::unavailable,
         Reason::modelMissing},
        {"loading its model", {503, R"({"error":{"message":"Loading model"}})"}, {}, Availability::notReady},
        {"no model loaded", FakeModelServer::models({}), {}, Availability::unavailable, Reason::noModel},
        {"garbage", {200, "<html>hello</html>"}, {}, Availability::unavailable, Reason::notAChatServer},
        {"an error status", {500, "{}"}, {}, Availability::unavailable, Reason::errorStatus, 500},
        {"not this kind of server", {404, "not found"}, {}, Availability::unavailable, Reason::notAChatServer},
        {"stalls", {200, {}, true}, {}, Availability::unavailable, Reason::noAnswer},
        {"hangs up mid-answer",
         {200, R"({"data":[{"id":"x"}]})", false, true},
         {},
         Availability::unavailable,
         Reason::noAnswer},
    };
    for (const Case& c : cases) {
        FakeModelServer server([&](const FakeRequest&) { return c.models; });
        ModelServerConfig config = configFor(server.address());
        // 300 ms keeps each stalling case short.
        config.probeTimeoutMs = 300;
        config.model = c.model;
        const AIName::Probe probe = ModelServer::check(config);
        EXPECT_EQ(probe.state, c.expected) << c.name;
        EXPECT_EQ(probe.reason, c.reason) << c.name;
        EXPECT_EQ(probe.httpStatus, c.status) << c.name;
        ASSERT_FALSE(server.requests().isEmpty()) << c.name;
        // Every probe begins by asking /v1/models.
        EXPECT_EQ(server.requests().first().path, "/v1/models") << c.name;
    }
}

TEST(ModelServer, AvailabilityWithoutAUsableAddressAsksNobody)
{
    FakeModelServer server([](const FakeRequest&) { return FakeModelServer::models({"m"}); });
    ModelServerConfig off = configFor(server.address());
    off.enabled = false;
    // A switched-off config gives notEnabled, and an empty address or a non-HTTP scheme gives
    // unsupportedOS. The check at 585 shows that none of these sends a request.
    EXPECT_EQ(ModelServer::probe(off), Availability::notEnabled);
    EXPECT_EQ(ModelServer::probe(configFor("")), Availability::unsupportedOS);
    EXPECT_EQ(ModelServer::probe(configFor("ftp://127.0.0.1:8080")), Availability::unsupportedOS);
    EXPECT_TRUE(server.requests().isEmpty());

    // A port where nothing listens is reported as unavailable with the noAnswer reason.
    const AIName::Probe dead = ModelServer::check(configFor(deadAddress()));
    EXPECT_EQ(dead.state, Availability::unavailable);
    EXPECT_EQ(dead.reason, AIName::Reason::noAnswer);

    // A file's content would leave the machine: only after the user agreed to that address.
    ModelServerConfig remote = configFor("http://192.0.2.10:8080");
    // The address lies in a range reserved for documentation. As a non-loopback address it is
    // notEligible, and chat refuses it with nullopt. It becomes allowed only when confirmedRemote
    // matches it exactly, which the one-digit difference at 595 fails.
    EXPECT_EQ(ModelServer::probe(remote), Availability::notEligible);
    EXPECT_EQ(ModelServer::chat(remote, "i", "p"), std::nullopt);
    remote.confirmedRemote = "http://192.0.2.11:8080";
    EXPECT_FALSE(remote.addressAllowed());
    remote.confirmedRemote = remote.address;
    EXPECT_TRUE(remote.addressAllowed());
}

TEST(ModelServer, OnlyLoopbackAddressesCountAsLocal)
{
    const QList<std::pair<QString, bool>> cases{
        {"http://127.0.0.1:8080", true},
        {"http://localhost:11434/", true},
        {"http://127.8.9.1", true},
        {"http://[::1]:8080", true},
        {"https://LOCALHOST", true},
        {"http://192.168.1.5:8080", false},
        {"http://example.com:8080", false},
        {"http://localhost.example.com", false},
        {"http://0.0.0.0:8080", false},
        {"http://[::ffff:127.0.0.1]:8080", true},
        {"http://127.1", true},
        {"http://[::ffff:192.0.2.1]", false},
        {"http://[::2]", false},
    };
    for (const auto& [address, local] : cases)
        EXPECT_EQ(ModelServerConfig::isLocalAddress(address), local) << address.toStdString();
}

TEST(ModelServer, SettingsRoundTripWithLocalDefaults)
{
    MemorySettings settings;
    // Empty settings give the defaults. After save, load must return a config equal to the changed
    // one.
    const ModelServerConfig defaults = ModelServerConfig::load(settings);
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(defaults.address, "http://127.0.0.1:8080");
    EXPECT_EQ(defaults.model, "");
    ModelServerConfig changed = defaults;
    changed.address = "http://localhost:11434";
    changed.model = "llama3.2";
    changed.save(settings);
    EXPECT_EQ(ModelServerConfig::load(settings), changed);
}

TEST(ModelServer, ChatSendsInstructionsAndPromptAndReadsTheFirstChoice)
{
    // The server lists two models and answers with two choices, so chat must take the first of
    // each.
    FakeModelServer server([](const FakeRequest& r) {
        if (r.path == "/v1/models")
            return FakeModelServer::models({"first-model", "second"});
        FakeResponse two = FakeModelServer::chatAnswer("Beach Sunset");
        QJsonObject doc = QJsonDocument::fromJson(two.body).object();
        QJsonArray choices = doc["choices"].toArray();
        choices.append(QJsonObject{{"message", QJsonObject{{"content", "Second"}}}});
        doc["choices"] = choices;
        return FakeResponse{200, QJsonDocument(doc).toJson()};
    });
    // A base address that already ends in "/v1/" still posts to /v1/chat/completions, so the path
    // is not doubled.
    const auto answer = ModelServer::chat(configFor(server.address() + "/v1/"), "be brief", "File content:\nsea");
    EXPECT_EQ(answer, "Beach Sunset");

    const FakeRequest post = server.requests().last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/v1/chat/completions");
    const QJsonObject body = QJsonDocument::fromJson(post.body).object();
    // The model the server lists first, two messages, and no sampling options.
    EXPECT_EQ(body.keys(), (QStringList{"messages", "model"}));
    EXPECT_EQ(body["model"].toString(), "first-model");
    const QJsonArray messages = body["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject(), (QJsonObject{{"role", "system"}, {"content", "be brief"}}));
    EXPECT_EQ(messages[1].toObject(), (QJsonObject{{"role", "user"}, {"content", "File content:\nsea"}}));
}

TEST(ModelServer, ANamedModelIsSentWithoutAskingForTheList)
{
    FakeModelServer server(FakeModelServer::answering([](const FakeRequest&) { return "x"; }));
    ModelServerConfig config = configFor(server.address());
    config.model = "mine";
    EXPECT_EQ(ModelServer::chat(config, "i", "p"), "x");
    // With a model named in the config, chat sends one request and skips /v1/models.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().first().body)["model"].toString(), "mine");
}

TEST(ModelServer, AnyBrokenAnswerIsNoAnswerNeverAHang)
{
    // Each broken answer, including a 400 refusal, gives nullopt. The 400 ms time-out at 689
    // bounds the stalling case.
    const QList<std::pair<const char*, FakeResponse>> cases{
        {"stalls", {200, {}, true}},
        {"hangs up mid-answer", {200, R"({"choices":[{"message":{"content":"x"}}]})", false, true}},
        {"garbage", {200, "\x01\x02 not json"}},
        {"no choices", {200, R"({"choices":[]})"}},
        {"content not text", {200, R"({"choices":[{"message":{"content":42}}]})"}},
        {"server error", {500, R"({"error":"boom"})"}},
        {"refusal status", {400, R"({"error":"context too long"})"}},
    };
    for (const auto& [name, response] : cases) {
        FakeModelServer server(
            [&](const FakeRequest& r) { return r.path == "/v1/models" ? FakeModelServer::models({"m"}) : response; });
        ModelServerConfig config = configFor(server.address());
        config.requestTimeoutMs = 400;
        EXPECT_EQ(ModelServer::chat(config, "i", "p"), std::nullopt) << name;
    }
    // A port where nothing listens also gives nullopt rather than an error or a wait.
    EXPECT_EQ(ModelServer::chat(configFor(deadAddress()), "i", "p"), std::nullopt);
}

TEST(AvailabilityCache, AnswersAreKeptForThirtySecondsOfMonotonicTime)
{
    qint64 now = 1000;
    int asked = 0;
    AIName::Probe answer = Availability::notReady;
    // The probe function and the clock are both injected. now moves by hand, and asked counts the
    // real probes.
    AIName::AvailabilityCache cache(
        [&] {
            ++asked;
            return answer;
        },
        [&] { return now; });
    EXPECT_EQ(cache.lastKnown(), std::nullopt);
    EXPECT_EQ(cache.get(), Availability::notReady);
    answer = Availability::available;
    now += 29999;
    // The stored answer is kept for strictly less than 30000 ms. At 29999 ms it is still used, and
    // the probe is not called.
    EXPECT_EQ(cache.get(), Availability::notReady);  // 29.999 s: still the stored answer
    EXPECT_EQ(asked, 1);
    now += 1;
    // At 30000 ms, fresh reports nothing, while lastKnown still holds the stale answer until get
    // probes again.
    EXPECT_EQ(cache.fresh(), std::nullopt);
    EXPECT_EQ(cache.lastKnown(), Availability::notReady);
    EXPECT_EQ(cache.get(), Availability::available);  // 30.0 s: asked again
    EXPECT_EQ(asked, 2);

    // The reason comes with the answer it was found for.
    answer = {Availability::unavailable, AIName::Reason::noAnswer};
    now += 30000;
    EXPECT_EQ(cache.get(), Availability::unavailable);
    // A reason is given only for the state it was found with. Asking about any other state gives
    // unknown.
    EXPECT_EQ(cache.reason(Availability::unavailable), AIName::Reason::noAnswer);
    EXPECT_EQ(cache.reason(Availability::notReady), AIName::Reason::unknown);

    // Settings changed: the next read asks at once, and the old reason is not told of the new ones.
    cache.invalidate();
    EXPECT_EQ(cache.fresh(), std::nullopt);
    EXPECT_EQ(cache.reason(Availability::unavailable), AIName::Reason::unknown);
    cache.get();
    // The probes were at 1000, 31000 and 61000, and then once after invalidate, which makes four.
    EXPECT_EQ(asked, 4);
}

TEST(AvailabilityCache, AnAnswerForOldSettingsIsNotKept)
{
    qint64 now = 0;
    AIName::AvailabilityCache* self = nullptr;
    AIName::AvailabilityCache cache(
        [&] {
            // The probe invalidates the cache while running. get still returns the answer it
            // found, but fresh shows that the answer was not stored.
            self->invalidate();  // the user changes the address while the probe runs
            return Availability::available;
        },
        [&] { return now; });
    self = &cache;
    EXPECT_EQ(cache.get(), Availability::available);
    EXPECT_EQ(cache.fresh(), std::nullopt);
}

TEST(AIAvailability, TheWindowThreadNeverWaitsAndHearsOfTheAnswer)
{
    // The 200 ms delay makes the first availability call come back before the server answers.
    FakeModelServer server([](const FakeRequest&) {
        QThread::msleep(200);
        return FakeModelServer::models({"m"});
    });
    AIName::setServerConfig(configFor(server.address()));
    // No answer yet: the last known one (none: unavailable), while a worker asks.
    EXPECT_EQ(AIName::availability(), Availability::unavailable);
    QEventLoop loop;
    QObject::connect(&AIName::AvailabilityNotifier::instance(), &AIName::AvailabilityNotifier::availabilityChanged,
                     &loop, &QEventLoop::quit);
    // The 5 s single shot ends the wait if the notifier never signals. Exactly one request must
    // have gone out.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(AIName::availability(), Availability::available);
    EXPECT_EQ(server.requests().size(), 1);
}

// Each message names what is missing: a server switched off in the settings is to be switched on,
// one without a usable address needs its address, one where nothing or the wrong thing answers
// names the address. The model's own states keep their texts.
TEST(AIAvailability, MessagesTellTheUserWhatToDoInBothLanguages)
{
    using AIName::Reason;
    FakeModelServer server([](const FakeRequest&) { return FakeModelServer::models({"m"}); });
    ModelServerConfig off = configFor(server.address());
    off.enabled = false;
    // The address has spaces around it, and the expected messages name it trimmed.
    ModelServerConfig settings = configFor(" http://127.0.0.1:8080 ");
    settings.model = "qwen";
    AIName::setServerConfig(settings);
    const struct {
        AIName::Probe probe;
        const char* en;
        const char* zh;
    } cases[] = {
        {{Availability::available, Reason::unknown}, "", ""},
        {{Availability::notReady, Reason::unknown},
         "AI model is still downloading. Try again later.",
         "AI 模型正在下载，请稍后再试。"},
        {{Availability::unavailable, Reason::unknown}, "AI is currently unavailable.", "AI 当前不可用。"},
        {{ModelServer::probe(off), Reason::unknown},
         "AI unavailable: the model server is switched off. Turn on “Use a language model server” in AI Server "
         "Settings…",
         "AI 不可用：模型服务已关闭。请在「AI 服务设置…」里开启「使用语言模型服务」。"},
        {{ModelServer::probe(configFor(" ")), Reason::unknown},
         "AI naming needs a local model server (OpenAI-compatible). Start one, or set its address in AI server "
         "settings.",
         "AI 命名需要本机模型服务（兼容 OpenAI）。请启动一个，或在 AI 服务设置里填写其地址。"},
        {{Availability::unavailable, Reason::noAnswer},
         "AI unavailable: nothing answers at http://127.0.0.1:8080. Start the model server, or change its address "
         "in AI Server Settings…",
         "AI 不可用：http://127.0.0.1:8080 没有应答。请启动模型服务，或在「AI 服务设置…」里更改地址。"},
        {{Availability::unavailable, Reason::notAChatServer},
         "AI unavailable: what answers at http://127.0.0.1:8080 is not a chat model server (OpenAI-compatible). "
         "Check the address in AI Server Settings…",
         "AI 不可用：http://127.0.0.1:8080 上应答的不是对话模型服务（兼容 OpenAI）。请在「AI 服务设置…」里检查地址。"},
        {{Availability::unavailable, Reason::modelMissing},
         "AI unavailable: the server at http://127.0.0.1:8080 has no model named “qwen”. Choose another in AI "
         "Server Settings…",
         "AI 不可用：http://127.0.0.1:8080 上的服务没有名为「qwen」的模型。请在「AI 服务设置…」里另选一个。"},
        {{Availability::unavailable, Reason::errorStatus, 500},
         "AI unavailable: the server at http://127.0.0.1:8080 answered with an error (HTTP 500). Check the server's "
         "log, or its address in AI Server Settings…",
         "AI 不可用：http://127.0.0.1:8080 上的服务返回了错误（HTTP 500）。请查看模型服务的日志，"
         "或在「AI 服务设置…」里检查地址。"},
        {{Availability::unavailable, Reason::noModel},
         "AI unavailable: the server at http://127.0.0.1:8080 offers no model. Load a model into it, or choose "
         "another server in AI Server Settings…",
         "AI 不可用：http://127.0.0.1:8080 上的服务没有提供任何模型。请先在服务里加载一个模型，"
         "或在「AI 服务设置…」里换一个服务。"},
        // A reason belongs to the unavailable state only.
        {{Availability::notReady, Reason::noAnswer},
         "AI model is still downloading. Try again later.",
         "AI 模型正在下载，请稍后再试。"},
    };
    // The language is global, so each case sets it for both texts. It is reset to English at 829
    // for the check that follows.
    for (const auto& c : cases) {
        Lang::setZh(false);
        EXPECT_EQ(AIName::unavailableMessage(c.probe), QString::fromUtf8(c.en));
        Lang::setZh(true);
        EXPECT_EQ(AIName::unavailableMessage(c.probe), QString::fromUtf8(c.zh));
    }
    Lang::setZh(false);
    // The notEligible message is checked only for one word it must not contain.
    EXPECT_FALSE(AIName::unavailableMessage(Availability::notEligible).contains("Apple"));
}

// The screens and the runner ask for the message of the state they were given: the reason the last
// probe found goes with it when the probe found that state.
TEST(AIAvailability, AnAddressWhereNothingAnswersIsNamedInTheMessage)
{
    const QString address = deadAddress();
    AIName::setServerConfig(configFor(address));
    // Reading on the window's thread starts a probe on a worker.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            // Each poll calls availability, which starts a probe on a worker, until the cache
            // holds a fresh answer or 30 s pass.
            AIName::availability();
            return AIName::availabilityCache().fresh().has_value();
        },
        30000));
    ASSERT_EQ(AIName::availability(), Availability::unavailable);
    Lang::setZh(false);
    // Called with no state, unavailableMessage uses the cached state and its noAnswer reason, so
    // it names the address. notReady, given explicitly, keeps its own text.
    EXPECT_EQ(AIName::unavailableMessage(),
              "AI unavailable: nothing answers at " + address
                  + ". Start the model server, or change its address in AI Server Settings…");
    EXPECT_EQ(AIName::unavailableMessage(Availability::notReady), "AI model is still downloading. Try again later.");
}

namespace {
// What went wrong when quitting ends an exchange with a silent server; empty when nothing did.
std::string quitFindings()
{
    FakeModelServer server([](const FakeRequest&) { return FakeResponse{200, {}, true}; });
    ModelServerConfig config = configFor(server.address());
    // The probe runs on a std::async thread and is stopped only after the request has reached the
    // silent server.
    config.probeTimeoutMs = 120000;  // far longer than anyone waits for a quit
    auto probe = std::async(std::launch::async, [&] { return ModelServer::probe(config); });
    if (!QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000))
        return "the probe never reached the server";

    // stopForQuit must end the waiting probe within 10 s with unavailable. The probe that follows
    // must also give unavailable without sending a second request, so the request count stays at
    // 1.
    ModelServer::stopForQuit();
    if (probe.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return "still waiting on the server";
    if (probe.get() != Availability::unavailable)
        return "the ended probe found the model";
    if (ModelServer::probe(config) != Availability::unavailable)
        return "a probe after the quit found the model";
    if (server.requests().size() != 1)
        return "a probe after the quit went out";
    return {};
}
}  // namespace

// Quitting refuses every later exchange of the process, so it runs in a process of its own.
TEST(ModelServerDeathTest, QuittingEndsAnExchangeWithASilentServerAndRefusesNewOnes)
{
    // The threadsafe style runs this test in a freshly started copy of the test binary rather than
    // forking a process that may hold Qt's threads. std::_Exit ends that child without running
    // destructors or atexit handlers. The empty pattern matches any stderr, so the exit code alone
    // decides the outcome, and the printed findings say what went wrong.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string findings = quitFindings();
            std::fputs(findings.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(findings.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
