#include "web/page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <regex>

namespace {

EM_JS(char*, pageSearchParam, (const char* name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

std::optional<std::string> param(const char* name)
{
    char* raw = pageSearchParam(name);
    if (!raw)
        return std::nullopt;
    std::string value(raw);
    std::free(raw);
    return value;
}

std::optional<double> number(const std::string& text)
{
    static const std::regex pattern(R"(\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*)");
    if (!std::regex_match(text, pattern))
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

EM_JS(void, jsPublishFrame, (const uint8_t* rgba, int width, int height), {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(image, 0, 0);
    const img = document.createElement('img');
    img.id = 'frame';
    img.src = canvas.toDataURL('image/png');
    document.body.appendChild(img);
});

EM_JS(void, jsSetStatus, (const char* text), {
    const element = document.getElementById('status');
    if (element) element.textContent = UTF8ToString(text);
});

EM_JS(void, jsSetBodyData, (const char* name, const char* value), {
    document.body.setAttribute('data-' + UTF8ToString(name), UTF8ToString(value));
});

EM_JS(void, jsWindowCanvasSize, (double scale, int* width, int* height), {
    const ratio = (window.devicePixelRatio || 1) * scale;
    HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth * ratio));
    HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight * ratio));
});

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

PageOptions readPageOptions()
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
    if (auto scale = param("scale")) {
        auto f = number(*scale);
        if (!f || *f <= 0 || *f > 4)
            o.error = "scale must be a number above 0 and at most 4, got '" + *scale + "'";
        else
            o.scale = *f;
    }
    return o;
}

void publishFrame(const uint8_t* rgba, int width, int height)
{
    jsPublishFrame(rgba, width, height);
}

void setStatus(const std::string& text)
{
    jsSetStatus(text.c_str());
}

void setGlErrors(const std::string& codes)
{
    setBodyData("gl-errors", codes);
}

void setBodyData(const std::string& name, const std::string& value)
{
    jsSetBodyData(name.c_str(), value.c_str());
}

void windowCanvasSize(double scale, int* width, int* height)
{
    jsWindowCanvasSize(scale, width, height);
}
