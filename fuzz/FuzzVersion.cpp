// The version database as a server might send it: any document, an XML, binary or text
// property list or none of them, gives one of the three messages and nothing else; the text
// form's reader takes any bytes, and what it reads is what the check goes by.
#include "version/TextPropertyList.h"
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
    // A text-form document (libplist reads none that starts with '{') listing the version.
    const auto entries = TextPropertyList::readDictionary(document);
    const bool listsIt = entries && entries->count("crawlgrid") && entries->at("crawlgrid") == "1.0.2";
    if (document.compare(0, 1, "{") == 0 && listsIt != (message == VersionCheck::upToDate))
        std::abort();
    return 0;
}
