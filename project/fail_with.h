// Reading, checking and exporting a show file fail with one line: failWith
// puts it in `error` (when the caller asked for one) and gives false, for
// `return ok || failWith(error, ...)`.
#pragma once
#include <string>

inline bool failWith(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}
