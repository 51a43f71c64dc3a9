#pragma once

#include <signal.h>

namespace kestova {

// While an object of this class lives, SIGTERM, SIGINT and SIGHUP no longer end the program at
// once: the handler only notes the signal in a pipe, and caught() tells it, so that the program
// can end what it has started and remove what it has written before it ends. One object at a time.
class TerminationSignals {
public:
    // Throws PlatformError when no pipe can be had (no file descriptors left).
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal caught so far, or 0.
    int caught();

private:
    struct sigaction m_previous[3] {};
    int m_pipe[2] = { -1, -1 };
    int m_caught = 0;
};

// Ends the program as `signalNumber` ends it by default, so that its parent sees that signal.
[[noreturn]] void endBySignal(int signalNumber);

} // namespace kestova
