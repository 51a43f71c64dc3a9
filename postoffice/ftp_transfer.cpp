#include "postoffice/ftp_transfer.h"

#include "config/settings_store.h"
#include "core/run.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/private_files.h"
#include "platform/sound.h"
#include "platform/tls_trust.h"
#include "postoffice/download_progress.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStorageInfo>

#include <limits>

namespace kestova {

namespace {

struct WorkingFiles {
    QString script;
    QString transcript;
    // The Post Office's chain at a first TLS contact, whose key is then recorded.
    QString certificates;
};

WorkingFiles sendFiles(const Run& run)
{
    return { run.workFile(QStringLiteral("Zorvel.s")), run.workFile(QStringLiteral("Zorvel.r")),
        run.workFile(QStringLiteral("Zorvel.k")) };
}

WorkingFiles receiveFiles(const Run& run)
{
    return { run.workFile(QStringLiteral("Zorvel.s1")), run.workFile(QStringLiteral("Zorvel.r1")),
        run.workFile(QStringLiteral("Zorvel.k1")) };
}

void showHourglass()
{
    const QCursor* current = QGuiApplication::overrideCursor();
    if (!current || current->shape() != Qt::WaitCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// How the batch file is to use TLS with one Post Office.
struct TlsOrder {
    TlsRule mode;
    QString server;
    QString key; // the key recorded for it under auto
    // A first contact under auto: the key the server shows is recorded.
    bool recordsKey() const { return mode == TlsRule::Auto && key.isEmpty(); }
};

TlsOrder tlsOrder(Run& run, const FtpConfig& config)
{
    TlsOrder order { tlsRuleFromText(GetRegValue(run.registry(), settings::FtpTls)),
        tlsServerOfHost(config.Host), {} };
    if (order.mode == TlsRule::Auto)
        order.key = GetRegValue(run.registry(), tlsKeySetting(order.server));
    return order;
}

// What the batch file is told beside its two arguments: the TLS mode of the settings and the
// recorded key, or where the chain of a first contact goes; for a download how far the file may
// grow.
QStringList batchEnvironment(const TlsOrder& order, const WorkingFiles& files, qint64 bound)
{
    QStringList environment { QStringLiteral("KESTOVA_FTP_TLS=") + tlsRuleText(order.mode) };
    if (!order.key.isEmpty())
        environment << QStringLiteral("KESTOVA_FTP_KEY=") + order.key;
    else if (order.recordsKey())
        environment << QStringLiteral("KESTOVA_FTP_CERTS=") + files.certificates;
    if (bound > 0)
        environment << QStringLiteral("KESTOVA_FTP_MAXSIZE=%1").arg(bound);
    return environment;
}

// The key of a first TLS contact goes into the settings; every later transfer pins it.
void recordKey(Run& run, const TlsOrder& order, const WorkingFiles& files)
{
    if (!order.recordsKey())
        return;
    QFile chain(files.certificates);
    const QString key
        = chain.open(QIODevice::ReadOnly) ? publicKeyPin(chain.read(TranscriptTail)) : QString();
    chain.close();
    QFile::remove(files.certificates);
    if (!key.isEmpty())
        SaveRegValue(run.registry(), tlsKeySetting(order.server), key);
}

// Runs the batch file on a script and judges its transcript. A refused script never reaches it:
// the transcript then holds the refusal. An error on the way passes to the caller, without the
// script.
// `bound` limits a download's size; 0 for an upload. `eachWait` runs at each wait for the batch
// file, and ends it by returning false.
FtpError runScript(Run& run, const WorkingFiles& files, const FtpScript& script,
    const TlsOrder& order, qint64 bound, const EachWait& eachWait)
{
    if (!script.refusal.isEmpty()) {
        createPrivateFile(files.transcript, script.refusal);
        return ClassifyTranscript(script.refusal);
    }
    const RemoveOnInterrupt scriptWithPassword(run, files.script);
    try {
        // The chain's file is the user's own too, made before the batch file writes it.
        if (order.recordsKey())
            createPrivateFile(files.certificates);
        const BatchResult ran = RunBatch(run.process(),
            run.programDir() + QStringLiteral("/zorvelftp.bat"), { files.script, files.transcript },
            script.text, batchEnvironment(order, files, bound), eachWait);
        recordKey(run, order, files);
        return ran.ran ? ClassifyTranscript(ran.transcript) : FtpNotStarted;
    } catch (...) {
        QFile::remove(files.certificates);
        throw;
    }
}

FtpOutcome transfer(Run& run, const WorkingFiles& files, const FtpConfig& config,
    const FtpScript& script, qint64 bound = 0, const EachWait& eachWait = {})
{
    showHourglass();
    QFile::remove(files.script);
    QFile::remove(files.transcript);
    const TlsOrder order = tlsOrder(run, config);
    const FtpOutcome outcome { runScript(run, files, script, order, bound, eachWait),
        files.transcript, order.server };
    // A failed transfer's transcript stays, for the user to attach to a report.
    if (outcome.succeeded())
        QFile::remove(files.transcript);
    doEvents();
    return outcome;
}

// Another program may fill the download's disk meanwhile: once it has less than the margin free,
// the transcript says so and the download is to stop.
bool keepsMargin(QStorageInfo& disk, const QString& transcript)
{
    disk.refresh();
    if (!disk.isValid() || disk.bytesAvailable() >= FreeSpaceMargin)
        return true;
    QFile file(transcript);
    if (file.open(QIODevice::Append))
        file.write(MarginCrossedNote(disk.bytesAvailable()));
    return false;
}

} // namespace

QString FtpOutcome::message() const
{
    return verdict == FtpKeyChanged ? FtpKeyChangedMessage(server, transcript)
                                    : FtpErrorMessage(verdict, transcript);
}

void ReportTransfer(Run& run, const FtpOutcome& outcome)
{
    if (outcome.succeeded())
        run.sound().sndPlaySound(run.gDoneSound, SND_ASYNC);
    else
        run.errors().show(outcome.message(), MB_EXCLAMATION, FtpErrorTitle());
}

FtpOutcome FtpSend(Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const WorkingFiles files = sendFiles(run);
    return transfer(run, files, config, SendScript(config, run.workDir(), localPath, remoteName));
}

FtpOutcome FtpReceive(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const WorkingFiles files = receiveFiles(run);
    // The disk keeps a margin free: with less room than that nothing is fetched, and the clip
    // may grow only as far as leaves it.
    QStorageInfo disk(QFileInfo(localPath).absolutePath());
    const qint64 freeBytes
        = disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max();
    const qint64 bound = DownloadBound(
        MaxClipBytes(GetRegValue(run.registry(), settings::MaxClipSize)), freeBytes);
    FtpScript script = ReceiveScript(config, run.workDir(), localPath, remoteName);
    if (bound <= 0 && script.refusal.isEmpty())
        script = { {}, NoRoomRefusal(freeBytes) };
    DownloadProgress progress(run.windows(), run.progressListener, files.transcript, localPath);
    return transfer(run, files, config, script, bound, [&](RunningProcess&) {
        progress.update();
        return keepsMargin(disk, files.transcript);
    });
}

} // namespace kestova
