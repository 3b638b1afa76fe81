#pragma once

#include "BundleLoader.h"

#include <memory>

namespace saverkit {
class ScreenSaverView;
}

// A bundle's library, loaded for the lifetime of this object; views it made must be destroyed
// before it.
class LoadedBundle {
public:
    // Throws UsageError when the library is missing, fails to load or has no factory.
    explicit LoadedBundle(BundleInfo info);
    ~LoadedBundle();
    LoadedBundle(const LoadedBundle&) = delete;
    LoadedBundle& operator=(const LoadedBundle&) = delete;

    const BundleInfo& info() const { return info_; }
    // A new, uninitialised view of the principal class; throws UsageError when the factory
    // does not know the class.
    std::unique_ptr<saverkit::ScreenSaverView> createView() const;

private:
    BundleInfo info_;
    void* handle_ = nullptr;
    void* factory_ = nullptr;
};
