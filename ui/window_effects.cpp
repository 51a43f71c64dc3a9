#include "ui/window_effects.h"

#include "platform/errors.h"
#include "platform/events.h"
#include "platform/twips.h"
#include "platform/window_hints.h"
#include "ui/frm_hide.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace kestova {

// The window's size with its frame, where the window manager has framed it.
static QSize outerSize(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return window->size();
    return window->size().grownBy(handle->frameMargins());
}

void CenterForm(QWidget* window)
{
    const QSizeF screen = screenSizeTwips();
    const QSize outer = outerSize(window);
    moveTw(window, (screen.width() - pixelsToTwips(outer.width())) / 2,
        (screen.height() - pixelsToTwips(outer.height())) / 2);
}

namespace {

// Watches a freshly shown window until the window manager has put its frame round it, then
// centres it again, frame and all; a window that gets no frame within the time is left alone.
class CentreWhenFramed final : public QObject {
public:
    explicit CentreWhenFramed(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        m_deadline.start();
        m_timer.start(10, this);
    }

protected:
    void timerEvent(QTimerEvent*) override
    {
        const QWindow* handle = m_window->windowHandle();
        const bool framed = handle && !handle->frameMargins().isNull();
        if (framed)
            CenterForm(m_window);
        if (framed || m_deadline.hasExpired(FrameWaitMs)) {
            m_timer.stop();
            deleteLater();
        }
    }

private:
    static constexpr int FrameWaitMs = 2000;
    QWidget* m_window;
    QBasicTimer m_timer;
    QElapsedTimer m_deadline;
};

} // namespace

void CenterFormWhenFramed(QWidget* window)
{
    new CentreWhenFramed(window);
}

// Setting the widget's flag hides a visible window; the QWindow's flags change the layer only.
static void setTopmost(QWidget* window, bool on)
{
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    const QRect geometry = window->geometry();
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
}

void MakeTopmost(QWidget* window)
{
    setTopmost(window, true);
}
void MakeNotTopmost(QWidget* window)
{
    setTopmost(window, false);
}

std::vector<float> animationLoop(double limit, double step)
{
    std::vector<float> values;
    const float end = static_cast<float>(limit);
    const float increment = static_cast<float>(step);
    if (!(increment > 0))
        return values;
    for (float value = 0; value <= end; value += increment)
        values.push_back(value);
    return values;
}

QRectF growFrame(double left, double top, double width, double height, double e)
{
    return { left + width / 2 - e, top + height / 2 - e * height / width, 2 * e,
        width * (height / width) * (e / (width / 2)) };
}

// The top edge moves down as far as the left edge moves right, so a window taller than wide
// vanishes above its centre.
QRectF shrinkFrame(double left, double top, double width, double height, double w)
{
    return { left + w, top + w, width - 2 * w, height - 2 * w * height / width };
}

namespace {

// The window's outer size, frame included where it has one.
double outerWidth(const QWidget* window)
{
    return pixelsToTwips(window->frameGeometry().width());
}
double outerHeight(const QWidget* window)
{
    return pixelsToTwips(window->frameGeometry().height());
}

QWidget* panel(QWidget* shutter, const QString& name)
{
    if (!shutter)
        throw PlatformError(UnknownNameError,
            QCoreApplication::translate("kestova::Errors", "The window has no panel %1.")
                .arg(name));
    return shutter;
}

} // namespace

void ShowPainted(QWidget* window)
{
    // Long enough for a busy window system, short enough that a window that is never exposed
    // (no window manager maps it) costs little.
    constexpr double ExposeWaitSeconds = 1.0;
    window->show();
    const QWindow* handle = window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    doEvents();
    while (handle && !handle->isExposed() && waited.elapsed() < ExposeWaitSeconds * 1000) {
        sleepWithoutEvents(0.001);
        doEvents();
    }
    window->repaint();
    doEvents();
}

namespace {

// Paints an animated window at most once per refresh of its screen: every step processes its
// events, but only a step a refresh after the last painted one, and the last step, is painted,
// at once and whole. In between, updates and the window system's exposures wait (what a step
// uncovers shows the uncovered colour) for the next painted step.
//
// The window system carries out a step of the window's geometry a moment after it is asked for
// (a window manager in between, the first mapping of the window), and its report of an earlier
// step can arrive after a later step was set, putting the window back where that step had it.
// A painted step therefore waits, briefly, until the window system has reported the window
// where the step put it, setting the step again after such a late report: painting a window
// that stands elsewhere clips its face to the wrong size and leaves patches of the window's
// own background over it, and once the last step is reported no earlier report can follow.
class FramePacer final : public QObject {
public:
    explicit FramePacer(QWidget* window)
        : m_window(window)
        , m_interval(refreshInterval(window))
    {
        m_window->setUpdatesEnabled(false);
        if (QWindow* handle = m_window->windowHandle()) {
            m_reported = handle->geometry();
            handle->installEventFilter(this);
        }
    }
    ~FramePacer() override { m_window->setUpdatesEnabled(true); }
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // One step, once its geometry is set: `target` is where the window stands at this step.
    void step(const QRect& target, bool last)
    {
        if (!last && m_painted.isValid() && m_painted.nsecsElapsed() < m_interval) {
            doEvents();
            return;
        }
        settle(target);
        m_window->setUpdatesEnabled(true);
        m_window->repaint();
        m_window->setUpdatesEnabled(false);
        m_painted.start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize) && event->spontaneous())
            m_reported = m_window->windowHandle()->geometry();
        // The first exposure maps the window and an unmapping must go through; the others wait.
        return type == QEvent::Expose && !m_window->updatesEnabled()
            && m_window->testAttribute(Qt::WA_Mapped) && m_window->windowHandle()->isExposed();
    }

private:
    static qint64 refreshInterval(const QWidget* window)
    {
        constexpr double FallbackHz = 60;
        const QScreen* screen = window->screen();
        const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : FallbackHz;
        return static_cast<qint64>(1e9 / hz);
    }

    void settle(const QRect& target)
    {
        // Long enough for a busy window manager. A window system that does not report a step
        // (one that places windows itself, a size it does not take) costs this once: the
        // later steps do not wait for it.
        constexpr double StepWaitSeconds = 0.25;
        const QWindow* handle = m_window->windowHandle();
        QElapsedTimer waited;
        waited.start();
        doEvents();
        // A window of no size is nowhere to be seen.
        if (!handle || target.isEmpty() || !m_waits)
            return;
        while (!(m_window->geometry() == target && handle->isExposed() && m_reported == target)) {
            if (waited.elapsed() >= StepWaitSeconds * 1000) {
                m_waits = false;
                return;
            }
            if (m_window->geometry() != target)
                m_window->setGeometry(target);
            sleepWithoutEvents(0.001);
            doEvents();
        }
    }

    QWidget* m_window;
    qint64 m_interval;
    QRect m_reported;
    bool m_waits = true;
    QElapsedTimer m_painted;
};

QRect pixelRect(const QRectF& twips)
{
    return { twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
        twipsToPixels(twips.height()) };
}

// Runs `step` for each value of the loop, the last one known as the last.
template <typename Step> void eachStep(const std::vector<float>& values, Step step)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        step(values[i], i + 1 == values.size());
}

void openAnimation(QWidget* window, QWidget* top, QWidget* bottom)
{
    const double W = outerWidth(window);
    const double H = outerHeight(window);
    const double T = twTop(window);
    const double L = twLeft(window);
    const double SW = twWidth(window);
    const double SH = twHeight(window);
    setTwTop(top, 0);
    setTwLeft(top, 0);
    setTwHeight(top, SH / 2);
    setTwWidth(top, SW);
    setTwTop(bottom, SH / 2);
    setTwLeft(bottom, 0);
    setTwHeight(bottom, SH / 2);
    setTwWidth(bottom, SW);
    setTwHeight(window, 0);
    setTwWidth(window, 0);
    setTwTop(window, T + H / 2);
    setTwLeft(window, L + W / 2);
    // What each step uncovers lies under the shutters until it is painted.
    setUncoveredColour(window, top->palette().color(top->backgroundRole()));
    window->show();
    {
        FramePacer pacer(window);
        // The window grows about its centre, keeping its proportions.
        eachStep(animationLoop(W / 2, W / 20), [&](float e, bool last) {
            const QRectF frame = growFrame(L, T, W, H, e);
            setTwWidth(window, frame.width());
            setTwHeight(window, frame.height());
            setTwLeft(window, frame.left());
            setTwTop(window, frame.top());
            pacer.step(pixelRect(frame), last);
        });
        const QRect opened = window->geometry();
        // The shutters part, the top one upwards and the bottom one downwards.
        eachStep(animationLoop(H / 2, H / 30), [&](float h, bool last) {
            setTwTop(top, -h);
            setTwTop(bottom, H / 2 + h);
            pacer.step(opened, last);
        });
    }
    top->hide();
    bottom->hide();
    doEvents();
}

void closeAnimation(QWidget* window, QWidget* top, QWidget* bottom)
{
    const double L = twLeft(window);
    const double T = twTop(window);
    const double SH = twHeight(window);
    const double SW = twWidth(window);
    top->show();
    setTwTop(top, -SH / 2);
    setTwWidth(top, SW);
    bottom->show();
    setTwTop(bottom, outerHeight(window));
    setTwWidth(bottom, SW);
    doEvents();
    {
        const QRect shown = window->geometry();
        FramePacer pacer(window);
        // The shutters close and meet in the middle.
        eachStep(animationLoop(SH / 2, SH / 60), [&](float t, bool last) {
            setTwTop(top, t - SH / 2);
            setTwTop(bottom, SH - t);
            pacer.step(shown, last);
        });
    }
    auto hide = std::make_unique<FrmHide>();
    setTwTop(hide.get(), twTop(window));
    setTwWidth(hide.get(), outerWidth(window));
    setTwLeft(hide.get(), twLeft(window));
    setTwHeight(hide.get(), outerHeight(window));
    setTwGeometry(hide->pnl(), 0, 0, twWidth(hide.get()), twHeight(hide.get()));
    // Grey from its first showing, before it is painted.
    setUncoveredColour(hide.get(), hide->palette().color(hide->backgroundRole()));
    hide->show();
    window->hide();
    const double H = outerHeight(window);
    const double W = outerWidth(window);
    // The grey stand-in shrinks away; its wait lets each step be seen.
    for (const float w : animationLoop(W / 2, W / 20)) {
        const QRectF frame = shrinkFrame(L, T, W, H, w);
        setTwGeometry(hide.get(), frame.left(), frame.top(), frame.width(), frame.height());
        doEvents();
        sleepWithoutEvents(0.04);
    }
    hide.reset();
    doEvents();
}

} // namespace

void AnimatePlayerWindow(QWidget* window, const ShutterPanels& shutters, std::int16_t mode)
{
    if (mode != 0 && mode != 1)
        return;
    QWidget* top = panel(shutters.top, QStringLiteral("pnlTop"));
    QWidget* bottom = panel(shutters.bottom, QStringLiteral("pnlBottom"));
    // A window without width or height has nothing to animate: its steps would be zero.
    if (window->width() <= 0 || window->height() <= 0) {
        window->setVisible(mode == 0);
        return;
    }
    if (mode == 0)
        openAnimation(window, top, bottom);
    else
        closeAnimation(window, top, bottom);
}

} // namespace kestova
