#pragma once

#include <cstdio>
#include <string>

// Text from a file as it may reach `to`: on a terminal, control characters (ESC, BEL, the C1
// controls) are shown escaped ("\x1b", "\u009b") so that a settings file cannot drive the
// terminal; a backslash is doubled there so the escapes stay readable. Elsewhere (a pipe, a
// file) the text is left as it is.
std::string forOutput(const std::string& text, std::FILE* to);
