#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// An Xvfb of the test's own, with one screen of `size` ("1440x600"), so that what a test
// does to its display (monitors, sizes) touches no other. Stopped when this goes.
class OwnXServer {
public:
    // `extraArguments` go to Xvfb as they are ("-extension", "MIT-SHM" turns that one off).
    explicit OwnXServer(const std::string& size, const std::vector<std::string>& extraArguments = {});
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
