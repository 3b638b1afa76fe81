#pragma once

#include <fstream>
#include <string>

// Whether this process has Cairo mapped.
inline bool cairoMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libcairo.so") != std::string::npos)
            return true;
    return false;
}
