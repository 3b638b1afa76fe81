/*
 * Flattens text for one-line messages: line breaks and tabs become spaces, then trailing spaces
 * go, inside the quotes too.
 */
#include "HostError.h"

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string inQuotes(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += oneLine(text);
    result += '"';
    return result;
}
