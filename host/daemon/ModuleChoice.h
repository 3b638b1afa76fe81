#pragma once

#include <random>
#include <set>
#include <string>

// Which module the daemon shows at an activation: the one the settings name, or a new pick
// among the installed ones for "random" and for a name that is not installed (said once per
// name). Its own generator: the modules' random() stays theirs.
class ModuleChoice {
public:
    ModuleChoice();

    // A module name, or empty when no module is installed.
    std::string choose(const std::string& wanted);

private:
    std::mt19937 generator_;
    std::set<std::string> missingSaid_;
};
