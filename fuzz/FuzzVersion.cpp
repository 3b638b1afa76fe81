// The version database as a server might send it: any document, XML or binary property list or
// neither, gives one of the three messages and nothing else.
#include <saverkit/VersionCheck.h>

#include <cstdlib>
#include <string>

using namespace saverkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    const std::string message = VersionCheck::messageForDocument(document, "crawlgrid", "1.0.2");
    if (message != VersionCheck::couldNotConnect && message != VersionCheck::upToDate
        && message != VersionCheck::newVersionAvailable)
        std::abort();
    return 0;
}
