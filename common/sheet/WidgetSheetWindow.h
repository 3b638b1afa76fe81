#pragma once

// The sheet library's side of a sheet window: its widgets and the controls standing for them.

#include "sheet/SheetWindow.h"
#include <saverkit/Control.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace saverkit {

class WidgetSheetWindow final : public SheetWindow {
public:
    explicit WidgetSheetWindow(QWidget* root) : root_(root) {}
    ~WidgetSheetWindow() override;

    bool beginIn(QWidget* window) override;
    void end() override;
    QWidget* widget() const override { return root_.data(); }

    void adopt(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

private:
    QPointer<QWidget> root_;
    std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace saverkit
