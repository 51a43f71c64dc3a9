// The least a Qt Widgets program linked like the player spends: it loads the same libraries,
// starts QApplication, shows one window of the player window's size, waits until it has been
// painted and ends. The benchmark counts its CPU time as the part of ours that no change to
// the player can remove. With --stay it stays once painted, until it is ended, so that the
// benchmark can read its memory. With --steady it repaints what the player repaints while
// a clip without a picture plays, until it is ended: a running time in the player's font at
// every half second of position, a slider at every whole second, a second small window whose
// picture changes twice a second, and an idle quarter-second tick.
#include <mpv/client.h>

#include <QApplication>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class PaintedWindow final : public QWidget {
public:
    explicit PaintedWindow(bool stay)
        : m_stay(stay)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The event loop ends once the painted picture has been handed to the window system.
        if (!m_stay)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_stay;
};

QLabel* textLine(QWidget* window, const QString& text)
{
    auto* label = new QLabel(text, window);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(13, 11, 67, 18);
    return label;
}

// Two pictures shown in turn, as the loudspeaker shows its pictures.
class TurningPicture final : public QWidget {
public:
    TurningPicture()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setFixedSize(53, 73);
        for (const QColor colour : { QColor(40, 40, 40), QColor(200, 200, 200) }) {
            QPixmap picture(size());
            picture.fill(colour);
            m_pictures << picture;
        }
    }
    void turn()
    {
        m_number = 1 - m_number;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, m_pictures.at(m_number)); }

private:
    QList<QPixmap> m_pictures;
    int m_number = 0;
};

// What the player repaints while sound plays, at the same moments: the running time as the
// rounded position changes, the slider as the whole second does.
class SteadyFloor final : public QObject {
public:
    SteadyFloor()
        : m_time(textLine(&m_window, QStringLiteral("00:00")))
        , m_slider(new QSlider(Qt::Horizontal, &m_window))
    {
        m_window.setWindowFlags(Qt::FramelessWindowHint);
        m_window.setFixedSize(91, 195);
        m_slider->setGeometry(8, 145, 77, 17);
        m_slider->setRange(0, 200);
        m_window.show();
        m_speaker.show();
        m_clock.start();
        m_tick.start(250, this);
        m_turn.start(500, this);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_turn.timerId()) {
            m_speaker.turn();
            return;
        }
        const double position = m_clock.elapsed() / 1000.0;
        const long long rounded = static_cast<long long>(position + 0.5);
        if (rounded != m_shownSeconds) {
            m_shownSeconds = rounded;
            m_time->setText(QStringLiteral("%1:%2")
                    .arg(rounded / 60, 2, 10, QLatin1Char('0'))
                    .arg(rounded % 60, 2, 10, QLatin1Char('0')));
        }
        m_slider->setValue(static_cast<int>(position) * 10);
    }

private:
    QWidget m_window;
    QLabel* m_time;
    QSlider* m_slider;
    TurningPicture m_speaker;
    QElapsedTimer m_clock;
    QBasicTimer m_tick;
    QBasicTimer m_turn;
    long long m_shownSeconds = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Keeps the engine's library among those loaded, as the player has it.
    std::printf("libmpv client API %lu\n", mpv_client_api_version());
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QApplication application(argc, argv);
    if (mode == "--steady") {
        SteadyFloor floor;
        return application.exec();
    }
    PaintedWindow window(mode == "--stay");
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(91, 195);
    window.show();
    return application.exec();
}
