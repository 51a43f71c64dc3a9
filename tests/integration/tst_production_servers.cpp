// The Post Office on the FTP servers people run, from Debian: vsftpd, ProFTPD and Pure-FTPd, each
// started here on 127.0.0.1 with a config of its own, through the real batch file and curl; and
// the clip streamed from them and from nginx by the real player control (FFmpeg and libcurl).
// Every success and every failure must be told as it happened, whatever the server's wording.
#include "config/settings_store.h"
#include "core/mail_index.h"
#include "media/nsoplay_location.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "platform/tls_trust.h"
#include "playback/open_media.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/clips.h"
#include "tests/support/player_control_support.h"
#include "tests/support/post_office_support.h"
#include "tests/support/pump.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace kestova;
using namespace kestova::test;

// Runs uploads, downloads and playback against servers that each test function starts for its own
// row, then compares what the user was told with what lies on both disks. A row's options become a
// TestPostOffice, REQUIRE_SERVER has to pass before anything is sent to it, and the outcome is
// read from dialogs, transcripts and the server's folders. Some tests go through the dialog's OK
// button, others call the transfer functions or the batch file directly to spoil one setting. The
// rows share just the clip and the certificate made in initTestCase. FtpError is declared a
// metatype here because two data tables carry it as a column.
Q_DECLARE_METATYPE(FtpError)

// Production servers run as root (they log users in); elsewhere the test is skipped. As root a
// server that does not start is a failure: the setup script should have made it ready.
#define REQUIRE_SERVER(office)                                                                     \
    do {                                                                                           \
        if (!(office).isRunning()) {                                                               \
            if (geteuid() == 0)                                                                    \
                QFAIL(qPrintable((office).whyNotRunning()));                                       \
            QSKIP(qPrintable((office).whyNotRunning()));                                           \
        }                                                                                          \
    } while (false)

namespace {

const QStringList FtpServers { QStringLiteral("vsftpd"), QStringLiteral("proftpd"),
    QStringLiteral("pure-ftpd") };

// Builds the client's settings from the running server's own options, so both sides agree until a
// test changes the copy it gets, as failures() does with Password and MailHost.
FtpConfig configFor(const TestPostOffice& office)
{
    // The values are positional and must stay in the order FtpConfig expects.
    return { office.host(), office.options.user, office.options.password, QString(),
        office.options.mailHost };
}

// The text dialogActions() expects on the server, compared byte for byte, so the CRLFs and the
// closing empty line count too.
QString controlFile(bool deleteClip)
{
    return QStringLiteral("ASF: clip.asf\r\nWho: 42\r\nSeq: 7\r\nDEL: %1\r\n\r\n")
        .arg(deleteClip ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// Every file below `folder`.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden is needed so that a dot file left by a broken upload is listed as well. Directories
    // are not listed, so an empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Paths are made relative by cutting the folder and one slash: for "/a/b" the cut is 5
    // characters and "/a/b/mailhost/clip.asf" becomes "mailhost/clip.asf". The folder must
    // therefore come without a closing slash.
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    // Directory order is unspecified; sorting lets the result be compared with a fixed list.
    files.sort();
    return files;
}

} // namespace

class TestProductionServers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dialogActions_data();
    void dialogActions();
    void failures_data();
    void failures();
    void passiveModeOff_data();
    void passiveModeOff();
    void tls_data();
    void tls();
    void streaming_data();
    void streaming();
    void httpNotFoundIsTheDeletedMessage();
    void redirectorKeepsNoPassword_data();
    void redirectorKeepsNoPassword();
    void tlsForcedEndToEnd();
    void changedKey();
    void httpsClips_data();
    void httpsClips();
    void anonymousWithoutTls_data();
    void anonymousWithoutTls();

private:
    TestPostOffice::Options tlsServer(const QString& server, const QString& certificate) const;
    TestPostOffice::Options serverWithClip(const QString& server) const;
    QByteArray clip() const { return readAll(m_clips->video()); }

    // Null until initTestCase; clip() and serverWithClip() dereference it.
    std::unique_ptr<TestClips> m_clips;
    // Holds cert.pem and key.pem for tls(); the folder goes away with the test object.
    QTemporaryDir m_certificates;
};

namespace {

QString loginLocation(const TestPostOffice& office, const QString& name)
{
    return QStringLiteral("ftp://%1:%2@127.0.0.1:%3/mailhost/%4")
        .arg(office.options.user, office.options.password)
        .arg(office.port())
        .arg(name);
}

} // namespace

void TestProductionServers::initTestCase()
{
    setUpProcess();
    m_clips = std::make_unique<TestClips>();
    m_clips->video();
    // Two certificates for 127.0.0.1 that no trust store knows: the server's, and the one it
    // shows later.
    QVERIFY(makeTestCertificate(m_certificates.path(), QStringLiteral("cert")));
    QVERIFY(makeTestCertificate(m_certificates.path(), QStringLiteral("second")));
}

TestPostOffice::Options TestProductionServers::tlsServer(
    const QString& server, const QString& certificate) const
{
    TestPostOffice::Options options = serverWithClip(server);
    options.tlsCertificate = m_certificates.filePath(certificate + QStringLiteral(".pem"));
    options.tlsKey = m_certificates.filePath(certificate + QStringLiteral(".key"));
    return options;
}

// Returned by value, so a caller can still switch passive mode off or add TLS before it constructs
// the office, which is when the options are used.
TestPostOffice::Options TestProductionServers::serverWithClip(const QString& server) const
{
    TestPostOffice::Options options = TestPostOffice::ServerUser(server);
    // The form is local path, "=", name on the server; the tests then find the clip as
    // mailhost/clip.asf.
    options.clips = { m_clips->video() + QStringLiteral("=clip.asf") };
    return options;
}

void TestProductionServers::dialogActions_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("option");
    // Indexed by the option's value, so the order must follow the DialogTransaction constants.
    const char* const actions[] = { "Delete", "Save", "Download then delete" };
    for (const QString& server : FtpServers) {
        for (const int option :
            { DialogTransaction::Delete, DialogTransaction::Save, DialogTransaction::Download })
            QTest::addRow("%s: %s", qPrintable(server), actions[option]) << server << option;
    }
}

// The Transport Complete dialog's three actions succeed, and are told as successes.
void TestProductionServers::dialogActions()
{
    QFETCH(QString, server);
    QFETCH(int, option);
    DialogTransaction transaction(clip(), TestPostOffice::ServerUser(server));
    REQUIRE_SERVER(transaction.office);
    transaction.pressOK(option);

    QCOMPARE(transaction.shown(), QStringList());
    QCOMPARE(workingFiles(transaction.t.dir()), QStringList());
    const QStringList stored = transaction.controlFiles();
    QCOMPARE(stored.size(), 1);
    const bool deleteClip = option != DialogTransaction::Save;
    QCOMPARE(readAll(transaction.office.kt1Dir() + u'/' + stored[0]),
        controlFile(deleteClip).toLatin1());
    QCOMPARE(QFile::exists(transaction.t->message.gMailPath), !deleteClip);
    if (option == DialogTransaction::Download) {
        QCOMPARE(readAll(transaction.target()), clip());
        QCOMPARE(transaction.downloadFolder(), QStringList { QStringLiteral("kept clip.asf") });
    }
}

void TestProductionServers::failures_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("situation");
    // A missing clip and a refused directory share FtpFileNotFound, although one arises in a
    // download and the other in an upload.
    QTest::addColumn<FtpError>("error");
    for (const QString& server : FtpServers) {
        const QByteArray name = server.toUtf8();
        QTest::addRow("%s: wrong password", name.constData())
            << server << "password" << FtpLoginFailed;
        QTest::addRow("%s: clip missing at download", name.constData())
            << server << "clip" << FtpFileNotFound;
        QTest::addRow("%s: refused cd", name.constData())
            << server << "mailhost" << FtpFileNotFound;
        QTest::addRow("%s: server stopped", name.constData())
            << server << "stopped" << FtpNotAvailable;
    }
}

// Each failure is the numbered one, and nothing is stored or left behind: the server holds only
// the clip it started with, the download's target does not exist.
void TestProductionServers::failures()
{
    QFETCH(QString, server);
    QFETCH(QString, situation);
    QFETCH(FtpError, error);
    TestPostOffice office(serverWithClip(server));
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t.useRealBatchFile();
    FtpConfig config = configFor(office);
    if (situation == u"password")
        config.Password = QStringLiteral("not the password");
    if (situation == u"mailhost")
        config.MailHost = QStringLiteral("elsewhere");
    if (situation == u"stopped")
        office.stop();
    const QString target = t.root.filePath(QStringLiteral("clip.asf"));
    const bool receive = situation == u"clip";
    writeAll(t.file(QStringLiteral("zorvel.tmp")), "DEL: YES\r\n");
    const bool ok = receive
        ? ReceiveReported(*t, config, target, QStringLiteral("absent.asf"))
        : SendReported(*t, config, t.file(QStringLiteral("zorvel.tmp")), QStringLiteral("R.KT1"));

    QVERIFY(!ok);
    const QString transcript
        = t.file(receive ? QStringLiteral("Zorvel.r1") : QStringLiteral("Zorvel.r"));
    QCOMPARE(t.dialogs->messages.value(0).text, FtpErrorMessage(error, transcript));
    QVERIFY(!readAll(transcript).contains(config.Password.toUtf8()));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(filesBelow(office.home()), QStringList { QStringLiteral("mailhost/clip.asf") });
}

void TestProductionServers::passiveModeOff_data()
{
    // Both directions are tried because each needs a data connection of its own.
    QTest::addColumn<bool>("receive");
    QTest::newRow("upload") << false;
    QTest::newRow("download") << true;
}

// vsftpd with passive mode off refuses EPSV and PASV; the transfer goes on in active mode.
void TestProductionServers::passiveModeOff()
{
    QFETCH(bool, receive);
    TestPostOffice::Options options = serverWithClip(QStringLiteral("vsftpd"));
    options.noPassive = true;
    TestPostOffice office(options);
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString local
        = t.file(receive ? QStringLiteral("clip.asf") : QStringLiteral("zorvel.tmp"));
    if (!receive)
        writeAll(local, "DEL: NO\r\n");
    QVERIFY(receive ? ReceiveReported(*t, configFor(office), local, QStringLiteral("clip.asf"))
                    : SendReported(*t, configFor(office), local, QStringLiteral("R.KT1")));
    if (receive)
        QCOMPARE(readAll(local), clip());
    else
        QCOMPARE(readAll(office.kt1Dir() + QStringLiteral("/R.KT1")), QByteArray("DEL: NO\r\n"));
}

void TestProductionServers::tls_data()
{
    QTest::addColumn<bool>("serverTls");
    QTest::addColumn<QString>("mode");
    // The server's certificate is in the trust store curl is given.
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<FtpError>("error");
    QTest::addColumn<bool>("encrypted");
    // "auto" encrypts when the server offers TLS and accepts an unknown certificate; "require" in
    // the next row refuses the same one.
    QTest::newRow("TLS server, auto") << true << "auto" << false << FtpSuccess << true;
    QTest::newRow("TLS server, require, unknown certificate")
        << true << "require" << false << FtpLoginFailed << false;
    QTest::newRow("TLS server, require, trusted certificate")
        << true << "require" << true << FtpSuccess << true;
    QTest::newRow("TLS server, off") << true << "off" << false << FtpSuccess << false;
    // Without TLS on the server, "auto" goes on in plain text, while "require" fails as a login
    // error and stores nothing.
    QTest::newRow("plain server, auto") << false << "auto" << false << FtpSuccess << false;
    QTest::newRow("plain server, require")
        << false << "require" << false << FtpLoginFailed << false;
}

// The batch file on the send script, as FtpSend runs it, with the FtpTls mode in its environment.
void TestProductionServers::tls()
{
    QFETCH(bool, serverTls);
    QFETCH(QString, mode);
    QFETCH(bool, trusted);
    QFETCH(FtpError, error);
    QFETCH(bool, encrypted);
    TestPostOffice::Options options = serverWithClip(QStringLiteral("vsftpd"));
    if (serverTls)
        options = tlsServer(QStringLiteral("vsftpd"), QStringLiteral("cert"));
    TestPostOffice office(options);
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString local = t.file(QStringLiteral("zorvel.tmp"));
    writeAll(local, "DEL: NO\r\n");
    const QString script = t.file(QStringLiteral("Zorvel.s"));
    const QString transcript = t.file(QStringLiteral("Zorvel.r"));
    writeAll(script, SendScript(configFor(office), t.dir(), local, QStringLiteral("R.KT1")).text);
    QStringList environment { QStringLiteral("KESTOVA_FTP_TLS=") + mode };
    if (trusted)
        environment << QStringLiteral("CURL_CA_BUNDLE=") + options.tlsCertificate;

    QVERIFY(RunAndWait(t->process(), t.file(QStringLiteral("zorvelftp.bat")),
        { script, transcript }, 0, environment));
    const QByteArray account = readAll(transcript);
    QCOMPARE(ClassifyTranscript(account), error);
    // 234: the server takes AUTH TLS; 200 to PROT P: the data goes encrypted too.
    QCOMPARE(account.contains("\n< 234 ") && account.contains("\n> PROT P"), encrypted);
    QCOMPARE(QFile::exists(office.kt1Dir() + QStringLiteral("/R.KT1")), error == FtpSuccess);
}

void TestProductionServers::streaming_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // nginx joins only here, since it serves the clip over HTTP and takes no uploads in these
    // tests: four servers with two names give eight rows.
    for (const QString& server : FtpServers + QStringList { QStringLiteral("nginx") }) {
        QTest::addRow("%s: clip", qPrintable(server)) << server << "clip.asf" << true;
        QTest::addRow("%s: missing clip", qPrintable(server)) << server << "gone.asf" << false;
    }
}

// The player control opens the clip where it lies; a missing clip is the "not found" failure.
void TestProductionServers::streaming()
{
    QFETCH(QString, server);
    QFETCH(QString, name);
    QFETCH(bool, found);
    TestPostOffice office(serverWithClip(server));
    REQUIRE_SERVER(office);
    const QString location = server == u"nginx"
        ? QStringLiteral("http://127.0.0.1:%1/mailhost/%2").arg(office.port()).arg(name)
        : QStringLiteral("ftp://%1:%2@127.0.0.1:%3/mailhost/%4")
              .arg(office.options.user, office.options.password)
              .arg(office.port())
              .arg(name);
    const auto control = makeControl(20, false);
    QCOMPARE(openError(*control, location), found ? 0u : MediaNotFoundError);
    if (!found)
        return;
    QVERIFY(control->length() > 4.9);
    // A seek is a ranged request of its own: playback goes on from there, to the end.
    control->setPosition(3.0);
    control->play();
    QVERIFY(pumpUntil([&] { return control->position() > 3.2; }, 5000));
    QVERIFY(control->position() < 4.5);
    QVERIFY(pumpUntil([&] { return control->playState() != PlayState::Playing; }, 8000));
    QVERIFY(control->position() > 4.9);
}

// A message whose clip the web server answers with 404 tells the recipient it was deleted.
void TestProductionServers::httpNotFoundIsTheDeletedMessage()
{
    TestPostOffice office(serverWithClip(QStringLiteral("nginx")));
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t->services().player = makeControl(20, false);
    t->message.gIsMail = true;
    const QString media = m_clips->redirector(QStringLiteral("zorvel.asr"),
        QStringLiteral("http://127.0.0.1:%1/mailhost/gone.asf").arg(office.port()));
    QVERIFY(!OpenMedia(*t, media));
    QCOMPARE(t.dialogs->messages.value(0).text, DeletedMessageText());
}

void TestProductionServers::redirectorKeepsNoPassword_data()
{
    QTest::addColumn<QString>("server");
    for (const QString& server : FtpServers)
        QTest::newRow(qPrintable(server)) << server;
}

// A message whose clip location carries the Post Office login: the redirector file on disk holds
// the location without the password, and the clip opens all the same, with the password from
// the message in memory.
void TestProductionServers::redirectorKeepsNoPassword()
{
    QFETCH(QString, server);
    TestPostOffice office(serverWithClip(server));
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t->services().player = makeControl(20, false);
    const QString location = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/mailhost/clip.asf")
                                 .arg(office.options.user, office.options.password)
                                 .arg(office.port());
    t.openMessage({ { "ASR", location.toUtf8() }, { "WHO", "alice/42" } });
    t->message.gIsMail = true;
    bool catchesFailures = true;
    const QString media = IndexMailRecords(*t, t->message.gMailPath, catchesFailures);
    const QByteArray written = readAll(t.file(QStringLiteral("zorvel.asr")));
    QCOMPARE(written,
        QStringLiteral("ftp://%1@127.0.0.1:%2/mailhost/clip.asf\r\n\r\n")
            .arg(office.options.user)
            .arg(office.port())
            .toUtf8());
    QVERIFY(OpenMedia(*t, media));
    QVERIFY(t->oNSP().length() > 4.9);
}

// vsftpd that takes logins only over TLS: the real player streams the message's clip over TLS,
// records the server's key, and the Transport Complete dialog settles the message under it.
void TestProductionServers::tlsForcedEndToEnd()
{
    TestPostOffice::Options options = tlsServer(QStringLiteral("vsftpd"), QStringLiteral("cert"));
    options.forceTls = true;
    DialogTransaction transaction(clip(), options);
    REQUIRE_SERVER(transaction.office);
    PostOfficeRun& t = transaction.t;
    t->services().player = makeControl(20, false, std::make_shared<StoredTlsTrust>(*t.registry));
    const QString media = m_clips->redirector(
        QStringLiteral("zorvel.asr"), loginLocation(transaction.office, "clip.asf"));
    QVERIFY(OpenMedia(*t, media));
    QVERIFY(t->oNSP().length() > 4.9);
    const QString server = tlsServerName(QStringLiteral("127.0.0.1"), transaction.office.port());
    const QString key = publicKeyPin(readAll(options.tlsCertificate));
    QCOMPARE(t.registry->values.value(tlsKeySetting(server)), key);

    transaction.pressOK(DialogTransaction::Delete);
    QCOMPARE(transaction.shown(), QStringList());
    QCOMPARE(transaction.controlFiles().size(), 1);
    QCOMPARE(t.registry->values.value(tlsKeySetting(server)), key);
}

// The Post Office shows a second certificate after a first contact: the stream and the transfer
// both refuse it, naming the server; once the user trusts the new key (the setting emptied, as
// the configuration panel does), the next transfer records it and succeeds.
void TestProductionServers::changedKey()
{
    TestPostOffice first(tlsServer(QStringLiteral("vsftpd"), QStringLiteral("cert")));
    REQUIRE_SERVER(first);
    PostOfficeRun t;
    t.useRealBatchFile();
    const QString local = t.file(QStringLiteral("zorvel.tmp"));
    writeAll(local, "DEL: NO\r\n");
    QVERIFY(SendReported(*t, configFor(first), local, QStringLiteral("R.KT1")));
    const QString firstKey
        = t.registry->values.value(tlsKeySetting(tlsServerName(QStringLiteral("127.0.0.1"), first.port())));
    QCOMPARE(firstKey, publicKeyPin(readAll(first.options.tlsCertificate)));
    first.stop();

    // The same Post Office, now with another certificate (it listens on a port of its own).
    TestPostOffice changed(tlsServer(QStringLiteral("vsftpd"), QStringLiteral("second")));
    REQUIRE_SERVER(changed);
    const QString server = tlsServerName(QStringLiteral("127.0.0.1"), changed.port());
    t.registry->values[tlsKeySetting(server)] = firstKey;
    const auto control = makeControl(20, false, std::make_shared<StoredTlsTrust>(*t.registry));
    QCOMPARE(openError(*control, loginLocation(changed, QStringLiteral("clip.asf"))),
        MediaUnplayableError);
    QVERIFY(!SendReported(*t, configFor(changed), local, QStringLiteral("R.KT1")));
    QCOMPARE(t.dialogs->messages.value(0).text,
        FtpKeyChangedMessage(server, t.file(QStringLiteral("Zorvel.r"))));
    QVERIFY(readAll(t.file(QStringLiteral("Zorvel.r"))).contains("\nKey changed.\n"));
    QVERIFY(!QFile::exists(changed.kt1Dir() + QStringLiteral("/R.KT1")));
    QCOMPARE(t.registry->values.value(tlsKeySetting(server)), firstKey);

    t.registry->values[tlsKeySetting(server)] = QString();
    QVERIFY(SendReported(*t, configFor(changed), local, QStringLiteral("R.KT1")));
    QCOMPARE(t.registry->values.value(tlsKeySetting(server)),
        publicKeyPin(readAll(changed.options.tlsCertificate)));
    QCOMPARE(openError(*control, loginLocation(changed, QStringLiteral("clip.asf"))), 0u);
}

void TestProductionServers::httpsClips_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::uint32_t>("error");
    QTest::newRow("self-signed: refused") << false << "clip.asf" << MediaUnplayableError;
    QTest::newRow("in a CA bundle of our own: played") << true << "clip.asf" << 0u;
    QTest::newRow("in a CA bundle of our own: missing")
        << true << "gone.asf" << MediaNotFoundError;
}

// nginx over https: the engine checks the certificate, as the existence check does.
void TestProductionServers::httpsClips()
{
    QFETCH(bool, trusted);
    QFETCH(QString, name);
    QFETCH(std::uint32_t, error);
    TestPostOffice office(tlsServer(QStringLiteral("nginx"), QStringLiteral("cert")));
    REQUIRE_SERVER(office);
    // A bundle of the system's CAs and the server's certificate.
    const QString bundle = m_certificates.filePath(QStringLiteral("bundle.pem"));
    writeAll(bundle, readAll(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"))
            + readAll(office.options.tlsCertificate));
    if (trusted)
        qputenv("SSL_CERT_FILE", QFile::encodeName(bundle));
    const auto untrust = qScopeGuard([] { qunsetenv("SSL_CERT_FILE"); });
    const auto control = makeControl(20, false);
    QCOMPARE(openError(*control,
                 QStringLiteral("https://127.0.0.1:%1/mailhost/%2").arg(office.port()).arg(name)),
        error);
    if (!error)
        QVERIFY(control->length() > 4.9);
}

void TestProductionServers::anonymousWithoutTls_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<std::uint32_t>("error");
    QTest::newRow("auto: read in clear") << "auto" << 0u;
    QTest::newRow("require: refused") << "require" << MediaUnplayableError;
}

// vsftpd refuses TLS to anonymous logins: an anonymous location, which has no secret, is still
// read under auto, never under require.
void TestProductionServers::anonymousWithoutTls()
{
    QFETCH(QString, rule);
    QFETCH(std::uint32_t, error);
    TestPostOffice::Options options = tlsServer(QStringLiteral("vsftpd"), QStringLiteral("cert"));
    options.anonymous = true;
    TestPostOffice office(options);
    REQUIRE_SERVER(office);
    PostOfficeRun t;
    t.registry->values[settings::FtpTls] = rule;
    const auto control = makeControl(20, false, std::make_shared<StoredTlsTrust>(*t.registry));
    QCOMPARE(openError(*control,
                 QStringLiteral("ftp://127.0.0.1:%1/mailhost/clip.asf").arg(office.port())),
        error);
}

QTEST_MAIN(TestProductionServers)
#include "tst_production_servers.moc"
