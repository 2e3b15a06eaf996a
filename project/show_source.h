// A show's readable source as a description: the .vxshow text and, for a
// show with a sync section, the keys of the .rocket file it names (beside the
// show file). The keys' tracks are the show's own first, in the order its
// SyncNodes name them (empty where the file lacks one), then the file's
// others. Shared by --project and the build's
// project generator, which both compile what this gives.
#pragma once
#include <string>

#include "project/project_description.h"

// `name` is the show file's path: it goes in front of the messages and
// places the .rocket file. With `keys`, those are taken instead of the
// file's. A .rocket file that does not exist yet is no error: its tracks
// start without keys, and `note` says so.
bool readShowSource(const std::string& text, const std::string& name, ProjectDesc& project, std::string* error,
                    std::string* note = nullptr, const RocketFile* keys = nullptr);
