// Stored settings that cannot be read, against the real settings object: a damaged settings
// file, and a real keyring (gnome-keyring on a session bus of its own, run through
// with_keyring.sh) that hangs, or that is locked with no one to unlock it. The Transport Complete
// dialog still appears, says in one message that the settings could not be read and opens the
// panel; a save that the store refuses changes nothing.

#include "build_settings.h"
#include "config/ftp_config_panel.h"
#include "config/settings_store.h"
#include "platform/registry_store.h"
#include "postoffice/frm_asf_delete.h"
#include "tests/support/post_office_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <csignal>

using namespace kestova;
using namespace kestova::test;

namespace {

const FtpConfig Stored { QStringLiteral("127.0.0.1 2121"), QStringLiteral("postman"),
    QStringLiteral("s3cr3t"), QString::fromLatin1(build::DefaultAccessPassword),
    QStringLiteral("mh") };

// The keyring daemon that serves this session's Secret Service.
pid_t keyringDaemon()
{
    return pid_t(QDBusConnection::sessionBus()
                     .interface()
                     ->servicePid(QStringLiteral("org.freedesktop.secrets"))
                     .value());
}

// Locks the keyring's login collection, as the desktop does when the screen locks.
void lockKeyring()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusMessage reply = service.call(QStringLiteral("Lock"),
        QVariant::fromValue(QList<QDBusObjectPath> {
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login")) }));
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

} // namespace

class TestUnreadableSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void dialogAppears_data();
    void dialogAppears();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();

private:
    // Spoils the store of `t` as the row says.
    void spoil(PostOfficeRun& t, const QString& fault);
    pid_t m_stopped = 0;
};

void TestUnreadableSettings::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QFAIL("run through with_keyring.sh: there is no session bus");
    QVERIFY(keyringDaemon() > 0);
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
}

void TestUnreadableSettings::cleanup()
{
    if (m_stopped)
        ::kill(std::exchange(m_stopped, 0), SIGCONT);
}

void TestUnreadableSettings::spoil(PostOfficeRun& t, const QString& fault)
{
    if (fault == QLatin1String("random bytes")) {
        QByteArray bytes;
        for (int i = 0; i < 512; ++i)
            bytes += char((i * 73 + 11) % 256);
        writeAll(t.settingsFile(), bytes);
    } else if (fault == QLatin1String("an unclosed section")) {
        writeAll(t.settingsFile(), "[General\nFTP%20Host=po.example\n");
    } else if (fault == QLatin1String("a folder in its place")) {
        QVERIFY(QFile::remove(t.settingsFile()) && QDir().mkpath(t.settingsFile()));
    } else if (fault == QLatin1String("a keyring that hangs")) {
        m_stopped = keyringDaemon();
        QVERIFY(::kill(m_stopped, SIGSTOP) == 0);
    } else if (fault == QLatin1String("a locked keyring")) {
        lockKeyring();
    }
}

static void faultRows(std::initializer_list<const char*> faults)
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("accessRecords");
    for (const char* fault : faults)
        QTest::newRow(fault) << QString::fromLatin1(fault) << false;
}

// The access records of a message that carries its own Post Office settings.
static const QList<std::pair<QByteArray, QByteArray>> AccessRecords { { "HOSTNAME", "po.example" },
    { "LOGINNAME", "alice" }, { "PASSWORD", "pw" }, { "MAILHOST", "box" } };

// A run on the real settings object, whose store holds Stored, for a message with its clip.
static void prepare(PostOfficeRun& t, bool accessRecords = false)
{
    t.useSettingsFile();
    SaveFtpConfig(t->registry(), Stored);
    QList<std::pair<QByteArray, QByteArray>> records { { "ASR", "ftp://127.0.0.1/mh/clip.asf" },
        { "CANDOWNLOAD", "True" } };
    if (accessRecords)
        records += AccessRecords;
    t.openMessage(records);
}

void TestUnreadableSettings::dialogAppears_data()
{
    faultRows(
        { "random bytes", "an unclosed section", "a folder in its place", "a keyring that hangs" });
    QTest::newRow("a keyring that hangs, the message's own settings")
        << QStringLiteral("a keyring that hangs") << true;
}

void TestUnreadableSettings::dialogAppears()
{
    QFETCH(QString, fault);
    QFETCH(bool, accessRecords);
    PostOfficeRun t;
    prepare(t, accessRecords);
    spoil(t, fault);

    QElapsedTimer elapsed;
    elapsed.start();
    FrmASFdelete& dialog = frmASFdelete(*t);
    dialog.show();
    QTRY_COMPARE(t.dialogs->messages.size(), 1);
    // A hang is cut after 10 s.
    QVERIFY(elapsed.elapsed() < 15000);
    const QString text = t.dialogs->messages[0].text;
    QVERIFY2(text.startsWith(FrmASFdelete::UnreadableSettingsMessage(QString())), qPrintable(text));
    QCOMPARE(t.sound->played.size(), 1);
    QVERIFY(dialog.fraFTPHost()->isVisible());
    QVERIFY(dialog.fraFTPHost()->txtFTPHost()->isEnabled());
    // What the message itself carries is kept; nothing else is known.
    const FtpConfig expected = accessRecords ? FtpConfig { QStringLiteral("po.example"),
        QStringLiteral("alice"), QStringLiteral("pw"), QString(), QStringLiteral("box") }
                                             : FtpConfig {};
    QCOMPARE(dialog.ftpConfig(), expected);
    dialog.hide();
}

// A locked keyring gives no secret and refuses to store one; no one unlocks it again, so its
// row comes last.
void TestUnreadableSettings::refusedSaveChangesNothing_data()
{
    faultRows({ "a keyring that hangs", "a locked keyring" });
}

// The settings load, then the keyring stops answering or is locked before the panel's OK: the
// panel says why, keeps the typed texts, and neither the file nor the keyring has changed.
void TestUnreadableSettings::refusedSaveChangesNothing()
{
    QFETCH(QString, fault);
    PostOfficeRun t;
    prepare(t);
    const QByteArray fileBefore = readAll(t.settingsFile());
    FrmASFdelete& dialog = frmASFdelete(*t);
    QCOMPARE(dialog.ftpConfig(), Stored);
    FraFTPHost& panel = *dialog.fraFTPHost();
    dialog.show();
    panel.openForEditing();
    panel.txtFTPHost()->setText(QStringLiteral("typed.example"));
    panel.txtFTPPassword()->setText(QStringLiteral("typed password"));
    spoil(t, fault);
    panel.cmd(0)->click();

    QCOMPARE(t.dialogs->messages.size(), 1);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.txtFTPHost()->text(), QStringLiteral("typed.example"));
    QCOMPARE(dialog.ftpConfig(), Stored);
    dialog.hide();
    cleanup();
    QCOMPARE(readAll(t.settingsFile()), fileBefore);
    if (fault == QLatin1String("a keyring that hangs")) {
        PostOfficeRun later;
        later->services().registry = std::make_unique<SettingsRegistry>(
            settings::KeyPath, settings::secretNames(), t.settingsFile());
        QCOMPARE(LoadFtpConfig(later->registry(), later->message), Stored);
    }
}

QTEST_MAIN(TestUnreadableSettings)
#include "unreadable_settings_case.moc"
