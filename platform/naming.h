#pragma once

#include <QString>

class QWidget;

namespace kestova {

// Gives a window or control its name as object name and as accessible description, so that
// tests and assistive tools find it; the accessible name stays with its text.
void nameControl(QWidget* widget, const QString& name);

// The name of element `index` of a control array, as "gp(3)".
QString arrayName(const QString& array, int index);

} // namespace kestova
