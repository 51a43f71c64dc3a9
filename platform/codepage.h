#pragma once

#include <QByteArray>
#include <QString>

namespace kestova {

// Message texts are one character per byte in the Western 8-bit code page (CP1252). These turn
// such bytes into Unicode where they are shown or used as paths and URLs, and back.
QString fromCodePage(const QByteArray& bytes);
QByteArray toCodePage(const QString& text);

} // namespace kestova
