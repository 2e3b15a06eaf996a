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
// An optional "title" names the show (project/title_section.h).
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
#include <string>
#include <string_view>

#include "project/project_description.h"

inline constexpr int kShowTextVersion = 1;

bool readShowText(std::string_view text, ProjectDesc& project, std::string* error);

// "FILE:LINE:COLUMN: ..." or "FILE: node ...": a reader's message with the
// file's name in front.
std::string inFile(const std::string& file, const std::string& message);

// The project as .vxshow text, ending in a newline.
std::string writeShowText(const ProjectDesc& project);
