#pragma once

#include <QFrame>

namespace kestova {

// A plain light-grey panel with a raised one-pixel bevel and no text of its own.
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(const QString& name, QWidget* parent);
};

} // namespace kestova
