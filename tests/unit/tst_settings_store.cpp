// The settings store: the routines of the program's key over a scripted settings object, and the
// settings object itself on a settings file, without a Secret Service (the keyring case runs in
// the integration tests, inside a session bus of its own).

#include "config/settings_store.h"
#include "platform/errors.h"
#include "platform/registry_store.h"
#include "tests/support/post_office_support.h"

#include <QtTest>

using namespace kestova;
using namespace kestova::test;

using Records = QList<std::pair<QByteArray, QByteArray>>;
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(FtpConfig)

namespace {

const QString Key = QStringLiteral("path Software\\Halcyra\\Kestova Mail");
const QString Root = QStringLiteral("root 80000002");

QStringList readOf(const QString& name)
{
    return { Root, Key, QStringLiteral("name ") + name, QStringLiteral("type 1"),
        QStringLiteral("read") };
}

QStringList writeOf(const QString& name, const QString& value)
{
    return { Root, Key, QStringLiteral("name ") + name, QStringLiteral("value ") + value,
        QStringLiteral("type 1"), QStringLiteral("write") };
}

const QMap<QString, QString> Stored {
    { settings::FtpHost, QStringLiteral("stored.example") },
    { settings::FtpLogin, QStringLiteral("storedLogin") },
    { settings::FtpPassword, QStringLiteral("storedPassword") },
    { settings::FtpHostAccessPassword, QStringLiteral("ACCESS1234") },
    { settings::FtpMailHost, QStringLiteral("storedMailHost") },
};

const FtpConfig FromStore { QStringLiteral("stored.example"), QStringLiteral("storedLogin"),
    QStringLiteral("storedPassword"), QStringLiteral("ACCESS1234"),
    QStringLiteral("storedMailHost") };

SettingsRegistry registryOn(const QString& path)
{
    return SettingsRegistry(settings::KeyPath, settings::secretNames(), path);
}

QString readValue(SettingsRegistry& registry, const QString& name)
{
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setKeyPath(settings::KeyPath);
    registry.setValueName(name);
    registry.setValueType(REG_SZ);
    QString value;
    registry.read(value);
    return value;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void membersAreSetInOrder();
    void loadFtpConfig_data();
    void loadFtpConfig();
    void saveFtpConfigWritesFiveValuesInOrder();
    void saveIsAllOrNothing_data();
    void saveIsAllOrNothing();

    void valuesOutliveTheRun_data();
    void valuesOutliveTheRun();
    void missingValueReadsEmpty();
    void fileIsOwnerOnly();
    void secretsGoToTheFileWithoutASecretService();
    void onlyTheProgramsKeyIsServed();
    void savedConfigIsLoadedByALaterRun();
};

// No session bus, and none started for a display: the store keeps everything in its file.
void TestSettingsStore::initTestCase()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
}

void TestSettingsStore::membersAreSetInOrder()
{
    PostOfficeRun t;
    t.registry->values[settings::FtpHost] = QStringLiteral("po.example");
    QCOMPARE(GetRegValue(t->registry(), settings::FtpHost), QStringLiteral("po.example"));
    SaveRegValue(t->registry(), settings::FtpLogin, QStringLiteral("bob"));
    QCOMPARE(t.registry->log,
        readOf(settings::FtpHost) + writeOf(settings::FtpLogin, QStringLiteral("bob")));
}

void TestSettingsStore::loadFtpConfig_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<FtpConfig>("expected");
    QTest::addColumn<QStringList>("reads");

    const QStringList all = { settings::FtpHost, settings::FtpLogin, settings::FtpPassword,
        settings::FtpHostAccessPassword, settings::FtpMailHost };
    const Records four { { "ASR", "c.asf" }, { "HOSTNAME", "msg.example 2121" },
        { "LOGINNAME", "msgLogin" }, { "PASSWORD", "msg\xE9Pass" }, { "MAILHOST", "msgMail" } };
    QTest::newRow("all four records")
        << four
        << FtpConfig { QStringLiteral("msg.example 2121"), QStringLiteral("msgLogin"),
               QStringLiteral("msg\u00e9Pass"), QStringLiteral("ACCESS1234"),
               QStringLiteral("msgMail") }
        << QStringList { settings::FtpHostAccessPassword };
    QTest::newRow("empty MAILHOST still counts")
        << Records { { "HOSTNAME", "h" }, { "LOGINNAME", "l" }, { "PASSWORD", "p" },
               { "MAILHOST", "" } }
        << FtpConfig { QStringLiteral("h"), QStringLiteral("l"), QStringLiteral("p"),
               QStringLiteral("ACCESS1234"), QString() }
        << QStringList { settings::FtpHostAccessPassword };
    QTest::newRow("no MAILHOST") << Records { { "HOSTNAME", "h" }, { "LOGINNAME", "l" },
        { "PASSWORD", "p" } } << FromStore
                                 << all;
    QTest::newRow("only HOSTNAME") << Records { { "HOSTNAME", "h" } } << FromStore << all;
    // A sender's host with a blank login or password would have the recipient type their own
    // password for it: such a message carries none of the four.
    for (const char* blanked : { "HOSTNAME", "LOGINNAME", "PASSWORD" }) {
        for (const QByteArray& blank : { QByteArray(), QByteArray("  \t ") }) {
            Records records = four;
            for (auto& [name, value] : records) {
                if (name == blanked)
                    value = blank;
            }
            QTest::addRow("%s %s", blanked, blank.isEmpty() ? "empty" : "blanks")
                << records << FromStore << all;
        }
    }
    QTest::newRow("no records") << Records {} << FromStore << all;
}

void TestSettingsStore::loadFtpConfig()
{
    QFETCH(Records, records);
    QFETCH(FtpConfig, expected);
    QFETCH(QStringList, reads);
    PostOfficeRun t;
    t.openMessage(records);
    t.registry->values = Stored;
    QCOMPARE(LoadFtpConfig(t->registry(), t->message), expected);
    QStringList log;
    for (const QString& name : reads)
        log += readOf(name);
    QCOMPARE(t.registry->log, log);
}

void TestSettingsStore::saveFtpConfigWritesFiveValuesInOrder()
{
    PostOfficeRun t;
    SaveFtpConfig(t->registry(), FromStore);
    // The values as they were are read first, to be put back should one write be refused.
    QCOMPARE(t.registry->log,
        readOf(settings::FtpHost) + readOf(settings::FtpLogin) + readOf(settings::FtpPassword)
            + readOf(settings::FtpHostAccessPassword) + readOf(settings::FtpMailHost)
            + writeOf(settings::FtpHost, FromStore.Host)
            + writeOf(settings::FtpLogin, FromStore.Login)
            + writeOf(settings::FtpPassword, FromStore.Password)
            + writeOf(settings::FtpHostAccessPassword, FromStore.AccessPassword)
            + writeOf(settings::FtpMailHost, FromStore.MailHost));
    QCOMPARE(t.registry->values, Stored);
}

void TestSettingsStore::saveIsAllOrNothing_data()
{
    QTest::addColumn<QString>("refused");
    for (const QString& name : { settings::FtpHost, settings::FtpPassword,
             settings::FtpHostAccessPassword, settings::FtpMailHost })
        QTest::newRow(qPrintable(name)) << name;
}

// A store that refuses one of the five values is left as it was before the save.
void TestSettingsStore::saveIsAllOrNothing()
{
    QFETCH(QString, refused);
    PostOfficeRun t;
    t.registry->values = Stored;
    t.registry->refusedName = refused;
    const FtpConfig typed { QStringLiteral("new.example"), QStringLiteral("newLogin"),
        QStringLiteral("newPassword"), QStringLiteral("NEWACCESS1"), QStringLiteral("newMail") };
    QVERIFY_THROWS_EXCEPTION(PlatformError, SaveFtpConfig(t->registry(), typed));
    QCOMPARE(t.registry->values, Stored);
}

void TestSettingsStore::valuesOutliveTheRun_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "po.example";
    QTest::newRow("empty") << "";
    QTest::newRow("spaces around") << "  po.example 2121  ";
    QTest::newRow("ini syntax") << "a=b;c [d] #e";
    QTest::newRow("comma") << "one, two";
    QTest::newRow("quotes and backslashes") << "p\"w\\d'x";
    QTest::newRow("variant prefix") << "@Variant(x)";
    QTest::newRow("line breaks") << "line\r\nbreak";
    QTest::newRow("unicode") << "caf\u00e9 \u20ac \u4e2d";
}

void TestSettingsStore::valuesOutliveTheRun()
{
    QFETCH(QString, value);
    PostOfficeRun first;
    first.useSettingsFile();
    SaveRegValue(first->registry(), settings::FtpHost, value);
    SaveRegValue(first->registry(), settings::FtpPassword, value);
    SettingsRegistry later = registryOn(first.settingsFile());
    QCOMPARE(readValue(later, settings::FtpHost), value);
    QCOMPARE(readValue(later, settings::FtpPassword), value);
}

void TestSettingsStore::missingValueReadsEmpty()
{
    PostOfficeRun t;
    t.useSettingsFile();
    QCOMPARE(GetRegValue(t->registry(), settings::FtpHost), QString());
    QVERIFY(!QFile::exists(t.settingsFile()));
    SaveRegValue(t->registry(), settings::FtpHost, QStringLiteral("h"));
    QCOMPARE(GetRegValue(t->registry(), settings::FtpMailHost), QString());
}

void TestSettingsStore::fileIsOwnerOnly()
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser;
    PostOfficeRun t;
    t.useSettingsFile();
    SaveRegValue(t->registry(), settings::FtpLogin, QStringLiteral("bob"));
    QCOMPARE(QFile::permissions(t.settingsFile()), ownerOnly);
    // A file that others could read is made owner-only before a secret goes in.
    QFile::setPermissions(
        t.settingsFile(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    SaveRegValue(t->registry(), settings::FtpPassword, QStringLiteral("s3cr3t"));
    QCOMPARE(QFile::permissions(t.settingsFile()), ownerOnly);
}

void TestSettingsStore::secretsGoToTheFileWithoutASecretService()
{
    PostOfficeRun t;
    t.useSettingsFile();
    SettingsRegistry registry = registryOn(t.settingsFile());
    QVERIFY(!registry.usesSecretService());
    SaveRegValue(t->registry(), settings::FtpPassword, QStringLiteral("s3cr3t"));
    QVERIFY(readAll(t.settingsFile()).contains("s3cr3t"));
    QCOMPARE(readValue(registry, settings::FtpPassword), QStringLiteral("s3cr3t"));
}

void TestSettingsStore::onlyTheProgramsKeyIsServed()
{
    PostOfficeRun t;
    SettingsRegistry registry = registryOn(t.settingsFile());
    registry.setRootKey(static_cast<std::int32_t>(0x80000001u));
    registry.setKeyPath(settings::KeyPath);
    registry.setValueName(settings::FtpHost);
    registry.setValueType(REG_SZ);
    QString value;
    QVERIFY_THROWS_EXCEPTION(PlatformError, registry.read(value));
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setKeyPath(QStringLiteral("Software\\Other"));
    QVERIFY_THROWS_EXCEPTION(PlatformError, registry.write());
    QVERIFY(!QFile::exists(t.settingsFile()));
}

void TestSettingsStore::savedConfigIsLoadedByALaterRun()
{
    PostOfficeRun first;
    first.useSettingsFile();
    SaveFtpConfig(first->registry(), FromStore);

    PostOfficeRun later;
    later->services().registry
        = std::make_unique<SettingsRegistry>(registryOn(first.settingsFile()));
    later.openMessage({ { "ASR", "c.asf" }, { "HOSTNAME", "h" } });
    QCOMPARE(LoadFtpConfig(later->registry(), later->message), FromStore);
}

QTEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
