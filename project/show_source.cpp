#include "project/show_source.h"

#include <algorithm>
#include <filesystem>

#include "project/fail_with.h"
#include "project/show_text.h"
#include "project/sync_keys_file.h"

namespace {

// The show's own tracks first, in the order its SyncNodes name them (the
// order a player asks an editor for them), with the file's keys or none;
// then the file's other tracks, as the file has them.
void orderTracks(ProjectDesc& project)
{
    std::vector<SyncTrack>& file = project.sync->keys.tracks;
    std::vector<SyncTrack> ordered;
    const auto named = [](const std::vector<SyncTrack>& list, const std::string& name) {
        return std::find_if(list.begin(), list.end(), [&](const SyncTrack& t) { return t.name == name; });
    };
    for (const NodeDesc& node : project.nodes)
        for (const std::string& name : node.tracks) {
            if (named(ordered, name) != ordered.end())
                continue;
            auto it = named(file, name);
            ordered.push_back(it != file.end() ? std::move(*it) : SyncTrack{name, {}});
        }
    for (SyncTrack& track : file)
        if (named(ordered, track.name) == ordered.end() && !track.name.empty())
            ordered.push_back(std::move(track));
    file = std::move(ordered);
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
    orderTracks(project);
    return true;
}
