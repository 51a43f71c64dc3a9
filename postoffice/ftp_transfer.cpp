#include "postoffice/ftp_transfer.h"

#include "config/settings_store.h"
#include "core/run.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/private_files.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "postoffice/download_progress.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <memory>

namespace kestova {

namespace {

// The end of a transcript that is read, where the verdict stands: a flooding server cannot make
// the program read megabytes.
constexpr qint64 TranscriptTail = 1 << 20;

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
    createPrivateFile(path, script);
}

// Opening the transcript creates it, empty, when the batch file wrote none.
QByteArray readTranscript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw PlatformError(PathFileAccessError, file.errorString());
    const bool cut = file.size() > TranscriptTail;
    if (cut)
        file.seek(file.size() - TranscriptTail);
    QByteArray transcript = file.read(TranscriptTail);
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(DeviceIoError, file.errorString());
    // A line cut at the start is not judged: it is not the line it was.
    return cut ? transcript.mid(transcript.indexOf('\n') + 1) : transcript;
}

void showHourglass()
{
    const QCursor* current = QGuiApplication::overrideCursor();
    if (!current || current->shape() != Qt::WaitCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// What the batch file is told beside its two arguments: the TLS mode of the settings.
QStringList batchEnvironment(Run& run)
{
    return { QStringLiteral("KESTOVA_FTP_TLS=") + FtpTlsMode(GetRegValue(run, settings::FtpTls)) };
}

// Runs the batch file on a script and judges its transcript. A refused script never reaches it:
// the transcript then holds the refusal. An error on the way passes to the caller, without the
// script.
FtpError runScript(Run& run, const WorkingFiles& files, const FtpScript& script,
    const std::function<void()>& eachWait)
{
    if (!script.refusal.isEmpty()) {
        writeScript(files.transcript, script.refusal);
        return ClassifyTranscript(script.refusal);
    }
    const RemoveOnInterrupt scriptWithPassword(run, files.script);
    try {
        const QStringList environment = batchEnvironment(run);
        // The program makes the transcript itself, so that the batch file writes into a file
        // of the user's and never through a link planted under its name.
        createPrivateFile(files.transcript);
        writeScript(files.script, script.text);
        const bool ran = RunAndWait(run, run.programDir() + QStringLiteral("/zorvelftp.bat"),
            { files.script, files.transcript }, 0, environment, eachWait);
        const QByteArray transcript = readTranscript(files.transcript);
        QFile::remove(files.script);
        return ran ? ClassifyTranscript(transcript) : FtpNotStarted;
    } catch (...) {
        QFile::remove(files.script);
        throw;
    }
}

bool transfer(Run& run, const WorkingFiles& files, const FtpScript& script,
    const std::function<void()>& eachWait = {})
{
    showHourglass();
    QFile::remove(files.script);
    QFile::remove(files.transcript);
    const FtpError outcome = runScript(run, files, script, eachWait);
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

bool RunAndWait(Run& run, const QString& program, const QStringList& arguments,
    std::int16_t showWindow, const QStringList& environment,
    const std::function<void()>& eachWait)
{
    try {
        const std::unique_ptr<RunningProcess> process
            = run.process().start(program, arguments, showWindow, environment);
        for (int result = process->wait(100); result != WAIT_OBJECT_0;
             result = process->wait(100)) {
            if (result < 0)
                return false;
            if (eachWait)
                eachWait();
            doEvents();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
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
    DownloadProgress progress(run, files.transcript, localPath);
    return transfer(run, files, ReceiveScript(config, run.workDir(), localPath, remoteName),
        [&progress] { progress.update(); });
}

} // namespace kestova
