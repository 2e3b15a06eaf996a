// Which window system owns the current OpenGL context, and its extensions:
// the facts the entry table's lookup needs beside the context's own. One
// implementation per system (GLX and EGL on Linux, WGL on Windows).
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "platform/gl_entry.h"

GlWindowSystem currentWindowSystem();
// GLX or WGL extensions of the current context; empty for EGL and None.
std::vector<std::string> currentWindowSystemExtensions(GlWindowSystem system);

// Space-separated extension names, as both GL and its window systems list them.
inline std::vector<std::string> splitWords(const char* text)
{
    std::vector<std::string> words;
    if (!text)
        return words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}
