#pragma once

#include <saverkit/ScreenSaverView.h>

#include <string_view>

namespace saverkit {

// Every bundle's library exports one factory that makes its principal class. The host calls it
// with the class name from the bundle's manifest; an unknown name gives null.
extern "C" {
using SaverCreateViewFunction = ScreenSaverView* (*)(const char* principalClass);
}

}  // namespace saverkit

#define SAVER_FACTORY_SYMBOL "saverCreateView"

#define SAVER_PRINCIPAL_CLASS(ClassName)                                                                               \
    extern "C" __attribute__((visibility("default"))) ::saverkit::ScreenSaverView* saverCreateView(                    \
        const char* principalClass)                                                                                    \
    {                                                                                                                  \
        return std::string_view(principalClass) == #ClassName ? new ClassName() : nullptr;                             \
    }
