/*
 * Shrinks a font until a test on its metrics passes; the label and the text box each supply their
 * own test. Text, geometry, alignment, wrapping and margins must be set before the call, because
 * nothing fits the font again later.
 */
#include "ui/fitted_font.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextEdit>

#include <functional>

namespace kestova {

namespace {

constexpr double SmallestPointSize = 6;
constexpr double PointStep = 0.25;
// A row of pixels kept free below the text, so that descenders never meet the box's edge.
constexpr double Slack = 1;

// Never enlarges. From 8.25 points it tries 8.25, 8, 7.75 and so on; 6 is returned untested, even
// if the text still does not fit.
QFont largestFitting(QFont font, const std::function<bool(const QFontMetricsF&)>& fits)
{
    while (font.pointSizeF() > SmallestPointSize && !fits(QFontMetricsF(font)))
        font.setPointSizeF(font.pointSizeF() - PointStep);
    return font;
}

} // namespace

QFont formFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
        QStringLiteral("Arial") });
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void fitLabelFont(QLabel* label, QFont font)
{
    const QRectF box = label->contentsRect();
    // Without the wrap flag a wrapping label would be measured as one long line.
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    label->setFont(largestFitting(font, [&](const QFontMetricsF& metrics) {
        const QRectF needed = metrics.boundingRect(box, flags, label->text());
        return needed.width() <= box.width() && needed.height() + Slack <= box.height();
    }));
}

void fitTextBoxFont(QTextEdit* box, QFont font, int lines)
{
    // The margin lies on both sides: with a margin of 1, a viewport 85 high leaves 83.
    const QSizeF room = QSizeF(box->viewport()->size())
        - 2 * QSizeF(box->document()->documentMargin(), box->document()->documentMargin());
    const QString text = box->toPlainText();
    box->setFont(largestFitting(font, [&](const QFontMetricsF& metrics) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line) > room.width())
                return false;
        return metrics.lineSpacing() * lines + Slack <= room.height();
    }));
}

} // namespace kestova
