// The player control on real libmpv, with clips made by ffmpeg and served from 127.0.0.1 over
// HTTP and FTP: opening, the picture's size, failures and their numbers, stop/seek/play, the end
// of a clip; and OpenMedia with the real control and real message boxes.
#include "core/run.h"
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/process_setup.h"
#include "platform/twips.h"
#include "playback/open_media.h"
#include "tests/support/clips.h"
#include "tests/support/player_control_support.h"
#include "tests/support/pump.h"
#include "tests/support/scripted.h"
#include "ui/frm_event_loop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace kestova;
using kestova::test::makeControl;
using kestova::test::openError;
using kestova::test::pumpUntil;

namespace {

// QCOMPARE allows doubles a relative difference of about one part in 10^12, so the control has to
// report exactly this many milliseconds. Clips encoded with another duration need new values here.
constexpr double VideoLength = 5.092; // as the engine reads the ASF header of the 5 s clip
constexpr double AudioLength = 5.015;

double position(NSOPlay& control)
{
    return control.position();
}
// As a plain int, so that a failed comparison prints a number: 0 is stopped, 1 paused and 2
// playing.
int state(NSOPlay& control)
{
    return int(control.playState());
}

// What a run of members gives: states, positions in whole seconds, shown widths, failures.
QStringList observe(NSOPlay& control, const QString& media)
{
    // Each step becomes one line of text, so comparing the lists of two controls names the first
    // step where they part.
    QStringList seen;
    // The position is cut to whole seconds because a playing clip moves on a little between play
    // and pause: 3.0 and 3.04 both read 3, and timing alone makes no difference between the
    // controls.
    const auto look = [&](const char* step) {
        seen << QStringLiteral("%1: state %2, at %3 s, %4 twips wide")
                    .arg(QLatin1String(step))
                    .arg(state(control))
                    .arg(std::floor(position(control)))
                    .arg(control.width());
    };
    control.setMedia(media);
    look("opened");
    control.setPosition(3.0);
    look("set to 3 s while stopped");
    control.play();
    // Nothing but the state is noted here, as the position is moving.
    seen << QStringLiteral("playing: state %1").arg(state(control));
    control.pause();
    look("paused");
    control.stop();
    look("stopped");
    control.pause();
    look("paused while stopped");
    control.setPosition(60.0);
    // Not cut to whole seconds, so both controls have to settle on the same value for a position
    // past the end.
    seen << QStringLiteral("set beyond the end: at %1 s").arg(position(control));
    control.setDisplaySize(DisplaySize::Double);
    look("double size");
    try {
        // 3 lies outside the values 0 to 2 that the size tests use. A control that accepts it adds
        // no line, and its list then differs in length from that of a control that refuses.
        control.setDisplaySize(static_cast<DisplaySize>(3));
    } catch (const PlatformError&) {
        seen << QStringLiteral("display size 3 refused");
    }
    control.setDisplaySize(DisplaySize::Half);
    look("half size");
    return seen;
}

// Answers every message box of the run from a timer, as a user pressing OK, and keeps what it
// showed.
class MessageBoxAnswerer : public QObject {
public:
    // Has to exist before the call that shows a box: that call blocks in the box's own event loop,
    // and the timer fires from inside that loop.
    MessageBoxAnswerer()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Null when no modal widget is up, and also when the modal widget is something other
            // than a message box; such a widget is left open.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Read while the box is still up, because its owner may destroy it as soon as done()
            // ends its loop.
            shown.append({ box->text(), box->icon(), box->windowTitle() });
            box->done(QMessageBox::Ok);
        });
        m_timer.start();
    }
    struct Shown {
        QString text;
        QMessageBox::Icon icon;
        QString title;
    };
    QList<Shown> shown;

private:
    QTimer m_timer;
};

// A run with the real control and real message boxes; the sound is recorded.
struct RealRun {
    // Builds the services first and then hands them over to the Run. The player, dialogs and sound
    // have to be in place before the move, since the local Services is given up there.
    explicit RealRun(const QString& programDir)
    {
        Services services;
        services.player = makeControl();
        auto recorder = std::make_unique<test::RecordingSound>();
        // The plain pointer is taken before the move, which leaves recorder null. It owns nothing
        // and is for use while the Run is alive.
        sound = recorder.get();
        services.sound = std::move(recorder);
        services.dialogs = std::make_unique<QtDialogs>();
        services.programExit = std::make_unique<test::ThrowingExit>();
        run = std::make_unique<Run>(std::move(services), programDir);
        // A path made from the program folder, so that a test can compare the recorded sound with
        // it. The tests here pass an empty temporary folder, so no sound file exists at that path.
        run->gErrorSound = programDir + QStringLiteral("/ding.wav");
    }
    test::RecordingSound* sound;
    std::unique_ptr<Run> run;
};

} // namespace

// Checks the player control in rows of media and expected results, then OpenMedia on top of it.
// The clips and the local servers are made once in initTestCase and shared by the tests, while
// each test makes its own control or Run, so no playback state passes from one to the next. Qt
// Test runs the slots in the order declared and calls a slot's _data function first to get its
// rows.
class TestPlayerControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // QTEST_MAIN has already built the application object at this point; this comes before any
        // control is made.
        setUpProcess();
        m_clips = std::make_unique<test::TestClips>();
        // The results are ignored, as the calls are made for the files they leave behind. The rows
        // below refer to those files by name, so they must exist before the first _data function
        // runs. The names missing.asf, missing.asr and gone.asf must stay unused, since rows rely
        // on their absence.
        m_clips->video();
        m_clips->audioOnly();
        m_clips->nonSquare();
        m_clips->truncated();
        m_clips->zeroBytes();
        m_clips->textFile();
        m_clips->garbage();
        // A folder named like a clip: the path exists, so opening it has to fail with another
        // number than that of a missing clip.
        QDir(m_clips->dir()).mkdir(QStringLiteral("folder.asf"));
        m_servers = std::make_unique<test::MediaServers>(m_clips->dir());
    }

    void cleanupTestCase()
    {
        // The servers serve the clips' folder, so they go before the object that made it.
        m_servers.reset();
        m_clips.reset();
    }

    void opensFromEveryKindOfLocation_data()
    {
        QTest::addColumn<QString>("media");
        QTest::newRow("local file") << clip("video.asf");
        QTest::newRow("file URL") << QUrl::fromLocalFile(clip("video.asf")).toString();
        QTest::newRow("http") << m_servers->http(QStringLiteral("video.asf"));
        QTest::newRow("ftp") << m_servers->ftp(QStringLiteral("video.asf"));
        // The redirector holds a bare file name, so the open succeeds only if the control finds
        // the folder by itself.
        QTest::newRow("redirector, relative path")
            << m_clips->redirector(QStringLiteral("relative.asr"), QStringLiteral("video.asf"));
        QTest::newRow("redirector, ftp") << m_clips->redirector(
            QStringLiteral("ftp.asr"), m_servers->ftp(QStringLiteral("video.asf")));
        // An empty line and a line of two spaces, both ending in CR LF, come before the location,
        // so taking the first line as it stands would fail.
        QTest::newRow("redirector, blank lines before") << m_clips->redirector(
            QStringLiteral("blank.asr"), QStringLiteral("\r\n  \r\n") + clip("video.asf"));
    }

    // The length is known from the opening on, before anything plays; the control is stopped
    // at 0 and shows the picture at its own size.
    void opensFromEveryKindOfLocation()
    {
        QFETCH(QString, media);
        auto control = makeControl();
        // openError gives 0 for an open that succeeded, and otherwise the number of the failure.
        QCOMPARE(openError(*control, media), 0u);
        QCOMPARE(control->length(), VideoLength);
        QVERIFY(control->trackCount() > 0);
        // The wording of the title is left open; it just must not be blank.
        QVERIFY(!control->mediaTitle().trimmed().isEmpty());
        QCOMPARE(state(*control), 0);
        QCOMPARE(position(*control), 0.0);
        // pictureWidth and pictureHeight count pixels, unlike width and height, which count twips.
        QCOMPARE(control->pictureWidth(), 320);
        QCOMPARE(control->pictureHeight(), 240);
    }

    void shownSizeFollowsDisplaySize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("displaySize");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("own size") << "video.asf" << 0 << QSize(320, 240);
        QTest::newRow("half") << "video.asf" << 1 << QSize(160, 120);
        QTest::newRow("double") << "video.asf" << 2 << QSize(640, 480);
        // The shown size takes the shape of the pixels into account before it is scaled: 640 by
        // 240 at own size gives 320 by 120 at half and 1280 by 480 at double.
        QTest::newRow("wide pixels, own size") << "wide-pixels.asf" << 0 << QSize(640, 240);
        QTest::newRow("wide pixels, half") << "wide-pixels.asf" << 1 << QSize(320, 120);
        QTest::newRow("wide pixels, double") << "wide-pixels.asf" << 2 << QSize(1280, 480);
    }

    // Width and Height (twips) give the shown size, and the picture area on its window takes it.
    void shownSizeFollowsDisplaySize()
    {
        QFETCH(QString, name);
        QFETCH(int, displaySize);
        QFETCH(QSize, shown);
        auto control = makeControl();
        QWidget host;
        // Attached before the open, so the picture area has to follow both the opening and the
        // later change of size.
        control->attachView(&host);
        QCOMPARE(openError(*control, clip(name)), 0u);
        control->setDisplaySize(static_cast<DisplaySize>(displaySize));
        // The row's size is in pixels, so the half size of 160 by 120 is compared as 160 and 120
        // times TwipsPerPixel.
        QCOMPARE(control->width(), shown.width() * TwipsPerPixel);
        QCOMPARE(control->height(), shown.height() * TwipsPerPixel);
        // The picture area is found by its object name among the host's children, so renaming it
        // in the control breaks this lookup.
        auto* view = host.findChild<QWidget*>(QStringLiteral("oNSP"));
        QVERIFY(view);
        QCOMPARE(view->geometry(), QRect(QPoint(0, 0), shown));
    }

    void refusesDisplaySizesItDoesNotKnow()
    {
        auto control = makeControl();
        QCOMPARE(openError(*control, clip("video.asf")), 0u);
        QVERIFY_THROWS_EXCEPTION(
            PlatformError, control->setDisplaySize(static_cast<DisplaySize>(3)));
        // A refused size leaves the former one in force, here the clip's own width of 320 pixels.
        QCOMPARE(control->width(), 320 * TwipsPerPixel);
    }

    void soundOnlyHasNoPicture()
    {
        auto control = makeControl();
        QCOMPARE(openError(*control, clip("audio.asf")), 0u);
        QCOMPARE(control->length(), AudioLength);
        // With sound only, the sizes read 0 and do not throw, unlike the members called after a
        // failed open.
        QCOMPARE(control->pictureHeight(), 0);
        QCOMPARE(control->pictureWidth(), 0);
        QCOMPARE(control->width(), 0.0);
        QCOMPARE(control->height(), 0.0);
    }

    void failuresCarryTheirNumber_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("notFound");
        // Nothing listens on this port, so the connection is turned down at once. That says
        // nothing about whether the clip exists, hence false in the rows that use it.
        const int refused = test::closedPort();
        QTest::newRow("missing file") << clip("missing.asf") << true;
        QTest::newRow("missing file URL")
            << QUrl::fromLocalFile(clip("missing.asf")).toString() << true;
        QTest::newRow("http 404") << m_servers->http(QStringLiteral("missing.asf")) << true;
        QTest::newRow("ftp 550") << m_servers->ftp(QStringLiteral("missing.asf")) << true;
        QTest::newRow("missing redirector") << clip("missing.asr") << true;
        // The redirector itself exists here; the missing clip behind it decides the number.
        QTest::newRow("redirector to a missing clip") << m_clips->redirector(
            QStringLiteral("gone.asr"), m_servers->ftp(QStringLiteral("gone.asf")))
                                                      << true;
        QTest::newRow("http refused")
            << QStringLiteral("http://127.0.0.1:%1/video.asf").arg(refused) << false;
        QTest::newRow("ftp refused")
            << QStringLiteral("ftp://127.0.0.1:%1/video.asf").arg(refused) << false;
        QTest::newRow("garbage") << clip("garbage.asf") << false;
        QTest::newRow("garbage over ftp") << m_servers->ftp(QStringLiteral("garbage.asf")) << false;
        QTest::newRow("zero bytes") << clip("empty.asf") << false;
        QTest::newRow("text") << clip("text.asf") << false;
        QTest::newRow("folder") << clip("folder.asf") << false;
        // The redirector can be read but names no location, which is a failure of another kind
        // than a missing clip.
        QTest::newRow("empty redirector")
            << m_clips->redirector(QStringLiteral("empty.asr"), QString()) << false;
        // libmpv knows this scheme and the memory one below, and could open them by itself. The
        // control has to refuse them, so that a location cannot reach the engine's other inputs.
        QTest::newRow("device") << QStringLiteral("av://lavfi:testsrc") << false;
        QTest::newRow("memory") << QStringLiteral("memory://not a clip") << false;
        // The path after the scheme is that of a clip that plays, so the failure can come only
        // from the scheme in front.
        QTest::newRow("redirector to another program's scheme") << m_clips->redirector(
            QStringLiteral("scheme.asr"), QStringLiteral("lavf://") + clip("video.asf"))
                                                                << false;
    }

    // Only a clip that does not exist fails with 0xC00C001C; nothing stays open after a failure,
    // and no failure hangs.
    void failuresCarryTheirNumber()
    {
        QFETCH(QString, media);
        QFETCH(bool, notFound);
        auto control = makeControl();
        QElapsedTimer elapsed;
        elapsed.start();
        const std::uint32_t number = openError(*control, media);
        QVERIFY(elapsed.elapsed() < 10000);
        QVERIFY(number != 0);
        // Two truth values are compared, so the check works both ways: a missing clip must give
        // MediaNotFoundError, and the other failures must give a different number.
        QCOMPARE(number == MediaNotFoundError, notFound);
        // Both members throw when no media is open, which shows that the failed open left nothing
        // behind.
        QVERIFY_THROWS_EXCEPTION(PlatformError, control->length());
        QVERIFY_THROWS_EXCEPTION(PlatformError, control->play());
    }

    void hungOpenEndsAfterTheLimit_data()
    {
        QTest::addColumn<QString>("media");
        QTest::newRow("body never comes") << m_servers->stalled(QStringLiteral("video.asf"));
        QTest::newRow("server never answers") << m_servers->silent(QStringLiteral("video.asf"));
    }

    // An open that hangs, in the engine or in the existence check, ends after the open limit as
    // a failure, and the control stays usable.
    void hungOpenEndsAfterTheLimit()
    {
        QFETCH(QString, media);
        // An open limit of 2 seconds, so that a hang ends soon. The checks below accept an end
        // from 1.95 s up to 10 s.
        auto control = makeControl(2);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(openError(*control, media), MediaTimeoutError);
        // The limit's own timer may fall due a few milliseconds before this one's count.
        QVERIFY2(elapsed.elapsed() >= 1950, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(elapsed.elapsed() < 10000);
        // The same control is used again, so whatever the abandoned open left pending must not
        // disturb this one.
        QCOMPARE(openError(*control, clip("video.asf")), 0u);
        QCOMPARE(control->length(), VideoLength);
    }

    // Releasing the media and opening it again (as a second message would) gives the same clip.
    void releasesAndOpensAgain()
    {
        auto control = makeControl();
        QCOMPARE(openError(*control, clip("video.asf")), 0u);
        // An empty location releases the media. After that, position() throws, while stop() below
        // has to pass without an exception, as one would fail the test.
        control->setMedia(QString());
        QVERIFY_THROWS_EXCEPTION(PlatformError, control->position());
        control->stop();
        QCOMPARE(openError(*control, clip("video.asf")), 0u);
        QCOMPARE(control->length(), VideoLength);
        // Opened straight over the video, with no release between. The length and the picture
        // height must be those of the sound clip, with nothing carried over from the video.
        QCOMPARE(openError(*control, clip("audio.asf")), 0u);
        QCOMPARE(control->length(), AudioLength);
        QCOMPARE(control->pictureHeight(), 0);
    }

    void stopThenSetPositionThenPlayResumesThere_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("video");
        QTest::newRow("video, local") << clip("video.asf") << true;
        QTest::newRow("sound only, local") << clip("audio.asf") << true;
        QTest::newRow("video, http") << m_servers->http(QStringLiteral("video.asf")) << true;
        QTest::newRow("video, no video output") << clip("video.asf") << false;
    }

    // Stop never unloads: the position set while stopped is where play starts, and the
    // position never reads below it once playing.
    void stopThenSetPositionThenPlayResumesThere()
    {
        QFETCH(QString, media);
        QFETCH(bool, video);
        // The second argument is false for the row without video output; resuming must not depend
        // on a picture being drawn.
        auto control = makeControl(20, video);
        QWidget host;
        control->attachView(&host);
        QCOMPARE(openError(*control, media), 0u);
        control->play();
        QVERIFY(pumpUntil([&] { return position(*control) > 0.5; }, 5000));
        QCOMPARE(state(*control), 2);
        control->stop();
        QCOMPARE(state(*control), 0);
        QCOMPARE(position(*control), 0.0);
        control->setPosition(3.0);
        QCOMPARE(position(*control), 3.0);
        QCOMPARE(state(*control), 0);
        control->play();
        // Read straight after play(), before any events are pumped, so a control that briefly
        // reports 0 or the old place is caught here.
        const double first = position(*control);
        QVERIFY(first >= 3.0 && first < 3.5);
        // Starts beyond the clip's length, so the first reading replaces it.
        double lowest = 10;
        QVERIFY(pumpUntil(
            [&] {
                // Sampled at each poll, so a single dip, say to 2.96 while the engine seeks, fails
                // the check on the lowest value even if the position recovers at once.
                lowest = std::min(lowest, position(*control));
                return position(*control) > 3.3;
            },
            5000));
        QVERIFY(lowest >= 3.0);
        QCOMPARE(state(*control), 2);
        control->pause();
        QCOMPARE(state(*control), 1);
        const double paused = position(*control);
        // The condition is never true, so this just lets events run for 200 ms; a control that is
        // not really paused would move on in that time.
        pumpUntil([] { return false; }, 200);
        QCOMPARE(position(*control), paused);
    }

    void endReadsTheLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("length");
        // The engine reads a frame short at the end of a video, beyond the length for sound.
        QTest::newRow("video") << "video.asf" << VideoLength;
        QTest::newRow("sound only") << "audio.asf" << AudioLength;
    }

    // At the end the position reads the length and the control holds there paused; stop and
    // play start the clip again.
    void endReadsTheLength()
    {
        QFETCH(QString, name);
        QFETCH(double, length);
        auto control = makeControl();
        QCOMPARE(openError(*control, clip(name)), 0u);
        // Starting at 4 s leaves about 1.1 s to play, which keeps the test short.
        control->setPosition(4.0);
        control->play();
        // Waits for the state to change, not for the position, so that the position can then be
        // compared with the length on its own.
        QVERIFY(pumpUntil([&] { return state(*control) != 2; }, 8000));
        QCOMPARE(state(*control), 1);
        QCOMPARE(position(*control), length);
        control->stop();
        QCOMPARE(state(*control), 0);
        QCOMPARE(position(*control), 0.0);
        control->play();
        QVERIFY(pumpUntil([&] { return position(*control) > 0.2; }, 5000));
        // Together with the wait above, this shows a fresh start: the clip is moving, and from
        // near 0, not from 4 s or from the end.
        QVERIFY(position(*control) < 2.0);
        QCOMPARE(state(*control), 2);
    }

    // A clip cut short opens, plays to where it breaks off and ends there, within 10 s.
    void truncatedClipPlaysToItsEnd()
    {
        auto control = makeControl();
        QCOMPARE(openError(*control, clip("truncated.asf")), 0u);
        // No fixed length is expected of a broken file, just one above 0.
        QVERIFY(control->length() > 0);
        control->play();
        // The clip breaks off before its announced end, yet the position has to read the length
        // once playing is over. Both are read afresh at each poll, so the length may change on the
        // way.
        QVERIFY(pumpUntil([&] { return position(*control) >= control->length(); }, 10000));
        control->stop();
        QCOMPARE(state(*control), 0);
    }

    // The control and its picture area can go in either order.
    void viewAndControlGoInEitherOrder()
    {
        {
            auto control = makeControl();
            auto host = std::make_unique<QWidget>();
            control->attachView(host.get());
            QCOMPARE(openError(*control, clip("video.asf")), 0u);
            control->play();
            // The result is not checked; the wait gets playback going, so that the control is
            // destroyed while it is busy with its view.
            pumpUntil([&] { return position(*control) > 0.3; }, 5000);
            control.reset();
            // The host lives on, so the control has to take its picture area away itself.
            QVERIFY(!host->findChild<QWidget*>(QStringLiteral("oNSP")));
        }
        auto control = makeControl();
        auto host = std::make_unique<QWidget>();
        control->attachView(host.get());
        QCOMPARE(openError(*control, clip("video.asf")), 0u);
        control->play();
        // Deleting the host deletes its child widgets, the picture area among them. The control
        // must notice this and play on without a view.
        host.reset();
        QVERIFY(pumpUntil([&] { return position(*control) > 0.5; }, 5000));
    }

    // The stand-in that the unit tests of the commands and the monitor use answers a run of
    // members as the real control does.
    void scriptedControlAnswersLikeTheRealOne()
    {
        auto real = makeControl();
        test::ScriptedControl scripted;
        // Both must have the same length, or the step that sets 60 s, past the end, would give
        // different positions.
        scripted.clipLength = VideoLength;
        QCOMPARE(observe(scripted, clip("video.asf")), observe(*real, clip("video.asf")));
    }

    void openMediaReports_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("isMail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString deleted = DeletedMessageText();
        const QString general = OpenFailureText();
        const QString mailTitle = QStringLiteral("Kestova");
        const QString playerTitle = QStringLiteral("Kestova Mail Player");
        // The text and title for a deleted message need both a message and a missing clip. The
        // same missing clip as a stream file, or a message whose server refuses the connection,
        // gives the general text under the player's title.
        QTest::newRow("message, missing file")
            << clip("missing.asf") << true << deleted << mailTitle;
        QTest::newRow("message, http 404")
            << m_servers->http(QStringLiteral("missing.asf")) << true << deleted << mailTitle;
        QTest::newRow("message, ftp 550")
            << m_servers->ftp(QStringLiteral("missing.asf")) << true << deleted << mailTitle;
        QTest::newRow("stream file, missing")
            << clip("missing.asf") << false << general << playerTitle;
        QTest::newRow("message, connection refused")
            << QStringLiteral("ftp://127.0.0.1:%1/video.asf").arg(test::closedPort()) << true
            << general << playerTitle;
        QTest::newRow("message, garbage") << clip("garbage.asf") << true << general << playerTitle;
        QTest::newRow("stream file, garbage")
            << clip("garbage.asf") << false << general << playerTitle;
    }

    // A message's media is reached through its redirector, a stream file directly. The error
    // sound plays, the message waits for OK, and nothing counts as opened.
    void openMediaReports()
    {
        QFETCH(QString, location);
        QFETCH(bool, isMail);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QTemporaryDir programDir;
        RealRun real(programDir.path());
        Run& run = *real.run;
        run.message.gIsMail = isMail;
        const QString media
            = isMail ? m_clips->redirector(QStringLiteral("zorvel.asr"), location) : location;
        // Later calls with the same windows reach this same window, which is how the geometry is
        // checked after OpenMedia.
        frmEventLoop(run.windows(), run.oNSP()).show();
        MessageBoxAnswerer answerer;
        QVERIFY(!OpenMedia(run, media));
        // Checked before the list is indexed: QCOMPARE leaves the test when it fails, so shown[0]
        // is not read from an empty list.
        QCOMPARE(answerer.shown.size(), 1);
        QCOMPARE(answerer.shown[0].text, text);
        QCOMPARE(answerer.shown[0].title, title);
        QCOMPARE(answerer.shown[0].icon, QMessageBox::Information);
        QCOMPARE(real.sound->played.size(), 1);
        // Played asynchronously, so the sound does not hold up the message box.
        QCOMPARE(real.sound->played[0], qMakePair(run.gErrorSound, SND_ASYNC));
        QVERIFY(!run.media.gMediaOpened);
        QVERIFY(!run.media.gHasVideo);
        // Height 0 is how the video window stays on without showing a picture area.
        QCOMPARE(frmEventLoop(run.windows(), run.oNSP()).height(), 0);
    }

    // A picture: the video window takes the control's size and stands centred on the screen.
    void openMediaSizesTheVideoWindow()
    {
        QTemporaryDir programDir;
        RealRun real(programDir.path());
        Run& run = *real.run;
        run.message.gIsMail = true;
        const QString media = m_clips->redirector(
            QStringLiteral("zorvel.asr"), m_servers->ftp(QStringLiteral("video.asf")));
        frmEventLoop(run.windows(), run.oNSP()).show();
        MessageBoxAnswerer answerer;
        QVERIFY(OpenMedia(run, media));
        QVERIFY(answerer.shown.isEmpty());
        QVERIFY(real.sound->played.isEmpty());
        QVERIFY(run.media.gMediaOpened);
        QVERIFY(run.media.gHasVideo);
        // Worked out for a screen of 1280 by 1024: (1280 - 320) / 2 = 480 and (1024 - 240) / 2 =
        // 392. On a screen of another size the position would differ.
        QCOMPARE(frmEventLoop(run.windows(), run.oNSP()).geometry(), QRect(480, 392, 320, 240));
    }

    // Sound only: no message, no picture, and the video window stays without height.
    void openMediaSoundOnly()
    {
        QTemporaryDir programDir;
        RealRun real(programDir.path());
        Run& run = *real.run;
        const QString media = m_servers->http(QStringLiteral("audio.asf"));
        frmEventLoop(run.windows(), run.oNSP()).show();
        // Taken after show(), so the comparison below covers what OpenMedia does and not the first
        // placing of the window.
        const QRect before = frmEventLoop(run.windows(), run.oNSP()).geometry();
        MessageBoxAnswerer answerer;
        QVERIFY(OpenMedia(run, media));
        QVERIFY(answerer.shown.isEmpty());
        QVERIFY(run.media.gMediaOpened);
        QVERIFY(!run.media.gHasVideo);
        QCOMPARE(frmEventLoop(run.windows(), run.oNSP()).geometry(), before);
        QCOMPARE(frmEventLoop(run.windows(), run.oNSP()).height(), 0);
    }

private:
    // For the literals in the rows; the overload below takes the names fetched from a row.
    QString clip(const char* name) const { return m_clips->path(QString::fromUtf8(name)); }
    QString clip(const QString& name) const { return m_clips->path(name); }

    // Declared before the servers, so that if cleanupTestCase does not run, the servers are still
    // destroyed first.
    std::unique_ptr<test::TestClips> m_clips;
    std::unique_ptr<test::MediaServers> m_servers;
};

// Builds the QApplication that the widgets and message boxes need, then runs the slots.
QTEST_MAIN(TestPlayerControl)
#include "tst_player_control.moc"
