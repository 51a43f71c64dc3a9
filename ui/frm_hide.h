#pragma once

#include <QWidget>

class QFrame;

namespace kestova {

// The plain grey panel window that stands in for the player window while it shrinks away at
// its close. It is made for one close animation and goes with it.
class FrmHide : public QWidget {
    Q_OBJECT
public:
    FrmHide();

    QFrame* pnl() const { return m_pnl; }

private:
    QFrame* m_pnl;
};

} // namespace kestova
