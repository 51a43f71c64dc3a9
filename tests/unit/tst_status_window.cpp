// The status window: the loudspeaker face and its pictures, the banner face, its captions and
// their scrolling.
#include "core/run.h"
#include "platform/twips.h"
#include "tests/support/scripted.h"
#include "ui/controls/animated_picture.h"
#include "ui/controls/panel.h"
#include "ui/frm_audio_stream.h"

#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace kestova;

namespace {

QString dots(int n)
{
    return QString(n, QLatin1Char('.'));
}

// Centred on the screen, to the pixel.
bool centred(const QWidget& window)
{
    const QSizeF screen = screenSizeTwips();
    // Compares the middles, not the edges, and allows one pixel: a window 347 pixels wide (5205
    // twips) on a screen of even width cannot be centred closer than half a pixel.
    return qAbs(twLeft(&window) + twWidth(&window) / 2 - screen.width() / 2) <= TwipsPerPixel
        && qAbs(twTop(&window) + twHeight(&window) / 2 - screen.height() / 2) <= TwipsPerPixel;
}

} // namespace

// Each test makes its own TestRun and takes the window from that run's windows, so no picture,
// text or timer state passes between tests. Most ticks are made by calling timer1Tick directly,
// which moves either the picture or the banner text, depending on the face; only two tests wait
// for the real timer.
class TestStatusWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsAsLoudspeaker();
    void loudspeakerSequence();
    void loudspeakerPicturesDiffer();
    void timerAnimates();
    void transferWindow();
    void transferWindowFromLoudspeaker();
    void bannerText_data();
    void bannerText();
    void bannerScrolls();
    void secondTransferStartsUnscrolled();
    void caption();
};

void TestStatusWindow::loadsAsLoudspeaker()
{
    test::TestRun run;
    FrmAudioStream& window = frmAudioStream(run->windows());
    // Asking for the window loads it without showing it.
    QVERIFY(!window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::Tool));
    // A pixel is 15 twips here: 795 by 1095 twips are the 53 by 73 pixels of the picture below,
    // which therefore fills the window.
    QCOMPARE(QSizeF(twWidth(&window), twHeight(&window)), QSizeF(795, 1095));
    QCOMPARE(window.pb()->size(), QSize(53, 73));
    QVERIFY(centred(window));
    QCOMPARE(window.timer1()->interval(), 500);
    // The interval is set at load, but nothing moves until the timer is enabled.
    QVERIFY(!window.timer1()->isActive());
    QVERIFY(window.SSPanel1()->isHidden());
    QCOMPARE(QSizeF(twWidth(window.SSPanel1()), twHeight(window.SSPanel1())), QSizeF(5205, 435));
    QCOMPARE(window.Label1()->text(), "");
    QVERIFY(window.Label1()->alignment().testFlag(Qt::AlignLeft));
    QCOMPARE(window.pb()->pictureNumber(), 1);
    QCOMPARE(window.pb()->pictureCount(), 6);
}

void TestStatusWindow::loudspeakerSequence()
{
    test::TestRun run;
    FrmAudioStream& window = frmAudioStream(run->windows());
    QList<int> seen;
    // Seven ticks from picture 1 go once round the six pictures and one step further, so the step
    // from 6 back to 1 is seen as well as the one after it.
    for (int i = 0; i < 7; ++i) {
        window.timer1Tick();
        seen << window.pb()->pictureNumber();
    }
    QCOMPARE(seen, (QList<int> { 2, 3, 4, 5, 6, 1, 2 }));
    // A number other than 6 simply advances.
    window.pb()->setPictureNumber(0);
    window.timer1Tick();
    QCOMPARE(window.pb()->pictureNumber(), 1);
}

void TestStatusWindow::loudspeakerPicturesDiffer()
{
    test::TestRun run;
    AnimatedPicture* pb = frmAudioStream(run->windows()).pb();
    QList<QImage> pictures;
    for (int n = 1; n <= 6; ++n) {
        pb->setPictureNumber(n);
        // grab renders the widget even though the window is never shown.
        const QImage image = pb->grab().toImage();
        // Each picture is compared with all those before it, and a failure names the number that
        // repeats one.
        QVERIFY2(!pictures.contains(image), qPrintable(QString::number(n)));
        pictures << image;
    }
    // A number without a picture shows the first.
    pb->setPictureNumber(0);
    QCOMPARE(pb->grab().toImage(), pictures.first());
}

void TestStatusWindow::timerAnimates()
{
    test::TestRun run;
    FrmAudioStream& window = frmAudioStream(run->windows());
    window.show();
    window.setTimer1Enabled(true);
    // Picture 3 takes two ticks, about one second; the limit leaves room for a slow machine. Each
    // picture stands for 500 ms, long enough for the polling to see it.
    QTRY_COMPARE_WITH_TIMEOUT(window.pb()->pictureNumber(), 3, 3000);
    window.setTimer1Enabled(false);
    const int standing = window.pb()->pictureNumber();
    // Longer than one interval of 500 ms, so a timer still running would change the picture.
    QTest::qWait(700);
    QCOMPARE(window.pb()->pictureNumber(), standing);
}

void TestStatusWindow::transferWindow()
{
    test::TestRun run;
    // Shows that ShowTransferWindow loads the window itself when nobody has asked for it before.
    QVERIFY(!run->windows().isLoaded<FrmAudioStream>());
    ShowTransferWindow(run->windows());
    FrmAudioStream& window = frmAudioStream(run->windows());
    QVERIFY(window.isVisible());
    QCOMPARE(QSizeF(twWidth(&window), twHeight(&window)), QSizeF(5205, 435));
    QVERIFY(centred(window));
    // Asks the native window, which exists only once the widget has been shown, and not just the
    // widget's own flags.
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.pb()->isHidden());
    QVERIFY(window.SSPanel1()->isVisible());
    QVERIFY(window.Label1()->isVisible());
    QVERIFY(window.timer1()->isActive());
    // The panel is up and the timer runs, but banner mode begins only when SetStatusText gives a
    // text.
    QVERIFY(!frmAudioStream(run->windows()).bannerMode());
}

void TestStatusWindow::transferWindowFromLoudspeaker()
{
    test::TestRun run;
    FrmAudioStream& window = frmAudioStream(run->windows());
    window.show();
    window.setTimer1Enabled(true);
    // Moves the picture from 1 to 2, the number that must still stand after the banner's tick.
    window.timer1Tick();
    ShowTransferWindow(run->windows());
    SetStatusText(run->windows(), QStringLiteral("Saving file"));
    // Once the banner is set the ticks scroll it and leave the loudspeaker alone.
    window.timer1Tick();
    QCOMPARE(window.pb()->pictureNumber(), 2);
    // The caption starts with 99 characters (44 dots, 11 letters, 44 dots); the tick brings it to
    // 100.
    QCOMPARE(window.Label1()->text().size(), 100);
    QCOMPARE(QSizeF(twWidth(&window), twHeight(&window)), QSizeF(5205, 435));
}

// The dots on each side are half of what the text lacks to 100, with halves rounded to the even
// number: 11 letters give 44.5 and so 44, 13 letters give 43.5 and so 44 too. The line is then 99
// or 101 long. A tick keeps the last 99 characters and appends the first, which makes each of
// these lines exactly 100: the 99 gain a dot at the end, the 101 lose two at the front and gain
// one.
void TestStatusWindow::bannerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("afterTick");
    QTest::newRow("Saving file") << "Saving file" << dots(44) + "Saving file" + dots(44)
                                 << dots(44) + "Saving file" + dots(45);
    QTest::newRow("Downloading file")
        << "Downloading file" << dots(42) + "Downloading file" + dots(42)
        << dots(41) + "Downloading file" + dots(43);
    QTest::newRow("Deleting file") << "Deleting file" << dots(44) + "Deleting file" + dots(44)
                                   << dots(42) + "Deleting file" + dots(45);
    const QString hundred = QString(50, 'a') + QString(50, 'b');
    QTest::newRow("100 characters")
        << hundred << hundred << QString(49, 'a') + QString(50, 'b') + "a";
    // A text longer than the line gets no dots.
    const QString longer = QString(101, 'x');
    QTest::newRow("101 characters") << longer << longer << QString(100, 'x');
}

void TestStatusWindow::bannerText()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    test::TestRun run;
    ShowTransferWindow(run->windows());
    SetStatusText(run->windows(), text);
    FrmAudioStream& window = frmAudioStream(run->windows());
    QCOMPARE(window.Label1()->text(), caption);
    QVERIFY(window.Label1()->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(frmAudioStream(run->windows()).bannerMode());
    window.timer1Tick();
    // QTEST fetches the expected value from the column of that name, so afterTick has no QFETCH
    // above.
    QTEST(window.Label1()->text(), "afterTick");
}

void TestStatusWindow::bannerScrolls()
{
    test::TestRun run;
    ShowTransferWindow(run->windows());
    // This text fills the line to exactly 100 (42 + 16 + 42), so a tick is a pure rotation. After
    // the first one 41 dots stand in front and 43 behind.
    SetStatusText(run->windows(), QStringLiteral("Downloading file"));
    FrmAudioStream& window = frmAudioStream(run->windows());
    const QString start = window.Label1()->text();
    // A 100-character line runs leftwards one place per tick and wraps around after 100.
    for (int i = 1; i <= 100; ++i) {
        window.timer1Tick();
        QCOMPARE(window.Label1()->text(), start.mid(i % 100) + start.left(i % 100));
    }
    // The real timer scrolls it too.
    QTRY_VERIFY_WITH_TIMEOUT(window.Label1()->text() != start, 3000);
}

void TestStatusWindow::secondTransferStartsUnscrolled()
{
    test::TestRun run;
    ShowTransferWindow(run->windows());
    SetStatusText(run->windows(), QStringLiteral("Downloading file"));
    FrmAudioStream& window = frmAudioStream(run->windows());
    window.timer1Tick();
    window.timer1Tick();
    ShowTransferWindow(run->windows());
    SetStatusText(run->windows(), QStringLiteral("Deleting file"));
    // The two ticks of the first transfer leave no trace: the new text is laid out from its own
    // length, 101 characters here.
    QCOMPARE(window.Label1()->text(), dots(44) + "Deleting file" + dots(44));
    QCOMPARE(QSizeF(twWidth(&window), twHeight(&window)), QSizeF(5205, 435));
    QVERIFY(window.isVisible());
}

void TestStatusWindow::caption()
{
    test::TestRun run;
    FrmAudioStream& window = frmAudioStream(run->windows());
    // Without a text the caption is "Please wait...". Unlike SetStatusText, this call adds no
    // dots, keeps the label left-aligned and does not turn on banner mode.
    SetStatusCaption(run->windows());
    QCOMPARE(window.Label1()->text(), "Please wait...");
    QVERIFY(window.Label1()->alignment().testFlag(Qt::AlignLeft));
    QVERIFY(!frmAudioStream(run->windows()).bannerMode());
    SetStatusCaption(run->windows(), QStringLiteral("Connecting"));
    QCOMPARE(window.Label1()->text(), "Connecting");
    // A given empty text is a text.
    SetStatusCaption(run->windows(), QStringLiteral(""));
    QCOMPARE(window.Label1()->text(), "");
}

// Creates the application object that widgets and timers need.
QTEST_MAIN(TestStatusWindow)
#include "tst_status_window.moc"
