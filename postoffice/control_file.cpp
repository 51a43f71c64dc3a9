#include "postoffice/control_file.h"

#include "core/run.h"
#include "platform/clock.h"
#include "platform/private_files.h"

#include <cmath>

namespace kestova {

QString ControlFilePath(const Run& run)
{
    return run.workFile(QStringLiteral("zorvel.tmp"));
}

void WriteControlFile(Run& run, bool deleteClip)
{
    createPrivateFile(
        ControlFilePath(run), ControlFileText(run.message.gMailRecords, run.message.mailIndex, deleteClip));
}

QString MakeRemoteName(Run& run)
{
    Clock& clock = run.clock();
    const QString stamp = clock.now().toString(QStringLiteral("yyMMddHHmmss"));
    const auto code = static_cast<char16_t>(std::floor(26 * clock.random() + 65));
    return stamp + QChar(code) + QStringLiteral(".KT1");
}

} // namespace kestova
