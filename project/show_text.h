// The readable form of a project (a .vxshow file): JSON with comments, one
// object per node in index order, its typed inputs (a constant or a link to
// another node's output), its outputs with their pass-throughs, a ClipNode's
// clips, tracks and keys, a TextNode's string or its pages at their places
// (project/text_pages.h), the end time and the root. Nodes may carry a name
// that links and the root can use instead of the index.
//
// The file is UTF-8; a TextNode's words become the font's Latin-1 bytes, and
// a character the font cannot draw is refused with its place. Writing gives
// the bytes back as UTF-8, and a row of pages as its pages.
// An optional "title" names the show (project/title_section.h); an optional
// "bookmarks" lists show times in seconds for the editor's time line (a show
// with a "sync" section keeps them in its .rocket file instead).
//
// Float constants are written as the shortest decimal that reads back to the
// same float (so "0.1" is the float 0.1, not the double), -0 as -0.0, and a
// word that is no finite float as a string of its bits ("0x7fc00000").
// Unlinked program, texture, image, buffer and framebuffer inputs hold whole
// numbers, written as integers.
//
// Reading checks what the binary loader cannot know about intent: names,
// link targets and their output types, program numbers, key order, the
// track layout against the clip node's outputs. Every message is one line:
// "LINE:COLUMN: ..." for syntax, "node N (Kind) input J: ..." and the like
// otherwise; the caller puts the file name in front.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/project_description.h"
#include "project/text_pages.h"

inline constexpr int kShowTextVersion = 1;
inline constexpr size_t kMaxBookmarks = 1000;

bool readShowText(std::string_view text, ProjectDesc& project, std::string* error);

// "FILE:LINE:COLUMN: ..." or "FILE: node ...": a reader's message with the
// file's name in front.
std::string inFile(const std::string& file, const std::string& message);

// The project as .vxshow text, ending in a newline.
std::string writeShowText(const ProjectDesc& project);

// Where each value of a show's text stands, so that one can be rewritten in
// place: by its path from the file's object, each key and list index after a
// "/" ("/nodes/3/inputs/1/value"; "" is the file's object itself), the bytes
// [begin, end) of the value's own text (a list or object from its bracket to
// its closing one). Found by the same parser the reader uses, on text the
// reader takes; false, with nothing found, for text that is not its JSON.
struct TextSpan {
    size_t begin = 0;
    size_t end = 0;
};
using ShowTextPlaces = std::unordered_map<std::string, TextSpan>;
bool findShowTextPlaces(std::string_view text, ShowTextPlaces& places);

// A float word as the writer writes it (the shortest decimal that reads back
// to it, -0.0, or its bits as a string); a UTF-8 string as a JSON string.
std::string showFloatText(uint32_t word);
std::string showStringText(const std::string& utf8);
// A clip's interpolation as the writer writes it: its name ("linear"), or
// its number when it has none.
std::string showInterpolationText(int32_t interpolation);

// A TextNode's row as its pages at their places, as the writer writes them;
// nothing when its text is not a row of pages.
std::optional<std::vector<TextPage>> nodePages(const NodeDesc& node);
// Lays the pages out as the node's row, carrying their places where the
// row's spaces miss one, as the reader does with a file's "pages". False with
// "page N: ..." and the node unchanged when they do not lay out.
bool setNodePages(NodeDesc& node, const std::vector<TextPage>& pages, std::string* error);
