#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kestova {

// Wait results, as the process layer reports them.
enum class WaitResult { WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = -1 };
using enum WaitResult;

class RunningProcess {
public:
    virtual ~RunningProcess() = default;
    // Waits up to `ms` for the process to end: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual WaitResult wait(int ms) = 0;
    // Ends the process and whatever it started, and returns once they have ended.
    virtual void end() = 0;
    // The process's id while it runs, for a look at its family; 0 when it has none.
    virtual qint64 processId() const { return 0; }
};

// Starts programs with an argument vector, never through a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // `environment` holds "NAME=VALUE" entries set on top of the program's own environment. A
    // process that could not be started gives a handle whose first wait fails.
    virtual std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment)
        = 0;
};

} // namespace kestova
