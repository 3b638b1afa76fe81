#pragma once

#include <string>

// A one-line progress bar on standard error, drawn only when standard error is a terminal.
class ProgressBar {
public:
    ProgressBar(std::string label, long total);
    ~ProgressBar();  // ends the line
    void update(long done);

private:
    std::string label_;
    long total_;
    int shownPercent_ = -1;
    bool enabled_;
};
