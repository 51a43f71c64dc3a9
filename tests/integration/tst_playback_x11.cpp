// Playback under a real X server with the real control on real 5 s clips: the skinned window,
// the running time, pause and resume, the end of the clip, the loudspeaker of a sound-only clip,
// screenshots of where the windows stand, and the program itself played and ended by Quit and
// by a close request from the window manager.
#include "core/run.h"
#include "media/nsoplay_mpv.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "platform/twips.h"
#include "playback/commands.h"
#include "playback/monitor.h"
#include "playback/open_media.h"
#include "startup/startup.h"
#include "tests/support/clips.h"
#include "tests/support/pump.h"
#include "tests/support/scripted.h"
#include "ui/controls/animated_picture.h"
#include "ui/controls/picture_button.h"
#include "ui/frm_audio_stream.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_zorvel.h"
#include "ui/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace kestova;

namespace {

QString outputDir()
{
    const QString dir = QStringLiteral(KESTOVA_BINARY_DIR "/test-output/playback");
    QDir().mkpath(dir);
    return dir;
}

QImage screenshot(const QString& name)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shot;
}

// How many colours a part of a picture holds: a drawn picture has many, an empty area one.
int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// The share of pixels of `part` that the screen shows unchanged at `where`.
double sameShare(const QImage& screen, const QImage& part, const QPoint& where)
{
    const QImage a = screen.convertToFormat(QImage::Format_RGB32);
    const QImage b = part.convertToFormat(QImage::Format_RGB32);
    int same = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            same += a.pixel(where.x() + x, where.y() + y) == b.pixel(x, y);
    return double(same) / (b.width() * b.height());
}

QPoint expectedPlayerPlace(const QSize& window)
{
    const QSizeF screen = screenSizeTwips();
    return { twipsToPixels(screen.width() - pixelsToTwips(window.width()) - 2010),
        twipsToPixels(screen.height() - pixelsToTwips(window.height()) - 500) };
}

// A run with the real control on a clip, the player window open and playback started, as
// start-up leaves it; the test drives the monitor loop's passes itself.
struct Playback {
    // With `realDialogs` the popup menu is Qt's own, for the test to answer as a user would.
    explicit Playback(const QString& clip, bool realDialogs = false)
    {
        Services services;
        services.player = std::make_unique<MpvPlayerControl>();
        if (realDialogs)
            services.dialogs = std::make_unique<QtDialogs>();
        else
            services.dialogs = std::make_unique<test::ScriptedDialogs>();
        services.sound = std::make_unique<test::RecordingSound>();
        services.programExit = std::make_unique<test::ThrowingExit>();
        run = std::make_unique<Run>(std::move(services), folder.path());
        ShowVideoWindow(run->windows(), run->oNSP());
        opened = OpenMedia(*run, clip);
        BindPlayerWindow(*run);
        PreparePlayerWindow(*run);
        run->monitorRunning = true;
        PlayFrom(*run, 0, true);
    }

    FrmZorvel& window() { return playerWindow(*run); }
    QString status() { return window().lblMsg()->text(); }
    QString time() { return window().lblTime()->text(); }
    double position() { return run->oNSP().position(); }

    // One pass of the monitor loop with its three rounds of event processing.
    void pass()
    {
        MonitorPass(*run, values);
        waitEvents();
        doEvents();
        doEvents();
        statuses.insert(status());
        times.insert(time());
    }
    bool passUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        const EventWaitBound bound(20);
        return test::stepUntil(condition, timeoutMs, [this] { pass(); });
    }
    void passFor(int ms)
    {
        passUntil([] { return false; }, ms);
    }
    // A click on a button of the player window, through the window system.
    void click(int button)
    {
        PictureButton* gp = window().gp(button);
        QTest::mouseClick(
            window().windowHandle(), Qt::LeftButton, {}, gp->mapTo(&window(), gp->rect().center()));
    }

    QTemporaryDir folder;
    std::unique_ptr<Run> run;
    bool opened = false;
    MonitorValues values;
    QSet<QString> statuses;
    QSet<QString> times;
};

// The program itself, started on a clip in this X server with its own runtime folder.
class Program {
public:
    explicit Program(const QString& clip)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The program ends through std::exit with its windows up.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(KESTOVA_PROGRAM_DIR "/kestova-mail-player"), { clip });
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    bool ended(int timeoutMs)
    {
        return m_process.waitForFinished(timeoutMs)
            && m_process.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return m_process.exitCode(); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
};

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Waits with events flowing until the screen shows the player window's logo, on its face, as
// a window loaded like `model` and placed at `place` shows it.
bool screenShowsLogo(FrmZorvel& model, const QPoint& place, int timeoutMs)
{
    const QRect logo(model.Image1()->mapTo(&model, QPoint(0, 0)), model.Image1()->size());
    const QImage part = model.grab().toImage().copy(logo);
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (sameShare(screen, part, place + logo.topLeft()) > 0.98)
            return true;
        QTest::qWait(200);
    } while (elapsed.elapsed() < timeoutMs);
    return false;
}

} // namespace

class TestPlaybackX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clipPlaysInSkinnedWindow();
    void pauseHoldsTimeAndPlayResumesAtRoundedSecond();
    void sizeMenuDoublesPicture();
    void soundOnlyClipShowsLoudspeaker();
    void dragByFace_data();
    void dragByFace();
    void programPlaysAndQuits();
    void closeRequestEndsProgramAsQuit();

private:
    std::unique_ptr<test::TestClips> m_clips;
};

void TestPlaybackX11::initTestCase()
{
    setUpProcess();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_clips = std::make_unique<test::TestClips>();
    m_clips->video();
    m_clips->audioOnly();
}

void TestPlaybackX11::cleanupTestCase()
{
    m_clips.reset();
}

void TestPlaybackX11::clipPlaysInSkinnedWindow()
{
    Playback p(m_clips->video());
    QVERIFY(p.opened);
    QVERIFY(p.run->media.gHasVideo && p.run->media.gIsStream);
    QVERIFY(p.window().isVisible());
    QVERIFY(p.window().gp(3)->isEnabled());
    QVERIFY(p.window().gp(1)->isHidden() && !p.window().gp(2)->isHidden());
    QCOMPARE(p.window().hs()->maximum(), 51);

    QVERIFY(p.passUntil([&] { return p.time() == QLatin1String("00:02"); }, 15000));
    QCOMPARE(p.status(), "Playing");
    QVERIFY(p.window().hs()->value() >= 10);

    // The player window near the lower right corner, the picture centred on the screen.
    FrmEventLoop& video = frmEventLoop(p.run->windows(), p.run->oNSP());
    QCOMPARE(p.window().pos(), expectedPlayerPlace(p.window().size()));
    QCOMPARE(video.size(), QSize(320, 240));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(video.pos(), QPoint((screen.width() - 320) / 2, (screen.height() - 240) / 2));
    const QImage face = p.window().grab().toImage();
    const QImage shot = screenshot(QStringLiteral("video"));
    QVERIFY(sameShare(shot, face, p.window().pos()) > 0.9);
    QVERIFY(colours(shot.copy(QRect(video.pos(), video.size()))) > 20);
    QVERIFY(!p.run->windows().isLoaded<FrmAudioStream>());

    // Playing on to the end: the control is stopped there.
    QVERIFY(p.passUntil([&] { return p.status() == QLatin1String("Stopped"); }, 15000));
    QVERIFY(p.times.contains(QStringLiteral("00:05")));
    QCOMPARE(p.run->oNSP().playState(), PlayState::Stopped);
    QVERIFY(p.statuses.contains(QStringLiteral("Playing")));
    // The pause button stays after the end.
    QVERIFY(!p.window().gp(2)->isHidden());
}

void TestPlaybackX11::pauseHoldsTimeAndPlayResumesAtRoundedSecond()
{
    Playback p(m_clips->video());
    QVERIFY(p.opened);
    QVERIFY(p.passUntil([&] { return p.position() >= 1.6; }, 15000));
    p.click(2);
    QVERIFY(p.window().gp(2)->isHidden() && !p.window().gp(1)->isHidden());
    p.passFor(300);
    QCOMPARE(p.status(), "Paused");
    const QString held = p.time();
    const double pausedAt = p.position();
    const int slider = p.window().hs()->value();
    p.passFor(1200);
    QCOMPARE(p.time(), held);
    QCOMPARE(p.position(), pausedAt);
    QCOMPARE(p.window().hs()->value(), slider);

    p.click(1);
    QVERIFY(!p.window().gp(2)->isHidden() && p.window().gp(1)->isHidden());
    const double resumed = std::nearbyint(pausedAt);
    QVERIFY(p.passUntil([&] { return p.status() == QLatin1String("Playing"); }, 5000));
    QVERIFY2(std::abs(p.position() - resumed) < 0.5,
        qPrintable(QStringLiteral("paused at %1, now at %2").arg(pausedAt).arg(p.position())));
    QVERIFY(p.passUntil([&] { return p.position() >= resumed + 1.2; }, 5000));
    QCOMPARE(p.time(), RunningTime(p.position()));
}

void TestPlaybackX11::sizeMenuDoublesPicture()
{
    Playback p(m_clips->video(), true);
    QVERIFY(p.opened);
    QVERIFY(p.passUntil([&] { return p.position() >= 1.2; }, 15000));
    // The menu pops up at the pointer; the user picks "&Double Size" from it.
    QStringList offered;
    QTimer::singleShot(300, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* item : menu->actions()) {
            if (item->isVisible())
                offered << item->text();
            if (item->text() == QLatin1String("&Double Size"))
                chosen = item;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    });
    p.click(3);
    QCOMPARE(offered, (QStringList { "&Original Size", "&Double Size", "&Half Size" }));
    FrmEventLoop& video = frmEventLoop(p.run->windows(), p.run->oNSP());
    QCOMPARE(video.size(), QSize(640, 480));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(video.pos(), QPoint((screen.width() - 640) / 2, (screen.height() - 480) / 2));
    QVERIFY(p.window().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(p.passUntil([&] { return p.status() == QLatin1String("Playing"); }, 5000));
    p.passFor(500);
    const QImage shot = screenshot(QStringLiteral("double-size"));
    QVERIFY(sameShare(shot, p.window().grab().toImage(), p.window().pos()) > 0.9);
    QVERIFY(colours(shot.copy(QRect(video.pos(), video.size()))) > 20);
}

void TestPlaybackX11::soundOnlyClipShowsLoudspeaker()
{
    Playback p(m_clips->audioOnly());
    QVERIFY(p.opened);
    QVERIFY(!p.run->media.gHasVideo);
    QVERIFY(!p.window().gp(3)->isEnabled());
    QCOMPARE(frmEventLoop(p.run->windows(), p.run->oNSP()).height(), 0);
    FrmAudioStream& status = frmAudioStream(p.run->windows());
    QVERIFY(status.isVisible());
    QVERIFY(status.timer1()->isActive());

    // The loudspeaker moves on while the clip plays.
    QSet<int> pictures;
    QVERIFY(p.passUntil(
        [&] {
            pictures.insert(status.pb()->pictureNumber());
            return pictures.size() >= 3;
        },
        5000));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(status.size(), QSize(53, 73));
    QVERIFY(std::abs(status.x() + 53 / 2.0 - screen.width() / 2.0) <= 1);
    QVERIFY(std::abs(status.y() + 73 / 2.0 - screen.height() / 2.0) <= 1);
    const QImage shot = screenshot(QStringLiteral("sound-only"));
    QVERIFY(sameShare(shot, status.grab().toImage(), status.pos()) > 0.9);
    QVERIFY(sameShare(shot, p.window().grab().toImage(), p.window().pos()) > 0.9);

    // Pause stops it; play starts it again.
    p.click(2);
    p.passFor(200);
    QVERIFY(!status.timer1()->isActive());
    const int standing = status.pb()->pictureNumber();
    p.passFor(1200);
    QCOMPARE(status.pb()->pictureNumber(), standing);
    p.click(1);
    QVERIFY(p.passUntil([&] { return status.pb()->pictureNumber() != standing; }, 3000));
    // At the end the animation stops with the clip.
    QVERIFY(p.passUntil([&] { return p.status() == QLatin1String("Stopped"); }, 15000));
    QVERIFY(!status.timer1()->isActive());
    QVERIFY(status.isVisible());
}

void TestPlaybackX11::dragByFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("mouse");
    QTest::newRow("status word, left button") << "lblMsg" << 1;
    QTest::newRow("running time, right button") << "lblTime" << 3;
}

// A press on the face moves the window with the mouse until the release, with the window
// manager doing the move.
void TestPlaybackX11::dragByFace()
{
    QFETCH(QString, face);
    QFETCH(int, mouse);
    test::TestRun run;
    BindPlayerWindow(*run);
    FrmZorvel& window = frmZorvel(run->windows());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint before = window.pos();
    auto* control = window.findChild<QWidget*>(face);
    const QPoint press = control->mapToGlobal(control->rect().center());
    const QPoint to = press + QPoint(-300, -200);
    const auto point = [](const QPoint& p) {
        return QStringList { QString::number(p.x()), QString::number(p.y()) };
    };
    QVERIFY(xdotool(QStringList { QStringLiteral("mousemove") } + point(press)));
    QVERIFY(xdotool({ QStringLiteral("mousedown"), QString::number(mouse) }));
    QTest::qWait(300);
    QVERIFY(
        xdotool(QStringList { QStringLiteral("mousemove") } + point(press + QPoint(-150, -100))));
    QTest::qWait(100);
    QVERIFY(xdotool(QStringList { QStringLiteral("mousemove") } + point(to)));
    QTest::qWait(300);
    QVERIFY(xdotool({ QStringLiteral("mouseup"), QString::number(mouse) }));
    QTRY_COMPARE(window.pos(), before + QPoint(-300, -200));
    // Released, the window no longer follows.
    QVERIFY(xdotool(QStringList { QStringLiteral("mousemove") } + point(press)));
    QTest::qWait(300);
    QCOMPARE(window.pos(), before + QPoint(-300, -200));
}

void TestPlaybackX11::programPlaysAndQuits()
{
    // What the program's player window looks like before anything plays, drawn by this test.
    test::TestRun reference;
    FrmZorvel& model = frmZorvel(reference->windows());
    const QPoint place = expectedPlayerPlace(model.size());

    Program program(m_clips->video());
    QVERIFY(program.started());
    QVERIFY2(screenShowsLogo(model, place, 30000), "the player window is not where it belongs");
    QTest::qWait(2500);
    const QImage shot = screenshot(QStringLiteral("program"));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QRect picture(
        QPoint((screen.width() - 320) / 2, (screen.height() - 240) / 2), QSize(320, 240));
    QVERIFY(colours(shot.copy(picture)) > 20);
    QVERIFY(program.running());

    // Quit, pressed as a user presses it.
    const QPoint quit = place + model.gp(4)->mapTo(&model, model.gp(4)->rect().center());
    QVERIFY(xdotool({ QStringLiteral("mousemove"), QString::number(quit.x()),
        QString::number(quit.y()), QStringLiteral("click"), QStringLiteral("1") }));
    QVERIFY2(program.ended(20000), "Quit did not end the program");
    QCOMPARE(program.exitCode(), 0);
}

void TestPlaybackX11::closeRequestEndsProgramAsQuit()
{
    test::TestRun reference;
    FrmZorvel& model = frmZorvel(reference->windows());
    const QPoint place = expectedPlayerPlace(model.size());

    Program program(m_clips->video());
    QVERIFY(program.started());
    QVERIFY(screenShowsLogo(model, place, 30000));
    QTest::qWait(1000);
    // Alt+F4 asks the window manager to close the active window: the player window, which took
    // the keyboard focus at start-up.
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("alt+F4") }));
    QVERIFY2(program.ended(20000), "the close request did not end the program");
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestPlaybackX11)
#include "tst_playback_x11.moc"
