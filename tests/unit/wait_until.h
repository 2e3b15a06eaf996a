// Waiting on another thread or process: for a condition, with a deadline. A
// fixed sleep is a guess that a loaded machine proves wrong; the deadline
// only bounds a failure, since the wait ends as soon as the condition holds.
#pragma once
#include <chrono>
#include <thread>

// Generous: a shared machine under load may take long, and waiting costs
// nothing while things go well.
inline constexpr std::chrono::seconds kWaitDeadline{60};

// Polls `done` until it holds or `seconds` have passed; its last answer.
template <typename Done>
bool waitUntil(Done done, double seconds = kWaitDeadline.count(),
               std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return done();
        std::this_thread::sleep_for(every);
    }
    return true;
}
