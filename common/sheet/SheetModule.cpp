// loadSheetFile through the sheet library, libsaverkit-sheet.so beside the kit: Qt Gui, Widgets
// and the UI loader are mapped by the first options sheet, not by every process that runs a
// module.
#include "sheet/SheetLibrary.h"

#include <saverkit/host/LibraryBeside.h>

namespace saverkit {

namespace {

struct SheetModule {
    decltype(&saverkitLoadSheet) load = nullptr;
    std::string failure;  // why it could not be loaded, in one line
};

// Loaded once, on first use, and kept: beside the kit.
const SheetModule& sheetModule()
{
    static const SheetModule module = [] {
        SheetModule loaded;
        std::string problem;
        loaded.load = entryBeside<decltype(&saverkitLoadSheet)>(reinterpret_cast<const void*>(&loadSheetFile),
                                                                "libsaverkit-sheet.so", "saverkitLoadSheet", problem);
        if (!loaded.load)
            loaded.failure = "the sheet library cannot be loaded: " + problem;
        return loaded;
    }();
    return module;
}

}  // namespace

std::unique_ptr<SheetWindow> loadSheetFile(const std::string& path, SheetOwner& owner, std::string& problem)
{
    const SheetModule& module = sheetModule();
    std::unique_ptr<SheetWindow> sheet;
    if (module.load)
        module.load(path, owner, sheet, problem);
    else
        problem = module.failure;
    return sheet;
}

}  // namespace saverkit
