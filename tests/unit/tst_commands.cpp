// The playback commands against the scripted control: starting, resuming at the rounded second,
// pausing, the size menu, About and Quit, and the keyboard focus at start-up.
#include "core/run.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/program_exit.h"
#include "platform/twips.h"
#include "playback/commands.h"
#include "tests/support/scripted.h"
#include "ui/controls/picture_button.h"
#include "ui/frm_about.h"
#include "ui/frm_audio_stream.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_zorvel.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestova;

namespace {

// A run whose monitor loop counts as running, so that PlayFrom returns, with the player window
// bound and a clip of 95 s with a picture open.
struct Playing {
    Playing() { test::OpenClipWithPicture(run); }
    FrmZorvel& window() { return playerWindow(*run); }
    // The position the last command gave the control.
    QVariant lastPosition() const
    {
        for (auto it = run.control->sets.crbegin(); it != run.control->sets.crend(); ++it)
            if (it->first == dispid::Position)
                return it->second;
        return {};
    }
    bool playButtonShown() { return !window().gp(1)->isHidden() && window().gp(2)->isHidden(); }
    bool pauseButtonShown() { return window().gp(1)->isHidden() && !window().gp(2)->isHidden(); }

    test::TestRun run;
};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeSeconds_data();
    void wholeSeconds();
    void resumeAtRoundedSecond_data();
    void resumeAtRoundedSecond();
    void playFromStartStopsFirst();
    void playFromRangesSlider();
    void playFromSkipsFailingSteps();
    void pauseShowsPlayButton();
    void failingPauseLeavesToggle();
    void aboutKeepsPlaying();
    void aboutWithUnreadablePosition();
    void sizeMenu_data();
    void sizeMenu();
    void dismissedSizeMenu();
    void soundOnlyClipRunsLoudspeaker();
    void quitShutsDown();
    void otherIndexDoesNothing();
    void focusAtStartUp();
    void commandsLeaveFocus();
};

void TestCommands::wholeSeconds_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("seconds");
    QTest::newRow("12.4") << 12.4 << 12;
    QTest::newRow("12.5 to even") << 12.5 << 12;
    QTest::newRow("12.6") << 12.6 << 13;
    QTest::newRow("13.5 to even") << 13.5 << 14;
    QTest::newRow("0.5 to even") << 0.5 << 0;
    QTest::newRow("largest") << 32767.4 << 32767;
    QTest::newRow("beyond 16 bits held") << 40000.0 << 32767;
    QTest::newRow("below held") << -40000.0 << -32768;
    QTest::newRow("infinite held") << std::numeric_limits<double>::infinity() << 32767;
}

void TestCommands::wholeSeconds()
{
    QFETCH(double, position);
    QTEST(int(WholeSeconds(position)), "seconds");
    QVERIFY_THROWS_EXCEPTION(std::exception, WholeSeconds(std::nan("")));
}

void TestCommands::resumeAtRoundedSecond_data()
{
    QTest::addColumn<double>("paused");
    QTest::addColumn<double>("resumed");
    QTest::newRow("12.6") << 12.6 << 13.0;
    QTest::newRow("12.5") << 12.5 << 12.0;
    QTest::newRow("13.5") << 13.5 << 14.0;
}

void TestCommands::resumeAtRoundedSecond()
{
    QFETCH(double, paused);
    Playing p;
    p.run.control->clipPosition = paused;
    DoPlayerCommand(*p.run, 2);
    QVERIFY(p.playButtonShown());
    DoPlayerCommand(*p.run, 1);
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Pause, dispid::Play }));
    QTEST(p.lastPosition().toDouble(), "resumed");
    QVERIFY(p.pauseButtonShown());
}

void TestCommands::playFromStartStopsFirst()
{
    Playing p;
    p.run.control->clipPosition = 40;
    p.run.control->state = 2;
    DoPlayerCommand(*p.run, 0);
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Stop, dispid::Play }));
    QCOMPARE(p.lastPosition(), QVariant(0.0));
    QCOMPARE(p.run.control->state, 2);
}

void TestCommands::playFromRangesSlider()
{
    Playing p;
    // Before the first start both toggle buttons are there.
    QVERIFY(!p.window().gp(1)->isHidden() && !p.window().gp(2)->isHidden());
    PlayFrom(*p.run, 0);
    QSlider* hs = p.window().hs();
    QCOMPARE(hs->minimum(), 0);
    QCOMPARE(hs->maximum(), 950);
    QCOMPARE(hs->singleStep(), 1);
    QVERIFY(p.pauseButtonShown());
    // The range is ten times the length, rounded.
    p.run.control->clipLength = 5.05;
    PlayFrom(*p.run, 0);
    QCOMPARE(hs->maximum(), 50);
}

void TestCommands::playFromSkipsFailingSteps()
{
    Playing p;
    p.window().hs()->setMaximum(123);
    p.run.control->failing = { dispid::Length, dispid::Stop, dispid::Position };
    PlayFrom(*p.run, 0);
    QCOMPARE(p.window().hs()->maximum(), 123);
    QCOMPARE(p.run.control->calls, QList<int> { dispid::Play });
    QVERIFY(p.pauseButtonShown());

    // Without a bound player window every step that needs it is skipped, the rest runs.
    test::TestRun unbound;
    unbound->monitorRunning = true;
    unbound.control->clipLength = 95;
    PlayFrom(*unbound, 7);
    QCOMPARE(unbound.control->calls, QList<int> { dispid::Play });
    QCOMPARE(unbound.control->clipPosition, 7.0);
}

void TestCommands::pauseShowsPlayButton()
{
    Playing p;
    PlayFrom(*p.run, 0);
    PausePlayback(*p.run);
    QCOMPARE(p.run.control->state, 1);
    QVERIFY(p.playButtonShown());
    // The monitor does not touch the toggle: a stopped clip keeps the pause button, which then
    // pauses the stopped control.
    PlayFrom(*p.run, 0);
    p.run.control->state = 0;
    DoPlayerCommand(*p.run, 2);
    QCOMPARE(p.run.control->state, 1);
    QVERIFY(p.playButtonShown());
}

void TestCommands::failingPauseLeavesToggle()
{
    Playing p;
    PlayFrom(*p.run, 0);
    p.run.control->failing << dispid::Pause;
    QVERIFY_THROWS_EXCEPTION(PlatformError, PausePlayback(*p.run));
    QVERIFY(p.pauseButtonShown());
    QVERIFY_THROWS_EXCEPTION(PlatformError, DoPlayerCommand(*p.run, 2));
    // So does a failing position read for the play button.
    p.run.control->failing = { dispid::Position };
    QVERIFY_THROWS_EXCEPTION(PlatformError, DoPlayerCommand(*p.run, 1));
}

void TestCommands::aboutKeepsPlaying()
{
    Playing p;
    PlayFrom(*p.run, 0);
    p.run.control->calls.clear();
    p.run.control->clipPosition = 12.6;
    DoPlayerCommand(*p.run, 5);
    QVERIFY(p.run->windows().isLoaded<FrmAbout>());
    QVERIFY(frmAbout(p.run->windows()).isVisible());
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Pause, dispid::Play }));
    QCOMPARE(p.lastPosition(), QVariant(13.0));
    QCOMPARE(p.run.control->state, 2);
    QVERIFY(p.pauseButtonShown());
}

void TestCommands::aboutWithUnreadablePosition()
{
    Playing p;
    p.run.control->failing = { dispid::Pause, dispid::Position };
    DoPlayerCommand(*p.run, 5);
    // The pause failed and the read failed: the window opens and nothing restarts.
    QVERIFY(frmAbout(p.run->windows()).isVisible());
    QVERIFY(p.run.control->calls.isEmpty());
}

void TestCommands::sizeMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("displaySize");
    QTest::addColumn<double>("factor");
    QTest::newRow("original") << "mnuSize(1)" << 0 << 1.0;
    QTest::newRow("double") << "mnuSize(2)" << 2 << 2.0;
    QTest::newRow("half") << "mnuSize(3)" << 1 << 0.5;
}

void TestCommands::sizeMenu()
{
    QFETCH(QString, item);
    QFETCH(double, factor);
    Playing p;
    p.window().show();
    p.run.control->displaySize = 1;
    p.run.control->clipPosition = 13.5;
    p.run.dialogs->menuAnswers = { item };
    DoPlayerCommand(*p.run, 3);

    QVERIFY(p.run.dialogs->menuAnswers.empty());
    QTEST(p.run.control->displaySize, "displaySize");
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Pause, dispid::Play }));
    QCOMPARE(p.lastPosition(), QVariant(14.0));
    // The video window takes the control's new size, centred on the 1280 x 1024 screen.
    FrmEventLoop& video = frmEventLoop(p.run->windows(), p.run->oNSP());
    const QSize shown(int(320 * factor), int(240 * factor));
    QCOMPARE(video.size(), shown);
    QCOMPARE(video.pos(), QPoint((1280 - shown.width()) / 2, (1024 - shown.height()) / 2));
    QVERIFY(p.window().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(p.window().isVisible());
}

void TestCommands::dismissedSizeMenu()
{
    Playing p;
    p.run.dialogs->menuAnswers = { QString() };
    DoPlayerCommand(*p.run, 3);
    QVERIFY(p.run.dialogs->menuAnswers.empty());
    QVERIFY(p.run.control->calls.isEmpty());
    // Full screen is never offered, and an item index outside the menu does nothing.
    SizeMenuClick(*p.run, 0);
    SizeMenuClick(*p.run, 4);
    QVERIFY(p.run.control->calls.isEmpty());
}

void TestCommands::soundOnlyClipRunsLoudspeaker()
{
    Playing p;
    p.run->media.gHasVideo = false;
    PlayFrom(*p.run, 0, false);
    FrmAudioStream& status = frmAudioStream(p.run->windows());
    QVERIFY(status.isVisible());
    QVERIFY(status.timer1()->isActive());
    DoPlayerCommand(*p.run, 2);
    QVERIFY(!status.timer1()->isActive());
    DoPlayerCommand(*p.run, 1);
    QVERIFY(status.timer1()->isActive());
    QVERIFY(status.isVisible());
}

void TestCommands::quitShutsDown()
{
    Playing p;
    PlayFrom(*p.run, 0);
    QCOMPARE(test::exitCodeOf([&] { DoPlayerCommand(*p.run, 4); }), 0);
    QCOMPARE(p.run.control->calls.last(), dispid::Stop);
    QCOMPARE(p.run.control->media, QString());
    QVERIFY(!p.run->windows().isLoaded<FrmZorvel>());
}

void TestCommands::otherIndexDoesNothing()
{
    Playing p;
    for (std::int16_t index : { -1, 7, 32767 })
        DoPlayerCommand(*p.run, index);
    QVERIFY(p.run.control->calls.isEmpty());
    QVERIFY(p.run.control->sets.isEmpty());
}

// Shows another window and gives it the focus, so a test sees whether the player takes it.
static void activateOther(QWidget& other)
{
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
}

void TestCommands::focusAtStartUp()
{
    Playing p;
    p.window().show();
    QWidget other;
    activateOther(other);

    // Something else takes the focus during the quarter second; the second focus wins it back.
    QElapsedTimer elapsed;
    QTimer::singleShot(120, &other, [&] {
        QCOMPARE(QApplication::activeWindow(), &p.window());
        other.activateWindow();
    });
    elapsed.start();
    PlayFrom(*p.run, 0, true);
    QVERIFY(elapsed.elapsed() >= 250);
    QTRY_COMPARE(QApplication::activeWindow(), &p.window());
}

void TestCommands::commandsLeaveFocus()
{
    Playing p;
    p.window().show();
    QWidget other;
    activateOther(other);
    for (std::int16_t command : { 0, 2, 1 })
        DoPlayerCommand(*p.run, command);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &other);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
