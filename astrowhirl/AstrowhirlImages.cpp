#include "AstrowhirlView.h"

#include <saverkit/Bundle.h>
#include <saverkit/FileEnumerator.h>
#include <saverkit/ScreenSaverDefaults.h>

using namespace saverkit;

// The name of an image is its file name without the extension, also for an image in a
// subfolder: the options sheet shows and stores that name, so matching on it selects a chosen
// subfolder image again at the next start. The built-in image owns its name. The images beside
// the installed bundle come first, then the user's own.
void AstrowhirlView::buildImageList(const std::string& storedImageName)
{
    Bundle bundle = moduleBundle();
    images.clear();
    images.push_back(bundle.pathForResource(builtInImageName, "tga"));

    std::int32_t index = 1;
    for (const std::string& folder : bundle.folderPathsBeside(imageFolderName))
        for (const std::string& entry : enumeratorAtPath(folder)) {
            if (PathString::pathExtension(entry) != "tga")
                continue;
            std::string name = PathString::lastPathComponent(PathString::deletingPathExtension(entry));
            if (name == builtInImageName)
                continue;
            images.push_back(PathString::appendingPathComponent(folder, entry));
            if (name == storedImageName)
                selectedImageIndex = index;
            ++index;
        }

    if (selectedImageIndex == -1) {
        selectedImageIndex = 0;
        ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
        defaults->setObject(builtInImageName, "image");
        defaults->synchronize();
    }
}

static std::string& bundlePathForTests()
{
    static std::string path;
    return path;
}

void AstrowhirlView::setBundlePathForTests(const std::string& bundlePath)
{
    bundlePathForTests() = bundlePath;
}

Bundle AstrowhirlView::moduleBundle()
{
    if (!bundlePathForTests().empty())
        return Bundle(bundlePathForTests());
    return Bundle::bundleForClass(typeid(AstrowhirlView));
}
