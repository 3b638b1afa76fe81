/*
 * Loads an owner's options sheet on the first call and returns the same window on later ones. The
 * interface file is sought in the bundle of the owner's class, and the loaded sheet is stored in
 * the owner, which keeps it alive.
 */
#include <saverkit/SheetOwner.h>

#include "sheet/SheetLibrary.h"
#include <saverkit/Bundle.h>
#include <saverkit/Log.h>

#include <typeinfo>

namespace saverkit {

Window* loadNibNamed(const std::string& name, SheetOwner& owner)
{
    if (owner.loadedSheet_)
        return owner.loadedSheet_.get();

    const std::string path = Bundle::bundleForClass(typeid(owner)).pathForResource(name, "ui");
    std::string problem;
    std::unique_ptr<SheetWindow> sheet = loadSheetFile(path, owner, problem);
    // The failure is logged but not remembered, so the next call tries again.
    if (!sheet) {
        logMessage("options sheet %s: %s", name.c_str(), problem.c_str());
        return nullptr;
    }
    owner.loadedSheet_ = std::move(sheet);
    return owner.loadedSheet_.get();
}

}  // namespace saverkit
