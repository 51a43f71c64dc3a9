// Sounds through libmpv: a synchronous sound returns when it has finished, an asynchronous one at
// once, and a missing file is silent. The machine may have no sound device at all.
#include "platform/process_setup.h"
#include "platform/sound_mpv.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kestova;

class TestSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpProcess(); }
    void syncWaitsForTheSound();
    void asyncAndMissingReturnAtOnce();
};

static QString programFile(const char* name)
{
    return QStringLiteral(KESTOVA_PROGRAM_DIR "/") + QLatin1String(name);
}

void TestSound::syncWaitsForTheSound()
{
    MpvSoundPlayer player;
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(programFile("Exit.wav"), SND_SYNC);
    // The start sound lasts 0.36 s; start-up waits for it, and it must stay short.
    QVERIFY2(timer.elapsed() >= 300, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void TestSound::asyncAndMissingReturnAtOnce()
{
    MpvSoundPlayer player;
    player.sndPlaySound(programFile("ding.wav"), SND_ASYNC); // makes the handle
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(programFile("ding.wav"), SND_ASYNC);
    player.sndPlaySound(programFile("no-such.wav"), SND_SYNC);
    player.sndPlaySound(QString(), SND_SYNC);
    QVERIFY2(timer.elapsed() < 250, qPrintable(QString::number(timer.elapsed())));
    // A synchronous sound right after an asynchronous one still waits for its own end.
    timer.restart();
    player.sndPlaySound(programFile("ding.wav"), SND_SYNC);
    QVERIFY(timer.elapsed() >= 250);
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
