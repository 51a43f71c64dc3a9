#include "ui/frm_zorvel.h"

#include "core/texts.h"
#include "core/window_registry.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/naming.h"
#include "platform/sound.h"
#include "platform/twips.h"
#include "platform/window_hints.h"
#include "ui/controls/panel.h"
#include "ui/controls/picture_button.h"
#include "ui/controls/window_mover.h"
#include "ui/picture.h"
#include "ui/window_effects.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QWindow>

#include <stdexcept>

namespace kestova {

namespace {

// Where the six buttons lie on the picture, in twips, and the widths of their pictures in
// pixels (all 23 pixels high); gp(5)'s pressed picture is narrower than its released one.
struct ButtonLayout {
    double left;
    double top;
    double width;
    int releasedWidth;
    int pressedWidth;
};
constexpr double ButtonHeight = 345;
constexpr int PictureHeight = 23;
constexpr ButtonLayout Buttons[PlayerButtonCount] = {
    { 75, 1245, 450, 30, 30 },
    { 525, 1245, 315, 21, 21 },
    { 525, 1245, 315, 21, 21 },
    { 840, 1245, 435, 29, 29 },
    { 75, 2490, 1200, 80, 80 },
    { 45, 1755, 1245, 82, 80 },
};

// What each button does, for assistive tools.
const char* const ButtonNames[PlayerButtonCount] = { QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Play from start"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Play"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Pause"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Picture size"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Quit"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "About") };

// Each button's action and the key that runs it, as its tooltip.
const char* const ButtonTips[PlayerButtonCount] = {
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Play from start (Home)"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Play (Space)"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Pause (Space)"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Picture size (Z)"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "Quit (Esc)"),
    QT_TRANSLATE_NOOP("kestova::FrmZorvel", "About (F1)"),
};

// The keys of the window and the buttons whose commands they run; Space, the play/pause toggle,
// runs a command of no button.
std::optional<PlayerCommand> commandOfKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return PlayerCommand::PlayPause;
    case Qt::Key_Home:
        return PlayerCommand::PlayFromStart;
    case Qt::Key_Z:
        return PlayerCommand::SizeMenu;
    case Qt::Key_Escape:
    case Qt::Key_Q:
        return PlayerCommand::Quit;
    case Qt::Key_F1:
        return PlayerCommand::About;
    default:
        return std::nullopt;
    }
}

QLabel* makeLabel(
    QWidget* parent, const QString& name, double top, const QColor& colour, double points)
{
    auto* label = new QLabel(parent);
    nameControl(label, name);
    setTwGeometry(label, 195, top, 1005, 270);
    // Plain text keeps a word with angle brackets from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QSlider* makeSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    nameControl(slider, QStringLiteral("hs"));
    slider->setAccessibleName(FrmZorvel::tr("Position"));
    setTwGeometry(slider, 120, 2175, 1155, 255);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setStyleSheet(QStringLiteral(
        "QSlider { background: transparent; }"
        "QSlider::groove:horizontal { height: 3px; margin: 0 3px; background: #101418;"
        "  border-top: 1px solid #4a4a4a; border-bottom: 1px solid #f4f4f4; }"
        "QSlider::sub-page:horizontal { margin: 0 0 0 3px; background: #2f6fd6;"
        "  border-top: 1px solid #1b3f7a; border-bottom: 1px solid #f4f4f4; }"
        "QSlider::handle:horizontal { width: 7px; margin: -6px -3px;"
        "  border: 1px solid #1c3766; border-radius: 2px;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        "    stop:0 #f4f7fc, stop:0.5 #b9c9e4, stop:1 #6f8cbd); }"));
    return slider;
}

} // namespace

FrmZorvel::FrmZorvel()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_pic(new PictureBox(QStringLiteral("pic"), this))
    , m_lblTime(makeLabel(m_pic, QStringLiteral("lblTime"), 165, Qt::white, 9.75))
    , m_lblMsg(makeLabel(m_pic, QStringLiteral("lblMsg"), 390, QColor(0, 255, 0), 8.25))
    , m_image1(new PictureBox(QStringLiteral("Image1"), m_pic))
    , m_hs(makeSlider(m_pic))
    , m_pnlTop(new Panel(QStringLiteral("pnlTop"), this))
    , m_pnlBottom(new Panel(QStringLiteral("pnlBottom"), this))
{
    nameControl(this, QStringLiteral("frmZorvel"));
    setWindowTitle(QStringLiteral(" "));
    setAccessibleName(tr("Kestova Mail Player"));

    m_pic->setPicture(artwork(QStringLiteral("zorvel"), QSize(92, 195)));
    setTwGeometry(m_pic, 0, 0, 1365, 2925);
    m_pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = m_pic->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    m_pic->setPalette(grey);
    m_pic->setAutoFillBackground(true);

    m_lblMsg->setText(tr("Loading..."));
    // The running time's box reaches 3 pixels into the status word's, below its digits: it
    // paints only above the status word, so that neither label's change repaints the other.
    m_lblTime->setMask(QRect(0, 0, m_lblTime->width(), m_lblMsg->y() - m_lblTime->y()));
    setTwGeometry(m_image1, 165, 795, 915, 360);
    m_image1->setPicture(artwork(QStringLiteral("logo"), QSize(61, 24)));
    buildButtons();

    // The shutters lie above the face, below it until an animation places them.
    setTwGeometry(m_pnlTop, 420, 3360, 1995, 255);
    setTwGeometry(m_pnlBottom, 240, 3060, 1995, 255);
    m_pnlTop->raise();
    m_pnlBottom->raise();

    // Presses on the face and its labels move the window; those on the logo do nothing.
    const QList<QWidget*> face = { m_pic, m_lblTime, m_lblMsg, m_image1 };
    for (QWidget* part : face)
        part->installEventFilter(this);

    setTwHeight(this, twHeight(m_pic));
    setTwWidth(this, twWidth(m_pic));
    const QSizeF screen = screenSizeTwips();
    moveTw(this, screen.width() - twWidth(this) - 2010, screen.height() - twHeight(this) - 500);
}

FrmZorvel::~FrmZorvel() = default;

void FrmZorvel::buildButtons()
{
    for (int i = 0; i < int(std::size(Buttons)); ++i) {
        const ButtonLayout& layout = Buttons[i];
        auto* button = new PictureButton(arrayName(QStringLiteral("gp"), i), m_pic);
        button->setAccessibleName(tr(ButtonNames[i]));
        button->setToolTip(tr(ButtonTips[i]));
        setTwGeometry(button, layout.left, layout.top, layout.width, ButtonHeight);
        const QString name = QStringLiteral("gp%1_").arg(i);
        const auto picture = [name](const char* face, int width) {
            return [name, face, width] {
                return artwork(name + QLatin1String(face), QSize(width, PictureHeight));
            };
        };
        button->setPictures(picture("up", layout.releasedWidth)(),
            picture("down", layout.pressedWidth),
            i == buttonIndex(PlayerCommand::SizeMenu) ? picture("off", layout.releasedWidth)
                                                      : PictureButton::PictureSource());
        connect(button, &PictureButton::mouseUp, this,
            [this, i](double x, double y) { gpMouseUp(i, x, y); });
        m_gp << button;
    }
}

ShutterPanels FrmZorvel::shutters() const
{
    return { m_pnlTop, m_pnlBottom };
}

PictureButton* FrmZorvel::gp(int index) const
{
    return m_gp.value(index);
}

void FrmZorvel::unloadAnimated()
{
    AnimatePlayerWindow(this, shutters(), 1);
}

bool ReleaseInside(double x, double y, double width, double height)
{
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

void FrmZorvel::gpMouseUp(int index, double x, double y)
{
    PictureButton* button = gp(index);
    if (!button || !ReleaseInside(x, y, twWidth(button), twHeight(button)))
        return;
    button->setValue(false);
    doEvents();
    if (const auto command = commandOfButton(index))
        runCommand(*command);
}

void FrmZorvel::runCommand(PlayerCommand command)
{
    if (m_commandHandler)
        m_commandHandler(command);
}

QPoint FrmZorvel::sizeMenuPlace() const
{
    const PictureButton* button = this->button(PlayerCommand::SizeMenu);
    const QPoint pointer = QCursor::pos();
    if (button->rect().contains(button->mapFromGlobal(pointer)))
        return pointer;
    return button->mapToGlobal(QPoint(0, button->height()));
}

void FrmZorvel::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    std::optional<PlayerCommand> command = commandOfKey(event->key());
    if (command == PlayerCommand::SizeMenu && !button(PlayerCommand::SizeMenu)->isEnabled())
        command.reset();
    if (!command || (event->modifiers() & chords)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A key held down runs its command once.
    if (!event->isAutoRepeat())
        runCommand(*command);
}

void FrmZorvel::DragWindow(QWidget* control, const QPoint& globalPressPos, Qt::MouseButton button)
{
    QWidget* window = control->window();
    QWindow* handle = window->windowHandle();
    // Window managers move a window only while the left button is held; a drag with another
    // button, or without a window manager, is followed here.
    if (button == Qt::LeftButton && handle && handle->startSystemMove())
        return;
    WindowMover::follow(window, globalPressPos);
}

bool FrmZorvel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // The logo is not part of the face that moves the window.
    if (watched != m_image1) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Any child would serve as the control here, since DragWindow uses it only to find its
        // window.
        DragWindow(m_pnlTop, press->globalPosition().toPoint(), press->button());
    }
    return true;
}

// A close request from the window system ends the run as Quit does.
void FrmZorvel::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

void PreparePlayerWindow(FrmZorvel& window, bool hasVideo)
{
    if (!window.isVisible())
        AnimatePlayerWindow(&window, window.shutters(), 0);
    window.button(PlayerCommand::SizeMenu)->setEnabled(hasVideo);
}

void FrmZorvel::showPlaying(bool playing)
{
    button(PlayerCommand::PlayOn)->setVisible(!playing);
    button(PlayerCommand::Pause)->setVisible(playing);
}

void FrmZorvel::setSliderRange(int maximum)
{
    m_hs->setMinimum(0);
    m_hs->setMaximum(maximum);
    m_hs->setSingleStep(1);
}

void FrmZorvel::growSliderRange(int maximum)
{
    // The range only widens here: with a maximum of 100, a call with 80 changes nothing and one
    // with 120 raises it to 120.
    if (maximum > m_hs->maximum())
        m_hs->setMaximum(maximum);
}

// The slider and the labels change only when their value or text does: each change repaints.
void FrmZorvel::setSliderPosition(int units)
{
    if (m_hs->value() != units)
        m_hs->setValue(units);
}

void FrmZorvel::setStatusWord(const QString& word)
{
    if (m_lblMsg->text() != word)
        m_lblMsg->setText(word);
}

void FrmZorvel::setRunningTime(const QString& text)
{
    if (m_lblTime->text() != text)
        m_lblTime->setText(text);
}

void FrmZorvel::takeKeyboardFocus()
{
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void FrmZorvel::keepOnTop()
{
    MakeTopmost(this);
}

FrmZorvel& frmZorvel(WindowRegistry& windows)
{
    return windows.load<FrmZorvel>();
}

} // namespace kestova
