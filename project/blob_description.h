// A blob's content as a description (project/project_description.h), read
// back through LoadProject: every value bit for bit, the clips, the texts and
// the sync tracks; nodes carry no names. The .vxshow export and the checks
// that compile a description again start from it.
// It registers the animation operators (registerAnimationOperators) for the
// whole process, so that clip nodes keep their clips; the other kinds load
// as plain nodes.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "project/project_description.h"

bool describeProjectBlob(std::span<const uint8_t> blob, ProjectDesc& project, std::string* error);
