/*
 * Keeps two maps in step: the inhibits by cookie, and a count per client that enforces the limit
 * without a search. An entry in the count map means the client holds at least one inhibit, which
 * is what holds() relies on.
 */
#include "InhibitList.h"

#include "HostError.h"

namespace {

std::string bounded(const std::string& text)
{
    std::string line = oneLine(text);
    if (line.size() > InhibitList::maxTextLength) {
        // Steps back from the cut to the start of a character: if a three-byte character fills
        // bytes 199 to 201, end goes from 200 to 199 and the whole character is dropped.
        std::size_t end = InhibitList::maxTextLength;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80)
            --end;  // not inside a UTF-8 character
        line.resize(end);
    }
    return line;
}

}  // namespace

std::optional<std::uint32_t> InhibitList::add(const std::string& client, const std::string& application,
                                              const std::string& reason)
{
    std::size_t& count = perClient_[client];
    if (count >= maxPerClient)
        return std::nullopt;
    // Cookies count up and skip 0 and those still held when the count wraps.
    do
        ++lastCookie_;
    while (lastCookie_ == 0 || inhibits_.count(lastCookie_));
    inhibits_[lastCookie_] = Inhibit{client, bounded(application), bounded(reason)};
    ++count;
    return lastCookie_;
}

InhibitList::Removal InhibitList::remove(std::uint32_t cookie, const std::string& client)
{
    const auto it = inhibits_.find(cookie);
    if (it == inhibits_.end())
        return Removal::unknown;
    if (it->second.client != client)
        return Removal::notTheClients;
    const auto count = perClient_.find(it->second.client);
    // A count of zero must not stay behind, or holds() would still answer true.
    if (--count->second == 0)
        perClient_.erase(count);
    inhibits_.erase(it);
    return Removal::removed;
}

void InhibitList::removeClient(const std::string& client)
{
    std::erase_if(inhibits_, [&](const auto& entry) { return entry.second.client == client; });
    perClient_.erase(client);
}

bool InhibitList::holds(const std::string& client) const
{
    return perClient_.count(client) != 0;
}
