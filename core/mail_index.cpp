#include "core/mail_index.h"

#include "core/run_values.h"
#include "media/nsoplay_location.h"
#include "platform/codepage.h"
#include "platform/private_files.h"

namespace kestova {

QByteArray RedirectorText(const QByteArray& value)
{
    const QString location = fromCodePage(value);
    const QString kept = withoutPassword(location);
    return (kept == location ? value : toCodePage(kept)) + "\r\n\r\n";
}

QString IndexMailRecords(RunValues& run, const QString& messagePath, bool& startupCatchesFailures)
{
    QString media = messagePath;
    for (std::int16_t i = 1; i <= run.message.gMailRecords.count(); ++i) {
        if (run.message.gMailRecords[i].Name.toUpper() != "ASR")
            continue;
        run.message.mailIndex.ASR = i;
        run.message.gMailPath = media;
        startupCatchesFailures = false;
        media = run.workFile(QStringLiteral("zorvel.asr"));
        // The location may carry a login for the Post Office: the file is the recipient's alone,
        // and its password stays in memory (the player control gets it from the record).
        createPrivateFile(media, RedirectorText(run.message.gMailRecords[i].Value));
    }
    run.message.mailIndex = indexOf(run.message.gMailRecords);
    return media;
}

} // namespace kestova
