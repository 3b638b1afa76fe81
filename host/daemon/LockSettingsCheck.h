#pragma once

#include <string>

struct HostSettings;

// Whether the lock settings can work: a lock delay needs a lock command, and a lock command
// must split into words and name a program found in PATH (or by its path). Returns one line
// saying what is wrong, or "" when nothing is. With `programMayBeElsewhere` a program that is
// not found here is accepted: the daemon may run with another PATH.
std::string lockSettingsProblem(const HostSettings& settings, bool programMayBeElsewhere);
