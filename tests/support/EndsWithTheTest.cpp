/*
 * Prepends setpriv's words: {"kwin"} becomes {SETPRIV_PROGRAM, "--pdeathsig", "TERM", "kwin"}.
 */
#include "EndsWithTheTest.h"

std::vector<std::string> endingWithTheTest(std::vector<std::string> words)
{
    words.insert(words.begin(), {SETPRIV_PROGRAM, "--pdeathsig", "TERM"});
    return words;
}
