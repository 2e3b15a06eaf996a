#include "web/page_options.h"

#include <cstdlib>
#include <regex>

namespace {

std::optional<double> number(const std::string& text)
{
    static const std::regex pattern(R"(\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*)");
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
    const int w = std::atoi(m[1].str().c_str());
    const int h = std::atoi(m[2].str().c_str());
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *width = w;
    *height = h;
    return true;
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
    return o;
}
