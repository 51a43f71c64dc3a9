#pragma once

#include <QString>

namespace kestova {

// The folders of a run: the program's own, which holds its sounds and batch file, and the
// private folder of the working files.
class WorkingFolders {
public:
    // Working files go into `programDir` when it belongs to the user and no one else may write
    // there, else into the per-user data folder.
    explicit WorkingFolders(const QString& programDir);

    QString programDir() const { return m_programDir; }
    // The folder of the working files; throws PlatformError when no private one could be had.
    QString workDir() const;
    QString workFile(const QString& name) const;

private:
    QString m_programDir;
    // Why no private working folder could be had; made before m_workDir, which sets it.
    QString m_workDirProblem;
    QString m_workDir;
};

} // namespace kestova
