// The libmpv control's picture: its shown size, and the view on its window that the video
// output shows the pictures in.
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"

#include "media/mpv_control_parts.h"
#include "platform/errors.h"
#include "platform/twips.h"

#include <QCoreApplication>

#include <cmath>

namespace kestova {

using namespace mpvcontrol;

void MpvPlayerControl::setDisplaySize(DisplaySize size)
{
    // An enum class can hold a number cast from outside its enumerators, so the value is tested
    // before it is stored; a refused size leaves the old one in force.
    if (size != DisplaySize::Own && size != DisplaySize::Half && size != DisplaySize::Double)
        fail(InvalidValueError,
            QCoreApplication::translate("kestova::Errors", "The display size must be 0, 1 or 2."));
    m_displaySize = size;
    resizeView();
}

QSize MpvPlayerControl::shownSize() const
{
    // With nothing loaded the control still has a size, so width() and height() answer where
    // pictureWidth() and pictureHeight() first call requireMedia().
    if (!m_loaded)
        return DesignSize;
    const double factor = DisplayFactor(m_displaySize);
    // lround takes halves away from zero: a 321 x 241 picture at Half is 160.5 x 120.5 and is
    // shown at 161 x 121.
    return QSize(static_cast<int>(std::lround(m_picture.width() * factor)),
        static_cast<int>(std::lround(m_picture.height() * factor)));
}

void MpvPlayerControl::resizeView()
{
    if (!m_view)
        return;
    m_view->setGeometry(QRect(QPoint(0, 0), shownSize()));
    // Comes after setGeometry, so the output is handed the view already at its new size.
    if (m_output)
        m_output->showOn(*m_view);
}

void MpvPlayerControl::setPictureWanted(bool wanted)
{
    if (m_output)
        m_output->setPictureWanted(wanted);
}

double MpvPlayerControl::width()
{
    return pixelsToTwips(shownSize().width());
}

double MpvPlayerControl::height()
{
    return pixelsToTwips(shownSize().height());
}

int MpvPlayerControl::pictureHeight()
{
    requireMedia();
    return m_picture.height();
}

int MpvPlayerControl::pictureWidth()
{
    requireMedia();
    return m_picture.width();
}

void MpvPlayerControl::attachView(QWidget* host)
{
    if (!m_view)
        m_view = new NSOPlayView(host);
    else
        m_view->setParent(host);
    resizeView();
    // setParent hides a widget, so a view moved to another host has to be shown again.
    m_view->show();
}

} // namespace kestova
