// Naming every listed file through a model server on this machine.
#include "ai/ai_name.h"
#include "ai/ai_naming_runner.h"
#include "fake_model_server.h"
#include "files/list_operations.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 literals into QString, for the Chinese expected texts.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The prompt's content: what follows "File content:\n".
QString contentOf(const FakeRequest& r)
{
    // Takes the user message (messages[1]) from the request JSON and drops its first 14
    // characters, the length of "File content:\n". For example, "File content:\nalpha" gives
    // "alpha".
    return QJsonDocument::fromJson(r.body)["messages"][1]["content"].toString().mid(14);
}

// Members are initialized in declaration order, so env exists before makeStore runs on it. The
// server is set in the constructor's initializer list.
struct RunnerEnv {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    std::unique_ptr<FakeModelServer> server;

    explicit RunnerEnv(FakeModelServer::Handler handler, int timeoutMs = 3000)
        : server(std::make_unique<FakeModelServer>(std::move(handler)))
    {
        ModelServerConfig c;
        c.address = server->address();
        c.requestTimeoutMs = timeoutMs;
        // Points AIName at the fake server with the given request time-out. Availability is then
        // overridden to always report available, so run goes straight to naming, and the other two
        // services are left default-constructed.
        AIName::setServerConfig(c);
        store->aiRunner().setServices({[] { return AIName::Availability::available; }, {}, {}});
    }

    // Files named "<stem>.txt" holding their stem, or "<stem>.bin" (no readable text).
    void list(const QStringList& files)
    {
        store->editItems([&](QList<FileItem>& items) {
            for (const QString& f : files)
                items << FileItem::file(env.makeFile(f, f.section('.', 0, 0).toUtf8()));
        });
    }

    void runAndWait()
    {
        QEventLoop loop;
        // The finished signal is connected before run, and running is checked afterwards, so a run
        // that ends inside run() never enters the loop. The 20 s single shot turns a hung run into
        // a failed assert instead of a blocked test.
        QObject::connect(&store->aiRunner(), &AINamingRunner::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        store->aiRunner().run();
        if (store->aiRunner().running())
            loop.exec();
        // An ASSERT in a helper returns only from the helper, so the calling test goes on to its
        // own checks.
        ASSERT_FALSE(store->aiRunner().running());
    }

    QStringList aiNames() const
    {
        QStringList out;
        for (const FileItem& item : store->items())
            out << item.aiName.value_or("-") + (item.useAI ? "" : " (off)");
        return out;
    }

    // Runs `f` on the main thread while the server holds its answer.
    void onMain(std::function<void()> f) const
    {
        // The server's handler runs on a thread other than the Store's. Blocking queued delivery
        // runs f on the Store's thread and holds the handler, and so the answer, until f returns.
        // Calling it from the Store's own thread would deadlock.
        QMetaObject::invokeMethod(store.get(), std::move(f), Qt::BlockingQueuedConnection);
    }
};

FakeModelServer::Handler namesFromContent()
{
    // The answer is a quoted JSON string, for example "\"alpha Named\"". The expected names show
    // that the runner stores it without the quotes.
    return FakeModelServer::answering([](const FakeRequest& r) { return "\"" + contentOf(r) + " Named\""; });
}

}  // namespace

TEST(AINamingRunner, NamesFilesWithTextAndCountsTheOthersAsSkipped)
{
    // Each language gets a fresh environment, so nothing from the first pass carries over.
    for (bool zh : {false, true}) {
        RunnerEnv run(namesFromContent());
        run.store->setLangZh(zh);
        run.list({"alpha.txt", "photo.bin", "beta.md", "clip.bin", "gamma.csv"});
        run.runAndWait();
        // Five files, three with text: three names, two "-", and counts of 3 named and 2 skipped.
        EXPECT_EQ(run.aiNames(), (QStringList{"alpha Named", "-", "beta Named", "-", "gamma Named"}));
        EXPECT_TRUE(run.store->sections().useAIName);
        EXPECT_EQ(run.store->status(), zh ? u8("AI 命名 3 个，跳过 2 个（无可读文本）。")
                                          : "AI named 3 file(s), 2 skipped (no readable text).");
        EXPECT_FALSE(run.store->activity().aiBusy);
        EXPECT_EQ(run.store->activity().aiProgress, "");
    }
}

TEST(AINamingRunner, ARunThatNamesNothingTurnsAINamesOff)
{
    RunnerEnv run(namesFromContent());
    run.list({"a.bin", "b.bin"});
    // useAIName is switched on first, so the check after the run shows that naming nothing turns
    // it off.
    run.store->editSections([](NameSections& s) { s.useAIName = true; });
    run.runAndWait();
    EXPECT_FALSE(run.store->sections().useAIName);
    EXPECT_EQ(run.store->status(), "AI named 0 file(s), 2 skipped (no readable text).");
}

TEST(AINamingRunner, AllNamedSaysSoAndSkippedItemsKeepTheirOldName)
{
    RunnerEnv run(FakeModelServer::answering(
        [](const FakeRequest& r) { return contentOf(r) == "keep" ? QString("...") : contentOf(r) + " New"; }));
    run.list({"one.txt", "two.txt"});
    run.runAndWait();
    // The second run asks for all three items again, so "one" and "two" count as named a second
    // time.
    EXPECT_EQ(run.store->status(), "AI named 2 file(s).");
    run.store->setLangZh(true);
    run.list({"keep.txt"});
    run.store->editItems([](QList<FileItem>& items) {
        items.last().aiName = "Old";
        items.last().useAI = false;
    });
    run.runAndWait();
    EXPECT_EQ(run.aiNames(), (QStringList{"one New", "two New", "Old (off)"}));
    EXPECT_EQ(run.store->status(), u8("AI 命名 2 个，跳过 1 个（无可读文本）。"));
}

// Stop ends the request in flight at once, long before the server's time-out; that file is not
// done.
TEST(AINamingRunner, StopEndsARequestThatNeverAnswersAndSaysWhatIsLeft)
{
    for (bool zh : {false, true}) {
        // The handler is built before run exists, so it reaches the environment through self,
        // which is set at 327 before any request is made.
        RunnerEnv* self = nullptr;
        QStringList progressSeen, buttonSeen;
        QElapsedTimer sinceStop;
        RunnerEnv run(
            [&](const FakeRequest& r) {
                if (r.path == "/v1/models")
                    return FakeModelServer::models({"m"});
                // f1 to f3 are answered. For f4 the handler stops the runner on the main thread
                // and then returns a response that stalls, so only stop can end that request.
                if (contentOf(r) != "f4")
                    return FakeModelServer::chatAnswer(contentOf(r) + " Named");
                self->onMain([&] {
                    progressSeen << self->store->activity().aiProgress;
                    sinceStop.start();
                    self->store->aiRunner().stop();
                });
                return FakeResponse{200, {}, true};
            },
            120000);
        self = &run;
        run.store->setLangZh(zh);
        QStringList files;
        for (int i = 1; i <= 12; ++i)
            files << QString("f%1.txt").arg(i);
        run.list(files);
        run.runAndWait();
        EXPECT_LT(sinceStop.elapsed(), 1000);
        // Progress reads "4/12" while f4 is in flight, so the file being asked counts in it. After
        // the stop, 3 are named and 12 − 3 = 9 are not done.
        EXPECT_EQ(progressSeen, QStringList{"4/12"});
        // mid(2, 3) takes f3, f4 and f5: f3 was named, f4 was cut off, and f5 was never asked.
        EXPECT_EQ(run.aiNames().mid(2, 3), (QStringList{"f3 Named", "-", "-"}));
        EXPECT_EQ(run.store->status(),
                  zh ? u8("已停止。AI 命名 3 个，剩余 9 个未处理。") : "Stopped. AI named 3 file(s); 9 not done.");
        // useAIName stays on because the stopped run named three files.
        EXPECT_TRUE(run.store->sections().useAIName);
        EXPECT_FALSE(run.store->activity().aiBusy);
    }
}

// A server that fails is not a file without text: the status counts the failures apart and says
// what went wrong last; its detail lists every failed file with what went wrong, and it is said
// again in the other language after a switch.
TEST(AINamingRunner, ServerFailuresAreCountedApartWithTheLastErrorAndListed)
{
    // "error" gets HTTP 500 and "garbage" a body that is not JSON. "dropped" gets a full chat
    // answer with its last flag set, which the expected texts call a dropped connection.
    const auto failing = [](const FakeRequest& r) {
        if (r.path == "/v1/models")
            return FakeModelServer::models({"m"});
        const QString content = contentOf(r);
        if (content == "error")
            return FakeResponse{500, "{\"error\":\"out of memory\"}"};
        if (content == "garbage")
            return FakeResponse{200, "<html>not json"};
        if (content == "dropped")
            return FakeResponse{200, FakeModelServer::chatAnswer("x").body, false, true};
        return FakeModelServer::chatAnswer(content + " Named");
    };
    const struct {
        QStringList files;
        const char* en;
        const char* zh;
        const char* enDetail;  // "%1" stands for the files' folder
        const char* zhDetail;
    } cases[] = {
        {{"a.txt", "error.txt", "garbage.txt", "dropped.txt", "photo.bin"},
         "AI named 1 file(s), 1 skipped (no readable text). The model server failed on 3 file(s) (last error: the "
         "connection was dropped).",
         "AI 命名 1 个，跳过 1 个（无可读文本）。模型服务处理 3 个文件失败（最后一次错误：连接中断）。",
         "%1/error.txt: the server answered HTTP 500\n%1/garbage.txt: the answer was not a chat reply\n"
         "%1/dropped.txt: the connection was dropped",
         "%1/error.txt：服务返回 HTTP 500\n%1/garbage.txt：回复不是有效的对话应答\n%1/dropped.txt：连接中断"},
        {{"garbage.txt", "error.txt"},
         "AI named 0 file(s). The model server failed on 2 file(s) (last error: the server answered HTTP 500).",
         "AI 命名 0 个。模型服务处理 2 个文件失败（最后一次错误：服务返回 HTTP 500）。",
         "%1/garbage.txt: the answer was not a chat reply\n%1/error.txt: the server answered HTTP 500",
         "%1/garbage.txt：回复不是有效的对话应答\n%1/error.txt：服务返回 HTTP 500"},
        {{"error.txt", "garbage.txt"},
         "AI named 0 file(s). The model server failed on 2 file(s) (last error: the answer was not a chat reply).",
         "AI 命名 0 个。模型服务处理 2 个文件失败（最后一次错误：回复不是有效的对话应答）。",
         "%1/error.txt: the server answered HTTP 500\n%1/garbage.txt: the answer was not a chat reply",
         "%1/error.txt：服务返回 HTTP 500\n%1/garbage.txt：回复不是有效的对话应答"},
    };
    for (const auto& c : cases)
        for (bool zh : {false, true}) {
            RunnerEnv run(failing);
            run.store->setLangZh(zh);
            run.list(c.files);
            run.runAndWait();
            const std::string files = c.files.join(' ').toStdString();
            // All files sit in one folder, and the detail lines name each file by its full path in
            // it.
            const QString folder = QFileInfo(run.store->items().first().url).path();
            EXPECT_EQ(run.store->status(), u8(zh ? c.zh : c.en)) << files;
            EXPECT_EQ(run.store->statusDetail(), u8(zh ? c.zhDetail : c.enDetail).arg(folder)) << files;
            // After a language switch, the status and detail are said again in the other language
            // without another run.
            run.store->setLangZh(!zh);
            EXPECT_EQ(run.store->status(), u8(zh ? c.en : c.zh)) << files;
            EXPECT_EQ(run.store->statusDetail(), u8(zh ? c.enDetail : c.zhDetail).arg(folder)) << files;
        }
}

// The last run's summary gives way to this run's progress as soon as it starts.
TEST(AINamingRunner, TheStatusFollowsTheRunFromItsStart)
{
    for (bool zh : {false, true}) {
        RunnerEnv* self = nullptr;
        QStringList seen;
        RunnerEnv run(FakeModelServer::answering([&](const FakeRequest& r) {
            // The status is recorded each time a request arrives. Both entries show progress, so
            // the earlier "AI named 26 file(s)." was already replaced before the first answer came
            // back.
            self->onMain([&] { seen << self->store->status(); });
            return contentOf(r) + " Named";
        }));
        self = &run;
        run.store->setLangZh(zh);
        run.store->setStatus("AI named 26 file(s).");
        run.list({"a.txt", "b.txt"});
        run.runAndWait();
        EXPECT_EQ(seen, zh ? (QStringList{u8("AI 命名中 1/2…"), u8("AI 命名中 2/2…")})
                           : (QStringList{u8("AI naming 1/2…"), u8("AI naming 2/2…")}));
    }
}

TEST(AINamingRunner, ItemsRemovedDuringTheRunArePassedOver)
{
    RunnerEnv* self = nullptr;
    RunnerEnv run(FakeModelServer::answering([&](const FakeRequest& r) {
        // d leaves the list before its turn, so it is counted nowhere. b's answer arrives for an
        // item already gone, and b counts as skipped.
        if (contentOf(r) == "b")  // while "b" is being named, "b" and "d" leave the list
            self->onMain([&] {
                QSet<QUuid> gone;
                for (const FileItem& item : self->store->items())
                    if (item.stem == "b" || item.stem == "d")
                        gone << item.id;
                self->store->list().removeItems(gone);
            });
        return contentOf(r) + " Named";
    }));
    self = &run;
    run.list({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    run.runAndWait();
    EXPECT_EQ(run.aiNames(), (QStringList{"a Named", "c Named", "e Named"}));
    // b counts as skipped, d nowhere.
    EXPECT_EQ(run.store->status(), "AI named 3 file(s), 1 skipped (no readable text).");
}

TEST(AINamingRunner, AStallingServerCostsOneTimeOutPerFileNeverAHang)
{
    // With a 300 ms time-out, each stalling file costs about 300 ms. Both files fail with "no
    // answer in time", well inside runAndWait's 20 s guard.
    RunnerEnv run(
        [](const FakeRequest& r) {
            if (r.path == "/v1/models")
                return FakeModelServer::models({"m"});
            return FakeResponse{200, {}, true};
        },
        300);
    run.list({"a.txt", "b.txt"});
    run.runAndWait();
    EXPECT_EQ(run.store->status(),
              "AI named 0 file(s). The model server failed on 2 file(s) (last error: no answer in time).");
}

TEST(AINamingRunner, AnUnavailableModelOnlySaysWhy)
{
    RunnerEnv run(namesFromContent());
    run.list({"a.txt"});
    bool everBusy = false;
    // everBusy records whether aiBusy was ever true on any activity change. It must stay false,
    // since a run that is not ready or not available ends before it becomes busy.
    QObject::connect(run.store.get(), &Store::activityChanged, [&] { everBusy |= run.store->activity().aiBusy; });
    run.store->aiRunner().setServices({[] { return AIName::Availability::notReady; }, {}, {}});
    run.store->aiRunner().run();
    EXPECT_EQ(run.store->status(), "AI model is still downloading. Try again later.");
    run.store->aiRunner().setServices(
        {[] { return AIName::Probe(AIName::Availability::unavailable, AIName::Reason::noAnswer); }, {}, {}});
    run.store->aiRunner().run();
    EXPECT_EQ(run.store->status(), "AI unavailable: nothing answers at " + run.server->address()
                                       + ". Start the model server, or change its address in AI Server Settings…");
    EXPECT_FALSE(everBusy);
    EXPECT_EQ(run.aiNames(), QStringList{"-"});
    // No request at all reached the server, so the runner asked nothing while the model was not
    // usable.
    EXPECT_TRUE(run.server->requests().isEmpty());
}

TEST(AINamingRunner, NamesAreAskedInTheChosenLanguage)
{
    RunnerEnv run(namesFromContent());
    run.store->setAiLang(NameLang::german);
    run.list({"a.txt"});
    run.runAndWait();
    // messages[0] is the system message, and the chosen language must appear in it.
    const QString system =
        QJsonDocument::fromJson(run.server->requests().last().body)["messages"][0]["content"].toString();
    EXPECT_TRUE(system.contains("entirely in German,"));
}
