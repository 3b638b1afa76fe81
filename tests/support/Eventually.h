#pragma once

#include <chrono>
#include <thread>

// Looks at `condition` every 50 ms until it holds or `limit` passes; whether it held.
template<typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Whether `condition` holds at every look, every 50 ms, for `span`.
template<typename Condition> bool throughout(Condition condition, std::chrono::milliseconds span)
{
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!condition())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}
