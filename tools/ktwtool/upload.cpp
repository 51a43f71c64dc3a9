#include "tools/ktwtool/upload.h"

#include "platform/printable_text.h"
#include "platform/process_runner.h"
#include "platform/process_tree.h"
#include "platform/termination_signals.h"
#include "postoffice/ftp_transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cstdio>
#include <optional>
#include <utility>

#include <arpa/inet.h>
#include <unistd.h>

namespace kestova::ktwtool {

namespace {

// The last error reply of the server in a transcript ("< 452 ..."), for the user to see.
QString lastServerError(const QByteArray& transcript)
{
    const QList<QByteArray> lines = transcript.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray reply = line->trimmed();
        if (reply.size() > 5 && reply.startsWith("< ") && (reply[2] == '4' || reply[2] == '5'))
            return printableText(QString::fromLatin1(reply.mid(2, 200)));
    }
    return {};
}

QString explain(FtpError error, const FtpConfig& config, const QByteArray& transcript)
{
    QString why;
    switch (error) {
    case FtpNotStarted:
        return QCoreApplication::translate("ktwtool", "the batch file %1 could not be run")
            .arg(batchFile());
    case FtpUnknownHost:
        why = QCoreApplication::translate("ktwtool", "unknown host %1").arg(config.Host);
        break;
    case FtpLoginFailed:
        why = QCoreApplication::translate("ktwtool", "the Post Office refused the login %1")
                  .arg(config.Login);
        break;
    case FtpFileNotFound:
        why = QCoreApplication::translate("ktwtool", "the Post Office has no folder '%1'")
                  .arg(config.MailHost);
        break;
    case FtpInvalidCommand:
        why = QCoreApplication::translate(
            "ktwtool", "a name or value cannot be sent to the Post Office");
        break;
    default:
        why = QCoreApplication::translate(
            "ktwtool", "the Post Office is not available or did not store the whole clip");
        break;
    }
    const QString reply = lastServerError(transcript);
    return reply.isEmpty()
        ? why
        : why + QCoreApplication::translate("ktwtool", " (the server said: %1)").arg(reply);
}

// The client's end of the data connection, as curl's account tells it: in passive mode the
// server's address and port it connects to ("* Connecting to HOST (ADDRESS) port PORT"), in
// active mode the port it listens on for the server ("> EPRT |1|ADDRESS|PORT|").
struct DataConnection {
    QByteArray remote; // 16 bytes, an IPv4 address mapped into IPv6's
    quint16 remotePort = 0;
    quint16 localPort = 0;
};

// The prefix of an IPv4 address mapped into IPv6's.
const QByteArray V4Mapped = QByteArray(10, '\0') + QByteArray(2, '\xff');

// A numeric address as 16 bytes; nothing of a text that is none.
QByteArray addressBytes(const QString& text)
{
    unsigned char bytes[16];
    const QByteArray latin = text.toLatin1();
    if (inet_pton(AF_INET, latin.constData(), bytes) == 1)
        return V4Mapped + QByteArray(reinterpret_cast<const char*>(bytes), 4);
    if (inet_pton(AF_INET6, latin.constData(), bytes) == 1)
        return QByteArray(reinterpret_cast<const char*>(bytes), 16);
    return {};
}

std::optional<DataConnection> dataConnection(const QByteArray& transcript)
{
    static const QRegularExpression passive(
        QStringLiteral("^\\* Connecting to \\S+ \\(([0-9A-Fa-f.:]+)\\) port (\\d+)\\r?$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression active(QStringLiteral("^> EPRT \\|\\d\\|[^|]*\\|(\\d+)\\|\\r?$"),
        QRegularExpression::MultilineOption);
    std::optional<DataConnection> found;
    const QString text = QString::fromLatin1(transcript);
    for (QRegularExpressionMatchIterator it = passive.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found = DataConnection { addressBytes(match.captured(1)), match.captured(2).toUShort(), 0 };
    }
    for (QRegularExpressionMatchIterator it = active.globalMatch(text); it.hasNext();)
        found = DataConnection { {}, 0, it.next().captured(1).toUShort() };
    return found;
}

// An address of the kernel's socket tables: 32-bit words in hexadecimal, each in the host's
// byte order; as 16 bytes.
QByteArray tableAddress(const QByteArray& hex)
{
    QByteArray bytes;
    for (qsizetype at = 0; at + 8 <= hex.size(); at += 8) {
        const quint32 word = qToLittleEndian(hex.mid(at, 8).toUInt(nullptr, 16));
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    }
    return bytes.size() == 4 ? V4Mapped + bytes : bytes;
}

// The bytes of the data connection that still wait in the client's socket, unsent or
// unacknowledged: its tx_queue in the socket tables. curl closes the socket once the clip is
// handed over, and the kernel goes on sending from it, so it is found by its ends, not by
// curl's descriptors.
qint64 queuedForSending(const DataConnection& connection)
{
    qint64 queued = 0;
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            // "sl local rem st tx_queue:rx_queue ...", the addresses as ADDRESS:PORT
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 5 || fields[3] == "0A") // a listening socket
                continue;
            const QList<QByteArray> local = fields[1].split(':');
            const QList<QByteArray> remote = fields[2].split(':');
            if (local.size() != 2 || remote.size() != 2)
                continue;
            const bool ours = connection.localPort
                ? local[1].toUShort(nullptr, 16) == connection.localPort
                : remote[1].toUShort(nullptr, 16) == connection.remotePort
                    && tableAddress(remote[0]) == connection.remote;
            if (ours)
                queued += fields[4].left(fields[4].indexOf(':')).toLongLong(nullptr, 16);
        }
    }
    return queued;
}

// What the Post Office has received of the clip: how far the client has read it (the offset of
// a descriptor open on it in any process of the batch file's family) less what still waits in
// the data connection's socket.
qint64 bytesSent(pid_t root, const QString& clip, const QString& transcript)
{
    qint64 read = -1;
    for (const pid_t pid : descendants(root)) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(fds + '/' + fd).symLinkTarget() != clip)
                continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
            // fdinfo's first line is "pos:\tOFFSET".
            if (info.open(QIODevice::ReadOnly))
                read = std::max(read, info.readLine().mid(4).trimmed().toLongLong());
        }
    }
    QFile account(transcript);
    const std::optional<DataConnection> connection = account.open(QIODevice::ReadOnly)
        ? dataConnection(account.read(TranscriptTail))
        : std::nullopt;
    // Before the data connection is made nothing has been sent.
    if (read < 0 || !connection)
        return read < 0 ? read : 0;
    return std::max<qint64>(0, read - queuedForSending(*connection));
}

// Tells the progress on standard error: one line rewritten in place on a terminal, a line at
// each quarter otherwise.
class Progress {
public:
    explicit Progress(const QString& clip)
        : m_size(QFileInfo(clip).size())
        , m_terminal(isatty(STDERR_FILENO))
    {
        m_clock.start();
    }

    void show(qint64 sent)
    {
        if (sent < 0 || m_size <= 0)
            return;
        const int percent = int(100 * std::min(sent, m_size) / m_size);
        const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
        const QString line
            = QCoreApplication::translate("ktwtool", "posting: %1%  %2 of %3 bytes  %4 KB/s")
                  .arg(percent, 3)
                  .arg(sent)
                  .arg(m_size)
                  .arg(sent / 1024.0 / seconds, 0, 'f', 1);
        if (m_terminal)
            std::fprintf(stderr, "\r%s", qPrintable(line));
        else if (percent / 25 > m_quarter)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        m_quarter = percent / 25;
        m_shown = true;
    }

    // The rewritten line has no line end; this adds it, so that the next message starts on a line
    // of its own.
    ~Progress()
    {
        if (m_terminal && m_shown)
            std::fputs("\n", stderr);
    }

private:
    qint64 m_size;
    bool m_terminal;
    bool m_shown = false;
    int m_quarter = 0;
    QElapsedTimer m_clock;
};

} // namespace

// Looks relative to the program's folder, not the current one, and prefers the build's place to
// the installed one. If neither can be executed it gives the installed path, so the start fails
// and the error can name it.
QString batchFile()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char* place : { KESTOVA_BATCH_FROM_BUILD, KESTOVA_BATCH_FROM_INSTALL }) {
        const QString path = here.absoluteFilePath(QString::fromUtf8(place));
        if (QFileInfo(path).isExecutable())
            return QDir::cleanPath(path);
    }
    return QDir::cleanPath(here.absoluteFilePath(QString::fromUtf8(KESTOVA_BATCH_FROM_INSTALL)));
}

Uploader::Uploader(FtpConfig config, QString tls)
    : m_config(std::move(config))
    , m_tls(tlsRuleFromText(tls))
    , m_runner([this](int signalNumber) { endInterrupted(signalNumber); })
{
}

QByteArray Uploader::runBatch(const FtpScript& script, const QString& clip)
{
    // A script that must not reach the client is judged by its refusal, as the player does.
    if (script.text.isEmpty())
        return script.refusal;
    const BatchFiles files { m_dir.filePath(QStringLiteral("post.s")),
        m_dir.filePath(QStringLiteral("post.r")) };
    Progress progress(clip);
    try {
        const BatchResult ran = RunBatch(m_runner, batchFile(), files, script.text,
            { QStringLiteral("KESTOVA_FTP_TLS=") + tlsRuleText(m_tls) },
            [&](RunningProcess& batch) {
                if (!clip.isEmpty())
                    progress.show(
                        bytesSent(static_cast<pid_t>(batch.processId()), clip, files.transcript));
                return true;
            });
        if (!ran.ran)
            return {};
        return ran.transcript.isEmpty() ? QByteArray("\n") : ran.transcript;
    } catch (const std::exception&) {
        return {};
    }
}

bool Uploader::upload(const QString& localPath, const QString& remoteName, QString& why)
{
    if (!m_dir.isValid()) {
        why = QCoreApplication::translate("ktwtool", "no private folder for the scripts: %1")
                  .arg(m_dir.errorString());
        return false;
    }
    m_uploading = remoteName;
    const QByteArray transcript = runBatch(
        ClipUploadScript(m_config, m_dir.path(), localPath, remoteName), localPath);
    m_uploading.clear();
    const FtpError outcome = transcript.isEmpty() ? FtpNotStarted : ClassifyTranscript(transcript);
    if (outcome == FtpSuccess)
        return true;
    why = explain(outcome, m_config, transcript);
    // A cut upload may have left part of the clip on the server.
    if (outcome == FtpNotAvailable)
        remove(remoteName);
    return false;
}

// Tries once and reports nothing. The empty clip path turns the progress display off.
void Uploader::remove(const QString& remoteName)
{
    runBatch(ClipDeleteScript(m_config, m_dir.path(), remoteName), QString());
}

void Uploader::endInterrupted(int signalNumber)
{
    if (const QString partial = std::exchange(m_uploading, QString()); !partial.isEmpty()) {
        std::fputs("\nktwtool: interrupted; taking the partial clip back\n", stderr);
        remove(partial);
    }
    m_dir.remove();
    endBySignal(signalNumber);
}

} // namespace kestova::ktwtool
