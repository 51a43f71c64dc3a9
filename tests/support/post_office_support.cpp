#include "tests/support/post_office_support.h"

#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/errors.h"
#include "platform/process_runner.h"
#include "platform/qpro32.h"
#include "platform/registry_store.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "startup/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestova::test {

void MemoryRegistry::setRootKey(std::int32_t rootKey)
{
    // The cast logs a negative key as its unsigned number: -2147483646 becomes "root 80000002".
    log << QStringLiteral("root %1").arg(static_cast<std::uint32_t>(rootKey), 0, 16);
}

void MemoryRegistry::setKeyPath(const QString& keyPath)
{
    log << QStringLiteral("path ") + keyPath;
}

void MemoryRegistry::setValueName(const QString& valueName)
{
    // The name is only remembered here; read and write act on whichever name was set last.
    m_name = valueName;
    log << QStringLiteral("name ") + valueName;
}

void MemoryRegistry::setValueType(std::int32_t type)
{
    log << QStringLiteral("type %1").arg(type);
}

void MemoryRegistry::setValue(const QString& value)
{
    m_value = value;
    log << QStringLiteral("value ") + value;
}

// A name that was never written gives a null string and still returns 0, so the result does not
// tell a missing value from an empty one.
std::int16_t MemoryRegistry::read(QString& value)
{
    log << QStringLiteral("read");
    value = values.value(m_name);
    return 0;
}

// Stores the pending value under the pending name alone: root, path and type are logged but do not
// keep two values apart. A refused write is logged as well, then throws and leaves the old value
// in place.
std::int16_t MemoryRegistry::write()
{
    log << QStringLiteral("write");
    if (failWrites || (!refusedName.isEmpty() && m_name == refusedName))
        throw PlatformError(5, QStringLiteral("The keyring is locked."));
    values[m_name] = m_value;
    return 0;
}

namespace {

// A process that is no more than a countdown. With 2 waits before the end, wait gives WAIT_TIMEOUT
// twice and WAIT_OBJECT_0 from then on; end() cuts the countdown short. One that did not start
// answers WAIT_FAILED each time.
class ScriptedProcess final : public RunningProcess {
public:
    ScriptedProcess(bool started, int waitsBeforeEnd)
        : m_started(started)
        , m_waits(waitsBeforeEnd)
    {
    }
    WaitResult wait(int) override
    {
        if (!m_started)
            return WAIT_FAILED;
        return m_waits-- > 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0;
    }
    void end() override { m_waits = 0; }

private:
    bool m_started;
    int m_waits;
};

// The local name on the script's recv line: behind the first '" "', up to the closing quotation
// mark (the remote name before it holds none).
QString recvTarget(const QByteArray& script)
{
    for (QByteArray line : script.split('\n')) {
        // Drops the one byte before the newline, the CR of a CR LF line end. A recv line therefore
        // matches only when exactly one byte follows its closing quotation mark.
        line.chop(1);
        const qsizetype split = line.indexOf("\" \"");
        // For recv "a" "b" the separator is found at 7, so the name starts at 10 and loses its
        // closing mark: b.
        if (line.startsWith("recv \"") && split >= 0 && line.endsWith('"'))
            return QFile::decodeName(line.mid(split + 3).chopped(1));
    }
    return {};
}

} // namespace

std::unique_ptr<RunningProcess> ScriptedProcessRunner::start(
    const QString& program, const QStringList& args, int, const QStringList& environment)
{
    const QString script = args.value(0);
    // The script's text and permissions are copied now, so a test can still check them if the
    // caller deletes the file after the run.
    starts.append({ program, args, readAll(script), QFile::permissions(script), environment });
    // A failed start is recorded too, but uses up no batch and leaves no transcript.
    if (notStarted)
        return std::make_unique<ScriptedProcess>(false, 0);
    Batch batch = writesTranscript(successTranscript());
    if (!batches.empty()) {
        batch = std::move(batches.front());
        batches.pop_front();
    }
    // The batch runs to its end inside start, so its files are there before the first wait, even
    // when the process is then reported as running for a while.
    batch(script, args.value(1));
    return std::make_unique<ScriptedProcess>(true, waitsBeforeEnd);
}

QByteArray successTranscript()
{
    return transcriptWith("Transfer complete.");
}

// The account holds a "226 Transfer complete." line whatever the verdict is. A reader that
// searched the whole text instead of the last line would take a failed run for a success.
QByteArray transcriptWith(const QByteArray& verdict)
{
    return "* Connected to 127.0.0.1 (127.0.0.1) port 21 (#0)\n< 220 ready.\n> USER postman\n"
           "< 230 Login successful.\n< 226 Transfer complete.\n\n"
        + verdict + '\n';
}

ScriptedProcessRunner::Batch writesTranscript(const QByteArray& transcript)
{
    // The transcript is captured by value because the batch runs later, when the caller's argument
    // may be gone.
    return [transcript](const QString&, const QString& transcriptPath) {
        writeAll(transcriptPath, transcript);
    };
}

ScriptedProcessRunner::Batch receives(const QByteArray& content)
{
    return [content](const QString& script, const QString& transcriptPath) {
        // The target comes from the script the code under test wrote, so the content lands
        // wherever that script asked for it.
        writeAll(recvTarget(readAll(script)), content);
        writeAll(transcriptPath, successTranscript());
    };
}

PostOfficeRun::PostOfficeRun(const QString& folderName)
    : programDir(root.filePath(folderName))
{
    QDir().mkpath(programDir);
    Services services;
    auto dialogsOwned = std::make_unique<ScriptedDialogs>();
    auto soundOwned = std::make_unique<RecordingSound>();
    auto clockOwned = std::make_unique<FixedClock>();
    auto registryOwned = std::make_unique<MemoryRegistry>();
    auto processOwned = std::make_unique<ScriptedProcessRunner>();
    dialogs = dialogsOwned.get();
    sound = soundOwned.get();
    clock = clockOwned.get();
    registry = registryOwned.get();
    process = processOwned.get();
    services.dialogs = std::move(dialogsOwned);
    services.sound = std::move(soundOwned);
    services.clock = std::move(clockOwned);
    services.registry = std::move(registryOwned);
    services.process = std::move(processOwned);
    services.player = std::make_unique<ScriptedControl>();
    services.programExit = std::make_unique<ThrowingExit>();
    run = std::make_unique<Run>(std::move(services), programDir);
    // The way out that start-up installs: Quit and a close request end the run through it.
    ConnectShutDown(*run);
    run->gErrorSound = file(QStringLiteral("ding.wav"));
    run->gDoneSound = file(QStringLiteral("Exit.wav"));
}

void PostOfficeRun::useRealBatchFile()
{
    QFile::copy(QStringLiteral(KESTOVA_PROGRAM_DIR "/zorvelftp.bat"),
        file(QStringLiteral("zorvelftp.bat")));
    // The assignment destroys the scripted runner, so the pointer to it is cleared. A test that
    // calls this can no longer use `process`.
    run->services().process = std::make_unique<QtProcessRunner>();
    process = nullptr;
}

void PostOfficeRun::useSettingsFile()
{
    // As with the batch file, the memory object is gone after this and `registry` is null.
    run->services().registry = std::make_unique<SettingsRegistry>(
        settings::KeyPath, settings::secretNames(), settingsFile());
    registry = nullptr;
}

MailRecordTable recordsOf(const QList<std::pair<QByteArray, QByteArray>>& records)
{
    MailRecordTable table;
    table.resize(static_cast<int>(records.size()));
    // Records count from 1: the first pair goes to table[1], the last to table[size].
    for (int i = 0; i < records.size(); ++i)
        table[i + 1] = { records[i].first, records[i].second };
    return table;
}

void PostOfficeRun::openMessage(const QList<std::pair<QByteArray, QByteArray>>& records)
{
    // The index and the encrypted file are both made from this table, so it has to be filled
    // first.
    run->message.gMailRecords = recordsOf(records);
    run->message.mailIndex = indexOf(run->message.gMailRecords);
    run->message.gMailPath = file(QStringLiteral("hello.ktw"));
    writeAll(run->message.gMailPath,
        Encrypt2(FormatMailText(run->message.gMailRecords), QByteArray(build::MailFileKey)));
    run->message.gIsMail = true;
    run->media.gMediaOpened = true;
}

namespace {

// Each production server's config lies in the build tree, in a folder of its own.
QString serverConfigTemplate()
{
    const QString parent = QStringLiteral(KESTOVA_BINARY_DIR "/test-servers");
    // QTemporaryDir replaces the XXXXXX with letters of its own but does not make missing parent
    // folders.
    QDir().mkpath(parent);
    return parent + QStringLiteral("/server-XXXXXX");
}

} // namespace

// Sets only the server and its login; the other options keep their defaults, so a caller can add
// TLS or anonymous access to the result.
TestPostOffice::Options TestPostOffice::ServerUser(const QString& server)
{
    Options options;
    options.server = server;
    options.user = QStringLiteral("kestova-postman");
    options.password = QStringLiteral("kestova-letterbox-7");
    return options;
}

TestPostOffice::TestPostOffice()
    : TestPostOffice(Options {})
{
}

// Starts the server and waits until it has told its port. A failure does not throw: the port stays
// 0, and the test has to ask isRunning().
TestPostOffice::TestPostOffice(const Options& chosen)
    : options(chosen)
    , m_config(serverConfigTemplate())
{
    const QString support = QStringLiteral(KESTOVA_SOURCE_DIR "/tests/support/");
    QStringList args { QStringLiteral("--home"), m_home.path(), QStringLiteral("--mailhost"),
        options.mailHost };
    for (const QString& clip : options.clips)
        args << QStringLiteral("--clip") << clip;
    if (!options.server.isEmpty()) {
        // The script goes in front of arguments already collected, since python3 takes its first
        // argument as the program to run.
        args.prepend(support + QStringLiteral("ftp_servers.py"));
        args << QStringLiteral("--server") << options.server << QStringLiteral("--config-dir")
             << m_config.path();
        if (options.noPassive)
            args << QStringLiteral("--no-passive");
        if (!options.tlsCertificate.isEmpty())
            args << QStringLiteral("--tls") << options.tlsCertificate + u',' + options.tlsKey;
        if (options.forceTls)
            args << QStringLiteral("--force-tls");
        if (options.anonymous)
            args << QStringLiteral("--anonymous");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTOVA_SERVER_CACHE"),
            QStringLiteral(KESTOVA_SOURCE_DIR "/.cache/test-servers"));
        m_server.setProcessEnvironment(environment);
    } else {
        // A fault outranks a command log: with both set, the faulty server runs and no log is
        // asked for.
        args.prepend(support
            + (!options.fault.isEmpty()            ? QStringLiteral("faulty_post_office.py")
                  : !options.commandLog.isEmpty() ? QStringLiteral("logging_post_office.py")
                                                  : QStringLiteral("post_office.py")));
        // Only the test servers are told a login; a production server knows its own user, so
        // ServerUser has to supply the matching one.
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password")
             << options.password;
    }
    if (options.stall)
        args << QStringLiteral("--stall");
    if (!options.fault.isEmpty())
        args << QStringLiteral("--fault") << options.fault;
    else if (!options.commandLog.isEmpty())
        args << QStringLiteral("--command-log") << options.commandLog;

    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("/usr/bin/python3"), args);
    // Output may arrive in pieces, so this waits until a whole line is there. Each wait lasts up
    // to 20 s, and a server that ends or stays silent breaks the loop.
    while (m_server.waitForReadyRead(20000) && !m_server.canReadLine()) { }
    const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
    // The line is the port, or 0 and a reason: "0 not set up" gives port 0 and the reason "not set
    // up". An empty line also gives 0, with no reason.
    m_port = line.section(u' ', 0, 0).toInt();
    if (m_port == 0)
        m_whyNot = line.section(u' ', 1);
}

TestPostOffice::~TestPostOffice()
{
    stop();
}

// Closes the server's standard input and gives it 10 s to end before killing it. The destructor
// calls this again after a test did; with no process left the waits return at once. The port is
// kept, so host() still names the place the server has left.
void TestPostOffice::stop()
{
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(3000);
    }
}

QString TestPostOffice::host() const
{
    return QStringLiteral("127.0.0.1 %1").arg(m_port);
}

QString TestPostOffice::mailHostDir() const
{
    // Without a mail host the home itself serves as the folder.
    return options.mailHost.isEmpty() ? home() : home() + QLatin1Char('/') + options.mailHost;
}

// The key is left without a passphrase, so a server can load it unattended. The address is also
// given as a subjectAltName, which is where TLS clients look for an IP address. False when openssl
// cannot be started, fails or takes over 30 s.
bool makeTestCertificate(const QString& dir, const QString& name)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
            name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1") });
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be opened is passed over in silence; an existing one is replaced.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace kestova::test

namespace kestova::test {

// `t` is declared before `office`, so its temporary folder exists when withClip writes the clip
// there, and the server has its port by the time the body runs.
DialogTransaction::DialogTransaction(
    const QByteArray& clip, TestPostOffice::Options chosen, const QString& clipName)
    : office(withClip(clip, std::move(chosen), clipName))
{
    t.useRealBatchFile();
    QDir().mkpath(downloads());
    const QString location
        = QStringLiteral("ftp://127.0.0.1:%1/mailhost/").arg(office.port()) + clipName;
    t.openMessage({ { "WHO", "alice/42" }, { "SEQ", "7" }, { "ASR", location.toUtf8() },
        { "CANDOWNLOAD", "True" }, { "HOSTNAME", office.host().toUtf8() },
        { "LOGINNAME", office.options.user.toUtf8() },
        { "PASSWORD", office.options.password.toUtf8() }, { "MAILHOST", "mailhost" } });
}

TestPostOffice::Options DialogTransaction::withClip(
    const QByteArray& clip, TestPostOffice::Options options, const QString& clipName)
{
    const QString source = t.root.filePath(QStringLiteral("source.asf"));
    writeAll(source, clip);
    // Replaces clips the caller may have listed; the part behind the equals sign is the name on
    // the server.
    options.clips = { source + u'=' + clipName };
    return options;
}

QStringList workingFiles(const QString& dir)
{
    return QDir(dir).entryList({ QStringLiteral("Zorvel.*") }, QDir::Files | QDir::CaseSensitive);
}

bool pressOK(Run& run, int option)
{
    // QPointer turns null when the dialog is destroyed, which is how the unloading is seen.
    QPointer<FrmASFdelete> dialog = &frmASFdelete(run);
    dialog->optSelect(option)->click();
    dialog->cmdOK()->click();
    // An object given to deleteLater waits for an event loop, and none runs here, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

double DialogTransaction::pressOK(int option)
{
    // The answer is queued for every option. One that asks for no file leaves it in the queue,
    // where a later press finds the same target.
    t.dialogs->saveAnswers.push_back(target());
    QElapsedTimer clock;
    clock.start();
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    test::pressOK(*t, option);
    return clock.elapsed() / 1000.0;
}

QStringList DialogTransaction::downloadFolder() const
{
    return QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
}

QStringList DialogTransaction::controlFiles() const
{
    return QDir(office.kt1Dir()).entryList(QDir::Files);
}

QStringList DialogTransaction::messages(const QStringList& expected) const
{
    QStringList texts;
    for (const QString& entry : expected) {
        // "r1 #12" splits into "r1" and "12" and becomes message 12 naming Zorvel.r1 in the
        // program folder. Text without " #" stays as it is.
        const QStringList parts = entry.split(QStringLiteral(" #"));
        texts << (parts.size() == 2 ? FtpErrorMessage(static_cast<FtpError>(parts[1].toInt()),
                      t.file(QStringLiteral("Zorvel.") + parts[0]))
                                    : entry);
    }
    return texts;
}

QStringList DialogTransaction::shown() const
{
    QStringList texts;
    for (const ShownMessage& message : t.dialogs->messages)
        texts << message.text;
    return texts;
}

// The outcome is reported whether or not the transfer succeeded, so a test can check the messages
// of both cases.
bool SendReported(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const FtpOutcome outcome = FtpSend(run, config, localPath, remoteName);
    ReportTransfer(run, outcome);
    return outcome.succeeded();
}

bool ReceiveReported(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName)
{
    const FtpOutcome outcome = FtpReceive(run, config, localPath, remoteName);
    ReportTransfer(run, outcome);
    return outcome.succeeded();
}

} // namespace kestova::test
