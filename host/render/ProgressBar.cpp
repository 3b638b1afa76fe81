/*
 * Redraws one terminal line in place with a carriage return, and only when the whole percentage
 * changes, so update() may be called for every frame.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar(std::string label, long total)
    : label_(std::move(label)), total_(total > 0 ? total : 1), enabled_(isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    if (enabled_ && shownPercent_ >= 0)
        std::fputc('\n', stderr);
}

void ProgressBar::update(long done)
{
    const int percent = int(done * 100 / total_);
    if (!enabled_ || percent == shownPercent_)
        return;
    shownPercent_ = percent;
    constexpr int width = 40;
    // At 50 percent, 20 marks are printed and 20 blanks pad the rest.
    const int filled = percent * width / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "########################################",
                 width - filled, "", percent);
    std::fflush(stderr);
}
