// A show other than the embedded one, from a file: a .vxshow text compiled
// to a ProjectBlob (project/show_compile.h), or a ProjectBlob as it is.
// Either way the blob passes the trial load and its text pages must rest
// inside their target (project/show_trial.h), so a file that opens here
// loads in every mode. Every message is one line that starts with the
// file's name and the place in it ("show.vxshow:12:5: ...",
// "show.vxshow: node 4 (PassNode) input 2: ...").
// A show with a sync section carries the keys of its .rocket file (named
// relative to the show file's folder) in the blob. A .rocket file that does
// not exist yet gives tracks without keys, and a line in `note`. `source`
// gets a text file's text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error,
                  std::string* note = nullptr, std::string* source = nullptr);
