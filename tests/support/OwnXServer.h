#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// An Xvfb of the test's own, with one screen of `size` ("1440x600"), so that what a test
// does to its display (monitors, sizes) touches no other. Stopped when this goes. By default
// it keeps running as it is when its last client leaves (-noreset: monitors set on it stay);
// `options` replace that.
class OwnXServer {
public:
    explicit OwnXServer(const std::string& size, const std::vector<std::string>& options = {"-noreset"});
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // Why the server did not start ("" when it did).
    const std::string& problem() const { return problem_; }
    pid_t pid() const { return pid_; }

private:
    void stop();

    pid_t pid_ = -1;
    std::string display_;
    std::string problem_;
};
