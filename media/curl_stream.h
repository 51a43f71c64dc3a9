#pragma once

// The engine's reading of ftp:// clips, through libcurl under the FtpTls rule: a stream
// protocol of our own registered with the engine. Each seek is a new ranged request, in the
// session of the one before when the server keeps it.

#include "platform/tls_trust.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

struct mpv_handle;

namespace kestova {

// One clip to be read, and how.
struct StreamTarget {
    QString url; // ftp://, login and password included
    TlsRule rule = TlsRule::Auto;
    QString pinnedKey; // the key recorded for the server; empty when none is
    QString caFile; // the CAs that `require` checks against
    double networkTimeout = 15; // seconds a connection or read may stall
};

// What the first request of an open came to: libcurl's code, and the server key it saw when
// none was pinned yet.
struct StreamOutcome {
    bool finished = false;
    int code = 0;
    QString seenKey;
};

class CurlStreamProtocol {
public:
    CurlStreamProtocol() = default;
    CurlStreamProtocol(const CurlStreamProtocol&) = delete;
    CurlStreamProtocol& operator=(const CurlStreamProtocol&) = delete;

    // Registers the protocol; the object must outlive the engine's core.
    bool registerWith(mpv_handle* mpv);
    // The location that makes the engine read `target`. Each call forgets the one before, and
    // the outcome of its open is kept until the next one.
    QString prepare(const StreamTarget& target);
    StreamOutcome outcome() const;

    // Called on the engine's threads.
    struct Open;
    std::shared_ptr<Open> take(const QString& location);

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_generation = 0;
    std::shared_ptr<Open> m_current;
};

// Whether a location logs in anonymously: no login, or "anonymous" or "ftp".
bool isAnonymousLocation(const QString& url);

} // namespace kestova
