#include "postoffice/ftp_transfer.h"

#include "app/run.h"
#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/private_files.h"
#include "platform/process.h"
#include "platform/sound.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <utility>

namespace kestova {

namespace {

constexpr char CRLF[] = "\r\n";
// The end of a transcript that is read, where the verdict stands: a flooding server cannot make
// the program read megabytes.
constexpr qint64 TranscriptTail = 1 << 20;

// Settings and remote names are text of the message's 8-bit code page; local paths are
// names of this machine's file system.
QByteArray text(const QString& value)
{
    return toCodePage(value);
}
QByteArray localName(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray quoted(const QByteArray& name)
{
    return '"' + name + '"';
}

QByteArray withoutQuotes(QByteArray name)
{
    return name.replace('"', QByteArray());
}

bool fitsTheClient(const QByteArray& line)
{
    const auto control = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    return line.size() <= LongestScriptLine && std::none_of(line.begin(), line.end(), control);
}

// Lines 1 to 6, common to both scripts.
QList<QByteArray> scriptHead(const FtpConfig& config, const QString& dir)
{
    QList<QByteArray> lines { "open " + text(config.Host), text(config.Login),
        text(config.Password), "binary" };
    if (!config.MailHost.isEmpty())
        lines << "cd " + text(config.MailHost);
    lines << "lcd " + localName(dir);
    return lines;
}

// The script of `lines`, "quit" and the empty line that ends the file; or, when a value would
// make the client do what it was not meant to, the account of why it was not run.
FtpScript scriptOf(const FtpConfig& config, QList<QByteArray> lines)
{
    lines << "quit";
    if (std::all_of(config.Host.begin(), config.Host.end(), [](QChar c) { return c == u' '; }))
        return { {}, "Kestova Mail: the Post Office host is empty; nothing was sent.\n" };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!fitsTheClient(lines[i]))
            return { {},
                QStringLiteral("Kestova Mail: line %1 of the script is refused: a value in it "
                               "holds a control character or makes it longer than %2 bytes; "
                               "nothing was sent.\nInvalid command.\n")
                    .arg(i + 1)
                    .arg(LongestScriptLine)
                    .toUtf8() };
    }
    return { lines.join(CRLF) + CRLF + CRLF, {} };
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
    createPrivateFile(path, script);
}

// Opening the transcript creates it, empty, when the batch file wrote none.
QByteArray readTranscript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw PlatformError(75, file.errorString());
    const bool cut = file.size() > TranscriptTail;
    if (cut)
        file.seek(file.size() - TranscriptTail);
    QByteArray transcript = file.read(TranscriptTail);
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(57, file.errorString());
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
FtpError runScript(Run& run, const WorkingFiles& files, const FtpScript& script)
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
            { files.script, files.transcript }, 0, environment);
        const QByteArray transcript = readTranscript(files.transcript);
        QFile::remove(files.script);
        return ran ? ClassifyTranscript(transcript) : FtpNotStarted;
    } catch (...) {
        QFile::remove(files.script);
        throw;
    }
}

// Whether `line` stands alone on a line of `text` starting at `from` or later.
bool hasLine(const QByteArray& text, const QByteArray& line, qsizetype from = 0)
{
    for (qsizetype at = text.indexOf(line, from); at >= 0; at = text.indexOf(line, at + 1)) {
        const qsizetype end = at + line.size();
        const bool starts = at == 0 || text[at - 1] == '\n';
        const bool ends = end == text.size() || text[end] == '\n'
            || (text[end] == '\r' && (end + 1 == text.size() || text[end + 1] == '\n'));
        if (starts && ends)
            return true;
    }
    return false;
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

bool transfer(Run& run, const WorkingFiles& files, const FtpScript& script)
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

bool RunAndWait(Run& run, const QString& program, const QStringList& arguments,
    std::int16_t showWindow, const QStringList& environment)
{
    try {
        const std::unique_ptr<RunningProcess> process
            = run.process().start(program, arguments, showWindow, environment);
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

FtpScript SendScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptOf(config,
        scriptHead(config, dir) << "cd kt1"
                                << "send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

FtpScript ReceiveScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptOf(config,
        scriptHead(config, dir) << "recv " + quoted(withoutQuotes(text(remoteName))) + ' '
                + quoted(localName(localPath)));
}

QString FtpTlsMode(const QString& setting)
{
    const QString mode = setting.toLower();
    if (mode.isEmpty())
        return QStringLiteral("auto");
    if (mode == u"auto" || mode == u"require" || mode == u"off")
        return mode;
    return QStringLiteral("require");
}

FtpScript ClipUploadScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    return scriptOf(
        config, scriptHead(config, dir) << "send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

FtpScript ClipDeleteScript(const FtpConfig& config, const QString& dir, const QString& remoteName)
{
    return scriptOf(config, scriptHead(config, dir) << "delete " + quoted(text(remoteName)));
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
        if (hasLine(transcript, phrase))
            return error;
    }
    // Success needs a line that begins at position 18 (index 17) or later.
    return hasLine(transcript, "Transfer complete.", 17) ? FtpSuccess : FtpNotAvailable;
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
