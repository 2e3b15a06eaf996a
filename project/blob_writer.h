// Writes a ProjectDesc as a ProjectBlob: the header and the four streams in
// exactly the order LoadProject reads them, padded with zeros to the fixed
// section layout of project/project_format.h when they fit it, else in the
// sized layout (project/blob_layout.h), followed by the title section
// (project/title_section.h), the page places (project/page_places.h) and the
// sync section (project/sync_section.h) when the project has them. Refuses (false,
// message) a description that does not fit the stored widths. Used by
// the build's project generator and by tests; the player only reads blobs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "project/project_description.h"

bool writeProjectBlob(const ProjectDesc& project, std::vector<uint8_t>& blob, StreamUse* use,
                      std::string* error);
