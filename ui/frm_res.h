#pragma once

#include <QWidget>

class QMenu;
class QAction;

namespace kestova {

class WindowRegistry;

// The hidden holder window: it carries the Open dialog's settings and the picture-size menu.
class FrmRes : public QWidget {
    Q_OBJECT
public:
    FrmRes();

    // The Open dialog's filter; cancelling the dialog counts as a failure.
    static QString cmdialogFilter();

    QMenu* mnuRoot() const { return m_mnuRoot; }
    QAction* mnuSize(int index) const;

private:
    QMenu* m_mnuRoot;
    QList<QAction*> m_mnuSize;
};

// The run's holder window, loaded on its first use.
FrmRes& frmRes(WindowRegistry& windows);

} // namespace kestova
