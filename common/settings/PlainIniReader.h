#pragma once

#include <saverkit/host/IniFormat.h>

#include <optional>
#include <string>

namespace saverkit {

// The keys and values of a settings file whose every line is plain: blank, a comment, a
// "[Section]" or a "key=value" of letters, digits and a few punctuation marks, with no quotes,
// escapes, lists, typed forms or key given twice. The bundles' manifests and the settings files
// the kit writes are such files; they read as QSettings reads them, without its start-up and
// without reading them twice. nullopt for any other file, which QSettings then reads.
std::optional<IniFormat::File> readPlainIni(const std::string& bytes);

}  // namespace saverkit
