#pragma once

#include <saverkit/Control.h>

namespace saverkit {

class CheckBox : public Control {
public:
    using Control::Control;

    // 1 is on; any other value turns it off.
    void setState(int state);
    int state() const;
};

}  // namespace saverkit
