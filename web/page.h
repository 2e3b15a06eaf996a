// What the page tells the program and shows for it: the URL's parameters,
// the picture element of the test hook, the status line and the start
// screen. JavaScript glue (EM_JS) behind plain C++ calls.
#pragma once
#include <cstdint>
#include <string>

#include "web/page_options.h"

// Reads location.search; without ?project=, a page written by
// scripts/pack-web.sh plays the show its <meta name="vantorix-project"> names.
PageOptions readPageOptions();

// Appends <img id="frame" src="data:image/png;base64,..."> made from
// top-down RGBA rows.
void publishFrame(const uint8_t* rgba, int width, int height);

// Sets the text of the status line (<p id="status">) and, for the hook's
// readers, the attribute data-gl-errors of <body> ("none" or codes).
void setStatus(const std::string& text);
void setGlErrors(const std::string& codes);
// Sets an attribute data-NAME of <body>, for tools reading the page.
void setBodyData(const std::string& name, const std::string& value);

// The start screen of a show other than the invitation: its name for the
// title, without the invitation's date and place.
void setStartTitle(const std::string& title);

// The document's title (the browser's tab), for a show with a title.
void setPageTitle(const std::string& title);

// The canvas element's size in device pixels for a window-filling canvas at
// the given scale.
void windowCanvasSize(double scale, int* width, int* height);
