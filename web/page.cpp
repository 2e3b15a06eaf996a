/*
 * Moves text, pixels and sizes between C++ and the page's DOM: EM_JS functions do the browser's
 * side, and the plain functions after them pass C strings and pointers on. Text coming in is a
 * malloc'd UTF-8 copy that its C++ caller frees, with null for "not there". Text going out is read
 * during the call.
 */
#include "web/page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace {

// A parameter without a value, as in "?profile", gives "" and not null, so param can tell it from
// an absent one.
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

// The name goes into the selector as it is, so it must hold no double quote. A missing content
// attribute reads as "".
EM_JS(char*, pageMetaContent, (const char* name), {
    const meta = document.querySelector('meta[name="' + UTF8ToString(name) + '"]');
    if (meta === null) return 0;
    const value = meta.getAttribute('content') || "";
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// Reads width * height * 4 bytes at rgba, 387840 for 480x202, and copies them before returning.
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

// Unlike jsSetStatus, this needs both elements in the page: a missing one throws.
EM_JS(void, jsSetStartTitle, (const char* title), {
    document.querySelector('#start h1').textContent = UTF8ToString(title);
    document.getElementById('start-when').hidden = true;
});

EM_JS(void, jsSetPageTitle, (const char* title), {
    document.title = UTF8ToString(title);
});

// A 1280x720 window at pixel ratio 1.5 and scale 0.5 gives 960x540. The minimum of 1 keeps a
// collapsed window from giving a zero size.
EM_JS(void, jsWindowCanvasSize, (double scale, int* width, int* height), {
    const ratio = (window.devicePixelRatio || 1) * scale;
    HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth * ratio));
    HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight * ratio));
});

}  // namespace

PageOptions readPageOptions()
{
    PageOptions options = parsePageOptions(param);
    // A project in the URL wins over the page's own, and a parse error is kept as it is.
    if (!options.error.empty() || !options.project.empty())
        return options;
    char* raw = pageMetaContent("vantorix-project");
    if (!raw)
        return options;
    const std::string show(raw);
    std::free(raw);
    // Checked before it becomes options.project, which main fetches as a URL.
    if (const std::string problem = projectNameProblem(show); !problem.empty())
        options.error = "the page's show \"" + show + "\" " + problem;
    else
        options.project = show;
    return options;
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

void setStartTitle(const std::string& title)
{
    jsSetStartTitle(title.c_str());
}

void setPageTitle(const std::string& title)
{
    jsSetPageTitle(title.c_str());
}

void windowCanvasSize(double scale, int* width, int* height)
{
    jsWindowCanvasSize(scale, width, height);
}
