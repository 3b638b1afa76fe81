#pragma once

#include <saverkit/Control.h>

namespace saverkit {

// A slider over whole steps. A value set from code reads back exactly (also a fraction the
// slider can only show rounded) until the user moves the knob.
class Slider : public Control {
public:
    explicit Slider(std::unique_ptr<Impl> impl);

    void setFloatValue(float value);
    float floatValue() const;

private:
    float setValue_ = 0;
    bool hasSetValue_ = false;
};

}  // namespace saverkit
