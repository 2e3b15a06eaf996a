// TextNode (kind 7): draws its string in a solid colour into a framebuffer
// that another node provides, with the process-wide outline font
// (platform/outline_font), through the fixed-function pipeline.
//
// Inputs: 0 x, 1 y (normalised device coordinates of the target), 2 size (one
// glyph unit, the font's cell height, becomes `size` units of normalised
// height), 3..5 colour, 6 centre
// (> 0.5 centres each line on x), 7 framebuffer (must be linked), 8 width,
// 9 height. Outputs 0..2 are the project's pass-throughs of inputs 7..9.
// A row whose pages have places of their own draws each page from its place.
// The viewport and draw framebuffer found on entry are restored on exit.
// Not here: creating the font (the loader does, before the first frame).
#pragma once
#include <string>
#include <vector>

#include "graph/node.h"

class TextNode : public Node {
public:
    void run() override;
    // The pages, each from its place.
    void drawPages(bool centre) const;

    // NUL-terminated string inside the project data; set by the loader.
    const char* text = nullptr;
    // A row of pages at places of their own (project/page_places.h), each
    // drawn with its first character there; empty: `text` is drawn as it is.
    struct Page {
        std::string text;
        float at = 0.0f;
    };
    std::vector<Page> pages;
    float pagesEnd = 0.0f;  // where such a row ends, for centring
};

// Makes NodeKind::Text create TextNodes.
void registerTextOperator();
