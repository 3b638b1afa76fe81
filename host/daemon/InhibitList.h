#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The inhibits that bus clients hold, by cookie. Each client may hold a bounded number, with
// texts of bounded length, so that no client can make the daemon grow without end.
class InhibitList {
public:
    static constexpr std::size_t maxPerClient = 64;
    static constexpr std::size_t maxTextLength = 200;

    struct Inhibit {
        std::string client;  // the caller's unique bus name
        std::string application;
        std::string reason;
    };

    // A new cookie (never 0), or nullopt when the client holds its maximum already.
    std::optional<std::uint32_t> add(const std::string& client, const std::string& application,
                                     const std::string& reason);
    // Ends the inhibit with this cookie if `client` took it: an inhibit belongs to its caller,
    // so that no other client (a sweep of the sequential cookies) can end it.
    enum class Removal { removed, unknown, notTheClients };
    Removal remove(std::uint32_t cookie, const std::string& client);
    // Ends every inhibit of a client that left the bus.
    void removeClient(const std::string& client);
    bool holds(const std::string& client) const;

    bool empty() const { return inhibits_.empty(); }
    const std::map<std::uint32_t, Inhibit>& all() const { return inhibits_; }

private:
    std::map<std::uint32_t, Inhibit> inhibits_;
    std::map<std::string, std::size_t> perClient_;
    std::uint32_t lastCookie_ = 0;
};
