// Where the two passwords go: after the Transport Complete dialog's Delete, Save and Download,
// and after each numbered failure, the FTP password and the access password are in no
// transcript, no output of the batch file or of the program, no message shown and no file left
// behind; the settings file is owner-only, and holds neither where a Secret Service keeps them.
//
// Runs twice: as it is, with no session bus (the secrets live in the settings file), and through
// with_keyring.sh with KESTOVA_KEYRING_TEST set (they live in a real keyring).

#include "config/settings_store.h"
#include "platform/process_runner.h"
#include "platform/registry_store.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/clips.h"
#include "tests/support/post_office_support.h"

#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace kestova;
using namespace kestova::test;

namespace {

enum Option { Delete = 0, Save = 1, Download = 2 };

const QString FtpSecret = QStringLiteral("Ft9-p4ss w0rd");
const QString AccessSecret = QStringLiteral("AcC3ss-7731");

// The forms a secret could take on the way: as typed, and percent-encoded as the batch file puts
// it into the location it hands to curl.
QList<QByteArray> forms(const QString& secret)
{
    const QByteArray plain = secret.toUtf8();
    return { plain, plain.toPercentEncoding() };
}

// Runs the real batch file with its standard output and error kept in two files, where the
// program itself drops them.
std::unique_ptr<ProcessRunner> capturingRunner(const QString& out, const QString& err)
{
    return std::make_unique<PrefixedRunner>(QStringLiteral("/bin/sh"),
        QStringList { QStringLiteral("-c"),
            QStringLiteral("out=$1 err=$2; shift 2; exec \"$@\" >>\"$out\" 2>>\"$err\""),
            QStringLiteral("sh"), out, err });
}

// While it lives, this process's own standard output and error go to a file.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& path)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const int file
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (const int fd : { 1, 2 }) {
            m_saved[fd - 1] = ::dup(fd);
            ::dup2(file, fd);
        }
        ::close(file);
    }
    ~CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        for (const int fd : { 1, 2 }) {
            ::dup2(m_saved[fd - 1], fd);
            ::close(m_saved[fd - 1]);
        }
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    int m_saved[2] = { -1, -1 };
};

// Every file under `root`, hidden ones included.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

bool keyringSession()
{
    return !qEnvironmentVariableIsEmpty("KESTOVA_KEYRING_TEST");
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void afterAnAction_data();
    void afterAnAction();

private:
    QString base() const { return m_base->path(); }

    std::unique_ptr<QTemporaryDir> m_base;
    int m_cases = 0;
    int m_places = 0;
    int m_found = 0;
};

void TestSecrets::initTestCase()
{
    if (!keyringSession()) {
        // No session bus at all, whatever the desktop around the test has: the secrets then
        // live in the settings file.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestova-test-bus");
    } else if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QFAIL("KESTOVA_KEYRING_TEST is set but there is no session bus: run through "
              "with_keyring.sh");
    }
    // Every temporary file of the test and of the processes it starts lies in one base folder.
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    qputenv("TMPDIR", base().toUtf8());
    qputenv("KESTOVA_FTP_STALL", "2");
    qputenv("KESTOVA_FTP_LIMIT", "20");
}

void TestSecrets::cleanupTestCase()
{
    qInfo("secrets found: %d (%d places searched after %d actions; secrets kept %s)", m_found,
        m_places, m_cases, keyringSession() ? "in the keyring" : "in the owner-only settings file");
}

void TestSecrets::afterAnAction_data()
{
    QTest::addColumn<int>("option");
    // A fault of faulty_post_office.py, or none.
    QTest::addColumn<QString>("fault");
    // What else goes wrong: "password", "missing clip", "refused", "no batch file",
    // "unknown service", "refused line", or nothing.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("error");

    QTest::newRow("Delete") << int(Delete) << ""
                            << "" << 0;
    QTest::newRow("Save") << int(Save) << ""
                          << "" << 0;
    QTest::newRow("Download") << int(Download) << ""
                              << "" << 0;
    QTest::newRow("Delete, batch file missing") << int(Delete) << ""
                                                << "no batch file" << 10;
    QTest::newRow("Save, unknown service") << int(Save) << ""
                                           << "unknown service" << 20;
    QTest::newRow("Delete, wrong password") << int(Delete) << ""
                                            << "password" << 30;
    QTest::newRow("Download, wrong password") << int(Download) << ""
                                              << "password" << 30;
    QTest::newRow("Download, clip missing") << int(Download) << ""
                                            << "missing clip" << 40;
    QTest::newRow("Delete, refused line") << int(Delete) << ""
                                          << "refused line" << 50;
    QTest::newRow("Delete, connection refused") << int(Delete) << ""
                                                << "refused" << 100;
    QTest::newRow("Save, server silent") << int(Save) << "silent"
                                         << "" << 100;
    QTest::newRow("Download, connection dropped") << int(Download) << "drop-download"
                                                  << "" << 100;
    QTest::newRow("Save, disk full") << int(Save) << "full-upload=552"
                                     << "" << 100;
}

void TestSecrets::afterAnAction()
{
    QFETCH(int, option);
    QFETCH(QString, fault);
    QFETCH(QString, situation);
    QFETCH(int, error);

    PostOfficeRun t;
    t.useRealBatchFile();
    t.useSettingsFile();
    const QString output = t.root.filePath(QStringLiteral("output"));
    QVERIFY(QDir().mkpath(output));
    if (situation == QLatin1String("no batch file")) {
        QVERIFY(QFile::remove(t.file(QStringLiteral("zorvelftp.bat"))));
    } else {
        t->services().process = capturingRunner(
            output + QStringLiteral("/batch.out"), output + QStringLiteral("/batch.err"));
    }

    const QString clip = t.root.filePath(QStringLiteral("clip.asf"));
    // Big enough for a dropped connection to cut it short.
    writeAll(clip, QByteArray("the clip\r\n").repeated(10000));
    TestPostOffice::Options options;
    options.password
        = situation == QLatin1String("password") ? QStringLiteral("another") : FtpSecret;
    if (situation != QLatin1String("missing clip"))
        options.clips = { clip };
    // The refused line is the mail host's (a control character never reaches the client); kt1
    // then lies in the login's own folder, so that nothing else fails.
    if (situation == QLatin1String("refused line"))
        options.mailHost.clear();
    options.fault = fault;
    TestPostOffice office(options);
    QVERIFY(office.isRunning());

    // The settings as the panel of an earlier run stored them; a message may carry its own.
    FtpConfig config { office.host(), options.user, FtpSecret, AccessSecret, options.mailHost };
    if (situation == QLatin1String("refused"))
        config.Host = QStringLiteral("127.0.0.1 %1").arg(closedPort());
    if (situation == QLatin1String("unknown service"))
        config.Host = QStringLiteral("127.0.0.1 no-such-service");
    SaveFtpConfig(t->registry(), config);
    QList<std::pair<QByteArray, QByteArray>> records { { "WHO", "alice/42" }, { "SEQ", "7" },
        { "ASR", "ftp://127.0.0.1/mailhost/clip.asf" }, { "CANDOWNLOAD", "True" } };
    if (situation == QLatin1String("refused line")) {
        records << std::pair<QByteArray, QByteArray>("HOSTNAME", office.host().toUtf8())
                << std::pair<QByteArray, QByteArray>("LOGINNAME", "postman")
                << std::pair<QByteArray, QByteArray>("PASSWORD", FtpSecret.toUtf8())
                << std::pair<QByteArray, QByteArray>("MAILHOST", "mail\x01host");
    }
    t.openMessage(records);
    const QString downloads = t.root.filePath(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(downloads));
    t.dialogs->saveAnswers.push_back(downloads + QStringLiteral("/clip.asf"));

    {
        const CapturedOutput captured(output + QStringLiteral("/program.out"));
        QPointer<FrmASFdelete> dialog = &frmASFdelete(*t);
        QCOMPARE(dialog->ftpConfig().Password, FtpSecret);
        QCOMPARE(dialog->ftpConfig().AccessPassword, AccessSecret);
        dialog->optSelect(option)->click();
        dialog->cmdOK()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ++m_cases;

    // The case went as it says.
    if (error == 0) {
        QCOMPARE(t.dialogs->messages.size(), 0);
    } else {
        QVERIFY(!t.dialogs->messages.isEmpty());
        QVERIFY2(
            t.dialogs->messages[0].text.contains(QStringLiteral("report error #%1").arg(error)),
            qPrintable(t.dialogs->messages[0].text));
    }

    // The settings file is owner-only; with a keyring it holds neither secret.
    const QString settingsFile = t.settingsFile();
    QCOMPARE(QFile::permissions(settingsFile),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
    QCOMPARE(static_cast<SettingsRegistry&>(t->registry()).usesSecretService(), keyringSession());

    // Every file of the test's temporary folder (the program folder, transcripts, outputs of the
    // batch file and of this process, downloads, the Post Office's side), and the messages shown.
    QStringList places = filesUnder(base());
    if (!keyringSession())
        places.removeAll(settingsFile);
    QStringList found;
    for (const QString& place : places) {
        const QByteArray content = readAll(place) + '\n' + QFile::encodeName(place);
        for (const auto& [secret, name] : { std::pair(FtpSecret, "the FTP password"),
                 std::pair(AccessSecret, "the access password") }) {
            for (const QByteArray& form : forms(secret)) {
                if (content.contains(form))
                    found << place + QStringLiteral(": ") + QLatin1String(name);
            }
        }
    }
    for (const ShownMessage& message : t.dialogs->messages) {
        if (message.text.contains(FtpSecret) || message.text.contains(AccessSecret))
            found << QStringLiteral("message: ") + message.text;
    }
    m_places += static_cast<int>(places.size()) + static_cast<int>(t.dialogs->messages.size());
    m_found += static_cast<int>(found.size());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    // What was searched: the transcript of a failure is among it.
    if (error != 0 && error != 10) {
        const QString transcript
            = option == Download ? QStringLiteral("Zorvel.r1") : QStringLiteral("Zorvel.r");
        QVERIFY(places.contains(t.file(transcript)));
    }
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
