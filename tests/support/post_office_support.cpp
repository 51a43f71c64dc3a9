#include "tests/support/post_office_support.h"

#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/errors.h"
#include "platform/process_runner.h"
#include "platform/qpro32.h"
#include "platform/registry_store.h"

#include <QDir>
#include <QFile>

namespace kestova::test {

void MemoryRegistry::setRootKey(std::int32_t rootKey)
{
    log << QStringLiteral("root %1").arg(static_cast<std::uint32_t>(rootKey), 0, 16);
}

void MemoryRegistry::setKeyPath(const QString& keyPath)
{
    log << QStringLiteral("path ") + keyPath;
}

void MemoryRegistry::setValueName(const QString& valueName)
{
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

std::int16_t MemoryRegistry::read(QString& value)
{
    log << QStringLiteral("read");
    value = values.value(m_name);
    return 0;
}

std::int16_t MemoryRegistry::write()
{
    log << QStringLiteral("write");
    if (failWrites)
        throw PlatformError(5, QStringLiteral("The keyring is locked."));
    values[m_name] = m_value;
    return 0;
}

namespace {

class ScriptedProcess final : public RunningProcess {
public:
    ScriptedProcess(bool started, int waitsBeforeEnd)
        : m_started(started)
        , m_waits(waitsBeforeEnd)
    {
    }
    int wait(int) override
    {
        if (!m_started)
            return WAIT_FAILED;
        return m_waits-- > 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0;
    }

private:
    bool m_started;
    int m_waits;
};

// The local name on the script's recv line: behind the first '" "', up to the closing quotation
// mark (the remote name before it holds none).
QString recvTarget(const QByteArray& script)
{
    for (QByteArray line : script.split('\n')) {
        line.chop(1);
        const qsizetype split = line.indexOf("\" \"");
        if (line.startsWith("recv \"") && split >= 0 && line.endsWith('"'))
            return QFile::decodeName(line.mid(split + 3).chopped(1));
    }
    return {};
}

} // namespace

std::unique_ptr<RunningProcess> ScriptedProcessRunner::start(const QString& program,
    const QStringList& args, int, const QStringList& environment)
{
    const QString script = args.value(0);
    starts.append({ program, args, readAll(script), QFile::permissions(script), environment });
    if (notStarted)
        return std::make_unique<ScriptedProcess>(false, 0);
    Batch batch = writesTranscript(successTranscript());
    if (!batches.empty()) {
        batch = std::move(batches.front());
        batches.pop_front();
    }
    batch(script, args.value(1));
    return std::make_unique<ScriptedProcess>(true, waitsBeforeEnd);
}

QByteArray successTranscript()
{
    return transcriptWith("Transfer complete.");
}

QByteArray transcriptWith(const QByteArray& verdict)
{
    return "* Connected to 127.0.0.1 (127.0.0.1) port 21 (#0)\n< 220 ready.\n> USER postman\n"
           "< 230 Login successful.\n< 226 Transfer complete.\n\n"
        + verdict + '\n';
}

ScriptedProcessRunner::Batch writesTranscript(const QByteArray& transcript)
{
    return [transcript](const QString&, const QString& transcriptPath) {
        writeAll(transcriptPath, transcript);
    };
}

ScriptedProcessRunner::Batch receives(const QByteArray& content)
{
    return [content](const QString& script, const QString& transcriptPath) {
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
    run->gErrorSound = file(QStringLiteral("ding.wav"));
    run->gDoneSound = file(QStringLiteral("Exit.wav"));
}

void PostOfficeRun::useRealBatchFile()
{
    QFile::copy(QStringLiteral(KESTOVA_PROGRAM_DIR "/zorvelftp.bat"),
        file(QStringLiteral("zorvelftp.bat")));
    run->services().process = std::make_unique<QtProcessRunner>();
    process = nullptr;
}

void PostOfficeRun::useSettingsFile()
{
    run->services().registry = std::make_unique<SettingsRegistry>(
        settings::KeyPath, settings::secretNames(), settingsFile());
    registry = nullptr;
}

MailRecordTable recordsOf(const QList<std::pair<QByteArray, QByteArray>>& records)
{
    MailRecordTable table;
    table.resize(static_cast<int>(records.size()));
    for (int i = 0; i < records.size(); ++i)
        table[i + 1] = { records[i].first, records[i].second };
    return table;
}

void PostOfficeRun::openMessage(const QList<std::pair<QByteArray, QByteArray>>& records)
{
    run->gMailRecords = recordsOf(records);
    run->mailIndex = indexOf(run->gMailRecords);
    run->gMailPath = file(QStringLiteral("hello.ktw"));
    writeAll(run->gMailPath,
        Encrypt2(FormatMailText(run->gMailRecords), QByteArray(build::MailFileKey)));
    run->gIsMail = true;
    run->gMediaOpened = true;
}

TestPostOffice::TestPostOffice()
    : TestPostOffice(Options {})
{
}

TestPostOffice::TestPostOffice(const Options& chosen)
    : options(chosen)
{
    const QString server = options.fault.isEmpty() ? QStringLiteral("post_office.py")
                                                   : QStringLiteral("faulty_post_office.py");
    QStringList args { QStringLiteral(KESTOVA_SOURCE_DIR "/tests/support/") + server,
        QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), options.user,
        QStringLiteral("--password"), options.password, QStringLiteral("--mailhost"),
        options.mailHost };
    for (const QString& clip : options.clips)
        args << QStringLiteral("--clip") << clip;
    if (options.stall)
        args << QStringLiteral("--stall");
    if (!options.fault.isEmpty())
        args << QStringLiteral("--fault") << options.fault;
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("/usr/bin/python3"), args);
    while (m_server.waitForReadyRead(10000) && !m_server.canReadLine()) { }
    m_port = m_server.readLine().split(' ').value(0).toInt();
}

TestPostOffice::~TestPostOffice()
{
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(3000)) {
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
    return options.mailHost.isEmpty() ? home() : home() + QLatin1Char('/') + options.mailHost;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace kestova::test
