#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace kestova {

// A window with a title bar and no cancel button: Esc closes nothing, and closing it from the
// title bar unloads it as its OK button does.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    explicit DialogWindow(std::function<void()> unload);

protected:
    // Loading: centred on the screen and shown; centred again, frame and all, once framed.
    void showCentred();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_unload;
};

// Places a command button in twips with its name and caption.
QPushButton* makeCommandButton(QWidget* parent, const QString& name, const QString& caption,
    double left, double top, double width, double height);

} // namespace kestova
