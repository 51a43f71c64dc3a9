#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace kestova {

// A momentary picture button: its released picture, its pressed picture while its value is
// true, and a grey picture while disabled. A press sets the value; every release goes to the
// window's handler with its position, which decides whether the button's command runs.
class PictureButton : public QWidget {
    Q_OBJECT
    // The button's value, the property the window reaches by dispatch id 1.
    Q_PROPERTY(bool value READ value WRITE setValue)
public:
    PictureButton(const QString& name, QWidget* parent);

    // Draws a picture when it is first shown: most buttons are never pressed in a run.
    using PictureSource = std::function<QPixmap()>;
    // Without a disabled picture, a disabled button shows its released one.
    void setPictures(
        const QPixmap& released, PictureSource pressed, PictureSource disabled = {});

    bool value() const { return m_value; }
    void setValue(bool pressed);

    // A press by an assistive tool: soon after, an enabled button is released at its centre.
    void press();

Q_SIGNALS:
    // A mouse release, at X, Y in twips from the button's top left corner (the pointer may be
    // outside the button by then: the button keeps the mouse from the press on).
    void mouseUp(double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_value = false;
    const QPixmap& shownPicture();

    QPixmap m_released;
    QPixmap m_pressed;
    QPixmap m_disabled;
    PictureSource m_pressedSource;
    PictureSource m_disabledSource;
};

} // namespace kestova
