// Readers and writers that fail with one line: failWith puts it in `error`
// (when the caller asked for one) and gives false, for
// `return ok || failWith(error, ...)`.
#pragma once
#include <string>
#include <utility>

inline bool failWith(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}
