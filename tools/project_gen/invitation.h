// The invitation show as a readable description: its 30 nodes with their
// links and constants, the ClipNode's 35 clips (camera, fade, overlay, text
// scroll, colours) and the three text rows, built from (column, text)
// segments. The project generator writes it as the embedded ProjectBlob.
#pragma once
#include <string>
#include <vector>

#include "project/project_description.h"

// Fills `project` and returns true, or returns false with one message per
// problem found in the description (a constant that is not the shortest
// decimal form of its float, a text row whose segments do not line up).
bool describeInvitation(ProjectDesc& project, std::vector<std::string>& problems);

// What the invitation's blob must hold; the generator checks it.
inline constexpr StreamUse kInvitationStreamUse{743, 422, 120, 2061};
