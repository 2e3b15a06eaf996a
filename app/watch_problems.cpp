#include "app/watch_problems.h"

#include <cstdio>

void WatchProblems::report(const std::string& key, const std::string& message)
{
    if (message.empty()) {
        problems_.erase(key);
        return;
    }
    // Once on stderr, whole; the same problem again is not news.
    if (problems_[key] != message)
        std::fprintf(stderr, "WATCH: %s\n", message.c_str());
    problems_[key] = message;
}

std::string WatchProblems::text() const
{
    std::string all;
    for (const auto& [key, message] : problems_)
        all += (all.empty() ? "" : "\n\n") + message;
    return all;
}
