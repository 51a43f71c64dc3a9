#include "postoffice/ftp_transfer.h"

#include "app/run.h"
#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/sound.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <array>
#include <utility>

namespace kestova {

namespace {

constexpr char CRLF[] = "\r\n";

QString oneLine(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

// Settings and remote names are text of the message's 8-bit code page; local paths are
// names of this machine's file system.
QByteArray text(const QString& value)
{
    return toCodePage(oneLine(value));
}
QByteArray localName(const QString& path)
{
    return QFile::encodeName(oneLine(path));
}

QByteArray quoted(QByteArray name)
{
    name.replace('"', QByteArray());
    return '"' + name + '"';
}

// Lines 1 to 6, common to both scripts.
QByteArray scriptHead(const FtpConfig& config, const QString& dir)
{
    QByteArray script = "open " + text(config.Host) + CRLF;
    script += text(config.Login) + CRLF;
    script += text(config.Password) + CRLF;
    script += QByteArray("binary") + CRLF;
    if (!config.MailHost.isEmpty())
        script += "cd " + text(config.MailHost) + CRLF;
    script += "lcd " + localName(dir) + CRLF;
    return script;
}

// The transfer line, "quit", and the empty line that ends the file.
QByteArray scriptTail(const QByteArray& transfer)
{
    return transfer + CRLF + "quit" + CRLF + CRLF;
}

struct WorkingFiles {
    QString script;
    QString transcript;
};

WorkingFiles sendFiles(const Run& run)
{
    return { run.workFile(QStringLiteral("Zorvel.s")), run.workFile(QStringLiteral("Zorvel.r")) };
}

WorkingFiles receiveFiles(const Run& run)
{
    return { run.workFile(QStringLiteral("Zorvel.s1")), run.workFile(QStringLiteral("Zorvel.r1")) };
}

// The script holds the password: it is made owner-only before anything is written to it.
void writeScript(const QString& path, const QByteArray& script)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)
        || !file.setPermissions(ownerOnly))
        throw PlatformError(75, file.errorString());
    if (file.write(script) != script.size() || !file.flush())
        throw PlatformError(57, file.errorString());
}

// Opening the transcript creates it, empty, when the batch file wrote none.
QByteArray readTranscript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw PlatformError(75, file.errorString());
    QByteArray transcript = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(57, file.errorString());
    return transcript;
}

void showHourglass()
{
    const QCursor* current = QGuiApplication::overrideCursor();
    if (!current || current->shape() != Qt::WaitCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// Runs the batch file on a script and judges its transcript. An error on the way passes to
// the caller, without the script.
FtpError runScript(Run& run, const WorkingFiles& files, const QByteArray& script)
{
    try {
        writeScript(files.script, script);
        const bool ran = RunAndWait(run, run.programDir() + QStringLiteral("/zorvelftp.bat"),
            { files.script, files.transcript }, 0);
        const QByteArray transcript = readTranscript(files.transcript);
        QFile::remove(files.script);
        return ran ? ClassifyTranscript(transcript) : FtpNotStarted;
    } catch (...) {
        QFile::remove(files.script);
        throw;
    }
}

// The sentences of an error message before the request to report it.
QString errorLead(FtpError error)
{
    switch (error) {
    case FtpNotStarted:
    case FtpFileNotFound:
        return QStringLiteral("Kestova Mail was not able to contact a Kestova Post Office due "
                              "to an internal error.  Please try again.  ");
    case FtpLoginFailed:
        return QStringLiteral("Kestova Mail was not able to contact a Kestova Post Office this "
                              "may be due to an configuration error.  Please check your "
                              "configuration then try again.  ");
    case FtpInvalidCommand:
        return QStringLiteral("Kestova Mail was not able to contact a Kestova Post Office due "
                              "to  of an internal error.  Please try again.  ");
    default:
        return QStringLiteral("Kestova Mail has reported that the Post Office is busy or not "
                              "available.  Please try again.  ");
    }
}

bool transfer(Run& run, const WorkingFiles& files, const QByteArray& script)
{
    showHourglass();
    QFile::remove(files.script);
    QFile::remove(files.transcript);
    const FtpError outcome = runScript(run, files, script);
    const bool result = outcome == FtpSuccess;
    if (result) {
        run.sound().sndPlaySound(run.gDoneSound, SND_ASYNC);
    } else {
        run.sound().sndPlaySound(run.gErrorSound, SND_ASYNC);
        run.dialogs().msgBox(
            FtpErrorMessage(outcome, files.transcript), MB_EXCLAMATION, FtpErrorTitle());
    }
    // A failed transfer's transcript stays, for the user to attach to a report.
    if (result)
        QFile::remove(files.transcript);
    doEvents();
    return result;
}

} // namespace

bool RunAndWait(
    Run& run, const QString& program, const QStringList& arguments, std::int16_t showWindow)
{
    try {
        const std::unique_ptr<RunningProcess> process
            = run.process().start(program, arguments, showWindow);
        for (int result = process->wait(100); result != WAIT_OBJECT_0;
             result = process->wait(100)) {
            if (result < 0)
                return false;
            doEvents();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray SendScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptHead(config, dir) + "cd kt1" + CRLF
        + scriptTail("send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

QByteArray ReceiveScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptHead(config, dir)
        + scriptTail("recv " + quoted(text(remoteName)) + ' ' + quoted(localName(localPath)));
}

QByteArray ClipUploadScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptHead(config, dir)
        + scriptTail("send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

QByteArray ClipDeleteScript(const FtpConfig& config, const QString& dir, const QString& remoteName)
{
    return scriptHead(config, dir) + scriptTail("delete " + quoted(text(remoteName)));
}

FtpError ClassifyTranscript(const QByteArray& transcript)
{
    static const std::array<std::pair<const char*, FtpError>, 4> phrases { {
        { "Unknown host.", FtpUnknownHost },
        { "Login failed.", FtpLoginFailed },
        { "File not found.", FtpFileNotFound },
        { "Invalid command.", FtpInvalidCommand },
    } };
    for (const auto& [phrase, error] : phrases) {
        if (transcript.contains(phrase))
            return error;
    }
    // Success needs an occurrence that begins at position 18 (index 17) or later.
    return transcript.indexOf("Transfer complete.", 17) >= 0 ? FtpSuccess : FtpNotAvailable;
}

QString FtpErrorTitle()
{
    return QStringLiteral("Kestova Mail");
}

QString FtpErrorMessage(FtpError error, const QString& transcriptPath)
{
    const QString report = errorLead(error)
        + QStringLiteral("If you continue to have this problem, you may contact Halcyra Software "
                         "via E-Mail at ")
        + QString::fromUtf8(build::SupportAddress)
        + QStringLiteral(" and report error #%1").arg(int(error));
    if (error == FtpNotStarted)
        return report;
    return report + QStringLiteral(" and attach the file: ") + transcriptPath + QLatin1Char('.');
}

bool FtpSend(Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const WorkingFiles files = sendFiles(run);
    return transfer(run, files, SendScript(config, run.workDir(), localPath, remoteName));
}

bool FtpReceive(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const WorkingFiles files = receiveFiles(run);
    return transfer(run, files, ReceiveScript(config, run.workDir(), localPath, remoteName));
}

} // namespace kestova
