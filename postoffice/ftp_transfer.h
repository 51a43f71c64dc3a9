#pragma once

#include "postoffice/batch_runner.h"
#include "postoffice/ftp_script.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kestova {

class Run;

// What a transfer came to: the verdict with its number, where its transcript stays after a
// failure, and the server it spoke to (a changed key names it). The caller reports it.
struct FtpOutcome {
    FtpError verdict = FtpSuccess;
    QString transcript;
    QString server;

    bool succeeded() const { return verdict == FtpSuccess; }
    explicit operator bool() const { return succeeded(); }
    // The numbered message of a failure.
    QString message() const;
};

// The done sound for a success; for a failure the error sound and the numbered message.
void ReportTransfer(Run& run, const FtpOutcome& outcome);

// Uploads `localPath` into the Post Office folder kt1 (below MailHost when set) as `remoteName`.
// A successful transfer's transcript is removed; a failed one's stays, for a report.
FtpOutcome FtpSend(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);

// Downloads `remoteName` from the Post Office folder MailHost to `localPath`, as FtpSend
// uploads. The file stops at the size the server announces, at the MaxClipSize setting, and
// before its disk has less than FreeSpaceMargin free, also when another program fills it (looked
// at every 100 ms); such a download fails as #100.
// Its progress shows on the banner and to the desktop while it runs.
FtpOutcome FtpReceive(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);

} // namespace kestova
