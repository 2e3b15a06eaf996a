// .vxshow text (project/show_text.h) compiled to a ProjectBlob and loaded
// once on trial (project/show_trial.h), so that text which compiles here
// loads in every mode. `name` goes in front of every message, which is one
// line with the place in the text ("show.vxshow:12:5: ...", "show.vxshow:
// node 4 (PassNode) input 2: ...").
// A show with a sync section carries the keys of its .rocket file (named
// relative to `name`'s folder) in the blob, or `keys` when given. A .rocket
// file that does not exist yet gives tracks without keys, and a line in
// `note`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "project/project_description.h"

bool compileShowText(const std::string& text, const std::string& name, std::vector<uint8_t>& blob,
                     std::string* error, std::string* note = nullptr, const RocketFile* keys = nullptr);
