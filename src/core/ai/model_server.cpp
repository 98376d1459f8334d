/*
 * Turns the stored server settings into requests to an OpenAI-compatible chat server and reads its
 * replies. ModelServerConfig loads and saves its four stored fields and gates every request: the
 * address must parse as an http(s) URL with a host, and must be local or equal to the confirmed
 * remote address. check runs that gate, then asks GET /v1/models and maps a transfer failure, the
 * status and the model list to an availability. ask runs the same gate, asks for the model list
 * first when no model is named, then posts one chat request. Every exchange here goes through one
 * wrapper that caps the reply size, and stopForQuit ends them all.
 */
#include "model_server.h"

#include "http_exchange.h"
#include "platform/lang.h"
#include "platform/settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <arpa/inet.h>

namespace {

// A reply larger than this is not an answer to a short question.
constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

// One HTTP exchange on the calling thread, over within `timeoutMs` whatever the server does.
Http::Answer exchange(const QUrl& url, const QByteArray* postBody, int timeoutMs, Http::Stop* stop = nullptr)
{
    // The size cap turns a server that streams without end into a tooLarge failure instead of a
    // growing buffer.
    return Http::exchange(url, postBody, timeoutMs, maxReplyBytes, stop);
}

QUrl endpoint(const QString& base, const char* path)
{
    QString b = base;
    while (b.endsWith('/'))
        b.chop(1);
    if (b.endsWith(QLatin1String("/v1")))
        b.chop(3);
    return QUrl(b + QLatin1String(path));
}

// A reply that is not JSON, or has no "data" array, yields an empty array rather than an error, so
// callers only test for emptiness.
QJsonArray listedModels(const QByteArray& reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    return doc.object().value(QLatin1String("data")).toArray();
}

}  // namespace

ModelServerConfig ModelServerConfig::load(const Settings& s)
{
    ModelServerConfig c;
    c.enabled = s.get(SettingKeys::aiServerEnabled);
    c.address = s.get(SettingKeys::aiServerAddress);
    c.model = s.get(SettingKeys::aiModelName);
    c.confirmedRemote = s.get(SettingKeys::aiServerConfirmedAddress);
    return c;
}

void ModelServerConfig::save(Settings& s) const
{
    s.set(SettingKeys::aiServerEnabled, enabled);
    s.set(SettingKeys::aiServerAddress, address);
    s.set(SettingKeys::aiModelName, model);
    s.set(SettingKeys::aiServerConfirmedAddress, confirmedRemote);
}

std::optional<QString> ModelServerConfig::baseUrl() const
{
    // An address typed without a scheme, such as "localhost:8080", parses with "localhost" as its
    // scheme and no host, so it is refused here.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url.toString(QUrl::StripTrailingSlash);
}

bool ModelServerConfig::isLocalAddress(const QString& address)
{
    // The host comes from a lenient parse. A host name other than "localhost", even this machine's
    // own, fails both inet_pton calls and counts as remote.
    const QString host = QUrl(address.trimmed()).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // An address in 127.0.0.0/8, ::1, or an IPv4 loopback address written as IPv6.
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool ModelServerConfig::addressAllowed() const
{
    // Equality is exact after trimming, so any change to a confirmed address, even of its port,
    // needs confirming again. The emptiness test keeps an empty confirmation from matching an
    // empty address.
    return isLocalAddress(address) || (!confirmedRemote.isEmpty() && confirmedRemote == address.trimmed());
}

namespace ModelServer {

using AIName::Probe;

void stopForQuit()
{
    Http::stopExchanges();
}

AIName::Probe check(const ModelServerConfig& config)
{
    using AIName::Availability;
    using AIName::Reason;
    if (!config.enabled)
        return Availability::notEnabled;
    // Switched on with no usable address: what is missing is the server (or its address).
    const std::optional<QString> base = config.baseUrl();
    if (!base)
        return Availability::unsupportedOS;
    if (!config.addressAllowed())
        return Availability::notEligible;
    const Http::Answer answer = exchange(endpoint(*base, "/v1/models"), nullptr, config.probeTimeoutMs);
    // A stopped probe gives no reason, so quitting shows no error. Any other transfer failure
    // means nothing answered.
    switch (answer.failure) {
    case Http::Failure::none: break;
    case Http::Failure::tooLarge: return {Availability::unavailable, Reason::notAChatServer};
    case Http::Failure::stopped: return Availability::unavailable;
    default: return {Availability::unavailable, Reason::noAnswer};
    }
    if (answer.status == 503)
        return Availability::notReady;  // the server is still loading its model
    // 404, for example, means something listens there but has no models endpoint. A 500 instead
    // reports errorStatus with 500.
    if (answer.status >= 400 && answer.status < 500)
        return {Availability::unavailable, Reason::notAChatServer};  // no such API there
    if (answer.status != 200)
        return {Availability::unavailable, Reason::errorStatus, answer.status};
    const QJsonArray models = listedModels(answer.body);
    // An empty list inside a JSON object, such as {"data":[]}, is a server with no model loaded.
    // Anything else, such as an HTML page, is not a chat server.
    if (models.isEmpty())
        return {Availability::unavailable,
                QJsonDocument::fromJson(answer.body).isObject() ? Reason::noModel : Reason::notAChatServer};
    // With no model named, any listed model is enough, since ask then takes the first one.
    if (config.model.isEmpty())
        return Availability::available;
    for (const QJsonValue& m : models)
        if (m.toObject().value(QLatin1String("id")).toString() == config.model)
            return Availability::available;
    return {Availability::unavailable, Reason::modelMissing};
}

AIName::Availability probe(const ModelServerConfig& config)
{
    return check(config).state;
}

ChatReply ask(const ModelServerConfig& config, const QString& instructions, const QString& prompt, Http::Stop* stop)
{
    const std::optional<QString> base = config.baseUrl();
    // The same gates as check, but every refusal is reported as noServer, so the caller sees no
    // request was made.
    if (!config.enabled || !base || !config.addressAllowed())
        return {std::nullopt, {Http::Failure::noServer}};
    QString model = config.model;
    if (model.isEmpty()) {
        // A failed or non-200 listing leaves the model empty. The request then goes without a
        // "model" field and the server picks one.
        const Http::Answer list = exchange(endpoint(*base, "/v1/models"), nullptr, config.probeTimeoutMs, stop);
        if (list.failure == Http::Failure::stopped)
            return {std::nullopt, {Http::Failure::stopped}};
        if (list.status == 200)
            model = firstModel(list.body).value_or(QString());
    }
    const QByteArray body = chatRequestBody(model, instructions, prompt);
    const Http::Answer answer = exchange(endpoint(*base, "/v1/chat/completions"), &body, config.requestTimeoutMs, stop);
    // Checked in this order: a transfer failure, then an error status, then a body without a chat
    // message.
    if (answer.failure != Http::Failure::none)
        return {std::nullopt, {answer.failure}};
    if (answer.status != 200)
        return {std::nullopt, {Http::Failure::none, answer.status}};
    ChatReply reply{chatAnswer(answer.body), {}};
    reply.failure.notAChatReply = !reply.text;
    return reply;
}

std::optional<QString> chat(const ModelServerConfig& config, const QString& instructions, const QString& prompt)
{
    // Drops the reason: callers of chat cannot tell a time-out from an error status.
    return ask(config, instructions, prompt).text;
}

QString failureText(const Failure& failure)
{
    // The status wins over the other fields. A Failure with nothing set yields an empty text.
    if (failure.status != 0)
        return L(QStringLiteral("the server answered HTTP %1").arg(failure.status),
                 QStringLiteral("服务返回 HTTP %1").arg(failure.status));
    if (failure.notAChatReply)
        return L("the answer was not a chat reply", "回复不是有效的对话应答");
    switch (failure.transfer) {
    case Http::Failure::none: return {};
    case Http::Failure::noServer: return L("no server answers at its address", "该地址没有服务应答");
    case Http::Failure::dropped: return L("the connection was dropped", "连接中断");
    case Http::Failure::timedOut: return L("no answer in time", "未能及时应答");
    case Http::Failure::tooLarge: return L("the answer was too large", "回复过大");
    case Http::Failure::stopped: return L("stopped", "已停止");
    }
    return {};
}

QByteArray chatRequestBody(const QString& model, const QString& instructions, const QString& prompt)
{
    // With model "m1" the compact result is
    // {"messages":[{"content":…,"role":"system"},{"content":…,"role":"user"}],"model":"m1"}. With
    // an empty model the "model" key is absent.
    QJsonObject system{{"role", "system"}, {"content", instructions}};
    QJsonObject user{{"role", "user"}, {"content", prompt}};
    QJsonObject body{{"messages", QJsonArray{system, user}}};
    if (!model.isEmpty())
        body.insert("model", model);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<QString> chatAnswer(const QByteArray& reply)
{
    // Reads choices[0].message.content. A missing level anywhere gives an undefined value, which
    // is not a string, so the result is nothing. An empty string content is still returned as
    // text.
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    const QJsonValue first = doc.object().value(QLatin1String("choices")).toArray().at(0);
    const QJsonValue content =
        first.toObject().value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    if (!content.isString())
        return std::nullopt;
    return content.toString();
}

std::optional<QString> firstModel(const QByteArray& reply)
{
    // data[0].id. An empty list or an entry without a string id gives an empty id and so nothing.
    const QString id = listedModels(reply).at(0).toObject().value(QLatin1String("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

}  // namespace ModelServer
