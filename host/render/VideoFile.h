#pragma once

#include "AtomicFile.h"

#include <string>

// The file a `render --video` writes, opened before the first frame. Throws UsageError when
// the name is a folder or the file cannot be made there.
AtomicFile openedVideoFile(const std::string& path);

// The name's extension with its dot, in lower case ("" without one): what chooses the format.
std::string videoExtension(const std::string& path);
