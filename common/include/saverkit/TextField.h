#pragma once

#include <saverkit/Control.h>

#include <string>

namespace saverkit {

// An editable text field or a label. Numbers are read like a user would expect of a numeric
// field: leading blanks skipped, the leading number taken, anything else reads as 0.
class TextField : public Control {
public:
    using Control::Control;

    void setStringValue(const std::string& value);
    std::string stringValue() const;
    int intValue() const;
    float floatValue() const;
};

// The number at the start of a text: the parsing behind TextField's readers.
namespace TextNumber {
int leadingInt(const std::string& text);      // saturates at the int range
float leadingFloat(const std::string& text);  // 0 when no number leads; locale-independent
}  // namespace TextNumber

}  // namespace saverkit
