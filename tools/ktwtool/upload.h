#pragma once

#include "config/settings_store.h"
#include "platform/process_runner.h"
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
    // The batch file's transcript; nothing when it could not be run.
    QByteArray runBatch(const FtpScript& script, const QString& clip);
    // After SIGTERM, SIGINT or SIGHUP while the batch file runs: takes back what the server has
    // of a clip being uploaded, removes the private folder and ends the program by that signal.
    // A second signal during the take-back ends it and the program by that one.
    [[noreturn]] void endInterrupted(int signalNumber);

    FtpConfig m_config;
    TlsRule m_tls;
    QTemporaryDir m_dir;
    QtProcessRunner m_runner;
    // The clip's name on the server while its upload runs, "" otherwise.
    QString m_uploading;
};

// The batch file beside the player, found from ktwtool's own place in the build tree or in an
// installed tree.
QString batchFile();

} // namespace kestova::ktwtool
