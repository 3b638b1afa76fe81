#include "OwnXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

OwnXServer::OwnXServer(const std::string& size, const std::vector<std::string>& extraArguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = size + "x24";
        // -noreset: monitors set on it stay when the last client leaves.
        std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp", "-screen", "0", screen};
        words.insert(words.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // The server writes the number and its newline in two writes and dies if the pipe is gone
    // by the second, so read up to the newline before closing.
    std::string number;
    char c = 0;
    while (number.size() < 16) {
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty() && c == '\n')
        display_ = ":" + number;
}

OwnXServer::~OwnXServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
