/*
 * Walks the line once, collecting characters in `word` and moving it to `words` at each unquoted
 * blank. Each quote or backslash branch leaves `i` on the last character it used, so the loop's
 * own step goes on after it.
 */
#include "CommandWords.h"

#include <cstring>

std::optional<std::vector<std::string>> splitCommandWords(const std::string& line, std::string& problem)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an empty word from no word: a '' b gives three words, the middle one empty, while
    // several blanks in a row add none.
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (++i == line.size()) {
                problem = "it ends in a backslash";
                return std::nullopt;
            }
            if (line[i] != '\n')  // a backslash before a newline joins the lines
                word += line[i];
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) {
                problem = "a single quote is not closed";
                return std::nullopt;
            }
            // For 'ab' starting at 0, end is 3, so two characters from position 1 are added.
            word.append(line, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) {
                    problem = "a double quote is not closed";
                    return std::nullopt;
                }
                if (line[i] == '"')
                    break;
                // Before any other character the backslash stays in the word: "\d" gives both
                // characters.
                if (line[i] == '\\' && i + 1 < line.size() && std::strchr("$`\"\\\n", line[i + 1])) {
                    if (line[++i] != '\n')
                        word += line[i];
                } else {
                    word += line[i];
                }
            }
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}
