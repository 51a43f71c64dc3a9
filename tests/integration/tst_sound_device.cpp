// A sound reaches ALSA's default device whole when no sound server takes it: here the default
// device is ALSA's own file plugin in front of its null device, so the samples that reached it
// can be read back.
#include "platform/sound_system.h"
#include "platform/wave_file.h"
#include "tests/support/post_office_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestova;
using kestova::test::readAll;

class TestSoundDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void theSamplesReachTheDevice_data();
    void theSamplesReachTheDevice();

private:
    QTemporaryDir m_dir;
};

static QString programFile(const QString& name)
{
    return QStringLiteral(KESTOVA_PROGRAM_DIR "/") + name;
}

void TestSoundDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No sound server, and a default device that writes what it is given to a file.
    qputenv("PULSE_SERVER", m_dir.filePath(QStringLiteral("no-server")).toLocal8Bit());
    const QString config = m_dir.filePath(QStringLiteral("asound.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("pcm.!default { type file slave.pcm \"discard\" file \"%1\" "
                              "format \"raw\" }\npcm.discard { type null }\n")
                   .arg(m_dir.filePath(QStringLiteral("played.raw")))
                   .toUtf8());
    file.close();
    qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
}

void TestSoundDevice::theSamplesReachTheDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags");
    QTest::newRow("synchronous") << "Exit.wav" << SND_SYNC;
    QTest::newRow("asynchronous") << "ding.wav" << SND_ASYNC;
}

void TestSoundDevice::theSamplesReachTheDevice()
{
    QFETCH(QString, name);
    QFETCH(int, flags);
    const QString played = m_dir.filePath(QStringLiteral("played.raw"));
    QFile::remove(played);
    const std::optional<WaveSound> sound = ReadWaveSound(readAll(programFile(name)));
    QVERIFY(sound);
    {
        SystemSoundPlayer player;
        player.sndPlaySound(programFile(name), flags);
        if (flags == SND_ASYNC)
            QTRY_COMPARE_WITH_TIMEOUT(readAll(played).size(), sound->samples.size(), 5000);
    }
    QCOMPARE(readAll(played), sound->samples);
}

QTEST_GUILESS_MAIN(TestSoundDevice)
#include "tst_sound_device.moc"
