#pragma once
// The HTTP exchanges with the language-model server.
#include <QByteArray>
#include <QMutex>
#include <QtGlobal>

class QNetworkReply;
class QUrl;

namespace Http {

// Why an exchange brought no HTTP answer.
enum class Failure {
    none,
    noServer,  // nobody listens there, or the host is unknown
    dropped,   // the connection broke before the answer was whole
    timedOut,
    tooLarge,
    stopped,  // ended by its asker, or by quitting
};

struct Answer {
    int status = 0;  // 0: no HTTP answer; `failure` says why
    QByteArray body;
    Failure failure = Failure::none;
};

// Lets the asker end its exchanges from any thread: the one in flight at once, and every later
// one before it starts.
class Stop {
public:
    void request();
    bool requested() const;

private:
    friend Answer exchange(const QUrl&, const QByteArray*, int, qint64, Stop*);
    // Records the reply in flight; false when a stop was requested already.
    bool attach(QNetworkReply* reply);
    void detach();

    mutable QMutex m_lock;
    bool m_requested = false;
    QNetworkReply* m_reply = nullptr;
};

// One exchange on the calling thread, without a proxy and without following redirects: a GET, or
// a POST of JSON when `postBody` is given. Over within `timeoutMs` whatever the server does, and
// at once when `stop` is requested; a reply larger than `maxBytes` counts as none.
Answer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes, Stop* stop = nullptr);
// Ends every exchange in flight and refuses new ones (the program is quitting).
void stopExchanges();

}  // namespace Http
