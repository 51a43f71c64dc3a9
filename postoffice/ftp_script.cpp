/*
 * Turns the settings and file names of one transfer into a command script, and the transcript that
 * comes back into an error number and a message. The script makers take the shared login lines
 * from scriptHead, add their own commands and pass the list to scriptOf, which gives either a
 * script or a refusal, not both. A refusal is worded as a transcript, so ClassifyTranscript can
 * judge it just as it judges a real run. The size rules for downloads stand here too. The
 * functions share no state; the order of calls lies with the transfer code.
 */
#include "postoffice/ftp_script.h"

#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/codepage.h"
#include "platform/tls_trust.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <utility>

namespace kestova {

namespace {

constexpr char CRLF[] = "\r\n";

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

// Takes a line without its CR LF. A CR or LF within a value would end the line early and turn the
// rest into a command of its own. The cast matters where char is signed: a letter such as 0xE9
// would be negative there and count as a control character. A line of 500 bytes passes, one of 501
// does not.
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
    // The order is fixed: after "open" the client takes the next two lines as login name and
    // password. "binary" comes before a transfer command, as text mode could change bytes of the
    // file.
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
    // all_of is true for an empty range, so this catches a host of no characters as well as one of
    // blanks. The account holds none of the phrases of ClassifyTranscript and so comes out as
    // #100.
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
    // join puts CR LF only between the lines: the first one added here ends "quit", the second
    // makes the empty line.
    return { lines.join(CRLF) + CRLF + CRLF, {} };
}

// Whether `line` stands alone on a line of `text` starting at `from` or later.
bool hasLine(const QByteArray& text, const QByteArray& line, qsizetype from = 0)
{
    // The search goes on after a match inside a longer line. In "ftp: Login failed.\nLogin
    // failed.\n" the match at 5 follows a blank and is passed over; the one at 19 follows an LF
    // and counts.
    for (qsizetype at = text.indexOf(line, from); at >= 0; at = text.indexOf(line, at + 1)) {
        const qsizetype end = at + line.size();
        const bool starts = at == 0 || text[at - 1] == '\n';
        // The test for the end of the text comes first, so that no byte behind it is read. A CR
        // ends the line only before an LF or as the last byte.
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
        return QCoreApplication::translate("kestova::FtpScript",
            "Kestova Mail was not able to contact a Kestova Post Office due "
            "to an internal error.  Please try again.  ");
    case FtpLoginFailed:
        return QCoreApplication::translate("kestova::FtpScript",
            "Kestova Mail was not able to contact a Kestova Post Office this "
            "may be due to an configuration error.  Please check your "
            "configuration then try again.  ");
    case FtpInvalidCommand:
        return QCoreApplication::translate("kestova::FtpScript",
            "Kestova Mail was not able to contact a Kestova Post Office due "
            "to  of an internal error.  Please try again.  ");
    // Takes in #20 and #100. A changed key would land here too, but FtpOutcome::message sends it
    // to FtpKeyChangedMessage.
    default:
        return QCoreApplication::translate("kestova::FtpScript",
            "Kestova Mail has reported that the Post Office is busy or not "
            "available.  Please try again.  ");
    }
}

QString reportOf(const QString& lead, FtpError error, const QString& transcriptPath)
{
    const QString report = lead
        + QCoreApplication::translate("kestova::FtpScript",
            "If you continue to have this problem, you may contact Halcyra Software "
            "via E-Mail at ")
        + QString::fromUtf8(build::SupportAddress)
        + QCoreApplication::translate("kestova::FtpScript", " and report error #%1")
              .arg(int(error));
    // #10 means that the batch file did not run, so there is no transcript to attach.
    if (error == FtpNotStarted)
        return report;
    return report + QCoreApplication::translate("kestova::FtpScript", " and attach the file: ")
        + transcriptPath + QLatin1Char('.');
}

} // namespace

FtpScript SendScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    // The head has already gone to MailHost when one is set, so kt1 is looked for below it.
    return scriptOf(config,
        scriptHead(config, dir) << "cd kt1"
                                << "send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

FtpScript ReceiveScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    // recv names the remote file first, send the local one. A remote name a" "b.asf gives recv "a
    // b.asf" and then the local path; with its marks kept, it would split into two names.
    return scriptOf(config,
        scriptHead(config, dir) << "recv " + quoted(withoutQuotes(text(remoteName))) + ' '
                + quoted(localName(localPath)));
}

QByteArray readTranscriptTail(QFileDevice& file)
{
    const bool cut = file.size() > TranscriptTail;
    if (cut)
        file.seek(file.size() - TranscriptTail);
    // A file that was not cut is read from where it stands, so it must come in at its start. The
    // limit also holds when the file grows after its size was taken.
    const QByteArray transcript = file.read(TranscriptTail);
    return cut ? transcript.mid(transcript.indexOf('\n') + 1) : transcript;
}

qint64 MaxClipBytes(const QString& setting)
{
    bool whole = false;
    const qint64 bytes = setting.trimmed().toLongLong(&whole);
    // Text such as "4G", an empty setting or a number too large for 64 bits leaves `whole` false;
    // "0" and "-5" fail the second test. All of them give the default.
    return whole && bytes > 0 ? bytes : DefaultMaxClipBytes;
}

qint64 DownloadBound(qint64 maxClipBytes, qint64 freeBytes)
{
    // With 100 MiB free a clip may take 36 MiB; with 50 MiB free the result is -14 MiB, and
    // FtpReceive fetches nothing. For a disk it cannot query, FtpReceive passes the greatest
    // qint64, and maxClipBytes decides.
    return std::min(maxClipBytes, freeBytes - FreeSpaceMargin);
}

namespace {

// A line of the program's own in a download's transcript: `text` with the free bytes and the
// margin in it.
QByteArray spaceNote(const QString& text, qint64 freeBytes)
{
    // Each arg fills the lowest number left, so `text` must have the free bytes as %1 and the
    // margin as %2.
    return text.arg(freeBytes).arg(FreeSpaceMargin).toUtf8();
}

} // namespace

QByteArray NoRoomRefusal(qint64 freeBytes)
{
    return spaceNote(QStringLiteral("Kestova Mail: the download's disk has %1 bytes free, and a "
                                    "download must leave %2 bytes free; nothing was fetched.\n"),
        freeBytes);
}

QByteArray MarginCrossedNote(qint64 freeBytes)
{
    return spaceNote(QStringLiteral("Kestova Mail: the download's disk fell to %1 bytes free, "
                                    "below the %2 bytes a download must leave free; the transfer "
                                    "was stopped.\n"),
        freeBytes);
}

FtpScript ClipUploadScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName)
{
    // Without the "cd kt1" of SendScript the clip lands in the folder where ReceiveScript and
    // ClipDeleteScript look.
    return scriptOf(config,
        scriptHead(config, dir) << "send " + quoted(localName(localPath)) + ' ' + text(remoteName));
}

FtpScript ClipDeleteScript(const FtpConfig& config, const QString& dir, const QString& remoteName)
{
    return scriptOf(config, scriptHead(config, dir) << "delete " + quoted(text(remoteName)));
}

FtpError ClassifyTranscript(const QByteArray& transcript)
{
    static const std::array<std::pair<const char*, FtpError>, 5> phrases { {
        { "Key changed.", FtpKeyChanged },
        { "Unknown host.", FtpUnknownHost },
        { "Login failed.", FtpLoginFailed },
        { "File not found.", FtpFileNotFound },
        { "Invalid command.", FtpInvalidCommand },
    } };
    // Errors are looked for before success, and the table's order decides, not the transcript's:
    // "Login failed." wins over an "Invalid command." anywhere in the text. An empty transcript
    // ends as #100.
    for (const auto& [phrase, error] : phrases) {
        if (hasLine(transcript, phrase))
            return error;
    }
    // Success needs a line that begins at position 18 (index 17) or later.
    return hasLine(transcript, "Transfer complete.", 17) ? FtpSuccess : FtpNotAvailable;
}

QString FtpErrorTitle()
{
    return QCoreApplication::translate("kestova::FtpScript", "Kestova Mail");
}

QString FtpErrorMessage(FtpError error, const QString& transcriptPath)
{
    return reportOf(errorLead(error), error, transcriptPath);
}

QString FtpKeyChangedMessage(const QString& server, const QString& transcriptPath)
{
    // The two-argument arg fills both places in one pass, so a percent sign in the server's name
    // is left alone. The setting it names is the one recordKey writes for the same server.
    const QString lead
        = QCoreApplication::translate("kestova::FtpScript",
            "The Kestova Post Office %1 did not show the key that was recorded at "
            "the first contact with it, so nothing was sent: someone may be "
            "standing in for it.  If its key was changed on purpose, press Trust "
            "New Key in the FTP configuration panel, or remove the setting "
            "\"%2\", then try again.  ")
              .arg(server, tlsKeySetting(server));
    return reportOf(lead, FtpKeyChanged, transcriptPath);
}

} // namespace kestova
