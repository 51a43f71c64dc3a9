#pragma once

#include "mail/mail_file.h"

#include <QByteArray>
#include <QString>

namespace kestova {

class Clock;
class WorkingFolders;
struct Message;

// The characters behind the last "/", or the whole text when it holds none. A backslash is an
// ordinary character.
template <class Text> Text AfterLastSlash(const Text& text)
{
    const auto slash = text.lastIndexOf('/');
    return slash < 0 ? text : text.mid(slash + 1);
}

// The control file that tells the Post Office what to do with the clip.
QString ControlFilePath(const WorkingFolders& folders);

// The control file's five lines: the clip, the sender, the sequence number and whether the clip
// is to be deleted, each value without its folders and control characters.
QByteArray ControlFileText(const MailRecordTable& records, const MailIndex& index, bool deleteClip);

// Writes the control file from the message's records: the clip, the sender, the sequence number
// and whether the clip is to be deleted. Throws where the file cannot be written.
void WriteControlFile(const WorkingFolders& folders, const Message& message, bool deleteClip);

// The control file's name on the Post Office: "yymmddhhmmss", a random capital letter, ".KT1".
QString MakeRemoteName(Clock& clock);

} // namespace kestova
