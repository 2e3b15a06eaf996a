// The places of a text row's pages (project/text_pages.h) when the row's
// spaces cannot put them there exactly: a page's first character is drawn
// at its place, in glyph units from the row's start, whatever the pages
// before it hold. They travel in the ProjectBlob as a section after the
// streams and the title section, before any sync section: the 8 bytes
// "VXPAGES1" (kPagePlacesMagic), a u32 byte count of what follows, a u32
// row count and per row a u32 node index, a u32 page count, one f32 place a
// page and an f32 for where the row ends (its last page's end, measured
// with the show font's metrics when the show was compiled: a centred row is
// centred on it). A show whose pages all stand where their spaces put them
// has no section, so its blob is what it was before places existed (the
// invitation's is).
// Not here: which nodes are text rows and how many pages each has (the
// loader checks the rows against the nodes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "project/project_description.h"

struct RowPlaces {
    int32_t node = 0;
    std::vector<uint32_t> at;  // float words, one a page
    uint32_t end = 0;          // float word: where the row ends
};

// Appends the section of the rows of `project` that have places; nothing
// when none has.
void appendPagePlacesSection(const ProjectDesc& project, std::vector<uint8_t>& blob);

// The bytes the section at `at` takes (0 when none begins there). A section
// that begins there but runs past the blob, or holds a place that is no
// finite number, gives false and a one-line message.
bool pagePlacesSectionSize(std::span<const uint8_t> blob, size_t at, size_t* size, std::string* error);

// Where the section is or would be: after the streams and the title
// section. 0 for a blob whose layout or title section is damaged.
size_t pagePlacesAt(std::span<const uint8_t> blob);

// The section's rows (none without a section); false with a one-line
// message for a damaged one.
bool readPagePlaces(std::span<const uint8_t> blob, std::vector<RowPlaces>& rows, std::string* error);
