// Sounds as the program plays them: a synchronous sound returns when it has finished, an
// asynchronous one at once, the caller can work while a synchronous one plays, a new sound stops
// the one that plays, and a missing file, or one that cannot be decoded, is silent. Compressed WAVE files are decoded as they play and are timed
// the same as plain ones. The machine may have no sound device at all.
#include "platform/sound_system.h"
#include "tests/support/sounds.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestova;
using namespace kestova::test;

class TestSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void syncWaitsForTheSound_data();
    void syncWaitsForTheSound();
    void asyncAndSilentReturnAtOnce_data();
    void asyncAndSilentReturnAtOnce();
    void aNewSoundStopsThePlayingOne();
    void workDuringASyncSound();

private:
    QString coded(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
};

// The start sound again, its samples coded otherwise; in a coding that libsndfile cannot decode;
// and lengthened to 5 s.
void TestSound::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString start = programSound(QStringLiteral("Exit.wav"));
    QVERIFY(encodeSound(start, coded("ms_adpcm.wav"), { "-c:a", "adpcm_ms" }));
    QVERIFY(encodeSound(start, coded("ima_adpcm.wav"), { "-c:a", "adpcm_ima_wav" }));
    QVERIFY(encodeSound(start, coded("gsm.wav"), { "-c:a", "gsm_ms", "-ar", "8000" }));
    QVERIFY(encodeSound(start, coded("mp2.wav"), { "-c:a", "mp2" }));
    QVERIFY(encodeSound(
        start, coded("long.wav"), { "-af", "apad=whole_dur=5", "-c:a", "adpcm_ima_wav" }));
}

void TestSound::syncWaitsForTheSound_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << programSound(QStringLiteral("Exit.wav"));
    QTest::newRow("Microsoft ADPCM") << coded("ms_adpcm.wav");
    QTest::newRow("IMA ADPCM") << coded("ima_adpcm.wav");
    QTest::newRow("GSM 6.10") << coded("gsm.wav");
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

void TestSound::asyncAndSilentReturnAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << programSound(QStringLiteral("ding.wav"));
    QTest::newRow("compressed") << coded("ima_adpcm.wav");
}

void TestSound::asyncAndSilentReturnAtOnce()
{
    QFETCH(QString, path);
    SystemSoundPlayer player;
    player.sndPlaySound(path, SND_ASYNC); // opens what the first sound opens
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(path, SND_ASYNC);
    player.sndPlaySound(programSound(QStringLiteral("no-such.wav")), SND_SYNC);
    player.sndPlaySound(coded("mp2.wav"), SND_SYNC);
    player.sndPlaySound(QString(), SND_SYNC);
    player.sndPlaySound(QStringLiteral(KESTOVA_PROGRAM_DIR), SND_SYNC);
    QVERIFY2(timer.elapsed() < 250, qPrintable(QString::number(timer.elapsed())));
    // A synchronous sound right after an asynchronous one still waits for its own end.
    player.sndPlaySound(path, SND_ASYNC);
    timer.restart();
    player.sndPlaySound(programSound(QStringLiteral("ding.wav")), SND_SYNC);
    QVERIFY2(timer.elapsed() >= 280, qPrintable(QString::number(timer.elapsed())));
}

void TestSound::aNewSoundStopsThePlayingOne()
{
    SystemSoundPlayer player;
    player.sndPlaySound(coded("long.wav"), SND_ASYNC);
    QTest::qWait(200);
    // The 5 s sound ends within a slice of its samples; the new one starts after it has.
    QElapsedTimer timer;
    timer.start();
    player.sndPlaySound(programSound(QStringLiteral("ding.wav")), SND_ASYNC);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

// The caller's work starts as the sound does, and the call still lasts the whole sound; a sound
// that cannot be played leaves only the work.
void TestSound::workDuringASyncSound()
{
    SystemSoundPlayer player;
    QElapsedTimer timer;
    qint64 started = -1;
    timer.start();
    player.sndPlaySoundDuring(
        programSound(QStringLiteral("Exit.wav")), [&] { started = timer.elapsed(); });
    QVERIFY2(started >= 0 && started < 200, qPrintable(QString::number(started)));
    QVERIFY2(timer.elapsed() >= 340, qPrintable(QString::number(timer.elapsed())));
    bool worked = false;
    timer.restart();
    player.sndPlaySoundDuring(coded("mp2.wav"), [&] { worked = true; });
    QVERIFY(worked);
    QVERIFY2(timer.elapsed() < 250, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
