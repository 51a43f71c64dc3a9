// What crosses the wire under each FtpTls rule: vsftpd, with TLS or without, behind a tap that
// logs every command line that passes in clear and where TLS begins, reached by the real player
// control's stream and by the real batch file and curl. The test fails wherever a password
// crosses in clear that the rule, or the server's offer of TLS, forbids.
#include "config/settings_store.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "platform/tls_trust.h"
#include "postoffice/ftp_transfer.h"
#include "tests/support/clips.h"
#include "tests/support/player_control_support.h"
#include "tests/support/post_office_support.h"
#include "tests/support/pump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace kestova;
using namespace kestova::test;

namespace {

// The production servers run as root (they log users in); elsewhere the test is skipped.
#define REQUIRE_SERVER(office)                                                                     \
    do {                                                                                           \
        if (!(office).isRunning()) {                                                               \
            if (geteuid() == 0)                                                                    \
                QFAIL(qPrintable((office).whyNotRunning()));                                       \
            QSKIP(qPrintable((office).whyNotRunning()));                                           \
        }                                                                                          \
    } while (false)

// The tap of tests/support/wire_tap.py in front of a server's port, for the life of the object.
class WireTap {
public:
    WireTap(int serverPort, const QString& log)
        : m_log(log)
    {
        m_tap.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(KESTOVA_SOURCE_DIR "/tests/support/wire_tap.py"),
                QStringLiteral("--to"), QString::number(serverPort), QStringLiteral("--log"),
                log });
        while (m_tap.waitForReadyRead(10000) && !m_tap.canReadLine()) { }
        m_port = m_tap.readLine().trimmed().toInt();
    }
    ~WireTap()
    {
        m_tap.closeWriteChannel();
        if (!m_tap.waitForFinished(5000))
            m_tap.kill();
        m_tap.waitForFinished(3000);
    }
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;
    int port() const { return m_port; }
    // Whether a PASS command crossed in clear.
    bool clearPassword() const
    {
        for (const QByteArray& line : readAll(m_log).split('\n')) {
            const QJsonArray entry = QJsonDocument::fromJson(line).array();
            if (!entry.at(1).toBool() && entry.at(0).toString().startsWith(QLatin1String("PASS ")))
                return true;
        }
        return false;
    }
    // The logins that crossed in clear.
    int clearLogins() const
    {
        int count = 0;
        for (const QByteArray& line : readAll(m_log).split('\n'))
            count += QJsonDocument::fromJson(line).array().at(0).toString().startsWith(
                QLatin1String("USER "));
        return count;
    }

private:
    QString m_log;
    QProcess m_tap;
    int m_port = 0;
};

} // namespace

class TestTlsWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wire_data();
    void wire();
    void certificateOfTheChain();
    void seeksKeepTheLogin();

private:
    QString certificate(const QString& name) const { return m_certificates.filePath(name); }
    QString makeCertificate(const QString& name);

    std::unique_ptr<TestClips> m_clips;
    QTemporaryDir m_certificates;
};

QString TestTlsWire::makeCertificate(const QString& name)
{
    if (!makeTestCertificate(m_certificates.path(), name))
        return {};
    return publicKeyPin(readAll(certificate(name + QStringLiteral(".pem"))));
}

void TestTlsWire::initTestCase()
{
    setUpProcess();
    m_clips = std::make_unique<TestClips>();
    m_clips->video();
    QVERIFY(!makeCertificate(QStringLiteral("server")).isEmpty());
    QVERIFY(!makeCertificate(QStringLiteral("other")).isEmpty());
}

void TestTlsWire::wire_data()
{
    QTest::addColumn<bool>("serverTls");
    QTest::addColumn<QString>("rule");
    // The key recorded before: "", "server" (the server's own) or "other" (another one).
    QTest::addColumn<QString>("recorded");
    // The server's certificate is among the CAs that the player and curl are given.
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("clearPassword");

    QTest::newRow("TLS offered, auto, first contact")
        << true << "auto" << "" << false << true << false;
    QTest::newRow("TLS offered, auto, its key recorded")
        << true << "auto" << "server" << false << true << false;
    QTest::newRow("TLS offered, auto, another key recorded")
        << true << "auto" << "other" << false << false << false;
    QTest::newRow("TLS offered, require, unknown CA")
        << true << "require" << "" << false << false << false;
    QTest::newRow("TLS offered, require, trusted CA")
        << true << "require" << "" << true << true << false;
    QTest::newRow("TLS offered, off") << true << "off" << "" << false << true << true;
    // A server that does not offer TLS is reached as before: its password was never protected.
    QTest::newRow("no TLS, auto") << false << "auto" << "" << false << true << true;
    QTest::newRow("no TLS, require") << false << "require" << "" << false << false << false;
    // A server whose key is recorded has done TLS before: one that refuses it now is not believed.
    QTest::newRow("no TLS, auto, a key recorded")
        << false << "auto" << "server" << false << false << false;
}

// The stream of the clip and the upload of a control file, one after the other, under one rule.
void TestTlsWire::wire()
{
    QFETCH(bool, serverTls);
    QFETCH(QString, rule);
    QFETCH(QString, recorded);
    QFETCH(bool, trusted);
    QFETCH(bool, succeeds);
    QFETCH(bool, clearPassword);
    const QTemporaryDir logs;
    TestPostOffice::Options options = TestPostOffice::ServerUser(QStringLiteral("vsftpd"));
    options.clips = { m_clips->video() + QStringLiteral("=clip.asf") };
    if (serverTls) {
        options.tlsCertificate = certificate(QStringLiteral("server.pem"));
        options.tlsKey = certificate(QStringLiteral("server.key"));
    }
    TestPostOffice office(options);
    REQUIRE_SERVER(office);
    const WireTap tap(office.port(), logs.filePath(QStringLiteral("wire.log")));
    QVERIFY(tap.port() != 0);
    const QString server = tlsServerName(QStringLiteral("127.0.0.1"), tap.port());
    const QString serverKey = publicKeyPin(readAll(certificate(QStringLiteral("server.pem"))));
    // The player takes the CAs that OpenSSL's variable names, curl's command line its own.
    if (trusted) {
        qputenv("SSL_CERT_FILE", QFile::encodeName(options.tlsCertificate));
        qputenv("CURL_CA_BUNDLE", QFile::encodeName(options.tlsCertificate));
    }
    const auto untrust = qScopeGuard([] {
        qunsetenv("SSL_CERT_FILE");
        qunsetenv("CURL_CA_BUNDLE");
    });

    PostOfficeRun t;
    t.useRealBatchFile();
    t.registry->values[settings::FtpTls] = rule;
    if (!recorded.isEmpty())
        t.registry->values[tlsKeySetting(server)]
            = publicKeyPin(readAll(certificate(recorded + QStringLiteral(".pem"))));
    const auto control = makeControl(20, false, std::make_shared<StoredTlsTrust>(*t.registry));
    const QString location = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/mailhost/clip.asf")
                                 .arg(options.user, options.password)
                                 .arg(tap.port());
    const std::uint32_t streamed = openError(*control, location);
    QCOMPARE(streamed == 0, succeeds);
    if (succeeds)
        QVERIFY(control->length() > 4.9);

    const QString local = t.file(QStringLiteral("zorvel.tmp"));
    writeAll(local, "DEL: NO\r\n");
    const FtpConfig config { QStringLiteral("127.0.0.1 %1").arg(tap.port()), options.user,
        options.password, {}, options.mailHost };
    QCOMPARE(SendReported(*t, config, local, QStringLiteral("R.KT1")), succeeds);

    QCOMPARE(tap.clearPassword(), clearPassword);
    // A first contact under auto records the server's own key, and only then.
    const QString expectedKey = recorded.isEmpty() && serverTls && rule == u"auto"
        ? serverKey
        : (recorded.isEmpty() ? QString() : t.registry->values.value(tlsKeySetting(server)));
    QCOMPARE(t.registry->values.value(tlsKeySetting(server)), expectedKey);
    if (recorded == u"other") {
        QCOMPARE(t.dialogs->messages.value(0).text,
            FtpKeyChangedMessage(server, t.file(QStringLiteral("Zorvel.r"))));
        QVERIFY(t.dialogs->messages.value(0).text.contains(QStringLiteral("127.0.0.1:")));
    }
}

// The pin is that of the server's own certificate, the first of a chain, as curl pins it.
void TestTlsWire::certificateOfTheChain()
{
    const QByteArray server = readAll(certificate(QStringLiteral("server.pem")));
    const QByteArray other = readAll(certificate(QStringLiteral("other.pem")));
    const QString pin = publicKeyPin(server);
    QVERIFY(pin.startsWith(QLatin1String("sha256//")));
    QCOMPARE(QByteArray::fromBase64(pin.mid(8).toLatin1()).size(), 32);
    QCOMPARE(publicKeyPin("Subject:CN = 127.0.0.1\nCert:" + server + other), pin);
    QVERIFY(publicKeyPin(other) != pin);
    QCOMPARE(publicKeyPin("no certificate here"), QString());
    QCOMPARE(publicKeyPin(server.left(server.size() / 2)), QString());
}

QTEST_MAIN(TestTlsWire)
// Seeks forward and back in a clip streamed in clear ask the session of the clip's open for the
// rest: the open is the one login, as the engine's own reading has it.
void TestTlsWire::seeksKeepTheLogin()
{
    const QTemporaryDir logs;
    TestPostOffice::Options options = TestPostOffice::ServerUser(QStringLiteral("vsftpd"));
    options.clips = { m_clips->video() + QStringLiteral("=clip.asf") };
    TestPostOffice office(options);
    REQUIRE_SERVER(office);
    const WireTap tap(office.port(), logs.filePath(QStringLiteral("wire.log")));
    QVERIFY(tap.port() != 0);
    PostOfficeRun t;
    t.registry->values[settings::FtpTls] = QStringLiteral("off");
    const auto control = makeControl(20, false, std::make_shared<StoredTlsTrust>(*t.registry));
    const QString location = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/mailhost/clip.asf")
                                 .arg(options.user, options.password)
                                 .arg(tap.port());
    QCOMPARE(openError(*control, location), 0u);
    control->setPosition(3.0);
    control->play();
    QVERIFY(pumpUntil([&] { return control->position() > 3.2; }, 5000));
    control->setPosition(0.5);
    QVERIFY(
        pumpUntil([&] { return control->position() > 0.7 && control->position() < 3.0; }, 5000));
    QCOMPARE(tap.clearLogins(), 1);
}

#include "tst_tls_wire.moc"
