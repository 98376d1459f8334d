#pragma once
// The HTTP exchanges with the language-model server.
#include <QByteArray>
#include <QtGlobal>

class QUrl;

namespace Http {

struct Answer {
    int status = 0;  // 0: no HTTP answer (no server, a time-out, a reply cut short or too large)
    QByteArray body;
};

// One exchange on the calling thread, without a proxy and without following redirects: a GET, or
// a POST of JSON when `postBody` is given. Over within `timeoutMs` whatever the server does; a
// reply larger than `maxBytes` counts as none.
Answer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes);
// Ends every exchange in flight and refuses new ones (the program is quitting).
void stopExchanges();

}  // namespace Http
