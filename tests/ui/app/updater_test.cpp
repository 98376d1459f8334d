/*
 * Exercises the update check from feed to dialog. AppUpdater reads an RSS appcast from a local
 * file or a loopback HTTP server, compares its version with the running one and reports an
 * UpdateCheckResult through checkFinished. UpdateNotifier and UpdaterHooks turn that result into
 * alerts on FakeDialogs and, on Download, a call to the open callback with the release page. A
 * check the user started gets an answer in every case shown, while a background check speaks only
 * when a newer version exists. The second half drives moveToApplicationsIfNeeded with an
 * InstallLocation whose trash is a folder in the test environment, checking the prompt, the copy,
 * the launch-then-quit order and the failure alerts.
 */
#include "app/app_updater.h"
#include "app/install_location.h"
#include "app/updater_ui.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Builds a minimal appcast with one item whose title, link, version element and enclosure all
// carry the given version, because the one arg call fills every %1; feedWith("1.2") therefore
// gives a link ending in /releases/1.2, which the download test expects to be opened.
QByteArray feedWith(const QString& version)
{
    return QString(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sp="http://example.invalid/ns"><channel><title>Brindlecove</title>
<item><title>Brindlecove %1</title><link>https://example.invalid/releases/%1</link>
<sp:version>%1</sp:version><enclosure url="https://example.invalid/b.AppImage" sp:version="%1"/></item>
</channel></rss>)")
        .arg(version)
        .toUtf8();
}

// Starts one check and blocks on checkFinished for up to 30 seconds; byUser picks checkForUpdates,
// the user-initiated call, over checkInBackground. If the signal never came, a default result is
// returned so the caller's expectations fail instead of reading an empty spy.
UpdateCheckResult runCheck(AppUpdater& updater, bool byUser)
{
    QSignalSpy done(&updater, &AppUpdater::checkFinished);
    byUser ? updater.checkForUpdates() : updater.checkInBackground();
    EXPECT_FALSE(updater.canCheckForUpdates());  // one check at a time
    EXPECT_TRUE(done.wait(30000));
    EXPECT_TRUE(updater.canCheckForUpdates());
    return done.isEmpty() ? UpdateCheckResult{} : done.first().first().value<UpdateCheckResult>();
}

// The store is what setLangZh changes, and the notifier's alert texts follow it, as the
// malformed-feed test shows. opened collects every URL handed to the open callback.
struct Fixture {
    TestEnv env;
    std::unique_ptr<Store> store = env.makeStore();
    FakeDialogs dialogs;
    QList<QUrl> opened;

    // Writes the feed into the test environment and points an updater at it as a file URL with 1.0
    // as the running version, so feeds of 1.0 and 1.0.0 count as the same version and 1.2 as
    // newer.
    std::unique_ptr<AppUpdater> updaterFor(const QByteArray& feed)
    {
        const QString path = env.makeFile("feed.xml", feed);
        return std::make_unique<AppUpdater>(QUrl::fromLocalFile(path), "1.0");
    }
};

}  // namespace

TEST(Updater, NewerVersionIsOfferedAndDownloadOpensTheReleasePage)
{
    Fixture f;
    auto updater = f.updaterFor(feedWith("1.2"));
    UpdateNotifier n(*updater, f.dialogs, [&](const QUrl& url) {
        f.opened << url;
        return true;
    });
    // Both a background check and a user check offer the newer version. A Download answer is
    // queued before each pass because each offer uses up one answer, which gives two alerts and
    // two opened pages.
    for (bool byUser : {false, true}) {
        f.dialogs.answerAlert(0);  // Download
        const UpdateCheckResult r = runCheck(*updater, byUser);
        EXPECT_EQ(r.kind, UpdateCheckResult::Kind::updateAvailable);
    }
    ASSERT_EQ(f.dialogs.alerts.size(), 2);
    EXPECT_EQ(f.dialogs.alerts[0].message, "A new version of Brindlecove is available");
    EXPECT_TRUE(f.dialogs.alerts[0].informative.contains("1.2"));
    EXPECT_EQ(f.dialogs.alerts[0].buttons, (QStringList{"Download", "Not Now"}));
    EXPECT_EQ(f.opened, (QList<QUrl>{QUrl("https://example.invalid/releases/1.2"),
                                     QUrl("https://example.invalid/releases/1.2")}));

    // Declining opens nothing more: the count stays at the two pages from the loop.
    f.dialogs.answerAlert(1);  // Not Now
    runCheck(*updater, false);
    EXPECT_EQ(f.opened.size(), 2);
}

TEST(Updater, SameVersionAnswersOnlyACheckTheUserStarted)
{
    Fixture f;
    auto updater = f.updaterFor(feedWith("1.0.0"));
    UpdateNotifier n(*updater, f.dialogs, [&](const QUrl& url) {
        f.opened << url;
        return true;
    });
    // 1.0.0 compares equal to 1.0, and a background check that finds nothing new shows no dialog
    // at all.
    EXPECT_EQ(runCheck(*updater, false).kind, UpdateCheckResult::Kind::upToDate);
    EXPECT_EQ(f.dialogs.callCount(), 0);
    runCheck(*updater, true);
    ASSERT_EQ(f.dialogs.alerts.size(), 1);
    EXPECT_EQ(f.dialogs.alerts[0].message, "You're up to date");
    EXPECT_TRUE(f.opened.isEmpty());
}

TEST(Updater, MalformedOrMissingFeedFailsQuietlyUnlessTheUserAsked)
{
    Fixture f;
    f.store->setLangZh(true);
    // One truncated feed with unclosed elements and one empty feed must fail the same way. Each
    // pass clears the alerts and makes a fresh updater and notifier, so it counts only its own
    // alert.
    for (const QByteArray& feed : {QByteArray("<rss><channel><item><version>9.0</version>"), QByteArray()}) {
        f.dialogs.alerts.clear();
        auto updater = f.updaterFor(feed);
        UpdateNotifier n(*updater, f.dialogs);
        const UpdateCheckResult r = runCheck(*updater, false);
        EXPECT_EQ(r.kind, UpdateCheckResult::Kind::failed);
        EXPECT_EQ(f.dialogs.callCount(), 0);
        runCheck(*updater, true);
        ASSERT_EQ(f.dialogs.alerts.size(), 1);
        // The failure alert is in the store's language, Chinese here, and its informative text is
        // not empty.
        EXPECT_EQ(f.dialogs.alerts[0].message, "检查更新失败");
        EXPECT_FALSE(f.dialogs.alerts[0].informative.isEmpty());
    }
    // A feed path that does not exist also fails; no notifier is attached, so only the result kind
    // is checked.
    AppUpdater missing(QUrl::fromLocalFile(f.env.path("nowhere.xml")), "1.0");
    EXPECT_EQ(runCheck(missing, true).kind, UpdateCheckResult::Kind::failed);
}

TEST(Updater, ReadsAFeedOverHttpOnLoopback)
{
    // A minimal HTTP server: it waits until the request headers end in a blank line, then answers
    // with the 2.0 feed and closes, with Content-Length telling the client where the body ends.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            if (!s->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = feedWith("2.0");
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    });
    // The running version 1.9.9 against 2.0 makes an update available; on failure, the result's
    // error text is printed with the expectation.
    AppUpdater updater(QUrl(QString("http://127.0.0.1:%1/appcast.xml").arg(server.serverPort())), "1.9.9");
    const UpdateCheckResult r = runCheck(updater, true);
    EXPECT_EQ(r.kind, UpdateCheckResult::Kind::updateAvailable) << r.error.toStdString();
    EXPECT_EQ(r.release.version, "2.0");
}

TEST(Updater, ShellHooksFollowWhetherACheckCanStart)
{
    Fixture f;
    // An updater with an empty feed URL cannot start a check, and the hooks report that.
    AppUpdater unconfigured{QUrl(), "1.0"};
    EXPECT_FALSE(UpdaterHooks(unconfigured, f.dialogs, {}).canCheckForUpdates());

    auto updater = f.updaterFor(feedWith("1.0"));
    UpdaterHooks hooks(*updater, f.dialogs, {});
    EXPECT_TRUE(hooks.canCheckForUpdates());
    QSignalSpy changes(&hooks, &AppHooks::canCheckForUpdatesChanged);
    QSignalSpy done(updater.get(), &AppUpdater::checkFinished);
    hooks.checkForUpdates();
    EXPECT_FALSE(hooks.canCheckForUpdates());
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(hooks.canCheckForUpdates());
    // Two changes: to false when the check starts, back to true when it finishes.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(done.first().first().value<UpdateCheckResult>().userInitiated);
    EXPECT_EQ(f.dialogs.alerts.size(), 1);  // the user asked, so the answer shows

    hooks.startUpdater();  // an automatic check at launch: same version, nothing shown
    // The same spy is reused, so the launch check's result is read from last().
    ASSERT_TRUE(done.wait(30000));
    EXPECT_FALSE(done.last().first().value<UpdateCheckResult>().userInitiated);
    EXPECT_EQ(f.dialogs.alerts.size(), 1);
}

namespace {
// Places the image in a Downloads folder, outside the applications folder under the test home, so
// the move prompt applies. moveToTrash is replaced by a rename into a trash folder inside the test
// environment, made first if needed; its error argument is left untouched.
InstallLocation imageOutside(const TestEnv& env)
{
    InstallLocation l;
    l.imagePath = env.makeFile("Downloads/Brindlecove.AppImage", "image");
    l.applications = env.path("home/Applications");
    l.moveToTrash = [trash = env.path("trash")](const QString& path, QString*) {
        return QDir().mkpath(trash) && QFile::rename(path, QDir(trash).filePath(QFileInfo(path).fileName()));
    };
    return l;
}
}  // namespace

TEST(MoveToApplications, NotNowLeavesEverythingAndMoveStartsTheCopyBeforeQuitting)
{
    TestEnv env;
    auto store = env.makeStore();
    FakeDialogs dialogs;
    const InstallLocation l = imageOutside(env);
    QStringList events;
    // The first callback launches the moved copy and reports success, the second quits; events
    // records the order they run in.
    MoveToApplicationsHooks hooks{[&](const QString& p) {
                                      events << "launch " + p;
                                      return true;
                                  },
                                  [&] { events << "quit"; }};

    dialogs.answerAlert(1);  // Not Now
    EXPECT_FALSE(moveToApplicationsIfNeeded(l, dialogs, hooks));
    ASSERT_EQ(dialogs.alerts.size(), 1);
    EXPECT_EQ(dialogs.alerts[0].message, "Move Brindlecove to the Applications folder?");
    EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Move to Applications", "Not Now"}));
    EXPECT_FALSE(QFile::exists(l.targetPath()));
    EXPECT_TRUE(events.isEmpty());

    // Accepting moves the image, launches the copy at targetPath and only then quits.
    dialogs.answerAlert(0);
    EXPECT_TRUE(moveToApplicationsIfNeeded(l, dialogs, hooks));
    EXPECT_EQ(events, (QStringList{"launch " + l.targetPath(), "quit"}));
    EXPECT_TRUE(QFile::exists(l.targetPath()));
}

TEST(MoveToApplications, NoPromptInsideApplicationsAndNoQuitWhenTheCopyFailsToStart)
{
    TestEnv env;
    auto store = env.makeStore();
    FakeDialogs dialogs;
    InstallLocation inside = imageOutside(env);
    // An image already inside the applications folder gets no prompt at all.
    inside.imagePath = env.makeFile("home/Applications/Brindlecove.AppImage");
    EXPECT_FALSE(moveToApplicationsIfNeeded(inside, dialogs));
    EXPECT_EQ(dialogs.callCount(), 0);

    bool quit = false;
    dialogs.answerAlert(0);
    // The launch callback reports failure, so quit must not run and a second alert explains it.
    EXPECT_FALSE(moveToApplicationsIfNeeded(imageOutside(env), dialogs,
                                            {[](const QString&) { return false; }, [&] { quit = true; }}));
    EXPECT_FALSE(quit);
    ASSERT_EQ(dialogs.alerts.size(), 2);
    EXPECT_EQ(dialogs.alerts[1].message, "Couldn't start the moved copy");
}

TEST(MoveToApplications, AFailedMoveExplainsAndKeepsRunning)
{
    TestEnv env;
    auto store = env.makeStore();
    store->setLangZh(true);
    FakeDialogs dialogs;
    InstallLocation l = imageOutside(env);
    // An old copy already sits at the target, so the move must trash it first; the trash refuses
    // with an error text, and the failure alert's informative text is checked only at its start
    // and end.
    env.makeFile("home/Applications/Brindlecove.AppImage", "old");
    l.moveToTrash = [](const QString&, QString* e) {
        *e = "trash refused";
        return false;
    };
    bool quit = false;
    dialogs.answerAlert(0);
    EXPECT_FALSE(moveToApplicationsIfNeeded(l, dialogs, {[](const QString&) { return true; }, [&] { quit = true; }}));
    EXPECT_FALSE(quit);
    ASSERT_EQ(dialogs.alerts.size(), 2);
    EXPECT_EQ(dialogs.alerts[1].message, "无法移动 Brindlecove");
    EXPECT_TRUE(dialogs.alerts[1].informative.startsWith("无法把"));
    EXPECT_TRUE(dialogs.alerts[1].informative.endsWith("\n请改为在文件管理器中把它拖进「应用程序」文件夹。"));
}
