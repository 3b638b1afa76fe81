#include "HttpGet.h"

#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::size_t maxHeaderBytes = 16 * 1024;

struct Target {
    std::string host;
    std::string port;
    std::string authority;  // as the Host header names it
    std::string path;
};

struct Response {
    int status = 0;
    std::string location;
    std::string body;
};

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct AddressList {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using Addresses = std::unique_ptr<addrinfo, AddressList>;

long millisecondsLeft(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

// Waits until the socket is ready for `events` (or reports an error); false at the deadline.
bool waitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        const long left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Only printable ASCII without blanks: nothing in an address can split the request line or
// add a header.
bool isPlainAddress(const std::string& url)
{
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

std::optional<Target> parseTarget(const std::string& url)
{
    static const std::string scheme = "http://";
    if (url.size() <= scheme.size() || strncasecmp(url.c_str(), scheme.c_str(), scheme.size()) != 0 ||
        !isPlainAddress(url))
        return {};
    const std::string rest = url.substr(scheme.size());
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    Target target;
    target.authority = rest.substr(0, authorityEnd);
    std::string path = authorityEnd == std::string::npos ? "/" : rest.substr(authorityEnd);
    path = path.substr(0, path.find('#'));
    target.path = path.empty() || path[0] != '/' ? "/" + path : path;

    const std::string& authority = target.authority;
    if (authority.empty() || authority.find('@') != std::string::npos)
        return {};
    std::string portText;
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return {};
        target.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty() && after[0] != ':')
            return {};
        portText = after.empty() ? "" : after.substr(1);
    } else {
        const std::size_t colon = authority.rfind(':');
        target.host = authority.substr(0, colon);
        portText = colon == std::string::npos ? "" : authority.substr(colon + 1);
    }
    if (target.host.empty())
        return {};
    if (portText.empty())
        portText = "80";
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const int port = std::atoi(portText.c_str());
    if (port < 1 || port > 65535)
        return {};
    target.port = std::to_string(port);
    return target;
}

// Where a Location header points, relative to the document that sent it.
std::optional<Target> redirectTarget(const Target& from, const std::string& location)
{
    if (strncasecmp(location.c_str(), "http://", 7) == 0)
        return parseTarget(location);
    if (location.compare(0, 2, "//") == 0)
        return parseTarget("http:" + location);
    if (location.find("://") != std::string::npos)
        return {};  // another scheme: not ours to follow
    if (!location.empty() && location[0] == '/')
        return parseTarget("http://" + from.authority + location);
    const std::string folder = from.path.substr(0, from.path.rfind('/') + 1);
    return parseTarget("http://" + from.authority + folder + location);
}

// Name lookups that outlived their deadline: glibc still writes into them, so they are kept
// until they finish and freed by a later call.
struct Lookup {
    std::string host, port;
    addrinfo hints{};
    gaicb request{};
};
std::vector<std::unique_ptr<Lookup>>& abandonedLookups()
{
    static std::vector<std::unique_ptr<Lookup>> lookups;
    return lookups;
}

void reapAbandonedLookups()
{
    auto& lookups = abandonedLookups();
    for (auto it = lookups.begin(); it != lookups.end();) {
        if (gai_error(&(*it)->request) == EAI_INPROGRESS) {
            ++it;
            continue;
        }
        if ((*it)->request.ar_result)
            freeaddrinfo((*it)->request.ar_result);
        it = lookups.erase(it);
    }
}

// The addresses of the host, within the deadline. Numeric addresses need no lookup; names
// are looked up asynchronously so that a dead name server cannot hold the caller.
Addresses resolve(const Target& target, SteadyClock::time_point deadline)
{
    reapAbandonedLookups();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found) == 0)
        return Addresses(found);

    auto lookup = std::make_unique<Lookup>();
    lookup->host = target.host;
    lookup->port = target.port;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->hints.ai_flags = AI_NUMERICSERV;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* requests[1] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0)
        return nullptr;
    for (;;) {
        const int status = gai_error(&lookup->request);
        if (status != EAI_INPROGRESS)
            return Addresses(status == 0 ? lookup->request.ar_result : nullptr);
        const long left = millisecondsLeft(deadline);
        if (left == 0) {
            if (gai_cancel(&lookup->request) == EAI_NOTCANCELED)
                abandonedLookups().push_back(std::move(lookup));
            else if (gai_error(&lookup->request) == 0)
                freeaddrinfo(lookup->request.ar_result);
            return nullptr;
        }
        const timespec wait{left / 1000, (left % 1000) * 1000000};
        gai_suspend(requests, 1, &wait);
    }
}

std::unique_ptr<Socket> connectTo(const addrinfo* addresses, SteadyClock::time_point deadline)
{
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        auto socket = std::make_unique<Socket>(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (socket->fd() < 0)
            continue;
        if (::connect(socket->fd(), a->ai_addr, a->ai_addrlen) == 0)
            return socket;
        if (errno != EINPROGRESS || !waitFor(socket->fd(), POLLOUT, deadline))
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket->fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return socket;
    }
    return nullptr;
}

bool sendAll(int fd, const std::string& data, SteadyClock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
        } else
            return false;
    }
    return true;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Status line and headers up to the blank line; false when they are not HTTP.
bool parseHead(const std::string& head, Response& response, long& contentLength, bool& encoded)
{
    if (head.compare(0, 7, "HTTP/1.") != 0 || head.size() < 12 || head[8] != ' ')
        return false;
    const std::string code = head.substr(9, 3);
    if (code.find_first_not_of("0123456789") != std::string::npos)
        return false;
    response.status = std::atoi(code.c_str());
    std::size_t lineStart = head.find('\n');
    while (lineStart != std::string::npos && lineStart + 1 < head.size()) {
        const std::size_t lineEnd = head.find('\n', lineStart + 1);
        const std::string line = head.substr(lineStart + 1, lineEnd - lineStart - 1);
        lineStart = lineEnd;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = lowerCase(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            contentLength = std::atol(value.c_str());
        } else if (name == "location")
            response.location = value;
        else if (name == "transfer-encoding" && lowerCase(value) != "identity")
            encoded = true;
    }
    return true;
}

std::optional<Response> exchange(const Target& target, SteadyClock::time_point deadline, const HttpLimits& limits)
{
    const Addresses addresses = resolve(target, deadline);
    if (!addresses)
        return {};
    const auto socket = connectTo(addresses.get(), deadline);
    if (!socket)
        return {};
    const std::string request = "GET " + target.path + " HTTP/1.0\r\nHost: " + target.authority +
                                "\r\nUser-Agent: saverkit-version-check\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    if (!sendAll(socket->fd(), request, deadline))
        return {};

    std::string data;
    std::size_t bodyStart = std::string::npos;
    Response response;
    long contentLength = -1;
    bool encoded = false;
    char buffer[8192];
    for (;;) {
        if (!waitFor(socket->fd(), POLLIN, deadline))
            return {};
        const ssize_t n = ::recv(socket->fd(), buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return {};
        }
        data.append(buffer, static_cast<std::size_t>(n));
        if (bodyStart == std::string::npos) {
            const std::size_t blank = data.find("\r\n\r\n");
            if (blank == std::string::npos) {
                if (data.size() > maxHeaderBytes)
                    return {};
                continue;
            }
            bodyStart = blank + 4;
            if (!parseHead(data.substr(0, blank), response, contentLength, encoded) || encoded ||
                contentLength > static_cast<long>(limits.maxBodyBytes))
                return {};
        }
        if (data.size() - bodyStart > limits.maxBodyBytes)
            return {};
        if (contentLength >= 0 && data.size() - bodyStart >= static_cast<std::size_t>(contentLength))
            break;
    }
    if (bodyStart == std::string::npos)
        return {};
    response.body = data.substr(bodyStart);
    if (contentLength >= 0) {
        if (response.body.size() < static_cast<std::size_t>(contentLength))
            return {};  // cut off: not the whole document
        response.body.resize(static_cast<std::size_t>(contentLength));
    }
    return response;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}

std::optional<std::string> httpGet(const std::string& url, const HttpLimits& limits)
{
    const auto deadline = SteadyClock::now() + limits.timeout;
    std::optional<Target> target = parseTarget(url);
    for (int redirects = 0; target; ++redirects) {
        std::optional<Response> response = exchange(*target, deadline, limits);
        if (!response)
            return {};
        if (response->status == 200)
            return std::move(response->body);
        if (!isRedirect(response->status) || response->location.empty() || redirects >= limits.maxRedirects)
            return {};
        target = redirectTarget(*target, response->location);
    }
    return {};
}
