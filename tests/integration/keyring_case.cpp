// The settings store against a real Secret Service: gnome-keyring on a session bus of its own
// (run through with_keyring.sh). The two passwords go to the keyring, the rest to the file.

#include "build_settings.h"
#include "config/settings_store.h"
#include "platform/registry_store.h"
#include "tests/support/post_office_support.h"

#include <QProcess>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

namespace {

// What the keyring itself holds for a value, asked with the desktop's own tool.
QString inKeyring(const QString& name)
{
    // The exit status is not looked at: if the tool is missing, fails or knows no such entry, the
    // result is an empty string, which then differs from the password the case expects.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
        { QStringLiteral("lookup"), QStringLiteral("user"), name, QStringLiteral("server"),
            settings::KeyPath });
    lookup.waitForFinished(10000);
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

// Builds a second store over the same key path, secret names and settings file, so what it reads
// back has to come from the file or the keyring and not from the first store's memory.
SettingsRegistry laterRun(const PostOfficeRun& t)
{
    return SettingsRegistry(settings::KeyPath, settings::secretNames(), t.settingsFile());
}

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void secretsGoToTheKeyring();
    void secretLeftInTheFileMovesToTheKeyring();
    void missingSecretReadsEmpty();
};

void TestKeyring::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QFAIL("run through with_keyring.sh: there is no session bus");
    PostOfficeRun t;
    t.useSettingsFile();
    // A failure here keeps the other cases from running; without a secret service they would say
    // nothing about the keyring.
    QVERIFY(laterRun(t).usesSecretService());
}

// Each case starts from a keyring without the program's secrets.
void TestKeyring::init()
{
    // The attribute pairs must be the ones inKeyring looks up, or an entry from an earlier case
    // would stay. The exit status is ignored, since a name that holds nothing needs no clearing.
    for (const QString& name : settings::secretNames()) {
        QProcess clear;
        clear.start(QStringLiteral("secret-tool"),
            { QStringLiteral("clear"), QStringLiteral("user"), name, QStringLiteral("server"),
                settings::KeyPath });
        clear.waitForFinished(10000);
    }
}

void TestKeyring::secretsGoToTheKeyring()
{
    PostOfficeRun t;
    t.useSettingsFile();
    // The FTP password has a space and a letter outside ASCII, so the comparisons below also prove
    // that its encoding survives the way there and back.
    const FtpConfig config { QStringLiteral("127.0.0.1 2121"), QStringLiteral("postman"),
        QStringLiteral("s3cr3t pa\u00df"), QString::fromLatin1(build::DefaultAccessPassword),
        QStringLiteral("mh") };
    SaveFtpConfig(t->registry(), config);

    const QByteArray file = readAll(t.settingsFile());
    QVERIFY(file.contains("postman"));
    // Only the ASCII start of the password is searched for, so a copy in the file is found however
    // the file would escape the rest.
    QVERIFY(!file.contains("s3cr3t"));
    QVERIFY(!file.contains(build::DefaultAccessPassword));
    QCOMPARE(inKeyring(settings::FtpPassword), config.Password);
    QCOMPARE(inKeyring(settings::FtpHostAccessPassword), config.AccessPassword);

    PostOfficeRun later;
    // The later run reads the settings file of t, which therefore has to stay alive to the end of
    // the case.
    later->services().registry = std::make_unique<SettingsRegistry>(laterRun(t));
    QCOMPARE(LoadFtpConfig(later->registry(), later->message), config);
}

void TestKeyring::secretLeftInTheFileMovesToTheKeyring()
{
    PostOfficeRun t;
    // The file is written before the store is set up over it, so the secret is already there when
    // the store first looks. The %20 is how QSettings writes a space in a key.
    writeAll(t.settingsFile(), "[General]\nFTP%20Host%20Access%20Password=FROMFILE01\n");
    t.useSettingsFile();
    QCOMPARE(
        GetRegValue(t->registry(), settings::FtpHostAccessPassword), QStringLiteral("FROMFILE01"));
    SaveRegValue(t->registry(), settings::FtpHostAccessPassword, QStringLiteral("NEWVALUE02"));
    QVERIFY(!readAll(t.settingsFile()).contains("FROMFILE01"));
    QVERIFY(!readAll(t.settingsFile()).contains("NEWVALUE02"));
    QCOMPARE(
        GetRegValue(t->registry(), settings::FtpHostAccessPassword), QStringLiteral("NEWVALUE02"));
}

void TestKeyring::missingSecretReadsEmpty()
{
    PostOfficeRun t;
    t->services().registry = std::make_unique<SettingsRegistry>(
        QStringLiteral("Software\\Empty"), settings::secretNames(), t.settingsFile());
    // The preset text shows that read() really stores an empty string, and does not just leave the
    // variable alone.
    SettingsRegistry& registry = static_cast<SettingsRegistry&>(t->registry());
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setKeyPath(QStringLiteral("Software\\Empty"));
    registry.setValueName(settings::FtpPassword);
    registry.setValueType(REG_SZ);
    QString value = QStringLiteral("not read");
    registry.read(value);
    QCOMPARE(value, QString());
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "keyring_case.moc"
