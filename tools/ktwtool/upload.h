#pragma once

#include "config/settings_store.h"
#include "platform/tls_trust.h"
#include "postoffice/ftp_transfer.h"

#include <QString>
#include <QTemporaryDir>

namespace kestova::ktwtool {

// Runs the player's batch file to put a clip on a Post Office or to take it off again, with
// its scripts and transcripts in a private folder of its own.
class Uploader {
public:
    // `tls` is the batch file's TLS mode: auto, require or off.
    Uploader(FtpConfig config, QString tls);

    // Stores `localPath` as `remoteName` in the Post Office's mail folder, telling the progress
    // on standard error. On failure `why` says what went wrong and nothing is left stored.
    bool upload(const QString& localPath, const QString& remoteName, QString& why);

    // Deletes `remoteName` from the mail folder; a clip that is not there is no failure. A
    // signal meanwhile ends the program by that signal, once the private folder is removed.
    void remove(const QString& remoteName);

private:
    // The batch file's transcript; nothing when it could not be run or was interrupted.
    QByteArray runBatch(const FtpScript& script, const QString& clip);
    // After SIGTERM, SIGINT or SIGHUP during the upload: takes back what the server has of the
    // clip, removes the private folder and ends the program by that signal.
    [[noreturn]] void endInterrupted(const QString& remoteName);

    FtpConfig m_config;
    TlsRule m_tls;
    QTemporaryDir m_dir;
    // The signal that ended the last batch run, or 0.
    int m_interrupted = 0;
};

// The batch file beside the player, found from ktwtool's own place in the build tree or in an
// installed tree.
QString batchFile();

} // namespace kestova::ktwtool
