#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A real HTTP server on 127.0.0.1 for the tests: every connection is handed to `serve`, which
// reads what it likes and writes what the test wants (or nothing at all).
class LocalHttpServer {
public:
    using Handler = std::function<void(int clientSocket, const std::atomic<bool>& stopping)>;
    explicit LocalHttpServer(Handler serve);
    ~LocalHttpServer();

    int port() const { return port_; }
    std::string url(const std::string& path = "/saversVersions.plist") const;

    // Handlers: answers 200 with the body; answers with a whole raw response.
    static Handler document(std::string body);
    static Handler raw(std::string response);

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void run();
    Handler serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
