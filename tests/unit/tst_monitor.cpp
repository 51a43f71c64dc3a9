// The monitor loop's pass: status word, running time, slider, loudspeaker timer and the stop at
// the end, driven one pass at a time against the scripted control.
#include "core/run.h"
#include "platform/nsoplay.h"
#include "playback/commands.h"
#include "playback/monitor.h"
#include "tests/support/scripted.h"
#include "ui/frm_audio_stream.h"
#include "ui/frm_zorvel.h"

#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace kestova;

namespace {

// The player window bound as start-up binds it, the slider ranged for a 95 s clip.
struct Monitored {
    Monitored()
    {
        BindPlayerWindow(*run);
        playerWindow(*run).hs()->setRange(0, 950);
        run.control->clipLength = 95;
    }
    FrmZorvel& window() { return playerWindow(*run); }
    QString status() { return window().lblMsg()->text(); }
    QString time() { return window().lblTime()->text(); }
    int slider() { return window().hs()->value(); }
    void at(double position, int state)
    {
        run.control->clipPosition = position;
        run.control->state = state;
        MonitorPass(*run, values);
    }

    test::TestRun run;
    MonitorValues values;
};

// Which members the control fails to read, as flags.
constexpr int All = 0, NoPosition = 1, NoState = 2, NoLength = 4;

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pass_data();
    void pass();
    void runningTime_data();
    void runningTime();
    void sliderMovesOncePerSecondWhilePlaying();
    void sliderRangeFollowsAGrowingLength();
    void endOfClipStopsUntilControlReportsStop();
    void loudspeakerFollowsPlayback();
    void clipWithPictureLeavesStatusWindowAlone();
    void secondCallReturnsAtOnce();
};

void TestMonitor::pass_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("readable");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("slider");
    QTest::addColumn<bool>("stopped");

    // Nothing readable on the first pass: the values of the loop are still 0.
    QTest::newRow("nothing readable")
        << 2 << 7.0 << 95.0 << (NoPosition | NoState) << true << "Stopped"
        << "00:00" << 0 << false;
    // A stopped clip's slider stands where the running time says, as a playing one's does.
    QTest::newRow("stopped") << 0 << 3.2 << 95.0 << All << true << "Stopped"
                             << "00:03" << 32 << false;
    QTest::newRow("paused") << 1 << 12.5 << 95.0 << All << true << "Paused"
                            << "00:12" << 0 << false;
    QTest::newRow("buffering a stream") << 2 << 0.0 << 95.0 << All << true << "Buffering"
                                        << "00:00" << 0 << false;
    QTest::newRow("loading another path") << 2 << 0.0 << 95.0 << All << false << "Loading"
                                          << "00:00" << 0 << false;
    QTest::newRow("playing") << 2 << 59.7 << 95.0 << All << true << "Playing"
                             << "01:00" << 597 << false;
    QTest::newRow("playing past a half") << 2 << 13.5 << 95.0 << All << false << "Playing"
                                         << "00:14" << 135 << false;
    // Any other non-zero state plays, but only state 2 moves the slider.
    QTest::newRow("state 3") << 3 << 4.2 << 95.0 << All << true << "Playing"
                             << "00:04" << 0 << false;
    QTest::newRow("at the end") << 2 << 95.0 << 95.0 << All << true << "Loading..."
                                << "01:35" << 950 << true;
    QTest::newRow("paused at the end") << 1 << 95.0 << 95.0 << All << true << "Loading..."
                                       << "01:35" << 0 << true;
    QTest::newRow("length 0") << 2 << 0.0 << 0.0 << All << true << "Loading..."
                              << "00:00" << 0 << true;
    QTest::newRow("length unreadable") << 2 << 12.5 << 95.0 << NoLength << true << "Loading..."
                                       << "00:12" << 125 << true;
    // A stopped control needs no length.
    QTest::newRow("stopped, length unreadable") << 0 << 0.0 << 95.0 << NoLength << true << "Stopped"
                                                << "00:00" << 0 << false;
}

void TestMonitor::pass()
{
    QFETCH(int, state);
    QFETCH(double, position);
    QFETCH(double, length);
    QFETCH(int, readable);
    QFETCH(bool, stream);

    Monitored m;
    m.run.control->clipLength = length;
    m.run->media.gHasVideo = true;
    m.run->media.gIsStream = stream;
    if (readable & NoPosition)
        m.run.control->failing << dispid::Position;
    if (readable & NoState)
        m.run.control->failing << dispid::PlayState;
    if (readable & NoLength)
        m.run.control->failing << dispid::Length;
    m.at(position, state);

    QTEST(m.status(), "status");
    QTEST(m.time(), "time");
    QTEST(m.slider(), "slider");
    QFETCH(bool, stopped);
    QCOMPARE(m.run.control->calls.contains(dispid::Stop), stopped);
}

void TestMonitor::runningTime_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("time");
    QTest::newRow("0") << 0.0 << "00:00";
    QTest::newRow("12.5 to even") << 12.5 << "00:12";
    QTest::newRow("13.5 to even") << 13.5 << "00:14";
    QTest::newRow("59.7") << 59.7 << "01:00";
    QTest::newRow("75.3") << 75.3 << "01:15";
    QTest::newRow("59:59.5 to even") << 3599.5 << "60:00";
    QTest::newRow("an hour and more") << 3725.4 << "62:05";
    QTest::newRow("beyond 16 bits") << 40000.0 << "666:40";
    QTest::newRow("ten hours") << 36000.0 << "600:00";
}

void TestMonitor::runningTime()
{
    QFETCH(double, position);
    QTEST(RunningTime(position), "time");
}

void TestMonitor::sliderMovesOncePerSecondWhilePlaying()
{
    Monitored m;
    m.run->media.gHasVideo = true;
    struct Step {
        double position;
        int state;
        int slider;
    };
    const Step steps[] = {
        { 0.0, 2, 0 }, { 0.4, 2, 0 }, // still in second 0
        { 1.04, 2, 10 }, // ten times the position, rounded
        { 1.9, 2, 10 }, // once per whole second only
        { 2.05, 2, 20 }, // 20.5 rounds to even
        { 3.5, 1, 20 }, // paused: the slider stands
        { 3.7, 2, 37 }, // playing again in a new second
        { 3.9, 3, 37 }, // another playing state does not move it
        { 12.0, 2, 120 }, // a jump moves it on the next pass
        { 2.0, 2, 20 }, // and so does a jump back
    };
    for (const Step& step : steps) {
        m.at(step.position, step.state);
        QCOMPARE(m.slider(), step.slider);
    }
}

// A clip cut short tells 1.3 s when playback starts and 3 s once it plays: the slider's range
// grows with the length while playing or paused, and never shrinks.
void TestMonitor::sliderRangeFollowsAGrowingLength()
{
    Monitored m;
    m.run->media.gHasVideo = true;
    m.window().hs()->setRange(0, 13);
    struct Step {
        double length;
        double position;
        int state;
        int maximum;
    };
    const Step steps[] = {
        { 1.3, 0.5, 2, 13 }, { 2.0, 1.2, 2, 20 }, { 3.0, 2.1, 1, 30 }, // paused
        { 2.5, 2.2, 2, 30 }, // a shorter reading leaves the range
        { 4.0, 2.3, 0, 30 }, // stopped: the length is not read
    };
    for (const Step& step : steps) {
        m.run.control->clipLength = step.length;
        m.at(step.position, step.state);
        QCOMPARE(m.window().hs()->maximum(), step.maximum);
    }
    // Beyond the range first set, the position shows; after the stop, where it stopped.
    QCOMPARE(m.slider(), 23);
}

void TestMonitor::endOfClipStopsUntilControlReportsStop()
{
    Monitored m;
    m.run->media.gHasVideo = true;
    m.run.control->clipLength = 5;
    m.at(4.2, 2);
    QCOMPARE(m.status(), "Playing");
    // At the end the status word stays while the loop asks for a stop on every pass.
    m.run.control->clipPosition = 5.0;
    m.run.control->failing << dispid::Stop;
    MonitorPass(*m.run, m.values);
    MonitorPass(*m.run, m.values);
    QCOMPARE(m.status(), "Playing");
    QCOMPARE(m.time(), "00:05");
    m.run.control->failing.clear();
    MonitorPass(*m.run, m.values);
    QCOMPARE(m.run.control->calls, QList<int> { dispid::Stop });
    MonitorPass(*m.run, m.values);
    QCOMPARE(m.status(), "Stopped");
    QCOMPARE(m.run.control->calls.size(), 1);
}

void TestMonitor::loudspeakerFollowsPlayback()
{
    Monitored m;
    m.run->media.gHasVideo = false;
    QTimer* timer1 = frmAudioStream(m.run->windows()).timer1();
    QVERIFY(!timer1->isActive());
    m.at(0.0, 2);
    QVERIFY(timer1->isActive());
    // A running timer is left alone, not started again.
    const int remaining = timer1->remainingTime();
    QTest::qWait(60);
    m.at(0.5, 2);
    QVERIFY(timer1->isActive());
    QVERIFY(timer1->remainingTime() < remaining);
    m.at(0.7, 1);
    QVERIFY(!timer1->isActive());
    m.at(0.7, 2);
    QVERIFY(timer1->isActive());
    m.at(0.0, 0);
    QVERIFY(!timer1->isActive());
    // A failing state read keeps the last state: still stopped.
    m.run.control->failing << dispid::PlayState;
    m.at(1.0, 2);
    QVERIFY(!timer1->isActive());
    QCOMPARE(m.status(), "Stopped");
}

void TestMonitor::clipWithPictureLeavesStatusWindowAlone()
{
    Monitored m;
    m.run->media.gHasVideo = true;
    m.at(1.5, 2);
    m.at(1.5, 1);
    m.at(0, 0);
    QVERIFY(!m.run->windows().isLoaded<FrmAudioStream>());
}

void TestMonitor::secondCallReturnsAtOnce()
{
    Monitored m;
    m.run->monitorRunning = true;
    m.run.control->state = 2;
    m.run.control->clipPosition = 3;
    MonitorPlayback(*m.run);
    QCOMPARE(m.status(), "Loading...");
    QCOMPARE(m.time(), "");
    QVERIFY(m.run.control->calls.isEmpty());
}

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
