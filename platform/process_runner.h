#pragma once

#include "platform/process.h"

#include <functional>

class QProcess;

namespace kestova {

// Starts processes with QProcess, from an argument vector. There are no windows to show or hide
// here, so `showWindow` changes nothing. The child reads nothing and its own output is dropped:
// the programs the player runs write their results into files.
//
// Each child starts in a session and process group of its own, and is killed when the thread
// that started it ends (PR_SET_PDEATHSIG), so a killed program leaves no child behind. While it
// runs, SIGTERM, SIGINT and SIGHUP end the child's whole group (and whatever it started), then
// `onInterrupted` is called with the signal; it is expected to end the program.
class QtProcessRunner final : public ProcessRunner {
public:
    using Interrupted = std::function<void(int signalNumber)>;
    explicit QtProcessRunner(Interrupted onInterrupted = {});

    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment) override;

private:
    Interrupted m_onInterrupted;
};

// Makes `process` start its child in a session and process group of its own, killed when the
// calling thread ends. Call before start().
void startInOwnGroup(QProcess& process);

// Ends the process group of the child of `process` and every process it started (a client may
// have left the group for a session of its own): SIGTERM, then SIGKILL 2 s later.
void endProcessGroup(QProcess& process);

} // namespace kestova
