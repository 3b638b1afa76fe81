#pragma once

#include <memory>

namespace saverkit {

// A control of an options sheet, as a module sees it. The widget behind it lives in Impl, so
// that module code never sees the toolkit. Setting a value from code never sends an action;
// only the user's own edits do.
class Control {
public:
    struct Impl;
    explicit Control(std::unique_ptr<Impl> impl);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const;

    Impl& impl() const { return *impl_; }

protected:
    std::unique_ptr<Impl> impl_;
};

}  // namespace saverkit
