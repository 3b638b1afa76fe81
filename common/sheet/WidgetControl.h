/*
 * Puts one class around one Qt widget and lets it answer for every kind of control. The methods
 * ask as() for the widget class they need and treat null as nothing to do. The widget is not owned
 * here and may be destroyed first.
 */
#pragma once

// The sheet library's side of a control: the Qt widget behind it.

#include "sheet/SheetImpl.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace saverkit {

class WidgetControl final : public Control::Impl {
public:
    explicit WidgetControl(QWidget* widget) : widget_(widget) {}
    ~WidgetControl() override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void setChecked(bool on) override;
    bool isChecked() const override;
    void setText(const std::string& text) override;
    std::string text() const override;
    bool sliderSteps(SliderSteps& steps) const override;
    void setSliderValue(int value) override;
    std::vector<MenuItem> menuItems() const override;
    void selectIndex(int index) override;
    int selectedIndex() const override;
    void removeAllItems() override;
    bool addItem(const std::string& title) override;
    void openChooserOnPress(std::function<Color()> current, std::function<void(const Color&)> picked) override;
    void showColor(const Color& color) override;

private:
    // Null both when the widget is gone and when it is of another class, so callers need a single
    // check.
    template<class W> W* as() const { return qobject_cast<W*>(widget_.data()); }

    // Qt clears this when the widget is destroyed. That is the normal order when a sheet goes: its
    // widgets are deleted before its controls.
    QPointer<QWidget> widget_;
    std::vector<QMetaObject::Connection> connections_;  // the control's own, cut when it goes
};

}  // namespace saverkit
