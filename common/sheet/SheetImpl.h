#pragma once

// Private to the kit: what the controls ask of the widgets behind them. The toolkit's side is
// the sheet library's (WidgetControl.h), loaded with the first sheet, so that a process that
// never shows one maps no widget toolkit.

#include <saverkit/Color.h>
#include <saverkit/Control.h>
#include <saverkit/PopUpButton.h>

#include <functional>
#include <string>
#include <vector>

namespace saverkit {

// A control's widget. A call meant for another kind of widget, or for a widget already gone,
// changes nothing, and a read then gives the empty answer (false, "", -1, no items).
struct Control::Impl {
    virtual ~Impl();  // defined in the kit, so that the type has one identity in every library

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

    // A check box.
    virtual void setChecked(bool on) = 0;
    virtual bool isChecked() const = 0;

    // A text field or a label.
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;

    // A slider over whole steps; false when the widget is none.
    struct SliderSteps {
        int minimum = 0, maximum = 0, value = 0;
    };
    virtual bool sliderSteps(SliderSteps& steps) const = 0;
    virtual void setSliderValue(int value) = 0;

    // A pop-up menu: its items as the interface file gives them, with their tags.
    virtual std::vector<MenuItem> menuItems() const = 0;
    virtual void selectIndex(int index) = 0;  // -1: none
    virtual int selectedIndex() const = 0;
    virtual void removeAllItems() = 0;
    virtual bool addItem(const std::string& title) = 0;  // false when the widget is no pop-up

    // A colour well: pressing it opens a chooser showing `current`; the colour chosen goes to
    // `picked`. showColor paints the swatch.
    virtual void openChooserOnPress(std::function<Color()> current, std::function<void(const Color&)> picked) = 0;
    virtual void showColor(const Color& color) = 0;
};

}  // namespace saverkit
