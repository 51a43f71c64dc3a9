// The player window's keys and what assistive tools see of it: each key and each accessible
// press runs its button's command through the same handler as a release over the button.
#include "core/run.h"
#include "platform/nsoplay.h"
#include "platform/program_exit.h"
#include "playback/commands.h"
#include "tests/support/scripted.h"
#include "ui/controls/picture_button.h"
#include "ui/frm_about.h"
#include "ui/frm_event_loop.h"
#include "ui/frm_zorvel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QSlider>
#include <QtTest>

using namespace kestova;

namespace {

// A clip of 95 s with a picture, playing at 12.6 s, the player window shown.
struct Playing {
    Playing()
    {
        test::OpenClipWithPicture(run);
        run.control->clipPosition = 12.6;
        run.control->state = 2;
        PreparePlayerWindow(*run);
        // gp(1) is the play button and gp(2) the pause button. Hiding the first gives the window
        // the look of a playing clip, so pauseShown() is true when a test starts.
        window().gp(1)->hide();
        window().show();
        window().activateWindow();
        // Activation may come some time after the request, so the tests wait for it before they
        // send keys.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    FrmZorvel& window() { return playerWindow(*run); }
    // True only if the play button is hidden and the pause button is not. isHidden() asks about
    // the button's own hiding, so the answer does not depend on whether the window is on the
    // screen.
    bool pauseShown() { return window().gp(1)->isHidden() && !window().gp(2)->isHidden(); }

    test::TestRun run;
};

// The interface belongs to Qt's accessibility cache, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

// Each test builds its own Playing, whose set-up leaves the control's call list empty. The tests
// can therefore compare that list exactly, without allowing for earlier calls.
class TestPlayerKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysRunTheirCommands_data();
    void keysRunTheirCommands();
    void spaceToggles();
    void spaceReplaysAStoppedClip();
    void quitKeys_data();
    void quitKeys();
    void sizeKeyOnlyWhereTheButtonIsEnabled();
    void keysWithChordsOrRepeatsRunNothing();
    void failingKeyCommandIsReported();
    void buttonsAsAssistiveToolsSeeThem();
    void accessiblePressRunsTheCommand();
    void windowsAndLabelsHaveNames();
};

void TestPlayerKeys::keysRunTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<bool>("pauseShown");
    QTest::addColumn<bool>("aboutShown");
    // After a pause the play button takes the pause button's place, hence false in the
    // "pauseShown" column.
    QTest::newRow("Space pauses") << int(Qt::Key_Space) << QList<int> { dispid::Pause } << false
                                  << false;
    QTest::newRow("Home plays from the start")
        << int(Qt::Key_Home) << QList<int> { dispid::Stop, dispid::Play } << true << false;
    // About pauses for a moment and plays on from the rounded position.
    QTest::newRow("F1 opens About")
        << int(Qt::Key_F1) << QList<int> { dispid::Pause, dispid::Play } << true << true;
}

void TestPlayerKeys::keysRunTheirCommands()
{
    QFETCH(int, key);
    Playing p;
    QTest::keyClick(&p.window(), Qt::Key(key));
    QTEST(p.run.control->calls, "calls");
    QTEST(p.pauseShown(), "pauseShown");
    QTEST(p.run->windows().isLoaded<FrmAbout>(), "aboutShown");
}

void TestPlayerKeys::spaceToggles()
{
    Playing p;
    QTest::keyClick(&p.window(), Qt::Key_Space);
    QVERIFY(!p.pauseShown());
    // The test sets the paused state itself, so that the second Space finds a paused clip and
    // takes the play branch.
    p.run.control->state = 1;
    QTest::keyClick(&p.window(), Qt::Key_Space);
    QVERIFY(p.pauseShown());
    // The play button resumes from the rounded position, as its release does.
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Pause, dispid::Play }));
    // The clip stood at 12.6 s, which rounds to 13.
    QCOMPARE(p.run.control->sets.last(), (QPair<int, QVariant>(dispid::Position, 13.0)));
}

// At the clip's end the pause button still shows; one Space plays the clip from the start,
// while the pause button itself still pauses.
void TestPlayerKeys::spaceReplaysAStoppedClip()
{
    Playing p;
    // State 0 is a stopped control. The buttons are left as they were, so the window still looks
    // as if the clip played.
    p.run.control->state = 0;
    p.run.control->clipPosition = 0;
    QTest::keyClick(&p.window(), Qt::Key_Space);
    // The same two calls as the Home key makes, in the same order.
    QCOMPARE(p.run.control->calls, (QList<int> { dispid::Stop, dispid::Play }));
    QCOMPARE(p.run.control->sets.last(), (QPair<int, QVariant>(dispid::Position, 0.0)));
    QVERIFY(p.pauseShown());

    // Cleared so that the last comparison sees only what the button's command does.
    p.run.control->calls.clear();
    p.run.control->state = 0;
    // Runs the button's command without a key. The control is stopped as before, yet the answer is
    // Pause: the choice to replay is made for the Space key, not inside the command.
    p.window().runCommand(PlayerCommand::Pause);
    QCOMPARE(p.run.control->calls, QList<int> { dispid::Pause });
}

void TestPlayerKeys::quitKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Q") << int(Qt::Key_Q);
}

void TestPlayerKeys::quitKeys()
{
    QFETCH(int, key);
    Playing p;
    // Straight to the window: the end of the program unwinds no farther than the test's catch.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // QWidget declares event() protected while QObject has it public, so the call goes through the
    // base class and still reaches the window's own override.
    QObject* window = &p.window();
    // exitCodeOf runs the key press and gives back the code the program ended with; 0 is a normal
    // end.
    QCOMPARE(test::exitCodeOf([&] { window->event(&press); }), 0);
    QCOMPARE(p.run.control->media, QString());
    // The player window is no longer loaded here, so `window` must not be used from this point on.
    QVERIFY(!p.run->windows().isLoaded<FrmZorvel>());
}

void TestPlayerKeys::sizeKeyOnlyWhereTheButtonIsEnabled()
{
    Playing p;
    // An answer waits in the list until a menu opens and takes it, so the number left tells
    // whether a menu was opened.
    p.run.dialogs->menuAnswers = { QStringLiteral("mnuSize(2)") };
    p.window().gp(3)->setEnabled(false);
    QTest::keyClick(&p.window(), Qt::Key_Z);
    // The answer is still there: with the button disabled, Z opened no menu.
    QCOMPARE(p.run.dialogs->menuAnswers.size(), size_t(1));
    p.window().gp(3)->setEnabled(true);
    // The pointer lies away from the button: the menu opens below the button, not at it.
    QCursor::setPos(QPoint(5, 5));
    QTest::keyClick(&p.window(), Qt::Key_Z);
    QVERIFY(p.run.dialogs->menuAnswers.empty());
    // The choice "mnuSize(2)" has reached the control as display size 2.
    QCOMPARE(p.run.control->displaySize, 2);
    const PictureButton* button = p.window().gp(3);
    // Exactly one menu was opened, with its corner at the button's lower left: x = 0 and y = the
    // button's height, turned into screen coordinates.
    QCOMPARE(p.run.dialogs->menuPlaces,
        QList<QPoint> { button->mapToGlobal(QPoint(0, button->height())) });
}

void TestPlayerKeys::keysWithChordsOrRepeatsRunNothing()
{
    Playing p;
    // Space and Q would pause and quit if pressed alone; with Ctrl or Alt they must do nothing.
    QTest::keyClick(&p.window(), Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(&p.window(), Qt::Key_Q, Qt::AltModifier);
    // The last argument marks the press as an auto-repeat, as a key held down sends. Without this
    // rule a held Space would keep switching between pause and play.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&p.window(), &repeat);
    // A key with no command of its own.
    QTest::keyClick(&p.window(), Qt::Key_A);
    QVERIFY(p.run.control->calls.isEmpty());
    QVERIFY(p.pauseShown());
}

void TestPlayerKeys::failingKeyCommandIsReported()
{
    Playing p;
    p.run->gErrorSound = QStringLiteral("ding.wav");
    p.run.control->failing << dispid::Pause;
    QTest::keyClick(&p.window(), Qt::Key_Space);
    // The failure comes out as one sound, played without waiting, and one message box.
    QCOMPARE(p.run.sound->played, (QList<QPair<QString, SoundFlags>> { { "ding.wav", SND_ASYNC } }));
    QCOMPARE(p.run.dialogs->messages.size(), 1);
    QVERIFY(p.run.dialogs->messages.first().text.startsWith(
        QStringLiteral("An error has occurred in the application -- ")));
    // The pause button is still shown, because the control did not pause.
    QVERIFY(p.pauseShown());
}

void TestPlayerKeys::buttonsAsAssistiveToolsSeeThem()
{
    Playing p;
    p.run->media.gHasVideo = false;
    // Run again so that the window takes up the missing picture; this is what disables the size
    // button, gp(3).
    PreparePlayerWindow(*p.run);
    // In the order of the buttons gp(0) to gp(5), as are the tips below. The key is named in the
    // tip only, not in the accessible name.
    const QStringList names
        = { "Play from start", "Play", "Pause", "Picture size", "Quit", "About" };
    const QStringList tips = { "Play from start (Home)", "Play (Space)", "Pause (Space)",
        "Picture size (Z)", "Quit (Esc)", "About (F1)" };
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface* button = accessible(p.window().gp(i));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), names.at(i));
        QCOMPARE(button->text(QAccessible::Description), QStringLiteral("gp(%1)").arg(i));
        QCOMPARE(p.window().gp(i)->toolTip(), tips.at(i));
        // Only gp(3), the picture size, is disabled, as this clip has no picture.
        QCOMPARE(button->state().disabled, i == 3);
        QVERIFY(button->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
}

void TestPlayerKeys::accessiblePressRunsTheCommand()
{
    Playing p;
    accessible(p.window().gp(2))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The press answers the tool first; the command follows.
    QVERIFY(p.run.control->calls.isEmpty());
    // The command runs later from the event loop, so this keeps handling events until the play
    // button has replaced the pause button.
    QTRY_VERIFY(!p.pauseShown());
    QCOMPARE(p.run.control->calls, QList<int> { dispid::Pause });

    // A disabled button takes no press.
    p.window().gp(3)->setEnabled(false);
    p.run.dialogs->menuAnswers = { QStringLiteral("mnuSize(2)") };
    accessible(p.window().gp(3))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // Gives a command that was wrongly queued time to run; without the wait the check below would
    // pass before it could take the answer.
    QTest::qWait(50);
    QCOMPARE(p.run.dialogs->menuAnswers.size(), size_t(1));
}

void TestPlayerKeys::windowsAndLabelsHaveNames()
{
    Playing p;
    QCOMPARE(accessible(&p.window())->text(QAccessible::Name), "Kestova Mail Player");
    // The visible title is a single blank, so the accessible name has to come from elsewhere than
    // the title.
    QCOMPARE(p.window().windowTitle(), " ");
    QCOMPARE(accessible(&frmEventLoop(p.run->windows(), p.run->oNSP()))->text(QAccessible::Name),
        "Kestova Mail video");
    p.window().lblMsg()->setText(QStringLiteral("Playing"));
    // The label's accessible name follows its text, so a tool can read the current status word.
    QCOMPARE(accessible(p.window().lblMsg())->text(QAccessible::Name), "Playing");
    // Comes before the value, since a slider cuts a value down to its range.
    p.window().hs()->setMaximum(950);
    p.window().hs()->setValue(120);
    QCOMPARE(accessible(p.window().hs())->valueInterface()->currentValue().toInt(), 120);
    QCOMPARE(accessible(p.window().hs())->text(QAccessible::Name), "Position");
}

QTEST_MAIN(TestPlayerKeys)
#include "tst_player_keys.moc"
