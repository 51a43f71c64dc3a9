#include "core/mail_index.h"

#include "core/run_values.h"
#include "platform/private_files.h"

namespace kestova {

void IndexMailRecords(RunValues& run)
{
    for (std::int16_t i = 1; i <= run.gMailRecords.count(); ++i) {
        if (run.gMailRecords[i].Name.toUpper() != "ASR")
            continue;
        run.mailIndex.ASR = i;
        run.gMailPath = run.gMediaPath;
        run.startupCatchesFailures = false;
        run.gMediaPath = run.workFile(QStringLiteral("zorvel.asr"));
        // The location may carry a login for the Post Office: the file is the recipient's alone.
        createPrivateFile(run.gMediaPath, run.gMailRecords[i].Value + "\r\n\r\n");
    }
    run.mailIndex = indexOf(run.gMailRecords);
}

} // namespace kestova
