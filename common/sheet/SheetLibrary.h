#pragma once

// Loading an interface file into a sheet: the one entry point of the sheet library
// (libsaverkit-sheet.so, Qt Widgets and its UI loader), which the kit loads on the first sheet.

#include "sheet/SheetWindow.h"

#include <memory>
#include <string>

namespace saverkit {

class SheetOwner;

// The sheet of the interface file at `path`, connected to `owner`; null when the file cannot be
// loaded or lacks what the owner names, `problem` then saying why in one line. Through the
// sheet library, which is loaded by the first call; without it, it says so.
std::unique_ptr<SheetWindow> loadSheetFile(const std::string& path, SheetOwner& owner, std::string& problem);

extern "C" {
// The same, in the sheet library.
void saverkitLoadSheet(const std::string& path, SheetOwner& owner, std::unique_ptr<SheetWindow>& sheet,
                       std::string& problem);
}

}  // namespace saverkit
