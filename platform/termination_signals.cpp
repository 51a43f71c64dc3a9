/*
 * Turns termination signals into bytes in a pipe, so that ordinary code can learn of them at a
 * moment of its choosing. The constructor publishes the write end and then installs the handler,
 * the handler writes the signal's number, and caught() reads it back and keeps it.
 */
#include "platform/termination_signals.h"

#include "platform/errors.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kestova {

namespace {

constexpr int Signals[] = { SIGTERM, SIGINT, SIGHUP };

// The write end of the pipe of the living TerminationSignals: a handler can reach nothing but
// a value like this one.
std::atomic<int> notePipe { -1 };

extern "C" void noteSignal(int signalNumber)
{
    // A signal can land between a failed call and the check of its errno, which the write below
    // could overwrite.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int fd = notePipe.load();
    if (fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw PlatformError(TooManyFilesError,
            QCoreApplication::translate("kestova::Errors", "No pipe for the signals: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Stored before the handlers go in, so that the first signal already finds the pipe.
    notePipe.store(m_pipe[1]);
    struct sigaction action { };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    // The old handlers return before the pipe is withdrawn and closed; otherwise a late signal
    // could write into a closed or reused descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &m_previous[i], nullptr);
    notePipe.store(-1);
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

int TerminationSignals::caught()
{
    unsigned char byte = 0;
    // The read end does not block, so an empty pipe gives 0 at once. After the first byte nothing
    // more is read: SIGINT followed by SIGTERM stays SIGINT.
    if (m_caught == 0 && ::read(m_pipe[0], &byte, 1) == 1)
        m_caught = byte;
    return m_caught;
}

void endBySignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    // Reached only if raise returns, as with a blocked signal; SIGTERM (15) then gives exit status
    // 143.
    std::_Exit(128 + signalNumber);
}

} // namespace kestova
