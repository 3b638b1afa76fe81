#pragma once

#include <string>
#include <vector>

// For a word that names nothing: "; did you mean "run"?" when one of the candidates is a likely
// typing mistake away from it (a letter wrong, missing, added or two swapped, ignoring case),
// else "".
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);
