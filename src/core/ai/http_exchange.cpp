#include "http_exchange.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>

namespace {

// The replies of the exchanges in flight, each living on its worker's thread, so that quitting
// can end them; guarded by the lock, as is `stopped`.
struct InFlight {
    QMutex lock;
    QSet<QNetworkReply*> replies;
    bool stopped = false;
};

InFlight& inFlight()
{
    static InFlight state;
    return state;
}

void abortWhenLargerThan(QNetworkReply* reply, qint64 maxBytes)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
}

}  // namespace

namespace Http {

Answer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes)
{
    InFlight& flights = inFlight();
    {
        QMutexLocker lock(&flights.lock);
        if (flights.stopped)
            return {};
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nullptr;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = manager.post(request, *postBody);
    } else {
        reply = manager.get(request);
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    abortWhenLargerThan(reply, maxBytes);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    {
        QMutexLocker lock(&flights.lock);
        if (flights.stopped)
            reply->abort();
        flights.replies.insert(reply);
    }
    if (!reply->isFinished())
        loop.exec();
    {
        QMutexLocker lock(&flights.lock);
        flights.replies.remove(reply);
    }
    Answer result;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status still counts as an answer; a broken transfer does not.
    if (error == QNetworkReply::NoError || (status >= 400 && error > QNetworkReply::UnknownProxyError)) {
        result.status = status;
        result.body = reply->readAll();
    }
    delete reply;
    return result;
}

void stopExchanges()
{
    InFlight& flights = inFlight();
    QMutexLocker lock(&flights.lock);
    flights.stopped = true;
    // Each reply belongs to its worker's event loop; the abort runs there. A reply deleted
    // before that takes the queued call with it.
    for (QNetworkReply* reply : std::as_const(flights.replies))
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

}  // namespace Http
