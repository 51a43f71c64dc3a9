#include "platform/process_runner.h"

#include "platform/process_tree.h"
#include "platform/termination_signals.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace kestova {

namespace {

class FailedProcess final : public RunningProcess {
public:
    WaitResult wait(int) override { return WAIT_FAILED; }
    void end() override { }
};

// Hands a caught signal to the runner's caller, which ends the program; failing that, it ends here.
[[noreturn]] void deliver(int signalNumber, const QtProcessRunner::Interrupted& onInterrupted)
{
    if (onInterrupted)
        onInterrupted(signalNumber);
    endBySignal(signalNumber);
}

bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

bool endsWithin(QProcess& process, const std::vector<pid_t>& tree, int ms)
{
    bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(ms);
    for (int waited = 0; ended && waited < ms; waited += 10) {
        if (std::none_of(tree.begin(), tree.end(), running))
            return true;
        QThread::msleep(10);
    }
    return false;
}

class StartedProcess final : public RunningProcess {
public:
    StartedProcess(std::unique_ptr<QProcess> process, std::unique_ptr<TerminationSignals> guard,
        QtProcessRunner::Interrupted onInterrupted)
        : m_process(std::move(process))
        , m_signals(std::move(guard))
        , m_onInterrupted(std::move(onInterrupted))
    {
    }

    ~StartedProcess() override
    {
        // A signal that came as the process ended is carried out all the same.
        interruptIfSignalled();
    }

    WaitResult wait(int ms) override
    {
        interruptIfSignalled();
        // Window events processed between waits may already have seen the end.
        if (m_process->state() == QProcess::NotRunning)
            return WAIT_OBJECT_0;
        if (m_process->waitForFinished(ms) || m_process->state() == QProcess::NotRunning)
            return WAIT_OBJECT_0;
        interruptIfSignalled();
        return m_process->error() == QProcess::Timedout ? WAIT_TIMEOUT : WAIT_FAILED;
    }

    void end() override { endProcessGroup(*m_process); }
    qint64 processId() const override { return m_process->processId(); }

private:
    void interruptIfSignalled()
    {
        const int signalNumber = m_signals->caught();
        if (signalNumber == 0)
            return;
        endProcessGroup(*m_process);
        m_signals.reset();
        deliver(signalNumber, m_onInterrupted);
    }

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<TerminationSignals> m_signals;
    QtProcessRunner::Interrupted m_onInterrupted;
};

} // namespace

void startInOwnGroup(QProcess& process)
{
    // A group of its own: a signal meant for the program (a Ctrl+C at its terminal) does not
    // reach the child on its own, and the whole group can be ended together. The child dies
    // with the thread that started it, also when that is killed and can end nothing; a child
    // that started after its parent's end finds it gone and ends itself.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

void endProcessGroup(QProcess& process)
{
    const pid_t group = static_cast<pid_t>(process.processId());
    if (group <= 0)
        return;
    const std::vector<pid_t> tree = descendants(group);
    for (const int signalNumber : { SIGTERM, SIGKILL }) {
        ::kill(-group, signalNumber);
        for (const pid_t pid : tree)
            ::kill(pid, signalNumber);
        if (endsWithin(process, tree, 2000))
            return;
    }
}

QtProcessRunner::QtProcessRunner(Interrupted onInterrupted)
    : m_onInterrupted(std::move(onInterrupted))
{
}

std::unique_ptr<RunningProcess> QtProcessRunner::start(
    const QString& program, const QStringList& args, int, const QStringList& environment)
{
    // Caught from before the start, so that no signal can leave the child running unseen.
    auto guard = std::make_unique<TerminationSignals>();
    auto process = std::make_unique<QProcess>();
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            variables.insert(
                entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process->setProcessEnvironment(variables);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    startInOwnGroup(*process);
    process->start(program, args);
    if (!process->waitForStarted(-1)) {
        if (const int signalNumber = guard->caught())
            deliver(signalNumber, m_onInterrupted);
        return std::make_unique<FailedProcess>();
    }
    return std::make_unique<StartedProcess>(std::move(process), std::move(guard), m_onInterrupted);
}

} // namespace kestova
