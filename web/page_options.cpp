/*
 * Turns the page's URL parameters into a PageOptions, taking each value through a callback.
 * Numbers, sizes, sync addresses and project names must match a pattern whole before they are
 * used. A failure becomes a message in `error` and parsing goes on, so with two bad parameters the
 * one read later is reported. t and bench are read before edit and sync, which are refused when
 * either has set its option.
 */
#include "web/page_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

namespace {

std::optional<double> number(const std::string& text)
{
    static const std::regex pattern(R"(\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*)");
    // strtod alone would also take "inf", "nan", hex such as "0x10" and the front of "5abc"; the
    // pattern stops these, while " 1.5e3 " passes and gives 1500.
    if (!std::regex_match(text, pattern))
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

bool parsePageSize(const std::string& text, int* width, int* height)
{
    static const std::regex pattern(R"((\d{1,5})x(\d{1,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return false;
    // At most five digits each, so atoi cannot overflow. "99999x10" gets this far and fails the
    // limit below, with the outputs untouched.
    const int w = std::atoi(m[1].str().c_str());
    const int h = std::atoi(m[2].str().c_str());
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
}

bool parseSyncUrl(const std::string& text, SyncUrl* url, std::string* error)
{
    const std::string given = text.empty() ? kDefaultSyncUrl : text;
    // A host name (or IPv4 address), or an IPv6 address in brackets; no
    // user, path, query or fragment.
    static const std::regex pattern(
        R"((wss?)://(\[[0-9A-Fa-f:.]{2,45}\]|[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?):(\d{1,5}))");
    std::smatch m;
    const unsigned long port = std::regex_match(given, m, pattern) ? std::strtoul(m[3].str().c_str(), nullptr, 10) : 0;
    if (port < 1 || port > 65535) {
        *error = "sync must be ws://HOST:PORT or wss://HOST:PORT (the editor's WebSocket, " +
                 std::string(kDefaultSyncUrl) + " when empty), got '" + text + "'";
        return false;
    }
    url->secure = m[1] == "wss";
    // An IPv6 host keeps its brackets: SyncUrl::text() puts ":" and the port right after it, and
    // isLoopbackHost() compares with "[::1]".
    url->host = m[2];
    url->port = static_cast<uint16_t>(port);
    return true;
}

bool isLoopbackHost(const std::string& host)
{
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::regex ipv4(R"(127\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    return lower == "localhost" || lower == "[::1]" || std::regex_match(lower, ipv4);
}

std::string projectNameProblem(const std::string& name)
{
    // One first character and up to 254 more make the 255 bytes; neither set has '/', so a path is
    // refused.
    static const std::regex pattern(R"([A-Za-z0-9_-][A-Za-z0-9._-]{0,254})");
    if (!std::regex_match(name, pattern))
        return "project must name a file beside the page (letters, digits, '.', '_' and '-', not starting with "
               "'.'), got '" + name + "'";
    return {};
}

PageOptions parsePageOptions(const PageParam& param)
{
    PageOptions o;
    if (auto t = param("t")) {
        o.frameAt = number(*t);
        if (!o.frameAt || *o.frameAt < 0)
            o.error = "t must be a number of seconds, 0 or more, got '" + *t + "'";
    }
    if (auto size = param("size"); size && !parsePageSize(*size, &o.width, &o.height))
        o.error = "size must be WxH, got '" + *size + "'";
    if (auto bench = param("bench")) {
        auto n = number(*bench);
        // The range is tested before the cast, which is undefined for a value no int can hold.
        // "1e2" counts as 100; 2.5 differs from its cast, 2, and is refused.
        if (!n || *n < 1 || *n > 1000 || *n != static_cast<int>(*n))
            o.error = "bench must be a whole number of frames from 1 to 1000, got '" + *bench + "'";
        else
            o.benchmarkFrames = static_cast<int>(*n);
    }
    if (auto profile = param("profile")) {
        if (!profile->empty() && *profile != "1")
            o.error = "profile takes no value (or 1), got '" + *profile + "'";
        else if (!param("bench"))
            o.error = "profile goes with bench=N";
        else
            o.profile = true;
    }
    if (auto scale = param("scale")) {
        auto f = number(*scale);
        if (!f || *f <= 0 || *f > 4)
            o.error = "scale must be a number above 0 and at most 4, got '" + *scale + "'";
        else
            o.scale = *f;
    }
    if (auto project = param("project")) {
        if (const std::string problem = projectNameProblem(*project); !problem.empty())
            o.error = problem;
        else
            o.project = *project;
    }
    if (auto edit = param("edit")) {
        if (!edit->empty() && *edit != "1")
            o.error = "edit takes no value (or 1), got '" + *edit + "'";
        else if (o.frameAt || o.benchmarkFrames > 0)
            o.error = "edit goes with the live show, not with t or bench";
        else
            o.edit = true;
    }
    if (auto sync = param("sync")) {
        SyncUrl url;
        if (o.frameAt || o.benchmarkFrames > 0)
            o.error = "sync goes with the live show, not with t or bench";
        else if (parseSyncUrl(*sync, &url, &o.error))
            o.sync = url;
    }
    return o;
}
