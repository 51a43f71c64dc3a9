#pragma once

#include <QSizeF>

class QWidget;

namespace kestova {

// Positions and sizes in twips: 15 twips to one Qt logical pixel.
inline constexpr double TwipsPerPixel = 15.0;

int twipsToPixels(double twips);
inline double pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// The primary screen's available area, in twips.
QSizeF screenSizeTwips();

// Window and control geometry in twips, one property at a time, as the layouts set them.
double twLeft(const QWidget* w);
double twTop(const QWidget* w);
double twWidth(const QWidget* w);
double twHeight(const QWidget* w);
void setTwLeft(QWidget* w, double twips);
void setTwTop(QWidget* w, double twips);
void setTwWidth(QWidget* w, double twips);
void setTwHeight(QWidget* w, double twips);
void setTwGeometry(QWidget* w, double left, double top, double width, double height);
void moveTw(QWidget* w, double left, double top);

} // namespace kestova
