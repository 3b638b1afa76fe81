#pragma once

// How a colour well looks and which colours it trades with Qt's chooser.

#include <saverkit/Color.h>

#include <QColor>

class QAbstractButton;

namespace saverkit {

QColor toQColor(const Color& color);
// Whatever model the chooser worked in, the well keeps hue, saturation and brightness.
Color fromQColor(const QColor& picked);

// From now on the button paints as a well, showing the colour last given to showWellColour.
void paintAsWell(QAbstractButton& button);
void showWellColour(QAbstractButton& button, const QColor& colour);

}  // namespace saverkit
