// The least a Qt Widgets program linked like the player spends: it loads the same libraries,
// starts QApplication, shows one window of the player window's size, waits until it has been
// painted and ends. The benchmark counts its CPU time as the part of ours that no change to
// the player can remove. With --stay it stays once painted, until it is ended, so that the
// benchmark can read its memory.
#include <mpv/client.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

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

} // namespace

int main(int argc, char** argv)
{
    // Keeps the engine's library among those loaded, as the player has it.
    std::printf("libmpv client API %lu\n", mpv_client_api_version());
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication application(argc, argv);
    PaintedWindow window(stay);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(91, 195);
    window.show();
    return application.exec();
}
