// A show other than the embedded one, from a file: a .vxshow text (see
// project/show_text.h) compiled to a ProjectBlob, or a ProjectBlob as it is.
// Either way the blob is loaded once on trial through LoadProject, so a file
// that opens here loads in every mode. Every message is one line that starts
// with the file's name and the place in it ("show.vxshow:12:5: ...",
// "show.vxshow: node 4 (PassNode) input 2: ...").
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "project/project_description.h"

bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error);

// The same for text already read (`name` goes in front of the messages).
bool compileShowText(const std::string& text, const std::string& name, std::vector<uint8_t>& blob,
                     std::string* error);

// A blob's content as a description, read back through LoadProject (every
// value bit for bit; nodes carry no names).
bool describeProjectBlob(std::span<const uint8_t> blob, ProjectDesc& project, std::string* error);

// Writes `blob` as .vxshow text to `path`.
bool exportShowFile(std::span<const uint8_t> blob, const std::string& path, std::string* error);
