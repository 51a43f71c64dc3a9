/*
 * Places, writes and names the control file; the text itself comes from ControlFileText.
 */
#include "postoffice/control_file.h"

#include "core/message.h"
#include "core/working_folders.h"
#include "platform/clock.h"
#include "platform/private_files.h"

#include <cmath>

namespace kestova {

QString ControlFilePath(const WorkingFolders& folders)
{
    return folders.workFile(QStringLiteral("zorvel.tmp"));
}

void WriteControlFile(const WorkingFolders& folders, const Message& message, bool deleteClip)
{
    createPrivateFile(ControlFilePath(folders),
        ControlFileText(message.gMailRecords, message.mailIndex, deleteClip));
}

QString MakeRemoteName(Clock& clock)
{
    const QString stamp = clock.now().toString(QStringLiteral("yyMMddHHmmss"));
    // A random value from 0 up to, but not including, 1 gives a code from 65 to 90, A to Z: 0.5
    // gives 13 + 65 = 78, an N.
    const auto code = static_cast<char16_t>(std::floor(26 * clock.random() + 65));
    return stamp + QChar(code) + QStringLiteral(".KT1");
}

} // namespace kestova
