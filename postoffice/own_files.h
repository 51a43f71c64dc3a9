#pragma once

#include <QString>
#include <QStringList>

namespace kestova {

class WorkingFolders;
struct Message;

// The folder the Save As dialog of a download opens in: the user's download folder, else home.
QString DownloadFolder();

// The files the program cannot do without or works with: the executable, its sounds and batch
// file, the working files and the message itself. A download must never replace one of them.
QStringList ProgramOwnFiles(const WorkingFolders& folders, const Message& message);

// True when `target` is, or through links leads to, one of ProgramOwnFiles.
bool IsProgramOwnFile(const WorkingFolders& folders, const Message& message, const QString& target);

// The refusal shown when a download's target is one of the program's own files.
QString OwnFileRefusal(const QString& target);

} // namespace kestova
