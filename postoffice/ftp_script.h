#pragma once

// The FTP scripts that the batch file reads and the verdicts of its transcripts: plain text
// rules, shared by the player and the sender's tool.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace kestova {

struct FtpConfig;

// The longest line of an FTP script: the server command made of it ("PASS " and CR LF added)
// stays within the 512 bytes that servers take.
inline constexpr qsizetype LongestScriptLine = 500;

// An FTP script as the batch file reads it: one command per line, each ending in CR LF, and one
// empty line at the end. A script that must not reach the client (its host is empty, or a value
// would hold a control character or make a line too long) has no text; `refusal` then holds
// the account that the transcript gets instead, ending with its verdict line.
struct FtpScript {
    QByteArray text;
    QByteArray refusal;
};

// The two scripts; `dir` is the folder of the working files. A local path keeps every byte,
// quotation marks included; a remote name on the recv line loses its quotation marks, so the
// first '" "' of that line ends it.
FtpScript SendScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);
FtpScript ReceiveScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);

// The free space a download leaves on its disk, and the default greatest clip.
inline constexpr qint64 FreeSpaceMargin = 64LL << 20;
inline constexpr qint64 DefaultMaxClipBytes = 4LL << 30;

// The greatest clip for the MaxClipSize setting: a positive whole number of bytes as written,
// else DefaultMaxClipBytes.
qint64 MaxClipBytes(const QString& setting);

// How far a download may grow: the greatest clip, and no more than leaves FreeSpaceMargin of
// `freeBytes` free; 0 or less when the disk has no room to spare.
qint64 DownloadBound(qint64 maxClipBytes, qint64 freeBytes);

// The transcript of a download that was not started for lack of room on its disk.
QByteArray NoRoomRefusal(qint64 freeBytes);
// The transcript's line for a download stopped when its disk fell to `freeBytes` free.
QByteArray MarginCrossedNote(qint64 freeBytes);

// The sender's scripts: store a clip in the mail folder (MailHost, or the login's own folder), or
// delete one there.
FtpScript ClipUploadScript(const FtpConfig& config, const QString& dir, const QString& localPath,
    const QString& remoteName);
FtpScript ClipDeleteScript(const FtpConfig& config, const QString& dir, const QString& remoteName);

// The end of a transcript that is read, where the verdict stands: a flooding server cannot make
// the program read megabytes.
inline constexpr qint64 TranscriptTail = 1 << 20;

// The last TranscriptTail bytes of an open transcript. A line cut at the start is dropped: it is
// not the line it was, and must not be judged. A failed read shows in `file`'s error.
QByteArray readTranscriptTail(QFileDevice& file);

// What a transfer came to: 0 for success, else the error number (10, 20, 30, 40, 50 or 100).
enum FtpError : int {
    FtpSuccess = 0,
    FtpNotStarted = 10,
    FtpUnknownHost = 20,
    FtpLoginFailed = 30,
    // The Post Office showed a key other than the one recorded at the first contact.
    FtpKeyChanged = 31,
    FtpFileNotFound = 40,
    FtpInvalidCommand = 50,
    FtpNotAvailable = 100,
};

// Sorts a transcript of a batch run that started and ended into success or an error. A phrase
// counts only where it stands alone on a line (lines end at LF, a CR before it belongs to the
// end), so no server reply or file name that the client's account quotes can change the outcome.
FtpError ClassifyTranscript(const QByteArray& transcript);

// The message shown for an error; all but #10 name the transcript.
QString FtpErrorMessage(FtpError error, const QString& transcriptPath);
QString FtpErrorTitle();
// The message for FtpKeyChanged: it names the server ("host:port") and how to trust its new key.
QString FtpKeyChangedMessage(const QString& server, const QString& transcriptPath);


} // namespace kestova
