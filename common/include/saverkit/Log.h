#pragma once

namespace saverkit {

// One line per message, stamped like a system-log line, on standard error and to syslog.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace saverkit
