// While the real control opens a media, in its existence check and in the engine's loading,
// windows keep painting and timers keep firing; the open still returns only once the media is
// open or refused, and no second open can start meanwhile.
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "tests/support/clips.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace kestova;

namespace {

// Counts its paints.
class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

std::unique_ptr<MpvPlayerControl> makeControl(double openTimeout)
{
    MpvControlSettings settings;
    settings.openTimeout = openTimeout;
    settings.networkTimeout = 5;
    return std::make_unique<MpvPlayerControl>(settings);
}

} // namespace

class TestResponsiveOpen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setUpProcess();
        m_clips = std::make_unique<test::TestClips>();
        m_clips->video();
        m_servers = std::make_unique<test::MediaServers>(m_clips->dir());
    }

    void eventsFlowWhileOpening_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("opens");
        // The check waits on a server that never answers; the engine waits for a body that
        // never comes; a good clip over HTTP opens.
        QTest::newRow("existence check hangs") << m_servers->silent("video.asf") << false;
        QTest::newRow("loading hangs") << m_servers->stalled("video.asf") << false;
        QTest::newRow("opens over http") << m_servers->http("video.asf") << true;
    }

    void eventsFlowWhileOpening()
    {
        QFETCH(QString, media);
        QFETCH(bool, opens);
        auto control = makeControl(1.5);
        PaintCounter window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int ticks = 0;
        std::uint32_t secondOpen = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            window.update();
            if (secondOpen == 0) {
                try {
                    control->setMedia(m_clips->video());
                } catch (const PlatformError& failure) {
                    secondOpen = failure.number();
                }
            }
        });
        const int paintsBefore = window.paints;
        timer.start();
        QElapsedTimer elapsed;
        elapsed.start();
        std::uint32_t error = 0;
        try {
            control->setMedia(media);
        } catch (const PlatformError& failure) {
            error = failure.number();
        }
        timer.stop();
        QCOMPARE(error == 0, opens);
        if (!opens) {
            // Refused at the open limit, no sooner: the caller waited all along.
            QCOMPARE(error, MediaTimeoutError);
            QVERIFY(elapsed.elapsed() >= 1500);
            QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
            QVERIFY(window.paints - paintsBefore >= 5);
            QCOMPARE(secondOpen, InvalidValueError);
        } else {
            QCOMPARE(control->length(), 5.092);
        }
    }

private:
    std::unique_ptr<test::TestClips> m_clips;
    std::unique_ptr<test::MediaServers> m_servers;
};

QTEST_MAIN(TestResponsiveOpen)
#include "tst_responsive_open.moc"
