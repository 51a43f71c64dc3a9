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

QWidget* panel(QWidget* window, const QString& name)
{
    auto* found = window->findChild<QWidget*>(name);
    if (!found)
        throw PlatformError(UnknownNameError,
            QCoreApplication::translate("kestova::Errors", "The window has no panel %1.")
                .arg(name));
    return found;
}

// The window system carries out a step of the window's geometry a moment after it is asked
// for (a window manager in between, the first mapping of the window): the step waits for it,
// briefly, then paints the window at once, so that no part of it is seen before it is painted.
void showPainted(QWidget* window)
{
    constexpr double StepWaitSeconds = 0.05;
    const QWindow* handle = window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    doEvents();
    while (handle && !(handle->isExposed() && handle->geometry().size() == window->size())
        && waited.elapsed() < StepWaitSeconds * 1000) {
        sleepWithoutEvents(0.001);
        doEvents();
    }
    window->repaint();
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
    // The window grows about its centre, keeping its proportions.
    for (const float e : animationLoop(W / 2, W / 20)) {
        const QRectF frame = growFrame(L, T, W, H, e);
        setTwWidth(window, frame.width());
        setTwHeight(window, frame.height());
        setTwLeft(window, frame.left());
        setTwTop(window, frame.top());
        showPainted(window);
    }
    // The shutters part, the top one upwards and the bottom one downwards.
    for (const float h : animationLoop(H / 2, H / 30)) {
        setTwTop(top, -h);
        setTwTop(bottom, H / 2 + h);
        showPainted(window);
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
    // The shutters close and meet in the middle.
    for (const float t : animationLoop(SH / 2, SH / 60)) {
        setTwTop(top, t - SH / 2);
        setTwTop(bottom, SH - t);
        doEvents();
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

void AnimatePlayerWindow(QWidget* window, std::int16_t mode)
{
    if (mode != 0 && mode != 1)
        return;
    QWidget* top = panel(window, QStringLiteral("pnlTop"));
    QWidget* bottom = panel(window, QStringLiteral("pnlBottom"));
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
