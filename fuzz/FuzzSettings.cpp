// A module's settings file holding any bytes: reading it never fails the process; a value saved
// over a settings file reads back from the file afterwards, and a file that is not one is left
// byte for byte.
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace saverkit;

namespace {
std::string configDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where there is such a folder: every input is written and saved over twice.
    const bool shm = std::filesystem::is_directory("/dev/shm");
    std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/saverhost-fuzz-settings-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    configDir = pattern;
    HostServices::setConfigDirectory(configDir);
    TestHooks::captureLogWith([](const std::string&) {});
    std::atexit([] { std::filesystem::remove_all(configDir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = configDir + "/fuzzed.ini";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    TestHooks::resetAllDefaults();
    ScreenSaverDefaults* store = ScreenSaverDefaults::defaultsForModuleWithName("fuzzed");
    const bool read = !store->keys().empty();
    for (const char* key : {"version", "antSize", "zoom", "viewAnt", "startColor.hue", "image"}) {
        (void)store->stringForKey(key);
        (void)store->integerForKey(key);
        (void)store->floatForKey(key);
        (void)store->boolForKey(key);
    }
    store->setInteger(42, "antSize");
    store->setObject("a, b = \"c\"", "image");
    if (!store->synchronize()) {
        std::ifstream in(file, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (read || store->saveError().find("fix or remove it") == std::string::npos
            || now != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();
        TestHooks::resetAllDefaults();
        return 0;
    }

    TestHooks::resetAllDefaults();
    store = ScreenSaverDefaults::defaultsForModuleWithName("fuzzed");
    if (store->integerForKey("antSize") != 42 || store->stringForKey("image") != "a, b = \"c\"")
        std::abort();
    TestHooks::resetAllDefaults();
    return 0;
}
