#pragma once
// Whether the language model can answer now, and the short-lived memory of that answer.
#include <QMutex>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace AIName {

enum class Availability { available, notEligible, notEnabled, notReady, unavailable, unsupportedOS };

// What the server's answer tells beyond `unavailable`, so that the user is told what to mend.
enum class Reason {
    unknown,
    noAnswer,        // nothing answers at the address (refused, unknown host, silent, hung up)
    notAChatServer,  // something answers, but not as a chat model server does
    modelMissing,    // the server does not list the model named in the settings
    errorStatus,     // the server answered the model list with an error status
    noModel,         // the server lists no model at all
};

// One answer to "can the model answer now?".
struct Probe {
    Availability state;
    Reason reason = Reason::unknown;
    int httpStatus = 0;  // the error status, for errorStatus

    // Implicit: a bare state is an answer without more to tell.
    Probe(Availability s, Reason r = Reason::unknown, int status = 0) : state(s), reason(r), httpStatus(status) {}
};

// One process-wide answer with the time it was found, measured on a monotonic clock so that a
// clock set back or forward changes nothing. Safe from any thread; the question itself is asked
// outside the lock, so two readers that both find the answer stale may both ask.
class AvailabilityCache {
public:
    using Compute = std::function<Probe()>;
    using Clock = std::function<qint64()>;  // milliseconds, monotonic
    static constexpr qint64 maxAgeMs = 30000;

    explicit AvailabilityCache(Compute compute, Clock clock = {});

    // An answer at most 30 seconds old; asks afresh (blocking) when the stored one is older.
    Availability get();
    // The stored answer while it is younger than 30 seconds.
    std::optional<Availability> fresh() const;
    // The stored answer however old.
    std::optional<Availability> lastKnown() const;
    // Why the stored answer (however old, but found with the current settings) is what it is, when
    // it is `state`; unknown otherwise.
    Reason reason(Availability state) const;
    // The stored answer with all it told, when it is `state` (as for reason()); else `state` alone.
    Probe probe(Availability state) const;
    // The next read asks afresh (the server settings changed). An answer still being computed
    // for the old settings is not stored, and the stored one's reason is no longer told.
    void invalidate();
    void setCompute(Compute compute);

private:
    struct Entry {
        Probe probe;
        qint64 stamp;
    };
    mutable QMutex m_lock;
    Compute m_compute;
    Clock m_clock;
    std::optional<Entry> m_entry;
    bool m_stale = false;
    quint64 m_generation = 0;
};

}  // namespace AIName
