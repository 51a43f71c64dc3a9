// Sounds as the program plays them: a synchronous sound returns when it has finished, an
// asynchronous one at once, a new sound stops the one that plays, and a missing file is silent.
// Plain WAVE files go straight to the sound output; one whose samples need decoding goes to an
// engine handle and is timed the same. The machine may have no sound device at all.
#include "platform/process_setup.h"
#include "platform/sound_system.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestova;

class TestSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void syncWaitsForTheSound_data();
    void syncWaitsForTheSound();
    void asyncAndMissingReturnAtOnce_data();
    void asyncAndMissingReturnAtOnce();

private:
    QTemporaryDir m_dir;
};

static QString programFile(const char* name)
{
    return QStringLiteral(KESTOVA_PROGRAM_DIR "/") + QLatin1String(name);
}

// The start sound again, its samples coded as Microsoft ADPCM.
void TestSound::initTestCase()
{
    // A WAVE file whose samples need decoding still goes to an engine handle.
    setUpProcess();
    QVERIFY(m_dir.isValid());
    const int exit = QProcess::execute(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
            QStringLiteral("-i"), programFile("Exit.wav"), QStringLiteral("-c:a"),
            QStringLiteral("adpcm_ms"), m_dir.filePath(QStringLiteral("adpcm.wav")) });
    QCOMPARE(exit, 0);
}

void TestSound::syncWaitsForTheSound_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << programFile("Exit.wav");
    QTest::newRow("needs decoding") << m_dir.filePath(QStringLiteral("adpcm.wav"));
}

void TestSound::syncWaitsForTheSound()
{
    QFETCH(QString, path);
    SystemSoundPlayer player;
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(path, SND_SYNC);
    // The start sound lasts 0.36 s; start-up waits for it, and it must stay short.
    QVERIFY2(timer.elapsed() >= 340, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void TestSound::asyncAndMissingReturnAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << programFile("ding.wav");
    QTest::newRow("needs decoding") << m_dir.filePath(QStringLiteral("adpcm.wav"));
}

void TestSound::asyncAndMissingReturnAtOnce()
{
    QFETCH(QString, path);
    SystemSoundPlayer player;
    player.sndPlaySound(path, SND_ASYNC); // makes the handle, where there is one
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(path, SND_ASYNC);
    player.sndPlaySound(programFile("no-such.wav"), SND_SYNC);
    player.sndPlaySound(QString(), SND_SYNC);
    player.sndPlaySound(QStringLiteral(KESTOVA_PROGRAM_DIR), SND_SYNC);
    QVERIFY2(timer.elapsed() < 250, qPrintable(QString::number(timer.elapsed())));
    // A synchronous sound right after an asynchronous one still waits for its own end.
    player.sndPlaySound(path, SND_ASYNC);
    timer.restart();
    player.sndPlaySound(programFile("ding.wav"), SND_SYNC);
    QVERIFY2(timer.elapsed() >= 280, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
