/*
 * Serves HTTP on a loopback socket from one background thread, so that a test can point a client
 * at a real port. The constructor listens before it starts the thread, so url() names a port that
 * already takes connections. run() hands one client at a time to the handler and closes the socket
 * itself afterwards, so handlers must leave it open. The destructor sets the stop flag, which
 * handlers are given too, and joins.
 */
#include "LocalHttpServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address carries port 0, so the kernel picks a free port and getsockname reads back
    // which.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// The request up to its blank line, so the client is never answered before it has asked.
void readRequest(int client)
{
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd entry{client, POLLIN, 0};
        // Two silent seconds or an early close end the wait, and raw() then sends its response
        // anyway.
        if (::poll(&entry, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
}

void sendAll(int client, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a client that hung up would raise SIGPIPE and end the
        // whole test process.
        const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the client gave up (as it should for an oversized document)
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler serve) : serve_(std::move(serve))
{
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stopping_ = true;
    // Joined before the close, because run() still polls the listener until it sees the flag.
    thread_.join();
    ::close(listener_);
}

std::string LocalHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::run()
{
    while (!stopping_) {
        pollfd entry{listener_, POLLIN, 0};
        // Waking every 50 ms lets an idle server notice stopping_.
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve_(client, stopping_);
        ::close(client);
    }
}

LocalHttpServer::Handler LocalHttpServer::raw(std::string response)
{
    return [response](int client, const std::atomic<bool>&) {
        readRequest(client);
        sendAll(client, response);
    };
}

LocalHttpServer::Handler LocalHttpServer::document(std::string body)
{
    return raw("HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size())
               + "\r\n\r\n" + body);
}

int LocalHttpServer::closedPort()
{
    int port = 0;
    ::close(listenOnLoopback(port));
    return port;
}
