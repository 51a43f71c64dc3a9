#include "core/working_folders.h"

#include "platform/errors.h"
#include "platform/private_files.h"

#include <QDir>
#include <QStandardPaths>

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

WorkingFolders::WorkingFolders(const QString& programDir)
    : m_programDir(QDir::cleanPath(programDir))
    , m_workDir(chooseWorkDir(m_programDir, m_workDirProblem))
{
}

QString WorkingFolders::workDir() const
{
    if (m_workDir.isEmpty())
        throw PlatformError(PathFileAccessError, m_workDirProblem);
    return m_workDir;
}

QString WorkingFolders::workFile(const QString& name) const
{
    return workDir() + QLatin1Char('/') + name;
}

} // namespace kestova
