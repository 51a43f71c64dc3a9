/*
 * Settles the run's folders and keeps the list of files to delete when a signal ends the program.
 * The working folder is chosen once, at construction; a failure there is only noted, and workDir()
 * throws it when a working file is first wanted. RemoveOnInterrupt objects add and remove paths in
 * the list that endInterrupted() works through.
 */
#include "core/run_values.h"

#include "platform/errors.h"
#include "platform/private_files.h"
#include "platform/termination_signals.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace kestova {

// Working files hold passwords and are written at fixed names: a folder someone else may write
// to could plant links there, so only a private folder will do.
static QString chooseWorkDir(const QString& programDir, QString& problem)
{
    if (isPrivateFolder(programDir))
        return programDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    try {
        makePrivateFolder(data);
        return data;
    } catch (const PlatformError& failure) {
        problem = failure.description();
        return {};
    }
}

// Members are made in the order of their declaration: chooseWorkDir reads m_programDir and may
// write m_workDirProblem, so both must stay declared before m_workDir.
RunValues::RunValues(const QString& programDir)
    : m_programDir(QDir::cleanPath(programDir))
    , m_workDir(chooseWorkDir(m_programDir, m_workDirProblem))
{
}

QString RunValues::workDir() const
{
    if (m_workDir.isEmpty())
        throw PlatformError(PathFileAccessError, m_workDirProblem);
    return m_workDir;
}

QString RunValues::workFile(const QString& name) const
{
    return workDir() + QLatin1Char('/') + name;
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
