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

//
// A show with a sync section carries the keys of its .rocket file (named
// relative to the show file's folder) in the blob. A .rocket file that does
// not exist yet gives tracks without keys, and a line in `note`.
// Either way the pages of its rows of text must rest inside their target
// (project/page_rests.h). `source` gets a text file's text.
bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error,
                  std::string* note = nullptr, std::string* source = nullptr);

// The same for text already read (`name` goes in front of the messages and
// places the .rocket file); with `keys`, those instead of the file's.
bool compileShowText(const std::string& text, const std::string& name, std::vector<uint8_t>& blob,
                     std::string* error, std::string* note = nullptr, const RocketFile* keys = nullptr);

// A blob's content as a description, read back through LoadProject (every
// value bit for bit; nodes carry no names).
bool describeProjectBlob(std::span<const uint8_t> blob, ProjectDesc& project, std::string* error);
