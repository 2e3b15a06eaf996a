// What --watch could not take, kept until it is solved: one problem per
// file (the project) or program, each said once on stderr ("WATCH: ...")
// when it is new, and all of them for the error panel.
#pragma once
#include <map>
#include <string>

class WatchProblems {
public:
    // `message` becomes the problem of `key`; "" solves it.
    void report(const std::string& key, const std::string& message);
    // Each unsolved problem whole, a blank line between them; "" when all
    // is well.
    std::string text() const;

private:
    std::map<std::string, std::string> problems_;
};
