#include "sheet/ColorWellPaint.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace saverkit {

QColor toQColor(const Color& color)
{
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromHsvF(unit(color.hueComponent()), unit(color.saturationComponent()),
                            unit(color.brightnessComponent()));
}

Color fromQColor(const QColor& picked)
{
    const QColor hsv = picked.toHsv();
    const double hue = std::max(0.0f, hsv.hsvHueF());  // grey has no hue: Qt says -1
    return Color::colorWithCalibratedHue(hue, hsv.hsvSaturationF(), hsv.valueF(), 1.0);
}

namespace {

const char* const shownColour = "saverWellColour";

// Paints a well: the frame as the style draws an enabled button, whether the well is enabled
// or not, and inside it the colour; a disabled well shows it at half strength over the
// button's face, so it keeps its hue while it looks as unavailable as the sheet's other
// disabled controls.
void paintWell(QAbstractButton& button)
{
    QStylePainter painter(&button);
    QStyleOptionButton frame;
    frame.initFrom(&button);
    frame.state |= QStyle::State_Enabled | (button.isDown() ? QStyle::State_Sunken : QStyle::State_Raised);
    frame.palette.setCurrentColorGroup(QPalette::Active);
    painter.drawControl(QStyle::CE_PushButtonBevel, frame);

    const QRect inside
        = button.style()->subElementRect(QStyle::SE_PushButtonContents, &frame, &button).adjusted(2, 2, -2, -2);
    if (inside.isEmpty())
        return;
    QPixmap swatch(inside.size());
    swatch.fill(button.property(shownColour).value<QColor>());
    {
        // An outline, so that a colour as dark or as light as the button still shows its edge.
        QPainter outline(&swatch);
        outline.setPen(QColor(128, 128, 128));
        outline.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    painter.setOpacity(button.isEnabled() ? 1.0 : 0.5);
    painter.drawPixmap(inside.topLeft(), swatch);
    painter.setOpacity(1.0);
    if (button.hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&button);
        focus.rect = inside.adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

class WellPainter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || event->type() != QEvent::Paint)
            return false;
        paintWell(*button);
        return true;
    }
};

}  // namespace

void paintAsWell(QAbstractButton& button)
{
    button.installEventFilter(new WellPainter(&button));
}

void showWellColour(QAbstractButton& button, const QColor& colour)
{
    button.setProperty(shownColour, colour);
    button.update();
}

}  // namespace saverkit
