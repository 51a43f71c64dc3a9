/*
 * Guards the program's files against being overwritten by a download, and picks the folder where
 * saving starts. The list is built anew at each check from the program folder, the working folder
 * and the open message, and both sides of the comparison go through the same link resolution.
 */
#include "postoffice/own_files.h"

#include "core/message.h"
#include "core/working_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace kestova {

namespace {

// The path a name stands for once links are followed, as far as it exists.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, as a new download's target.
    // Only its folder is resolved then: with /home/a/dl linked to /data/dl, a new x.asf there
    // becomes /data/dl/x.asf.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QString DownloadFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The system may name a download folder that was never created, hence the look at the disk.
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

QStringList ProgramOwnFiles(const WorkingFolders& folders, const Message& message)
{
    QStringList files { QCoreApplication::applicationFilePath() };
    for (const char* name : { "kestova-mail-player", "ding.wav", "Exit.wav", "zorvelftp.bat" })
        files << folders.programDir() + QLatin1Char('/') + QLatin1String(name);
    // Asking for a working file's path may throw; the names gathered before that stay in the list,
    // and the check still works.
    try {
        for (const char* name :
            { "zorvel.asr", "zorvel.tmp", "Zorvel.s", "Zorvel.r", "Zorvel.s1", "Zorvel.r1" })
            files << folders.workFile(QLatin1String(name));
    } catch (const std::exception&) {
        // Without a working folder there are no working files to guard.
    }
    if (!message.gMailPath.isEmpty())
        files << message.gMailPath;
    return files;
}

bool IsProgramOwnFile(const WorkingFolders& folders, const Message& message, const QString& target)
{
    const QString path = resolved(target);
    const QStringList own = ProgramOwnFiles(folders, message);
    return std::any_of(
        own.begin(), own.end(), [&](const QString& file) { return resolved(file) == path; });
}

QString OwnFileRefusal(const QString& target)
{
    return QCoreApplication::translate("kestova::OwnFiles",
        "%1 is one of Kestova Mail Player's own files and cannot be replaced "
        "by the download.  Please choose another file name.")
        .arg(target);
}

} // namespace kestova
