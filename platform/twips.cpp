/*
 * Converts between twips and Qt's whole pixels, and reads and sets widget geometry through that
 * conversion. Nothing is stored in twips: a value set is rounded to a pixel, so reading it back
 * may give a nearby multiple of 15.
 */
#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace kestova {

// Rounds to the nearest pixel, halves away from zero: 22 twips give 1, 23 give 2 and -23 give -2.
int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

QSizeF screenSizeTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is a default QSizeF, whose sides are -1, not 0.
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return { pixelsToTwips(area.width()), pixelsToTwips(area.height()) };
}

// The window's outer origin (its frame's, where it has one), or a control's place in its parent.
static QPoint origin(const QWidget* w)
{
    return w->pos();
}

double twLeft(const QWidget* w) { return pixelsToTwips(origin(w).x()); }
double twTop(const QWidget* w) { return pixelsToTwips(origin(w).y()); }
double twWidth(const QWidget* w) { return pixelsToTwips(w->width()); }
double twHeight(const QWidget* w) { return pixelsToTwips(w->height()); }

void setTwLeft(QWidget* w, double twips) { w->move(twipsToPixels(twips), origin(w).y()); }
void setTwTop(QWidget* w, double twips) { w->move(origin(w).x(), twipsToPixels(twips)); }
void setTwWidth(QWidget* w, double twips) { w->resize(twipsToPixels(twips), w->height()); }
void setTwHeight(QWidget* w, double twips) { w->resize(w->width(), twipsToPixels(twips)); }

void setTwGeometry(QWidget* w, double left, double top, double width, double height)
{
    // setGeometry places the area inside a window's frame, whereas move, used by moveTw, places
    // the frame itself.
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
        twipsToPixels(height));
}

void moveTw(QWidget* w, double left, double top)
{
    w->move(twipsToPixels(left), twipsToPixels(top));
}

} // namespace kestova
