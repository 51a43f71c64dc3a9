#pragma once

#include "core/player_command.h"
#include "core/player_view.h"
#include "ui/window_effects.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace kestova {

class WindowRegistry;
class Panel;
class PictureBox;
class PictureButton;

// The player window: the skinned control panel with the running time, the status word, six
// picture buttons and the position slider. It has no title bar and is moved by its face.
class FrmZorvel : public QWidget, public PlayerView {
    Q_OBJECT
public:
    // Loads the window sized to its picture near the lower right corner of the screen, hidden.
    FrmZorvel();
    ~FrmZorvel() override;

    // The unload: runs the close animation before the window goes.
    void unloadAnimated();

    PictureBox* pic() const { return m_pic; }
    QLabel* lblTime() const { return m_lblTime; }
    QLabel* lblMsg() const { return m_lblMsg; }
    PictureBox* Image1() const { return m_image1; }
    PictureButton* gp(int index) const;
    PictureButton* button(PlayerCommand command) const { return gp(buttonIndex(command)); }
    QSlider* hs() const { return m_hs; }
    Panel* pnlTop() const { return m_pnlTop; }
    Panel* pnlBottom() const { return m_pnlBottom; }
    ShutterPanels shutters() const;

    // A mouse release that began on gp(index), at X, Y twips from the button's top left corner:
    // over the button (edges included) it runs the button's command.
    void gpMouseUp(int index, double x, double y);

    // Runs a command as its button's release does.
    void runCommand(PlayerCommand command);
    // What runs the commands and reports their failures; the binding of the window sets it. A
    // call rather than a Qt signal: each command has exactly one runner, which must be there,
    // and Quit ends the program inside it.
    void setCommandHandler(std::function<void(PlayerCommand)> handler)
    {
        m_commandHandler = std::move(handler);
    }

    // Where the size menu opens: at the pointer when it lies over the size button (the button
    // was clicked), else below the button (its key was pressed).
    QPoint sizeMenuPlace() const;

    // Makes the window of `control` follow the mouse until the pressed button is released.
    void DragWindow(QWidget* control, const QPoint& globalPressPos, Qt::MouseButton button);

    void showPlaying(bool playing) override;
    void setSliderRange(int maximum) override;
    void growSliderRange(int maximum) override;
    void setSliderPosition(int units) override;
    void setStatusWord(const QString& word) override;
    void setRunningTime(const QString& text) override;
    void takeKeyboardFocus() override;
    void keepOnTop() override;

Q_SIGNALS:
    // The window system asked to close the window; the binding ends the run on it, as Quit does.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Space toggles play and pause (a stopped clip plays from the start), Home plays from the start, Z opens the size menu, F1 the
    // About window, Esc and Q quit: each runs its button's command.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildButtons();

    std::function<void(PlayerCommand)> m_commandHandler;
    PictureBox* m_pic;
    QLabel* m_lblTime;
    QLabel* m_lblMsg;
    PictureBox* m_image1;
    QList<PictureButton*> m_gp;
    QSlider* m_hs;
    Panel* m_pnlTop;
    Panel* m_pnlBottom;
};

// Whether a release at X, Y (twips from a control's top left corner) lies over a control of
// the given size; the edges count as inside.
bool ReleaseInside(double x, double y, double width, double height);

// Shows the player window with its open animation and enables the size button only for media
// with a picture.
void PreparePlayerWindow(FrmZorvel& window, bool hasVideo);

// The run's player window, loaded on its first use.
FrmZorvel& frmZorvel(WindowRegistry& windows);

} // namespace kestova
