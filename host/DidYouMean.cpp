/*
 * Suggests the candidate closest to a mistyped word. Both sides are lower-cased, then an edit
 * distance is computed for each candidate, and the smallest one within the allowed number of
 * mistakes wins. The suggestion shows the candidate in its own letter case.
 */
#include "DidYouMean.h"

#include "HostError.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Edits (insert, delete, replace, swap two neighbours) that turn `a` into `b`.
std::size_t typingDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`; row and
    // column 0 are pure deletions and insertions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours counts once: "rnu" to "run" costs 1 here, where two
            // replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates)
{
    // Short words allow one mistake, longer ones two; a long word is never a mistyped short one.
    constexpr std::size_t longestCompared = 256;
    if (word.size() > longestCompared)
        return "";
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    const std::string typed = lowered(word);
    const std::string* best = nullptr;
    // One above the limit, so that the strict comparison below accepts only allowed distances and
    // keeps the earlier candidate on a tie.
    std::size_t bestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = typingDistance(typed, lowered(candidate));
        if (distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    return best ? "; did you mean " + inQuotes(*best) + "?" : "";
}
