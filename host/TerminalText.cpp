/*
 * Copies text byte by byte, replacing control bytes with printable escapes, but only when the
 * stream is a terminal.
 */
#include "TerminalText.h"

#include <unistd.h>

std::string forOutput(const std::string& text, std::FILE* to)
{
    if (!isatty(fileno(to)))
        return text;
    std::string shown;
    char escape[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7f) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            shown += escape;
            ++i;
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            shown += char(c);
        }
    }
    return shown;
}
