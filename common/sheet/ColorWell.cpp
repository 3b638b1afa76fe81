#include "ColorWell.h"

#include "SheetImpl.h"

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>

#include <algorithm>

namespace {

QColor toQColor(const Color& color)
{
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromHsvF(unit(color.hueComponent()), unit(color.saturationComponent()),
                            unit(color.brightnessComponent()));
}

// Whatever model the chooser worked in, the well keeps hue, saturation and brightness.
Color fromQColor(const QColor& picked)
{
    const QColor hsv = picked.toHsv();
    const double hue = std::max(0.0f, hsv.hsvHueF());  // grey has no hue: Qt says -1
    return Color::colorWithCalibratedHue(hue, hsv.hsvSaturationF(), hsv.valueF(), 1.0);
}

}

ColorWell::ColorWell(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
    auto* button = impl_->as<QAbstractButton>();
    if (!button)
        return;
    impl_->connections.push_back(QObject::connect(button, &QAbstractButton::clicked, button, [this, button] {
        auto* chooser = new QColorDialog(toQColor(color_), button->window());
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setWindowModality(Qt::WindowModal);
        QObject::connect(chooser, &QColorDialog::colorSelected, button,
                         [this](const QColor& picked) { setColor(fromQColor(picked)); });
        chooser->open();
    }));
    showSwatch();
}

void ColorWell::setColor(const Color& color)
{
    color_ = color;
    showSwatch();
}

// A disabled well shows its colour faded towards the window's background, as a disabled
// control should look, while keeping the colour itself.
void ColorWell::showSwatch()
{
    auto* button = impl_->as<QAbstractButton>();
    if (!button)
        return;
    const QColor shown = toQColor(color_);
    const QColor background = button->palette().color(QPalette::Window);
    auto half = [](float a, float b) { return (a + b) / 2; };
    const QColor faded = QColor::fromRgbF(half(shown.redF(), background.redF()), half(shown.greenF(), background.greenF()),
                                          half(shown.blueF(), background.blueF()));
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background-color: %1; border: 1px solid palette(dark); }"
                       "QAbstractButton:disabled { background-color: %2; border: 1px dashed palette(mid); }")
            .arg(shown.name(), faded.name()));
}
