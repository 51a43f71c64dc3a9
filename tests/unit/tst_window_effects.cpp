// The window effects: the player window's open and close animations (their loops, where they
// leave the window and its shutters, the grey stand-in that shrinks away), centring and the
// always-on-top layer.
#include "platform/errors.h"
#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/window_effects.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace kestova;

namespace {

// The player window's size: 1365 x 2925 twips.
constexpr QSize PlayerSize(91, 195);
constexpr QPoint PlayerPlace(200, 100);

// A borderless window with the two shutter panels the animations reach by name.
struct ShutteredWindow {
    explicit ShutteredWindow(QSize size = PlayerSize)
    {
        window.setObjectName(QStringLiteral("player"));
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(QRect(PlayerPlace, size));
        top = new QWidget(&window);
        bottom = new QWidget(&window);
        nameControl(top, QStringLiteral("pnlTop"));
        nameControl(bottom, QStringLiteral("pnlBottom"));
    }
    ShutterPanels shutters() const { return { top, bottom }; }
    QWidget window;
    QWidget* top;
    QWidget* bottom;
};

// Counts the rounds of event processing: a zero timer fires once in each.
struct EventRounds {
    EventRounds()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(0);
    }
    QTimer timer;
    int count = 0;
};

// Keeps the geometry of the window of a name each time it is shown, moves or changes size.
class GeometryRecorder : public QObject {
public:
    explicit GeometryRecorder(const QString& windowName)
        : m_name(windowName)
    {
        qApp->installEventFilter(this);
    }
    ~GeometryRecorder() override { qApp->removeEventFilter(this); }
    QList<QRect> geometries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if (widget && widget->isWindow() && widget->objectName() == m_name
            && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            geometries.append(widget->geometry());
        return false;
    }

private:
    QString m_name;
};

// Keeps, for each paint of a window, when it came and where the top shutter stood.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(ShutteredWindow& player)
        : m_player(player)
    {
        m_clock.start();
        player.window.installEventFilter(this);
    }
    QList<qint64> times;
    QList<int> shutterTops;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            times.append(m_clock.nsecsElapsed());
            shutterTops.append(m_player.top->y());
        }
        return false;
    }

private:
    ShutteredWindow& m_player;
    QElapsedTimer m_clock;
};

bool standInExists()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmHide"))
            return true;
    return false;
}

} // namespace

class TestWindowEffects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loopsRunTheirCounts_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("last");
        // The player window: W = 1365, H = 2925 twips.
        QTest::newRow("grow, W/2 by W/20") << 682.5 << 68.25 << 11 << 682.5;
        QTest::newRow("open shutters, H/2 by H/30") << 1462.5 << 97.5 << 16 << 1462.5;
        QTest::newRow("close shutters, SH/2 by SH/60") << 1462.5 << 48.75 << 31 << 1462.5;
        QTest::newRow("a limit between two steps") << 10.0 << 3.0 << 4 << 9.0;
        QTest::newRow("zero step") << 0.0 << 0.0 << 0 << 0.0;
    }

    void loopsRunTheirCounts()
    {
        QFETCH(double, limit);
        QFETCH(double, step);
        QFETCH(int, count);
        QFETCH(double, last);
        const std::vector<float> values = animationLoop(limit, step);
        QCOMPARE(int(values.size()), count);
        if (count) {
            QCOMPARE(values.front(), 0.0f);
            QCOMPARE(double(values.back()), last);
        }
    }

    // The growth starts as a point at the window's centre and ends on the window itself.
    void growthRunsFromTheCentreToTheWindow()
    {
        QCOMPARE(growFrame(3000, 1500, 1365, 2925, 0), QRectF(3682.5, 2962.5, 0, 0));
        QCOMPARE(growFrame(3000, 1500, 1365, 2925, 682.5), QRectF(3000, 1500, 1365, 2925));
        const QRectF halfway = growFrame(3000, 1500, 1365, 2925, 341.25);
        QCOMPARE(halfway.center(), QPointF(3682.5, 2962.5));
        QCOMPARE(halfway.size(), QSizeF(682.5, 1462.5));
    }

    // The stand-in shrinks towards 682.5 twips right of and below the top-left corner, not
    // towards the centre, which lies 1462.5 twips below it.
    void shrinkConvergesBelowTheTopLeft()
    {
        QCOMPARE(shrinkFrame(3000, 1500, 1365, 2925, 0), QRectF(3000, 1500, 1365, 2925));
        QCOMPARE(shrinkFrame(3000, 1500, 1365, 2925, 682.5), QRectF(3682.5, 2182.5, 0, 0));
    }

    // Opening shows the window where it was loaded, at its size, with both shutters parted
    // and hidden; every step processes events.
    void openAnimationEndsOnTheLoadGeometry()
    {
        ShutteredWindow player;
        GeometryRecorder recorder(QStringLiteral("player"));
        EventRounds rounds;
        AnimatePlayerWindow(&player.window, player.shutters(), 0);
        // First seen as a point at its centre (3682.5, 2962.5 twips).
        QCOMPARE(
            recorder.geometries.first(), QRect(twipsToPixels(3682.5), twipsToPixels(2962.5), 0, 0));
        QVERIFY(player.window.isVisible());
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, PlayerSize));
        QVERIFY(player.top->isHidden());
        QVERIFY(player.bottom->isHidden());
        // Parted: the top shutter above the face (-1462.5 twips), the bottom one below it.
        QCOMPARE(player.top->geometry(), QRect(0, twipsToPixels(-1462.5), 91, 98));
        QCOMPARE(player.bottom->geometry(), QRect(0, 195, 91, 98));
        QVERIFY(rounds.count >= 11 + 16 + 1);
    }

    // Closing: the shutters meet in the middle, the window hides, the grey stand-in takes its
    // place and shrinks away, waiting 0.04 s after each of its 11 steps, and is gone at the end.
    void closeAnimationShrinksAStandInAway()
    {
        ShutteredWindow player;
        player.top->hide();
        player.bottom->hide();
        player.window.show();
        GeometryRecorder recorder(QStringLiteral("frmHide"));
        EventRounds rounds;
        QElapsedTimer elapsed;
        elapsed.start();
        AnimatePlayerWindow(&player.window, player.shutters(), 1);
        QVERIFY(elapsed.elapsed() >= 440);
        QVERIFY(!player.window.isVisible());
        QVERIFY(!standInExists());
        QVERIFY(!player.top->isHidden());
        QVERIFY(!player.bottom->isHidden());
        QCOMPARE(player.top->y(), 0);
        QCOMPARE(player.bottom->y(), twipsToPixels(1462.5));
        QCOMPARE(player.top->width(), 91);
        QVERIFY(rounds.count >= 1 + 31 + 11 + 1);
        QVERIFY(!recorder.geometries.isEmpty());
        QCOMPARE(recorder.geometries.first(), QRect(PlayerPlace, PlayerSize));
        const QRect last = recorder.geometries.last();
        QCOMPARE(last.topLeft(), QPoint(twipsToPixels(3000 + 682.5), twipsToPixels(1500 + 682.5)));
        QCOMPARE(last.size(), QSize(0, 0));
    }

    // Both shutter animations paint at most once per refresh of the screen, always their last
    // step: the open one with the shutters parted, the close one with them met.
    void animationsPaintAtMostOncePerRefresh_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lastTop");
        QTest::newRow("open") << 0 << twipsToPixels(-1462.5);
        QTest::newRow("close") << 1 << 0;
    }

    void animationsPaintAtMostOncePerRefresh()
    {
        QFETCH(int, mode);
        QFETCH(int, lastTop);
        ShutteredWindow player;
        if (mode == 1) {
            AnimatePlayerWindow(&player.window, player.shutters(), 0);
            QTest::qWait(50);
        }
        PaintRecorder paints(player);
        QElapsedTimer elapsed;
        elapsed.start();
        AnimatePlayerWindow(&player.window, player.shutters(), std::int16_t(mode));
        QVERIFY(!paints.times.isEmpty());
        const double hz = player.window.screen()->refreshRate() > 1
            ? player.window.screen()->refreshRate()
            : 60.0;
        // One paint per refresh the animation lasted, its last step, and the window's own
        // repaint once the shutters are done with.
        const qint64 refreshes = qint64(double(elapsed.nsecsElapsed()) * hz / 1e9) + 1;
        QVERIFY2(paints.times.size() <= refreshes + 2,
            qPrintable(QStringLiteral("%1 paints in %2 refreshes")
                    .arg(paints.times.size())
                    .arg(refreshes)));
        QVERIFY(paints.shutterTops.contains(lastTop));
    }

    void openThenCloseLeavesTheWindowInPlace()
    {
        ShutteredWindow player;
        AnimatePlayerWindow(&player.window, player.shutters(), 0);
        AnimatePlayerWindow(&player.window, player.shutters(), 1);
        QVERIFY(!player.window.isVisible());
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, PlayerSize));
        QCOMPARE(player.top->height(), 98);
        QCOMPARE(player.bottom->height(), 98);
    }

    void otherModesDoNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("visible");
        QTest::newRow("2, hidden") << 2 << false;
        QTest::newRow("2, visible") << 2 << true;
        QTest::newRow("-1, visible") << -1 << true;
    }

    // Any other mode changes nothing and processes no events.
    void otherModesDoNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, visible);
        ShutteredWindow player;
        player.window.setVisible(visible);
        EventRounds rounds;
        AnimatePlayerWindow(&player.window, player.shutters(), std::int16_t(mode));
        QCOMPARE(rounds.count, 0);
        QCOMPARE(player.window.isVisible(), visible);
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, PlayerSize));
        QVERIFY(!player.top->isHidden());
    }

    // A window without width or height has nothing to animate: it is only shown or hidden.
    void zeroSizeWindowIsShownOrHiddenAtOnce()
    {
        ShutteredWindow player(QSize(0, 195));
        EventRounds rounds;
        AnimatePlayerWindow(&player.window, player.shutters(), 0);
        QVERIFY(player.window.isVisible());
        AnimatePlayerWindow(&player.window, player.shutters(), 1);
        QVERIFY(!player.window.isVisible());
        QCOMPARE(rounds.count, 0);
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, QSize(0, 195)));
    }

    // Without its shutters the routine fails to its caller before it changes anything.
    void windowWithoutShuttersFails()
    {
        QWidget window;
        window.setGeometry(QRect(PlayerPlace, PlayerSize));
        QVERIFY_THROWS_EXCEPTION(PlatformError, AnimatePlayerWindow(&window, {}, 0));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.geometry(), QRect(PlayerPlace, PlayerSize));
    }

    void centerFormUsesTheScreenInTwips_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("place");
        // The test screen is 1280 x 1024 pixels.
        QTest::newRow("smaller than the screen") << QSize(320, 240) << QPoint(480, 392);
        QTest::newRow("odd size") << QSize(91, 195)
                                  << QPoint(twipsToPixels(8917.5), twipsToPixels(6217.5));
        QTest::newRow("wider than the screen") << QSize(1600, 200) << QPoint(-160, 412);
        QTest::newRow("without height") << QSize(104, 0) << QPoint(588, 512);
    }

    void centerFormUsesTheScreenInTwips()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, place);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(QRect(QPoint(10, 10), size));
        CenterForm(&window);
        QCOMPARE(window.pos(), place);
        QCOMPARE(window.size(), size);
    }

    // Into the always-on-top layer and out again, the window stays where it is, visible.
    void topmostOnAndOffKeepsTheGeometry()
    {
        ShutteredWindow player;
        player.window.show();
        MakeTopmost(&player.window);
        QVERIFY(player.window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(player.window.isVisible());
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, PlayerSize));
        MakeNotTopmost(&player.window);
        QVERIFY(!player.window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(player.window.isVisible());
        QCOMPARE(player.window.geometry(), QRect(PlayerPlace, PlayerSize));
    }
};

QTEST_MAIN(TestWindowEffects)
#include "tst_window_effects.moc"
