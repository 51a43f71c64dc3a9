// The player window: its size and place, its controls, PreparePlayerWindow, the buttons'
// release rule through the window system, the drag by the face and the button handler's report.
#include "core/run.h"
#include "platform/nsoplay.h"
#include "platform/twips.h"
#include "playback/commands.h"
#include "tests/support/scripted.h"
#include "ui/controls/panel.h"
#include "ui/controls/picture_button.h"
#include "ui/frm_zorvel.h"
#include "ui/picture.h"

#include <QLabel>
#include <QSlider>
#include <QWindow>
#include <QtTest>

using namespace kestova;

namespace {

struct Shown {
    Shown()
    {
        run->media.gMediaPath = QStringLiteral("clip.asf");
        run->media.gHasVideo = true;
        run->monitorRunning = true;
        BindPlayerWindow(*run);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
    }
    FrmZorvel& window() { return playerWindow(*run); }
    QWindow* handle() { return window().windowHandle(); }
    // A point of a control in window coordinates, from its top left corner.
    QPoint at(QWidget* control, QPoint offset) { return control->mapTo(&window(), offset); }
    QPoint centre(QWidget* control) { return at(control, control->rect().center()); }
    // A press at the button's centre and a release at `offset` from its top left corner, both
    // through the window system, so the button keeps the mouse as it does for a user.
    void pressAndRelease(
        PictureButton* button, QPoint offset, Qt::MouseButton mouse = Qt::LeftButton)
    {
        QTest::mousePress(handle(), mouse, {}, centre(button));
        QTest::mouseRelease(handle(), mouse, {}, at(button, offset));
    }

    test::TestRun run;
};

QImage picture(QWidget* widget)
{
    return widget->grab().toImage();
}

} // namespace

class TestPlayerWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeAndPlace();
    void controls_data();
    void controls();
    void labels();
    void labelsShareNoPixel_data();
    void labelsShareNoPixel();
    void prepare_data();
    void prepare();
    void releaseRule_data();
    void releaseRule();
    void releaseOnEdgeRunsCommand_data();
    void releaseOnEdgeRunsCommand();
    void buttonPictures();
    void disabledSizeButtonRunsNothing();
    void sizeButtonOpensMenu();
    void dragByFace_data();
    void dragByFace();
    void noDragFromLogoSliderOrButton();
    void failingCommandIsReported();
};

void TestPlayerWindow::sizeAndPlace()
{
    test::TestRun run;
    FrmZorvel& window = frmZorvel(run->windows());
    QVERIFY(!window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.windowTitle(), " ");
    QCOMPARE(twWidth(&window), 1365.0);
    QCOMPARE(twHeight(&window), 2925.0);
    const QSizeF screen = screenSizeTwips();
    // To the nearest pixel of 15 twips.
    QVERIFY(qAbs(screen.width() - (twLeft(&window) + twWidth(&window)) - 2010) <= 7.5);
    QVERIFY(qAbs(screen.height() - (twTop(&window) + twHeight(&window)) - 500) <= 7.5);
}

void TestPlayerWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("pic") << "pic" << QRectF(0, 0, 1365, 2925);
    QTest::newRow("lblTime") << "lblTime" << QRectF(195, 165, 1005, 270);
    QTest::newRow("lblMsg") << "lblMsg" << QRectF(195, 390, 1005, 270);
    QTest::newRow("Image1") << "Image1" << QRectF(165, 795, 915, 360);
    QTest::newRow("gp(0)") << "gp(0)" << QRectF(75, 1245, 450, 345);
    QTest::newRow("gp(1)") << "gp(1)" << QRectF(525, 1245, 315, 345);
    QTest::newRow("gp(2)") << "gp(2)" << QRectF(525, 1245, 315, 345);
    QTest::newRow("gp(3)") << "gp(3)" << QRectF(840, 1245, 435, 345);
    QTest::newRow("gp(4)") << "gp(4)" << QRectF(75, 2490, 1200, 345);
    QTest::newRow("gp(5)") << "gp(5)" << QRectF(45, 1755, 1245, 345);
    QTest::newRow("hs") << "hs" << QRectF(120, 2175, 1155, 255);
    QTest::newRow("pnlTop") << "pnlTop" << QRectF(420, 3360, 1995, 255);
    QTest::newRow("pnlBottom") << "pnlBottom" << QRectF(240, 3060, 1995, 255);
}

void TestPlayerWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRectF, twips);
    test::TestRun run;
    auto* control = frmZorvel(run->windows()).findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->accessibleDescription(), name);
    QCOMPARE(QRectF(twLeft(control), twTop(control), twWidth(control), twHeight(control)), twips);
    QVERIFY(!control->isHidden());
}

void TestPlayerWindow::labels()
{
    test::TestRun run;
    FrmZorvel& window = frmZorvel(run->windows());
    QCOMPARE(window.lblMsg()->text(), "Loading...");
    QCOMPARE(window.lblTime()->text(), "");
    QCOMPARE(window.lblMsg()->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QCOMPARE(window.lblTime()->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(window.lblMsg()->font().pointSizeF(), 8.25);
    QCOMPARE(window.lblTime()->font().pointSizeF(), 9.75);
    QVERIFY(window.lblMsg()->font().bold() && window.lblTime()->font().bold());
    QVERIFY(window.lblMsg()->alignment().testFlag(Qt::AlignHCenter));
    // The shutters lie above the face.
    QVERIFY(window.children().indexOf(window.pnlTop()) > window.children().indexOf(window.pic()));
    QVERIFY(
        window.children().indexOf(window.pnlBottom()) > window.children().indexOf(window.pic()));
}

void TestPlayerWindow::labelsShareNoPixel_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("word");
    QTest::newRow("start") << "00:00" << "Loading...";
    QTest::newRow("wide digits") << "88:88" << "Buffering";
    QTest::newRow("an hour and more") << "123:45" << "Playing";
}

// The running time's box overlaps the status word's by 3 pixels: the running time paints
// only above the status word, so that neither repaints the other, and shows just as it would
// in its whole box.
void TestPlayerWindow::labelsShareNoPixel()
{
    QFETCH(QString, time);
    QFETCH(QString, word);
    test::TestRun run;
    FrmZorvel& window = frmZorvel(run->windows());
    window.setRunningTime(time);
    window.setStatusWord(word);
    QLabel* running = window.lblTime();
    const QRegion painted = running->mask().isEmpty() ? QRegion(running->rect()) : running->mask();
    QVERIFY(!painted.translated(running->pos()).intersects(window.lblMsg()->geometry()));
    const QImage shown = window.grab().toImage();
    running->clearMask();
    const QImage whole = window.grab().toImage();
    QCOMPARE(shown, whole);
}

void TestPlayerWindow::prepare_data()
{
    QTest::addColumn<bool>("hasVideo");
    QTest::newRow("picture") << true;
    QTest::newRow("no picture") << false;
}

void TestPlayerWindow::prepare()
{
    QFETCH(bool, hasVideo);
    test::TestRun run;
    run->media.gHasVideo = hasVideo;
    BindPlayerWindow(*run);
    PreparePlayerWindow(*run);
    QVERIFY(frmZorvel(run->windows()).isVisible());
    QCOMPARE(frmZorvel(run->windows()).gp(3)->isEnabled(), hasVideo);
}

void TestPlayerWindow::releaseRule_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inside");
    // A button of 315 x 345 twips. Positions reach a widget in whole pixels of 15 twips, so the
    // rule is checked to the twip here and through the window system below.
    QTest::newRow("top left corner") << 0.0 << 0.0 << true;
    QTest::newRow("bottom right edge") << 315.0 << 345.0 << true;
    QTest::newRow("one twip right") << 316.0 << 100.0 << false;
    QTest::newRow("one twip below") << 100.0 << 346.0 << false;
    QTest::newRow("one twip left") << -1.0 << 100.0 << false;
    QTest::newRow("one twip above") << 100.0 << -1.0 << false;
}

void TestPlayerWindow::releaseRule()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QTEST(ReleaseInside(x, y, 315, 345), "inside");
}

void TestPlayerWindow::releaseOnEdgeRunsCommand_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<bool>("runs");
    // Offsets from the top left corner of the 21 x 23-pixel pause button; a pixel is 15 twips.
    QTest::newRow("inside") << QPoint(10, 10) << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << QPoint(10, 10) << int(Qt::RightButton) << true;
    QTest::newRow("on the corner") << QPoint(0, 0) << int(Qt::LeftButton) << true;
    QTest::newRow("on the right and bottom edges") << QPoint(21, 23) << int(Qt::LeftButton) << true;
    QTest::newRow("beyond the right edge") << QPoint(22, 10) << int(Qt::LeftButton) << false;
    QTest::newRow("beyond the bottom edge") << QPoint(10, 24) << int(Qt::LeftButton) << false;
    QTest::newRow("left of the button") << QPoint(-1, 10) << int(Qt::LeftButton) << false;
    QTest::newRow("above the button") << QPoint(10, -1) << int(Qt::LeftButton) << false;
}

void TestPlayerWindow::releaseOnEdgeRunsCommand()
{
    QFETCH(QPoint, offset);
    QFETCH(int, mouse);
    QFETCH(bool, runs);
    Shown s;
    PictureButton* pause = s.window().gp(2);
    QCOMPARE(pause->size(), QSize(21, 23));
    QTest::mousePress(s.handle(), Qt::MouseButton(mouse), {}, s.centre(pause));
    QVERIFY(pause->value());
    QTest::mouseRelease(s.handle(), Qt::MouseButton(mouse), {}, s.at(pause, offset));
    QCOMPARE(s.run.control->calls.contains(dispid::Pause), runs);
    QCOMPARE(pause->isHidden(), runs);
    // Either way the button shows its released picture again.
    QVERIFY(!pause->value());
}

void TestPlayerWindow::buttonPictures()
{
    Shown s;
    for (int i = 0; i < 6; ++i) {
        PictureButton* button = s.window().gp(i);
        const QImage released = picture(button);
        button->setValue(true);
        QVERIFY2(picture(button) != released, qPrintable(button->objectName()));
        button->setValue(false);
        QCOMPARE(picture(button), released);
    }
    PictureButton* size = s.window().gp(3);
    const QImage enabled = picture(size);
    size->setEnabled(false);
    QVERIFY(picture(size) != enabled);
}

void TestPlayerWindow::disabledSizeButtonRunsNothing()
{
    Shown s;
    s.run->media.gHasVideo = false;
    PreparePlayerWindow(*s.run);
    const QPoint before = s.window().pos();
    s.run.dialogs->menuAnswers = { QStringLiteral("mnuSize(2)") };
    s.pressAndRelease(s.window().gp(3), QPoint(10, 10));
    QCOMPARE(s.run.dialogs->menuAnswers.size(), size_t(1));
    QVERIFY(s.run.control->calls.isEmpty());
    QCOMPARE(s.window().pos(), before);
}

void TestPlayerWindow::sizeButtonOpensMenu()
{
    Shown s;
    PreparePlayerWindow(*s.run);
    s.run.dialogs->menuAnswers = { QStringLiteral("mnuSize(2)") };
    s.pressAndRelease(s.window().gp(3), QPoint(10, 10));
    QVERIFY(s.run.dialogs->menuAnswers.empty());
    QCOMPARE(s.run.control->displaySize, 2);
}

void TestPlayerWindow::dragByFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("mouse");
    QTest::newRow("status word, right button") << "lblMsg" << int(Qt::RightButton);
    QTest::newRow("running time") << "lblTime" << int(Qt::LeftButton);
    QTest::newRow("bare face, middle button") << "pic" << int(Qt::MiddleButton);
}

void TestPlayerWindow::dragByFace()
{
    QFETCH(QString, face);
    QFETCH(int, mouse);
    Shown s;
    auto* control = s.window().findChild<QWidget*>(face);
    // A point of the face that no other control covers.
    const QPoint press = face == QLatin1String("pic") ? QPoint(2, 60) : s.centre(control);
    const QPoint before = s.window().pos();
    QTest::mousePress(s.handle(), Qt::MouseButton(mouse), {}, press);
    QTest::mouseMove(s.handle(), press + QPoint(-40, -25));
    QTRY_COMPARE(s.window().pos(), before + QPoint(-40, -25));
    // The window has moved under the pointer: the pointer is at `press` in it again.
    QTest::mouseRelease(s.handle(), Qt::MouseButton(mouse), {}, press);
    QCOMPARE(s.window().pos(), before + QPoint(-40, -25));
    // After the release the window no longer follows the mouse.
    QTest::mouseMove(s.handle(), press + QPoint(10, 10));
    QTest::qWait(20);
    QCOMPARE(s.window().pos(), before + QPoint(-40, -25));
}

void TestPlayerWindow::noDragFromLogoSliderOrButton()
{
    Shown s;
    const QPoint before = s.window().pos();
    for (QWidget* control : { static_cast<QWidget*>(s.window().Image1()),
             static_cast<QWidget*>(s.window().hs()), static_cast<QWidget*>(s.window().gp(5)) }) {
        const QPoint press = s.centre(control);
        QTest::mousePress(s.handle(), Qt::LeftButton, {}, press);
        QTest::mouseMove(s.handle(), press + QPoint(-30, -30));
        QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, press + QPoint(-30, -30));
        QCOMPARE(s.window().pos(), before);
    }
    // Moving the slider by hand does not seek.
    QVERIFY(s.run.control->sets.isEmpty());
}

void TestPlayerWindow::failingCommandIsReported()
{
    Shown s;
    s.run->gErrorSound = QStringLiteral("ding.wav");
    s.run.control->failing << dispid::Pause;
    s.pressAndRelease(s.window().gp(2), QPoint(5, 5));
    QCOMPARE(s.run.sound->played, (QList<QPair<QString, SoundFlags>> { { "ding.wav", SND_ASYNC } }));
    QCOMPARE(s.run.dialogs->messages.size(), 1);
    const test::ShownMessage message = s.run.dialogs->messages.first();
    QVERIFY(
        message.text.startsWith(QStringLiteral("An error has occurred in the application -- ")));
    QVERIFY(message.text.endsWith(QStringLiteral("scripted failure of member 2002")));
    QCOMPARE(message.title, "Kestova Mail Player");
    // The toggle stays as it was and the window stays.
    QVERIFY(!s.window().gp(2)->isHidden());
    QVERIFY(s.window().isVisible());
}

QTEST_MAIN(TestPlayerWindow)
#include "tst_player_window.moc"
