#pragma once

#include <saverkit/host/IniFormat.h>

#include <optional>
#include <string>

namespace saverkit {

// The keys and values QSettings reads in a settings file's bytes, with none of its typed forms
// decoded: it decodes @Variant(...) and @DateTime(...) with QDataStream, which allocates as much
// as the bytes claim (gigabytes for a few wrong ones). A typed form and a list are their text as
// written; nullopt when QSettings cannot read the bytes.
std::optional<IniFormat::File> readWithQSettings(const std::string& bytes);

}  // namespace saverkit
