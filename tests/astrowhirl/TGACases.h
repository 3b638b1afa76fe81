#pragma once

#include "TGACheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace astrotest {

// The accepted subset and its rejections, each with the message the loader logs after
// "unable to load texture image" (empty for files that load).
struct TGACase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    TGAVerdict verdict;
    std::string message;
};

std::vector<TGACase> tgaCases();

}  // namespace astrotest
