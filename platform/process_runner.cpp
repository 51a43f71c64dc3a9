#include "platform/process_runner.h"

#include <QProcess>

namespace kestova {

namespace {

class FailedProcess final : public RunningProcess {
public:
    int wait(int) override { return WAIT_FAILED; }
};

class StartedProcess final : public RunningProcess {
public:
    explicit StartedProcess(std::unique_ptr<QProcess> process)
        : m_process(std::move(process))
    {
    }

    int wait(int ms) override
    {
        // Window events processed between waits may already have seen the end.
        if (m_process->state() == QProcess::NotRunning)
            return WAIT_OBJECT_0;
        if (m_process->waitForFinished(ms) || m_process->state() == QProcess::NotRunning)
            return WAIT_OBJECT_0;
        return m_process->error() == QProcess::Timedout ? WAIT_TIMEOUT : WAIT_FAILED;
    }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace

std::unique_ptr<RunningProcess> QtProcessRunner::start(
    const QString& program, const QStringList& args, int, const QStringList& environment)
{
    auto process = std::make_unique<QProcess>();
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            variables.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process->setProcessEnvironment(variables);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, args);
    if (!process->waitForStarted(-1))
        return std::make_unique<FailedProcess>();
    return std::make_unique<StartedProcess>(std::move(process));
}

} // namespace kestova
