// httpGet and displayedURL through the network module, libsaverkit-http.so beside the kit:
// libcurl and its thirty-odd libraries are mapped by the first version check, not by every
// process that uses the kit.
#include "version/HttpGet.h"

#include <saverkit/host/LibraryBeside.h>

namespace saverkit {

extern "C" {
void saverkitHttpGet(const std::string& url, const HttpLimits& limits, HttpResult& result);
void saverkitDisplayedUrl(const std::string& url, std::string& shown);
}

namespace {

struct HttpModule {
    decltype(&saverkitHttpGet) get = nullptr;
    decltype(&saverkitDisplayedUrl) displayed = nullptr;
    std::string failure;  // why it could not be loaded, in one line
};

// Loaded once, on first use, and kept: beside the kit.
const HttpModule& httpModule()
{
    static const HttpModule module = [] {
        HttpModule loaded;
        std::string problem;
        const auto* code = reinterpret_cast<const void*>(&httpGet);
        loaded.get = entryBeside<decltype(&saverkitHttpGet)>(code, "libsaverkit-http.so", "saverkitHttpGet", problem);
        if (loaded.get)
            loaded.displayed = entryBeside<decltype(&saverkitDisplayedUrl)>(code, "libsaverkit-http.so",
                                                                            "saverkitDisplayedUrl", problem);
        if (!loaded.get || !loaded.displayed)
            loaded.failure = "the network module cannot be loaded: " + problem;
        return loaded;
    }();
    return module;
}

}  // namespace

HttpResult httpGet(const std::string& url, const HttpLimits& limits)
{
    const HttpModule& module = httpModule();
    if (!module.get)
        return {{}, module.failure};
    HttpResult result;
    module.get(url, limits, result);
    return result;
}

std::string displayedURL(const std::string& url)
{
    const HttpModule& module = httpModule();
    if (!module.displayed)
        return "(an address)";
    std::string shown;
    module.displayed(url, shown);
    return shown;
}

}  // namespace saverkit
