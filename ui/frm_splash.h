#pragma once

#include <QWidget>

namespace kestova {

class WindowRegistry;
class PictureBox;

// The splash window shown while the program starts: one picture, centred, painted at once.
class FrmSplash : public QWidget {
    Q_OBJECT
public:
    FrmSplash();

private:
    PictureBox* m_img;
};

// The run's splash, loaded on its first use.
FrmSplash& frmSplash(WindowRegistry& windows);

} // namespace kestova
