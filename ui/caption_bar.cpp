/*
 * Draws a dialog's title in its own widget and turns a left press there into a move of the whole
 * window. The title and colours are read afresh at each paint, so a title change needs only a
 * repaint. A move is offered to the window system first and falls to WindowMover when that
 * declines.
 */
#include "ui/caption_bar.h"

#include "ui/controls/window_mover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <qdrawutil.h>

namespace kestova {

namespace {

constexpr int TextIndent = 4;
constexpr int VerticalPadding = 3;

} // namespace

CaptionBar::CaptionBar(QWidget* window)
    : QWidget(window)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    connect(window, &QWidget::windowTitleChanged, this, qOverload<>(&QWidget::update));
}

QSize CaptionBar::sizeHint() const
{
    // The zero width leaves the width to whoever places the bar; a 16 pixel font gives a height of
    // 22.
    return { 0, fontMetrics().height() + 2 * VerticalPadding };
}

void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    const QRect text = rect().adjusted(TextIndent, 0, -TextIndent, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

void CaptionBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The handle is null until the window has a native one.
    QWindow* handle = window()->windowHandle();
    if (!handle || !handle->startSystemMove())
        WindowMover::follow(window(), event->globalPosition().toPoint());
}

void paintDialogBorder(QWidget* window)
{
    QPainter painter(window);
    qDrawWinPanel(&painter, window->rect(), window->palette(), false);
}

} // namespace kestova
