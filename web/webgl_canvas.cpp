/*
 * Opens a WebGL2 context on the page's #canvas element, resizes that canvas and collects GL
 * errors. Opening goes in order: size, context, making it current, entry table; a failed context
 * or table returns false with a line in `error`. Draining errors relies on the context being
 * current.
 */
#include "web/webgl_canvas.h"

#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <cstdio>

#include "platform/webgl/webgl_gl.h"

bool openWebGlCanvas(int width, int height, bool keepPicture, std::string* error)
{
    resizeWebGlCanvas(width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = keepPicture;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        *error = "GL: this browser offers no WebGL2 context";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    std::string why;
    if (!loadWebGlEntryTable(&why)) {
        *error = "GL: " + why;
        return false;
    }
    return true;
}

void resizeWebGlCanvas(int width, int height)
{
    emscripten_set_canvas_element_size("#canvas", width, height);
}

std::string drainGlErrors()
{
    std::string codes;
    // The limit ends the loop even if glGetError keeps returning errors.
    for (int i = 0; i < 16; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        // Large enough for the longest piece: a space, "0x", eight hex digits and the terminator
        // take 12 bytes.
        char text[16];
        std::snprintf(text, sizeof text, "%s0x%x", codes.empty() ? "" : " ", e);
        codes += text;
    }
    return codes.empty() ? "none" : codes;
}
