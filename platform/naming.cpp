/*
 * Gives a widget one text as both object name and accessible description, and builds indexed names
 * for array elements.
 */
#include "platform/naming.h"

#include <QWidget>

namespace kestova {

void nameControl(QWidget* widget, const QString& name)
{
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
}

QString arrayName(const QString& array, int index)
{
    return QStringLiteral("%1(%2)").arg(array).arg(index);
}

} // namespace kestova
