/*
 * Substitutes byte by byte, so length never changes.
 */
#include "TestName.h"

#include <cctype>

std::string testNameFrom(std::string words)
{
    // Without the cast, a negative char is undefined behaviour in isalnum.
    for (char& c : words)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return words;
}
