#pragma once

#include <QFont>

class QLabel;
class QTextEdit;

namespace kestova {

// The layouts give each text a box of fixed size and a design font; where the fonts at hand are
// larger than the design's, the font is made smaller, a quarter point at a time, until the text
// fits its box: no line is cut and no scroll bar appears.

// The forms' own font: MS Sans Serif, or its metric-alike where it is not installed.
QFont formFont(double pointSize, bool bold = false);

// Gives the label the largest font, up to `font`, in which its text fits the label's box.
void fitLabelFont(QLabel* label, QFont font);

// Gives the text box the largest font, up to `font`, that shows `lines` lines in its box.
void fitTextBoxFont(QTextEdit* box, QFont font, int lines);

} // namespace kestova
