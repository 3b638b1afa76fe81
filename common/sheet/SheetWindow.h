#pragma once

#include <saverkit/Screen.h>

class QWidget;

namespace saverkit {

// The window of an options sheet, made from an interface file by the sheet library. It owns
// its widgets and the controls that stand for them; outlets into it stay valid for its whole
// life.
class SheetWindow : public Window {
public:
    ~SheetWindow() override;

    // Shows it attached to `window`, modal to it; false when its widget is gone.
    virtual bool beginIn(QWidget* window) = 0;
    virtual void end() = 0;
    virtual QWidget* widget() const = 0;
};

}  // namespace saverkit
