#pragma once

#include <saverkit/Screen.h>

#include <memory>

namespace saverkit {

class Control;

// The window of an options sheet, made from an interface file. It owns its widgets and the
// controls that stand for them; outlets into it stay valid for its whole life.
class SheetWindow : public Window {
public:
    struct Impl;
    explicit SheetWindow(std::unique_ptr<Impl> impl);
    ~SheetWindow() override;

    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace saverkit
