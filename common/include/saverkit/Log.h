#pragma once

#include <functional>
#include <string>

namespace saverkit {

// One line per message, stamped like a system-log line, on standard error and to syslog.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace LogForTests {
// Receives each message text (without stamp) in place of stderr and syslog; empty restores.
void captureWith(std::function<void(const std::string&)> sink);
}

}  // namespace saverkit
