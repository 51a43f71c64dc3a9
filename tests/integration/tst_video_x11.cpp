// The picture really reaches the screen: under Xvfb with a window manager, the video window
// shows the playing test pattern at the clip's size, centred, both from OpenMedia in this process
// and from the real program started on a stream file.
#include "core/run.h"
#include "media/nsoplay_mpv.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/process_setup.h"
#include "platform/twips.h"
#include "playback/open_media.h"
#include "tests/support/clips.h"
#include "tests/support/pump.h"
#include "tests/support/scripted.h"
#include "ui/frm_event_loop.h"
#include "ui/window_effects.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kestova;
using kestova::test::pumpUntil;

namespace {

void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// A picture of one colour has one; the test pattern has many.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); y += 2)
        for (int x = 0; x < pixels.width(); x += 2)
            colours.insert(pixels.pixel(x, y));
    return int(colours.size());
}

// What the X server shows in a rectangle of the screen.
QImage onScreen(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// A run with the real control and real dialogs, the clip of `media` opened by OpenMedia. The
// engine draws into the video window's picture area itself, or renders in software for it.
struct PlayingRun {
    PlayingRun(const QString& programDir, const QString& media, bool engineWindow)
    {
        MpvControlSettings settings;
        settings.engineWindow = engineWindow;
        Services services;
        services.player = std::make_unique<MpvPlayerControl>(settings);
        services.sound = std::make_unique<test::RecordingSound>();
        services.dialogs = std::make_unique<QtDialogs>();
        services.programExit = std::make_unique<test::ThrowingExit>();
        run = std::make_unique<Run>(std::move(services), programDir);
        doEvents();
        frmEventLoop(run->windows(), run->oNSP()).show();
        opened = OpenMedia(*run, media);
    }
    NSOPlay& control() { return run->oNSP(); }
    FrmEventLoop& window() { return frmEventLoop(run->windows(), run->oNSP()); }
    double position() { return control().position(); }
    // The engine's own drawing shows only on the screen; a software-rendered picture shows in
    // the widget as well, and that is what is looked at then.
    QImage picture()
    {
        return engineWindow() ? onScreen(window().geometry()) : window().grab().toImage();
    }
    bool engineWindow() const
    {
        const QWidget* view
            = frmEventLoop(run->windows(), run->oNSP()).findChild<QWidget*>(QStringLiteral("oNSP"));
        return view && view->testAttribute(Qt::WA_NativeWindow);
    }

    std::unique_ptr<Run> run;
    bool opened = false;
};

// Where the X server has a window whose title begins so: its size and its place on the screen.
std::optional<QRect> serverGeometry(const QString& title)
{
    QProcess xwininfo;
    xwininfo.start(
        QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
    if (!xwininfo.waitForFinished(10000))
        return std::nullopt;
    const QString tree = QString::fromUtf8(xwininfo.readAllStandardOutput());
    // Qt adds the application's name to the title.
    const QRegularExpression line(QLatin1Char('"') + QRegularExpression::escape(title)
        + QStringLiteral(R"([^"]*".*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch match = line.match(tree);
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
        match.captured(2).toInt());
}

} // namespace

class TestVideoX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setUpProcess();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_clips = std::make_unique<test::TestClips>();
        m_clips->video();
    }

    void pictureIsDrawnCentredAtTheClipsSize_data() { paths(); }
    // While the test pattern plays, the video window is covered by the picture, on the screen
    // (and, rendered in software, in the widget too), and the picture moves on.
    void pictureIsDrawnCentredAtTheClipsSize()
    {
        QFETCH(bool, engineWindow);
        QTemporaryDir programDir;
        PlayingRun playing(programDir.path(), m_clips->video(), engineWindow);
        QVERIFY(playing.opened);
        QVERIFY(playing.run->media.gHasVideo);
        QCOMPARE(playing.engineWindow(), engineWindow);
        const QRect expected(480, 392, 320, 240);
        QCOMPARE(playing.window().geometry(), expected);
        playing.control().play();
        QVERIFY(pumpUntil([&] { return playing.position() > 1.0; }, 5000));
        pumpFor(200);
        const QImage first = playing.picture();
        QCOMPARE(first.size(), QSize(320, 240));
        QVERIFY2(colourCount(first) > 20, "the video window is of one colour");
        const QImage screen = onScreen(expected);
        QVERIFY2(colourCount(screen) > 20, "the screen shows no picture where the window is");
        QVERIFY(pumpUntil([&] { return playing.position() > 2.0; }, 5000));
        pumpFor(200);
        QVERIFY2(playing.picture() != first, "the picture stands still");
    }

    void pictureFillsTheWindowAtDoubleSize_data() { paths(); }
    // After a change of display size the window takes the control's new size and the picture
    // fills it.
    void pictureFillsTheWindowAtDoubleSize()
    {
        QFETCH(bool, engineWindow);
        QTemporaryDir programDir;
        PlayingRun playing(programDir.path(), m_clips->video(), engineWindow);
        QVERIFY(playing.opened);
        playing.control().setDisplaySize(DisplaySize::Double);
        setTwHeight(&playing.window(), playing.control().height());
        setTwWidth(&playing.window(), playing.control().width());
        CenterForm(&playing.window());
        QCOMPARE(playing.window().geometry(), QRect(320, 272, 640, 480));
        playing.control().play();
        QVERIFY(pumpUntil([&] { return playing.position() > 1.0; }, 5000));
        pumpFor(200);
        const QImage shown = playing.picture();
        QCOMPARE(shown.size(), QSize(640, 480));
        // Each quarter of the window shows part of the picture, none is left black.
        for (const QRect quarter : { QRect(0, 0, 320, 240), QRect(320, 0, 320, 240),
                 QRect(0, 240, 320, 240), QRect(320, 240, 320, 240) })
            QVERIFY(colourCount(shown.copy(quarter)) > 5);
    }

    // Where the engine draws into the window, the window can still go before the control:
    // playing goes on without a picture and the control ends cleanly.
    void windowCanGoBeforeTheControl()
    {
        MpvControlSettings settings;
        auto control = std::make_unique<MpvPlayerControl>(settings);
        auto host = std::make_unique<QWidget>();
        host->resize(320, 240);
        control->attachView(host.get());
        host->show();
        control->setMedia(m_clips->video());
        control->play();
        QVERIFY(pumpUntil([&] { return control->position() > 0.3; }, 5000));
        QVERIFY(
            host->findChild<QWidget*>(QStringLiteral("oNSP"))->testAttribute(Qt::WA_NativeWindow));
        host.reset();
        QVERIFY(pumpUntil([&] { return control->position() > 0.8; }, 5000));
        control.reset();
    }

    // The program itself, started on a stream file, shows the clip centred at its size.
    void programShowsAStreamFileCentred()
    {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(
            QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(
            QStringLiteral(KESTOVA_PROGRAM_DIR "/kestova-mail-player"), { m_clips->video() });
        QVERIFY(program.waitForStarted());
        const QRect expected(480, 392, 320, 240);
        std::optional<QRect> shown;
        QVERIFY(pumpUntil(
            [&] {
                shown = serverGeometry(QStringLiteral("Event Loop Handler (Hidden)"));
                return shown == expected;
            },
            20000));
        QVERIFY(pumpUntil([&] { return colourCount(onScreen(expected)) > 20; }, 10000));
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(5000);
    }

private:
    static void paths()
    {
        QTest::addColumn<bool>("engineWindow");
        QTest::newRow("drawn by the engine") << true;
        QTest::newRow("rendered in software") << false;
    }

    std::unique_ptr<test::TestClips> m_clips;
};

QTEST_MAIN(TestVideoX11)
#include "tst_video_x11.moc"
