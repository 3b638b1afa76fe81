/*
 * Carries out the controls' requests on Qt widgets. Each method first casts the widget to the
 * class it needs and does nothing, or gives an empty answer, when that fails. Setting a button,
 * slider or pop-up blocks its signals meanwhile, so a value set by code does not come back as an
 * action. A colour well works the other way: its click opens a chooser, and the choice returns
 * through a callback.
 */
#include "sheet/WidgetControl.h"

#include "sheet/ColorWellPaint.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QVariant>

namespace saverkit {

WidgetControl::~WidgetControl()
{
    // The click handler holds callbacks into the control, so it must not stay connected if the
    // widget lives longer.
    for (const auto& connection : connections_)
        QObject::disconnect(connection);
}

void WidgetControl::setEnabled(bool enabled)
{
    if (widget_)
        widget_->setEnabled(enabled);
}

bool WidgetControl::isEnabled() const
{
    // Also false while a parent widget is disabled, since Qt passes that state down.
    return widget_ && widget_->isEnabled();
}

void WidgetControl::setChecked(bool on)
{
    if (auto* box = as<QAbstractButton>()) {
        // setChecked emits toggled rather than clicked; the blocker holds that back too.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

bool WidgetControl::isChecked() const
{
    auto* box = as<QAbstractButton>();
    return box && box->isChecked();
}

void WidgetControl::setText(const std::string& value)
{
    const QString text = QString::fromStdString(value);
    // Needs no blocker, as sheet actions are not connected to line edits or labels.
    if (auto* edit = as<QLineEdit>())
        edit->setText(text);
    else if (auto* label = as<QLabel>())
        label->setText(text);
}

std::string WidgetControl::text() const
{
    if (auto* edit = as<QLineEdit>())
        return edit->text().toStdString();
    if (auto* label = as<QLabel>())
        return label->text().toStdString();
    return {};
}

bool WidgetControl::sliderSteps(SliderSteps& steps) const
{
    auto* slider = as<QAbstractSlider>();
    if (!slider)
        return false;
    steps = {slider->minimum(), slider->maximum(), slider->value()};
    return true;
}

void WidgetControl::setSliderValue(int value)
{
    if (auto* slider = as<QAbstractSlider>()) {
        // Actions hang on valueChanged, so without this an action that sets its own slider could
        // run again.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
}

// The interface file gives item tags as the pop-up's string property "tags": "0,1,2,3", one
// per item in order; items it does not cover have tag 0.
std::vector<MenuItem> WidgetControl::menuItems() const
{
    std::vector<MenuItem> items;
    auto* box = as<QComboBox>();
    if (!box)
        return items;
    // Empty parts are dropped, not counted: "0,,2" gives the first item tag 0 and the second tag
    // 2. A part that is not a number becomes 0.
    const QStringList tags = box->property("tags").toString().split(',', Qt::SkipEmptyParts);
    for (int i = 0; i < box->count(); ++i)
        items.emplace_back(box->itemText(i).toStdString(), i < tags.size() ? tags[i].trimmed().toInt() : 0);
    return items;
}

void WidgetControl::selectIndex(int index)
{
    if (auto* box = as<QComboBox>()) {
        // currentIndexChanged would otherwise send the pop-up's action. An index of -1 leaves
        // nothing selected.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(index);
    }
}

int WidgetControl::selectedIndex() const
{
    auto* box = as<QComboBox>();
    return box ? box->currentIndex() : -1;
}

void WidgetControl::removeAllItems()
{
    if (auto* box = as<QComboBox>()) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

bool WidgetControl::addItem(const std::string& title)
{
    auto* box = as<QComboBox>();
    if (!box)
        return false;
    // The first item added to an empty pop-up becomes the current one, which would send the
    // action.
    const QSignalBlocker quiet(box);
    box->addItem(QString::fromStdString(title));
    return true;
}

void WidgetControl::openChooserOnPress(std::function<Color()> current, std::function<void(const Color&)> picked)
{
    auto* button = as<QAbstractButton>();
    if (!button)
        return;
    // `current` is called at each press, so the chooser starts from the colour the well has at
    // that moment.
    connections_.push_back(QObject::connect(button, &QAbstractButton::clicked, button, [current, picked, button] {
        auto* chooser = new QColorDialog(toQColor(current()), button->window());
        chooser->setWindowTitle(QStringLiteral("Choose a colour"));
        // The chooser deletes itself when closed, and each press makes a new one.
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setWindowModality(Qt::WindowModal);
        // Sent only when the user accepts, so cancelling keeps the old colour. With the button as
        // context, nothing is delivered once it is gone.
        QObject::connect(chooser, &QColorDialog::colorSelected, button,
                         [picked](const QColor& chosen) { picked(fromQColor(chosen)); });
        // Returns at once; the choice arrives later through the signal, so nothing here may wait
        // for it.
        chooser->open();
    }));
    paintAsWell(*button);
}

void WidgetControl::showColor(const Color& color)
{
    if (auto* button = as<QAbstractButton>())
        showWellColour(*button, toQColor(color));
}

}  // namespace saverkit
