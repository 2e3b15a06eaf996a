#include "project/show_source.h"

#include <algorithm>
#include <filesystem>

#include "project/show_text.h"
#include "project/sync_keys_file.h"

namespace {

bool failWith(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

void addNamedTracks(ProjectDesc& project)
{
    std::vector<SyncTrack>& tracks = project.sync->keys.tracks;
    for (const NodeDesc& node : project.nodes)
        for (const std::string& name : node.tracks)
            if (std::none_of(tracks.begin(), tracks.end(), [&](const SyncTrack& t) { return t.name == name; }))
                tracks.push_back({name, {}});
}

}  // namespace

bool readShowSource(const std::string& text, const std::string& name, ProjectDesc& project, std::string* error,
                    std::string* note, const RocketFile* keys)
{
    std::string why;
    if (!readShowText(text, project, &why))
        return failWith(error, inFile(name, why));
    if (!project.sync)
        return true;
    if (keys) {
        project.sync->keys = *keys;
    } else {
        const std::filesystem::path path = syncKeysPath(name, project.sync->file);
        bool missing = false;
        if (!readSyncKeys(path, project.sync->keys, &missing, &why))
            return failWith(error, name + ": " + why);
        if (missing && note)
            *note = name + ": " + path.string() + " does not exist yet: its tracks start without keys";
    }
    addNamedTracks(project);
    return true;
}
