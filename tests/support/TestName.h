#pragma once

#include <string>

// `words` as a GoogleTest name: letters and digits kept, everything else an underscore.
std::string testNameFrom(std::string words);
