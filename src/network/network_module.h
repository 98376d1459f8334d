#pragma once
// The network module, libbrindlecove_network.so: everything that needs QtNetwork (the language
// model's HTTP exchanges, the update feed, the single-instance socket). QtNetwork brings Kerberos
// and the proxy libraries with it, whose loading alone made a start about 2 ms slower before the
// window could draw; nothing of it is needed for the first frame, so the program loads the module
// the first time it talks to the network and reaches it through this one table.
//
// The module links none of the core.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QUrl;

namespace NetworkModule {

// Raised with every change to the table, so that a module left from another build is refused.
constexpr int version = 1;

struct HttpAnswer {
    int status = 0;  // 0: no HTTP answer (no server, a time-out, a reply cut short or too large)
    QByteArray body;
};

struct FetchResult {
    bool ok = false;
    QByteArray body;
    QString error;  // the transfer's own error text when not ok
};

enum class HandOff { delivered, nobodyListening, noAnswer };

struct Table {
    int version;
    // One exchange on the calling thread, without a proxy and without following redirects: a
    // GET, or a POST of JSON when `postBody` is given. Over within `timeoutMs` whatever the server
    // does; a reply larger than `maxBytes` counts as none.
    HttpAnswer (*exchange)(const QUrl& url, const QByteArray* postBody, int timeoutMs, qint64 maxBytes);
    // Ends every exchange in flight and refuses new ones (the program is quitting).
    void (*stopExchanges)();
    // A GET on the calling thread's event loop; `done` runs there, unless `context` is gone first.
    void (*fetch)(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
                  std::function<void(const FetchResult&)> done);
    // Hands `paths` to the instance listening on `path` (see single_instance.h).
    HandOff (*handOff)(const QStringList& paths, int waitMs, const QString& path);
    // Listens on `path` with a server owned by `parent`, `received` getting each list handed over;
    // false when a live instance holds the socket.
    bool (*listen)(const QString& path, QObject* parent, std::function<void(const QStringList&)> received);
};

// The module's table, loaded by the first call from any thread; nullptr when the module can't be
// loaded (said once on the log).
const Table* table();
// The table when some call has loaded it already; never loads it.
const Table* tableIfLoaded();

}  // namespace NetworkModule

// The module's one exported entry.
extern "C" const NetworkModule::Table* brindlecove_network_module();
