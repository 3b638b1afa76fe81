#pragma once

#include <QApplication>

#include <memory>
#include <string>

struct _XDisplay;

// The display our windows go to, checked before the toolkit starts, which would otherwise end
// the process with a report and an abort of its own. Chooses X11 when the Wayland display the
// environment names does not answer, and holds its X11 connection until the toolkit has made its
// own: an X server that resets when its last client leaves (Xvfb does) would reset in between
// and refuse the toolkit.
class DisplayCheck {
public:
    // Throws UsageError when there is no display the toolkit could use.
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Makes the application object. When the display refuses the toolkit after all, ends the
    // process with one line on standard error and exit status 2.
    std::unique_ptr<QApplication> startApplication(int& argc, char** argv);

private:
    void closeConnection();

    std::string displayName_;  // as the user knows it, for the message
    _XDisplay* connection_ = nullptr;
};
