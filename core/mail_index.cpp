#include "core/mail_index.h"

#include "core/run_values.h"
#include "platform/codepage.h"
#include "media/nsoplay_location.h"
#include "platform/private_files.h"

namespace kestova {

QByteArray RedirectorText(const QByteArray& value)
{
    const QString location = fromCodePage(value);
    const QString kept = withoutPassword(location);
    return (kept == location ? value : toCodePage(kept)) + "\r\n\r\n";
}

void IndexMailRecords(RunValues& run)
{
    for (std::int16_t i = 1; i <= run.message.gMailRecords.count(); ++i) {
        if (run.message.gMailRecords[i].Name.toUpper() != "ASR")
            continue;
        run.message.mailIndex.ASR = i;
        run.message.gMailPath = run.media.gMediaPath;
        run.startupCatchesFailures = false;
        run.media.gMediaPath = run.workFile(QStringLiteral("zorvel.asr"));
        // The location may carry a login for the Post Office: the file is the recipient's alone,
        // and its password stays in memory (the player control gets it from the record).
        createPrivateFile(run.media.gMediaPath, RedirectorText(run.message.gMailRecords[i].Value));
    }
    run.message.mailIndex = indexOf(run.message.gMailRecords);
}

} // namespace kestova
