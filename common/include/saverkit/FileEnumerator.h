#pragma once

#include <string>
#include <vector>

namespace saverkit {

// Walks a folder and its subfolders, yielding every entry's path relative to the folder (folders
// too), in the order the file system gives them. A missing or unreadable folder yields nothing;
// unreadable subfolders and symbolic-link loops are skipped, never followed forever.
std::vector<std::string> enumeratorAtPath(const std::string& folder);

}  // namespace saverkit
