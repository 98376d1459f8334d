/*
 * Fetches the release feed and reports its newest release against this build's version. start
 * refuses while m_canCheck is false, clears it so only one check runs at a time, and issues a GET.
 * finish runs when the reply ends: it reads the feed, sets the result kind, re-enables checking
 * and emits checkFinished. The timer drives checkInBackground, so automatic checks share the same
 * one-at-a-time guard as checks started by the user.
 */
#include "app_updater.h"

#include "platform/lang.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
constexpr int transferTimeoutMs = 30000;
constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;  // a feed is a few kilobytes; refuse a flood
}  // namespace

AppUpdater::AppUpdater(const QUrl& feedUrl, const QString& currentVersion, QObject* parent)
    : QObject(parent), m_feedUrl(feedUrl), m_currentVersion(currentVersion)
{
    // An empty or invalid URL leaves checking off for good, because only finish turns it back on,
    // and finish runs only after start passes this test.
    m_canCheck = m_feedUrl.isValid() && !m_feedUrl.isEmpty();
    connect(&m_timer, &QTimer::timeout, this, &AppUpdater::checkInBackground);
}

AppUpdater::~AppUpdater() = default;

QUrl AppUpdater::configuredFeedUrl()
{
    return QUrl(QStringLiteral(BRINDLECOVE_UPDATE_FEED));
}

AppUpdater& AppUpdater::shared()
{
    static AppUpdater* updater = new AppUpdater(configuredFeedUrl(), QStringLiteral(BRINDLECOVE_VERSION));
    return *updater;
}

void AppUpdater::checkForUpdates()
{
    start(true);
}

void AppUpdater::checkInBackground()
{
    start(false);
}

void AppUpdater::startAutomaticChecks(int intervalMs)
{
    m_timer.start(intervalMs);
    // The first automatic check runs at once rather than after one interval.
    checkInBackground();
}

void AppUpdater::setCanCheck(bool on)
{
    if (m_canCheck == on)
        return;
    m_canCheck = on;
    emit canCheckForUpdatesChanged(on);
}

void AppUpdater::start(bool userInitiated)
{
    if (!m_canCheck)
        return;
    setCanCheck(false);
    if (!m_network)  // made on the first check, not while the window is being built
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_feedUrl);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // The abort makes the reply end with an error, so finish reports an oversized feed as an
        // unreachable one.
        if (received > maxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finish(reply, userInitiated); });
}

void AppUpdater::finish(QNetworkReply* reply, bool userInitiated)
{
    // Deferred because finish runs inside the reply's own finished signal.
    reply->deleteLater();
    UpdateCheckResult result;
    result.userInitiated = userInitiated;
    if (reply->error() != QNetworkReply::NoError) {
        result.error = L("The update feed can't be reached: %1", "无法连接更新源：%1").arg(reply->errorString());
    } else {
        const FeedReadResult feed = readReleaseFeed(reply->readAll());
        if (!feed.newest) {
            result.error = feed.error;
        } else {
            result.release = *feed.newest;
            const std::optional<int> order = compareVersions(result.release.version, m_currentVersion);
            if (!order)
                result.error = L("This build's version can't be compared.", "无法比较当前版本号。");
            else
                result.kind = *order > 0 ? UpdateCheckResult::Kind::updateAvailable : UpdateCheckResult::Kind::upToDate;
        }
    }
    // Re-enabled before the signal, so a handler may start another check at once.
    setCanCheck(true);
    emit checkFinished(result);
}
