#pragma once
// The language model is a server on this machine that speaks the OpenAI-compatible chat API
// (llama.cpp's server, Ollama, LM Studio…). One request per question; every request has a
// time-out (ModelServerConfig below: probeTimeoutMs for asking whether the server is there,
// requestTimeoutMs for a question; neither is kept in the settings), and anything but a
// well-formed answer counts as no answer.
//
// The exchanges here block their thread: call them from a worker, never from the window's
// thread (ai_name.h offers the asynchronous forms).
#include "ai/ai_availability.h"
#include "ai/http_exchange.h"
#include "platform/settings_keys.h"

#include <QByteArray>
#include <QString>
#include <optional>

class Settings;

struct ModelServerConfig {
    bool enabled = true;
    QString address = SettingKeys::aiServerAddress.absent;
    QString model;                  // empty: the first model the server lists
    QString confirmedRemote;        // a non-local address the user agreed to send file contents to
    int probeTimeoutMs = 3000;      // GET /v1/models: a server that is there answers at once
    int requestTimeoutMs = 120000;  // one chat question: a local model may think for long

    static ModelServerConfig load(const Settings& settings);
    void save(Settings& settings) const;

    // The address as a URL, or nothing when it is not an http(s) URL with a host.
    std::optional<QString> baseUrl() const;
    // A file's content may be sent there: the host is this machine, or the user confirmed it.
    bool addressAllowed() const;
    static bool isLocalAddress(const QString& address);

    bool operator==(const ModelServerConfig&) const = default;
};

namespace ModelServer {

// Asks the server afresh (GET /v1/models). Blocks for at most the probe time-out.
AIName::Probe check(const ModelServerConfig& config);
AIName::Availability probe(const ModelServerConfig& config);

// Why the server gave no answer to a question.
struct Failure {
    Http::Failure transfer = Http::Failure::none;  // no HTTP answer came
    int status = 0;                                // an answer with an error status came
    bool notAChatReply = false;                    // an answer without a chat message came

    bool failed() const { return transfer != Http::Failure::none || status != 0 || notAChatReply; }
};
// What went wrong, for the user, in the current interface language.
QString failureText(const Failure& failure);

struct ChatReply {
    std::optional<QString> text;  // the first choice's message
    Failure failure;              // why there is none
};

// One chat request (POST /v1/chat/completions), ended at once when `stop` is requested.
ChatReply ask(const ModelServerConfig& config, const QString& instructions, const QString& prompt,
              Http::Stop* stop = nullptr);
// The message alone, or nothing on any failure (no server, an error status, a time-out, a reply
// that is not the expected JSON).
std::optional<QString> chat(const ModelServerConfig& config, const QString& instructions, const QString& prompt);

// Ends every exchange in flight at once and refuses new ones (each then counts as no answer):
// the application is quitting and must not wait out a silent server's time-out.
void stopForQuit();

// The request body: the model (when named), the system and user messages, no sampling options.
QByteArray chatRequestBody(const QString& model, const QString& instructions, const QString& prompt);
// The first choice's message content, or nothing when the reply has none.
std::optional<QString> chatAnswer(const QByteArray& reply);
// The first model id a GET /v1/models reply lists, or nothing.
std::optional<QString> firstModel(const QByteArray& reply);

}  // namespace ModelServer
