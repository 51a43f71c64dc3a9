#pragma once

// Stand-ins and fixtures for the tests of the Post Office: the settings object in memory, a
// scripted batch run, a run with its own program folder, and the test Post Office server.

#include "core/run.h"
#include "platform/process.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "postoffice/ftp_script.h"
#include "tests/support/scripted.h"

#include <QFileDevice>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace kestova::test {

// The settings object in memory; `log` records every member used, in order.
class MemoryRegistry final : public RegistryObject {
public:
    void setRootKey(std::int32_t rootKey) override;
    void setKeyPath(const QString& keyPath) override;
    void setValueName(const QString& valueName) override;
    void setValueType(std::int32_t type) override;
    void setValue(const QString& value) override;
    std::int16_t read(QString& value) override;
    std::int16_t write() override;

    QMap<QString, QString> values;
    QStringList log;
    bool failWrites = false;
    // A value whose writing fails, as a keyring that refuses it.
    QString refusedName;

private:
    QString m_name;
    QString m_value;
};

// Stands in for the batch file. Each start runs the next scripted batch (by default one whose
// transcript reports success); `notStarted` makes the starts fail, and the process is reported
// as running for `waitsBeforeEnd` waits before it ends.
class ScriptedProcessRunner final : public ProcessRunner {
public:
    using Batch = std::function<void(const QString& script, const QString& transcript)>;
    struct Start {
        QString program;
        QStringList args;
        QByteArray script;
        QFileDevice::Permissions scriptPermissions;
        QStringList environment;
    };

    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment) override;

    std::deque<Batch> batches;
    bool notStarted = false;
    int waitsBeforeEnd = 0;
    QList<Start> starts;
};

// The real process runner, starting each program through `launcher` and `prefix`: the program
// and its arguments follow the prefix.
class PrefixedRunner final : public ProcessRunner {
public:
    PrefixedRunner(QString launcher, QStringList prefix)
        : m_launcher(std::move(launcher))
        , m_prefix(std::move(prefix))
    {
    }
    std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args,
        int showWindow, const QStringList& environment) override
    {
        return m_real.start(m_launcher, m_prefix + QStringList { program } + args, showWindow,
            environment);
    }

private:
    QString m_launcher;
    QStringList m_prefix;
    QtProcessRunner m_real;
};

// The working files (Zorvel.*) in `dir`, by name.
QStringList workingFiles(const QString& dir);

// Selects `option` on the run's transport dialog and presses OK; gives whether the dialog was
// unloaded.
bool pressOK(Run& run, int option);

// Transcripts as the batch file leaves them: the client's account, then the verdict line.
QByteArray successTranscript();
QByteArray transcriptWith(const QByteArray& verdict);
// A batch run that writes `transcript`.
ScriptedProcessRunner::Batch writesTranscript(const QByteArray& transcript);
// A batch run that carries out the script's recv line with `content` as the remote file.
ScriptedProcessRunner::Batch receives(const QByteArray& content);

// A run with scripted dialogs, sound, clock and control and a memory settings object, whose
// program folder `folderName` lies in a temporary folder of its own.
class PostOfficeRun {
public:
    explicit PostOfficeRun(const QString& folderName = QStringLiteral("program"));
    Run& operator*() { return *run; }
    Run* operator->() { return run.get(); }
    QString dir() const { return programDir; }
    QString file(const QString& name) const { return programDir + QLatin1Char('/') + name; }

    // Runs the real batch file (copied from the build's program folder) with real processes.
    void useRealBatchFile();
    // Uses the real settings object on an INI file inside the temporary folder.
    void useSettingsFile();
    QString settingsFile() const { return root.filePath(QStringLiteral("settings.ini")); }

    // The run as start-up leaves it for a message with these records: the message file written,
    // the records read and indexed, the media accepted.
    void openMessage(const QList<std::pair<QByteArray, QByteArray>>& records);

    QTemporaryDir root;
    QString programDir;
    ScriptedDialogs* dialogs;
    RecordingSound* sound;
    FixedClock* clock;
    MemoryRegistry* registry;
    ScriptedProcessRunner* process;
    std::unique_ptr<Run> run;
};

// The records of a message, from NAME, VALUE pairs.
MailRecordTable recordsOf(const QList<std::pair<QByteArray, QByteArray>>& records);

// The test Post Office (tests/support/post_office.py) on 127.0.0.1, serving a temporary home;
// with a fault, the misbehaving one (tests/support/faulty_post_office.py); with a server named,
// that production server from Debian (tests/support/ftp_servers.py), which logs in only its own
// user (`ServerUser`).
class TestPostOffice {
public:
    struct Options {
        QString user = QStringLiteral("postman");
        QString password = QStringLiteral("s3cr3t");
        QString mailHost = QStringLiteral("mailhost");
        QStringList clips; // FILE or FILE=REMOTE
        bool stall = false;
        // A fault of tests/support/faulty_post_office.py ("drop-upload", "slow=RATE", ...).
        QString fault;
        // Where the server logs every command it receives (tests/support/logging_post_office.py).
        QString commandLog;
        // "vsftpd", "proftpd", "pure-ftpd" or "nginx" (which serves the home over HTTP).
        QString server;
        bool noPassive = false;
        // The certificate and key files of a server that offers TLS.
        QString tlsCertificate;
        QString tlsKey;
        // vsftpd takes logins and data only over TLS (force_local_logins_ssl).
        bool forceTls = false;
        // vsftpd lets anonymous logins read the home, and refuses them TLS (allow_anon_ssl=NO).
        bool anonymous = false;
    };
    // The login of the production servers, made by tools/ci/test-servers.sh.
    static Options ServerUser(const QString& server);

    explicit TestPostOffice(const Options& options);
    TestPostOffice();
    ~TestPostOffice();

    bool isRunning() const { return m_port != 0; }
    // Why a production server could not run here (not root, not set up), when it is not running.
    QString whyNotRunning() const { return m_whyNot; }
    // Stops the server, as a Post Office that went away.
    void stop();
    int port() const { return m_port; }
    // "127.0.0.1 PORT", as a Host value names it.
    QString host() const;
    QString home() const { return m_home.path(); }
    // The mail-host folder and its kt1 folder on the server's disk.
    QString mailHostDir() const;
    QString kt1Dir() const { return mailHostDir() + QStringLiteral("/kt1"); }
    Options options;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QProcess m_server;
    int m_port = 0;
    QString m_whyNot;
};

// A run opened on a message about clip.asf, which lies on the Post Office `office` is made with,
// and the Transport Complete dialog's OK pressed on it.
struct DialogTransaction {
    enum Option { Delete = 0, Save = 1, Download = 2 };
    // `clip` is the clip's content, `clipName` its name on the Post Office; `office` names the
    // server and its fault.
    DialogTransaction(const QByteArray& clip, TestPostOffice::Options office,
        const QString& clipName = QStringLiteral("clip.asf"));

    QString downloads() const { return t.root.filePath(QStringLiteral("downloads")); }
    QString target() const { return downloads() + QStringLiteral("/kept clip.asf"); }
    // Presses OK with `option` chosen and gives the seconds until the dialog was done.
    double pressOK(int option);
    // Hidden files too: a part of a download left beside the target would show here.
    QStringList downloadFolder() const;
    QStringList controlFiles() const;
    // Expands the expected messages: "r #N" and "r1 #N" stand for the numbered message naming
    // that transcript, anything else for itself.
    QStringList messages(const QStringList& expected) const;
    QStringList shown() const;

    PostOfficeRun t;
    TestPostOffice office;

private:
    TestPostOffice::Options withClip(
        const QByteArray& clip, TestPostOffice::Options options, const QString& clipName);
};

// A certificate and key for 127.0.0.1 that no trust store knows, NAME.pem and NAME.key in `dir`.
bool makeTestCertificate(const QString& dir, const QString& name);

// Reads a whole file; empty when it does not exist.
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// A transfer reported as the Transport Complete dialog reports it; true when it succeeded.
bool SendReported(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);
bool ReceiveReported(
    Run& run, const FtpConfig& config, const QString& localPath, const QString& remoteName);

} // namespace kestova::test
