// A sound reaches ALSA's default device whole when no sound server takes it: here the default
// device is ALSA's own file plugin in front of its null device, so the samples that reached it
// can be read back and held to ffmpeg's decoding of the same file.
#include "platform/sound_system.h"
#include "tests/support/post_office_support.h"
#include "tests/support/sounds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

class TestSoundDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void theSamplesReachTheDevice_data();
    void theSamplesReachTheDevice();

private:
    QTemporaryDir m_dir;
};

void TestSoundDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(encodeSound(programSound(QStringLiteral("Exit.wav")),
        m_dir.filePath(QStringLiteral("ima_adpcm.wav")), { "-c:a", "adpcm_ima_wav" }));
    QVERIFY(encodeSound(programSound(QStringLiteral("ding.wav")),
        m_dir.filePath(QStringLiteral("mu_law.wav")), { "-c:a", "pcm_mulaw" }));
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
    QTest::addColumn<QString>("path");
    QTest::addColumn<SoundFlags>("flags");
    // How far from ffmpeg's decoding: none for PCM and mu-law.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("synchronous") << programSound(QStringLiteral("Exit.wav")) << SND_SYNC << 0.0;
    QTest::newRow("asynchronous") << programSound(QStringLiteral("ding.wav")) << SND_ASYNC << 0.0;
    QTest::newRow("IMA ADPCM") << m_dir.filePath(QStringLiteral("ima_adpcm.wav")) << SND_SYNC
                               << 0.03;
    QTest::newRow("mu-law, asynchronous") << m_dir.filePath(QStringLiteral("mu_law.wav"))
                                          << SND_ASYNC << 0.0;
}

void TestSoundDevice::theSamplesReachTheDevice()
{
    QFETCH(QString, path);
    QFETCH(SoundFlags, flags);
    QFETCH(double, tolerance);
    const QString played = m_dir.filePath(QStringLiteral("played.raw"));
    QFile::remove(played);
    const QByteArray reference = ffmpegSamples(path);
    QVERIFY(!reference.isEmpty());
    {
        SystemSoundPlayer player;
        player.sndPlaySound(path, flags);
        if (flags == SND_ASYNC)
            QTRY_COMPARE_WITH_TIMEOUT(readAll(played).size(), reference.size(), 5000);
    }
    const QByteArray samples = readAll(played);
    QCOMPARE(samples.size(), reference.size());
    if (tolerance == 0.0)
        QCOMPARE(samples, reference);
    else
        QVERIFY2(relativeError(samples, reference) <= tolerance,
            qPrintable(QString::number(relativeError(samples, reference))));
}

QTEST_GUILESS_MAIN(TestSoundDevice)
#include "tst_sound_device.moc"
