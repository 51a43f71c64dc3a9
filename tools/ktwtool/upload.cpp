#include "tools/ktwtool/upload.h"

#include "platform/process_tree.h"
#include "postoffice/ftp_transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <unistd.h>

namespace kestova::ktwtool {

namespace {

// The transcript's tail holds the verdict and the server's last replies.
constexpr qint64 TranscriptTail = 1 << 20;

QByteArray readTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(std::max<qint64>(0, file.size() - TranscriptTail));
    return file.readAll();
}

// The last error reply of the server in a transcript ("< 452 ..."), for the user to see.
QString lastServerError(const QByteArray& transcript)
{
    const QList<QByteArray> lines = transcript.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray reply = line->trimmed();
        if (reply.size() > 5 && reply.startsWith("< ") && (reply[2] == '4' || reply[2] == '5'))
            return QString::fromLatin1(reply.mid(2, 200));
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

// How far the client has read the clip: the offset of a descriptor open on it in any process
// of the batch file's family.
qint64 bytesSent(pid_t root, const QString& clip)
{
    qint64 sent = -1;
    for (const pid_t pid : descendants(root)) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(fds + '/' + fd).symLinkTarget() != clip)
                continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
            // fdinfo's first line is "pos:\tOFFSET".
            if (info.open(QIODevice::ReadOnly))
                sent = std::max(sent, info.readLine().mid(4).trimmed().toLongLong());
        }
    }
    return sent;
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
    , m_tls(FtpTlsMode(tls))
{
}

QByteArray Uploader::runBatch(const FtpScript& script, const QString& clip)
{
    // A script that must not reach the client is judged by its refusal, as the player does.
    if (script.text.isEmpty())
        return script.refusal;
    const QString scriptPath = m_dir.filePath(QStringLiteral("post.s"));
    const QString transcriptPath = m_dir.filePath(QStringLiteral("post.r"));
    QFile::remove(transcriptPath);
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(script.text) != script.text.size() || !file.flush())
        return {};
    file.close();
    QProcess batch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTOVA_FTP_TLS"), m_tls);
    batch.setProcessEnvironment(environment);
    batch.setStandardInputFile(QProcess::nullDevice());
    batch.setStandardOutputFile(QProcess::nullDevice());
    batch.start(batchFile(), { scriptPath, transcriptPath });
    if (!batch.waitForStarted(-1)) {
        QFile::remove(scriptPath);
        return {};
    }
    Progress progress(clip);
    while (batch.state() != QProcess::NotRunning && !batch.waitForFinished(250)) {
        if (!clip.isEmpty())
            progress.show(bytesSent(static_cast<pid_t>(batch.processId()), clip));
    }
    QFile::remove(scriptPath);
    if (batch.exitStatus() != QProcess::NormalExit)
        return {};
    QByteArray transcript = readTail(transcriptPath);
    return transcript.isEmpty() ? QByteArray("\n") : transcript;
}

bool Uploader::upload(const QString& localPath, const QString& remoteName, QString& why)
{
    if (!m_dir.isValid()) {
        why = QCoreApplication::translate("ktwtool", "no private folder for the scripts: %1")
                  .arg(m_dir.errorString());
        return false;
    }
    const QByteArray transcript = runBatch(
        ClipUploadScript(m_config, m_dir.path(), localPath, remoteName), localPath);
    const FtpError outcome = transcript.isEmpty() ? FtpNotStarted : ClassifyTranscript(transcript);
    if (outcome == FtpSuccess)
        return true;
    why = explain(outcome, m_config, transcript);
    // A cut upload may have left part of the clip on the server.
    if (outcome == FtpNotAvailable)
        remove(remoteName);
    return false;
}

void Uploader::remove(const QString& remoteName)
{
    runBatch(ClipDeleteScript(m_config, m_dir.path(), remoteName), QString());
}

} // namespace kestova::ktwtool
