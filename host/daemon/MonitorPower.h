#pragma once

class XConnection;

// Switches the monitors off through the server's DPMS extension, where the server has it and
// its screens can be switched. Input switches them on again by itself; on() does it too and
// leaves DPMS as the daemon found it.
class MonitorPower {
public:
    explicit MonitorPower(XConnection& connection);
    ~MonitorPower();

    bool available() const { return available_; }
    void off();
    void on();

private:
    XConnection& connection_;
    bool available_ = false;
    bool switchedOff_ = false;
    bool enabledByUs_ = false;
};
