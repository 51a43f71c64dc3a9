// A sound reaches the sound server, as on a desktop with PulseAudio or PipeWire: a private
// PulseAudio server with a null sink in the sounds' own layout, whose monitor is recorded while
// the sound plays. The server mixes, so the recording is compared by its length and its level
// with ffmpeg's decoding of the sound.
#include "platform/sound_system.h"
#include "tests/support/post_office_support.h"
#include "tests/support/sounds.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kestova;
using namespace kestova::test;

namespace {

constexpr int Rate = 22050;

// Mono 16-bit samples.
std::vector<int> samplesOf(const QByteArray& raw)
{
    std::vector<int> samples(std::size_t(raw.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
    return samples;
}

struct Heard {
    double seconds = 0; // from the first sound sample to the last
    double level = 0; // the mean magnitude over that span
};

Heard hear(const std::vector<int>& samples)
{
    const auto loud = [](int sample) { return std::abs(sample) > 64; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end())
        return {};
    const auto end = last.base();
    double sum = 0;
    for (auto at = first; at != end; ++at)
        sum += std::abs(*at);
    const auto count = double(end - first);
    return { count / Rate, sum / count };
}

} // namespace

class TestSoundServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void theSoundReachesTheServer_data();
    void theSoundReachesTheServer();

private:
    QProcessEnvironment serverEnvironment() const;

    QTemporaryDir m_dir;
    QProcess m_server;
};

QProcessEnvironment TestSoundServer::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native")));
    return environment;
}

void TestSoundServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(encodeSound(programSound(QStringLiteral("Exit.wav")),
        m_dir.filePath(QStringLiteral("ima_adpcm.wav")), { "-c:a", "adpcm_ima_wav" }));
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    m_server.setProcessEnvironment(serverEnvironment());
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("pulseaudio"),
        { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
            QStringLiteral("--load=module-null-sink sink_name=kestova rate=%1 channels=1 format=s16le")
                .arg(Rate),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket });
    QVERIFY2(m_server.waitForStarted(), "PulseAudio could not be started");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    qputenv("PULSE_SERVER", serverEnvironment().value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
    // ALSA's default device would reach the server too, through its PulseAudio plugin: a null
    // device in its place makes sure the sound takes the server's own way.
    const QString config = m_dir.filePath(QStringLiteral("asound.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pcm.!default { type null }\n");
    file.close();
    qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
}

void TestSoundServer::cleanupTestCase()
{
    m_server.terminate();
    m_server.waitForFinished();
}

void TestSoundServer::theSoundReachesTheServer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<SoundFlags>("flags");
    QTest::newRow("synchronous") << programSound(QStringLiteral("Exit.wav")) << SND_SYNC;
    QTest::newRow("asynchronous") << programSound(QStringLiteral("ding.wav")) << SND_ASYNC;
    QTest::newRow("IMA ADPCM") << m_dir.filePath(QStringLiteral("ima_adpcm.wav")) << SND_SYNC;
}

void TestSoundServer::theSoundReachesTheServer()
{
    QFETCH(QString, path);
    QFETCH(SoundFlags, flags);
    // Each sound is mono at the sink's rate.
    const std::vector<int> samples = samplesOf(ffmpegSamples(path));
    QVERIFY(!samples.empty());
    const Heard played = hear(samples);

    const QString recording
        = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".raw"));
    QProcess recorder;
    recorder.setProcessEnvironment(serverEnvironment());
    recorder.setStandardOutputFile(recording);
    recorder.start(QStringLiteral("parec"),
        { QStringLiteral("--device=kestova.monitor"), QStringLiteral("--raw"),
            QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20") });
    QVERIFY(recorder.waitForStarted());
    // The null sink runs all the time: once silence arrives, the recorder is listening.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 10000);
    {
        SystemSoundPlayer player;
        player.sndPlaySound(path, flags);
        // The player stops its sound when it goes, so it stays until the sound has been heard.
        if (flags == SND_ASYNC)
            QTest::qWait(int(played.seconds * 1000) + 500);
    }
    QTest::qWait(300);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished());

    const Heard heard = hear(samplesOf(readAll(recording)));
    QVERIFY2(std::abs(heard.seconds - played.seconds) < 0.1 * played.seconds,
        qPrintable(QStringLiteral("heard %1 s of a %2 s sound").arg(heard.seconds).arg(played.seconds)));
    // The monitor misses the first milliseconds of a stream that starts on a running sink (the
    // server rewrites what it had already mixed): the level is that of the sound's heard end.
    const auto heardCount = std::min(samples.size(), std::size_t(heard.seconds * Rate));
    const double level = hear({ samples.end() - std::ptrdiff_t(heardCount), samples.end() }).level;
    QVERIFY2(std::abs(heard.level - level) < 0.1 * level,
        qPrintable(QStringLiteral("heard at level %1, played at %2").arg(heard.level).arg(level)));
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_sound_server.moc"
