#include "project/show_file.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <string_view>

#include "graph/node_graph.h"
#include "project/blob_writer.h"
#include "project/clip_node.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/page_rests.h"
#include "project/show_source.h"
#include "project/show_text.h"
#include "project/sync_section.h"
#include "project/title_section.h"

namespace {

// Text starts with an object or a comment (after a UTF-8 byte-order mark,
// which editors on Windows write); a blob with its version word.
bool looksLikeText(const std::string& bytes)
{
    const std::string_view bom = "\xEF\xBB\xBF";
    for (char c : std::string_view(bytes).substr(bytes.rfind(bom, 0) == 0 ? bom.size() : 0)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '/';
    }
    return true;  // empty: let the text reader say what is missing
}

bool failWith(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// The loader's own checks (kinds, slot counts against what each kind reads,
// links, streams), on a graph of plain nodes that is thrown away.
bool trialLoad(std::span<const uint8_t> blob, const std::string& name, std::string* error)
{
    std::string why;
    return checkProjectBlob(blob, &why) || failWith(error, name + ": " + why);
}

// A show from a file also has its text pages checked at their rests.
bool pagesRest(std::span<const uint8_t> blob, const std::string& name, std::string* error)
{
    const std::string problem = pageRestProblem(blob);
    return problem.empty() || failWith(error, name + ": " + problem);
}

}  // namespace

bool compileShowText(const std::string& text, const std::string& name, std::vector<uint8_t>& blob,
                     std::string* error, std::string* note, const RocketFile* keys)
{
    ProjectDesc project;
    std::string why;
    if (!readShowSource(text, name, project, error, note, keys))
        return false;
    if (!writeProjectBlob(project, blob, nullptr, &why))
        return failWith(error, name + ": " + why);
    return trialLoad(blob, name, error);
}

bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error, std::string* note,
                  std::string* source)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return failWith(error, path + ": cannot be opened");
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return failWith(error, path + ": cannot be read");
    if (looksLikeText(bytes)) {
        if (!compileShowText(bytes, path, blob, error, note) || !pagesRest(blob, path, error))
            return false;
        if (source)
            *source = bytes;
        return true;
    }
    blob.assign(bytes.begin(), bytes.end());
    return trialLoad(blob, path, error) && pagesRest(blob, path, error);
}

bool describeProjectBlob(std::span<const uint8_t> blob, ProjectDesc& project, std::string* error)
{
    // Real clip nodes, so the clips are kept; the other kinds stay plain.
    registerAnimationOperators();
    NodeGraph graph;
    ProjectLoadInfo info;
    std::string why;
    const bool loaded = LoadProject(graph, blob, &why, {}, &info);
    if (loaded) {
        project = ProjectDesc{};
        project.title = projectTitle(blob);
        project.endTime = graph.endTime;
        project.rootIndex = graph.rootIndex;
        for (int32_t i = 0; i < graph.nodeCount(); ++i) {
            const Node& node = *graph.node(i);
            NodeDesc& d = project.nodes.emplace_back();
            d.kind = node.kind;
            for (int j = 0; j < node.inputCount; ++j)
                d.inputs.push_back({node.inputs[j].type, node.inputs[j].source, node.inputs[j].value});
            for (int j = 0; j < node.outputCount; ++j)
                d.outputs.push_back({node.outputs[j].type, node.outputs[j].passThrough});
            if (const auto* clipNode = dynamic_cast<const ClipNode*>(&node))
                for (const AnimationClip& clip : clipNode->clips) {
                    ClipDesc& c = d.clips.emplace_back();
                    c.start = std::bit_cast<uint32_t>(clip.start);
                    c.duration = std::bit_cast<uint32_t>(clip.duration);
                    c.interpolation = clip.interpolation;
                    c.blend = clip.blend;
                    for (const ClipTrack& track : clip.tracks) {
                        TrackDesc& t = c.tracks.emplace_back();
                        t.firstOutput = track.firstOutput;
                        t.componentCount = track.componentCount;
                        for (const ClipKey& key : track.keys) {
                            KeyDesc& k = t.keys.emplace_back();
                            k.time = std::bit_cast<uint32_t>(key.time);
                            k.flags = key.flags;
                            for (float v : key.values)
                                k.values.push_back(std::bit_cast<uint32_t>(v));
                        }
                    }
                }
        }
        for (const auto& [index, text] : info.texts)
            project.nodes[static_cast<size_t>(index)].text = text;
        if (hasSyncSection(blob)) {
            // The loader has checked the section already.
            SyncSection section;
            readSyncSection(blob, section, nullptr);
            size_t k = 0;
            for (NodeDesc& node : project.nodes) {
                if (node.kind != static_cast<int32_t>(NodeKind::Sync))
                    continue;
                for (uint32_t track : section.nodeTracks[k])
                    node.tracks.push_back(section.sync.keys.tracks[track].name);
                ++k;
            }
            project.sync = std::move(section.sync);
        }
    }
    for (Node*& n : graph.nodes) {
        delete n;
        n = nullptr;
    }
    return loaded || failWith(error, why);
}
