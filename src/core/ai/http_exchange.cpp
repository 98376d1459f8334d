#include "http_exchange.h"

#include <QEventLoop>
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

// Each reply belongs to its worker's event loop; the abort runs there. A reply deleted before
// that takes the queued call with it.
void abortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

Http::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError: return Http::Failure::noServer;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return Http::Failure::timedOut;  // the transfer time-out
    default: return Http::Failure::dropped;
    }
}

}  // namespace

namespace Http {

void Stop::request()
{
    QMutexLocker lock(&m_lock);
    m_requested = true;
    if (m_reply)
        abortLater(m_reply);
}

bool Stop::requested() const
{
    QMutexLocker lock(&m_lock);
    return m_requested;
}

bool Stop::attach(QNetworkReply* reply)
{
    QMutexLocker lock(&m_lock);
    m_reply = reply;
    return !m_requested;
}

void Stop::detach()
{
    QMutexLocker lock(&m_lock);
    m_reply = nullptr;
}

Answer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes, Stop* stop)
{
    InFlight& flights = inFlight();
    {
        QMutexLocker lock(&flights.lock);
        if (flights.stopped)
            return {0, {}, Failure::stopped};
    }
    if (stop && stop->requested())
        return {0, {}, Failure::stopped};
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
    Failure cause = Failure::none;  // set where this side ends the exchange
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &cause] {
        cause = Failure::timedOut;
        reply->abort();
    });
    qint64 received = 0;
    qint64 promised = -1;  // the body's length as the server gave it; -1: not given
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes, &cause, &received, &promised](qint64 now, qint64 total) {
                         received = now;
                         promised = total;
                         if (now <= maxBytes)
                             return;
                         cause = Failure::tooLarge;
                         reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    {
        QMutexLocker lock(&flights.lock);
        if (flights.stopped)
            reply->abort();
        flights.replies.insert(reply);
    }
    if (stop && !stop->attach(reply))
        reply->abort();
    if (!reply->isFinished())
        loop.exec();
    bool stopped = false;
    if (stop) {
        stop->detach();
        stopped = stop->requested();
    }
    {
        QMutexLocker lock(&flights.lock);
        flights.replies.remove(reply);
        stopped = stopped || flights.stopped;
    }
    Answer result;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that hung up before the whole body it promised broke the transfer, even where the
    // close reached the reply as its end. (A compressed body is counted as it comes out, against
    // the length it went in with: it is left to the reply's own error.)
    const bool cutShort = promised > 0 && received < promised
                       && reply->rawHeader(QByteArrayLiteral("Content-Encoding")).isEmpty();
    // An HTTP error status still counts as an answer; a broken transfer does not.
    if (cutShort && cause == Failure::none && !stopped) {
        result.failure = Failure::dropped;
    } else if (error == QNetworkReply::NoError || (status >= 400 && error > QNetworkReply::UnknownProxyError)) {
        result.status = status;
        result.body = reply->readAll();
    } else if (cause != Failure::none) {
        result.failure = cause;
    } else if (stopped) {
        result.failure = Failure::stopped;
    } else {
        result.failure = failureOf(error);
    }
    delete reply;
    return result;
}

void stopExchanges()
{
    InFlight& flights = inFlight();
    QMutexLocker lock(&flights.lock);
    flights.stopped = true;
    for (QNetworkReply* reply : std::as_const(flights.replies))
        abortLater(reply);
}

}  // namespace Http
