#pragma once

#include <string>
#include <vector>

// The command `words` run so that it gets SIGTERM when the test process ends, however it ends
// (setpriv --pdeathsig): a compositor or its helpers are never left behind by a test that
// crashed or was killed.
std::vector<std::string> endingWithTheTest(std::vector<std::string> words);
