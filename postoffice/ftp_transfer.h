#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kestova {

class Run;
struct FtpConfig;

// Starts `program` with `arguments` (never through a shell) and waits for it to end, processing
// window events every 100 ms. True when it was started and has ended, whatever its exit code;
// false when it could not be started or the wait failed.
bool RunAndWait(
    Run& run, const QString& program, const QStringList& arguments, std::int16_t showWindow);

// The FTP scripts, as the batch file reads them: one command per line, each ending in CR LF,
// and one empty line at the end. `dir` is the folder of the working files.
QByteArray SendScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);
QByteArray ReceiveScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);

// The sender's scripts: store a clip in the mail folder (MailHost, or the login's own folder), or
// delete one there.
QByteArray ClipUploadScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);
QByteArray ClipDeleteScript(const FtpConfig& config, const QString& dir, const QString& remoteName);

// What a transfer came to: 0 for success, else the error number (10, 20, 30, 40, 50 or 100).
enum FtpError : int {
    FtpSuccess = 0,
    FtpNotStarted = 10,
    FtpUnknownHost = 20,
    FtpLoginFailed = 30,
    FtpFileNotFound = 40,
    FtpInvalidCommand = 50,
    FtpNotAvailable = 100,
};

// Sorts a transcript of a batch run that started and ended into success or an error.
FtpError ClassifyTranscript(const QByteArray& transcript);

// The message shown for an error; all but #10 name the transcript.
QString FtpErrorMessage(FtpError error, const QString& transcriptPath);
QString FtpErrorTitle();

// Uploads `localPath` into the Post Office folder kt1 (below MailHost when set) as `remoteName`.
// Plays the done sound on success; on failure the error sound and the numbered message.
bool FtpSend(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);

// Downloads `remoteName` from the Post Office folder MailHost to `localPath`, reporting as
// FtpSend does.
bool FtpReceive(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);

} // namespace kestova
