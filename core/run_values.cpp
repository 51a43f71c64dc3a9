#include "core/run_values.h"

#include "platform/termination_signals.h"

#include <QFile>

#include <stdexcept>

namespace kestova {

RunValues::RunValues(const QString& programDir)
    : WorkingFolders(programDir)
{
}

void RunValues::endInterrupted(int signalNumber)
{
    for (const QString& path : interruptFiles)
        QFile::remove(path);
    endBySignal(signalNumber);
}

PlayerView& RunValues::playerView()
{
    if (!gPlayerWindow)
        throw std::logic_error("the player window is not bound");
    return *gPlayerWindow;
}

RemoveOnInterrupt::RemoveOnInterrupt(RunValues& run, const QString& path)
    : m_run(run)
    , m_path(path)
{
    m_run.interruptFiles << m_path;
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    // Takes out one entry only, so a second object naming the same path keeps its own.
    m_run.interruptFiles.removeOne(m_path);
}

} // namespace kestova
