/*
 * Loads a blob into a temporary node graph and copies that graph into a plain description, so the
 * loader's checks come before any copying. Nodes go over in graph order, which lets the root index
 * and the node indices in the loader's side results serve unchanged as indices into the
 * description. Texts and page places come from those side results, while the title and the sync
 * section are read from the blob itself.
 */
#include "project/blob_description.h"

#include <bit>

#include "graph/node_graph.h"
#include "project/clip_node.h"
#include "project/fail_with.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/sync_section.h"
#include "project/title_section.h"

bool describeProjectBlob(std::span<const uint8_t> blob, ProjectDesc& project, std::string* error)
{
    // Real clip nodes, so the clips are kept; the other kinds stay plain.
    registerAnimationOperators();
    NodeGraph graph;
    ProjectLoadInfo info;
    std::string why;
    const bool loaded = LoadProject(graph, blob, &why, {}, &info);
    if (loaded) {
        // Reset only once the load has succeeded, so after a failure the caller's description is
        // as it was.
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
            // A node that is not a ClipNode fails the cast and leaves d.clips empty.
            if (const auto* clipNode = dynamic_cast<const ClipNode*>(&node))
                for (const AnimationClip& clip : clipNode->clips) {
                    ClipDesc& c = d.clips.emplace_back();
                    // The bits are copied, not converted: a start of 1.0f arrives as 0x3F800000,
                    // and a negative zero stays distinct from zero.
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
        for (const RowPlaces& row : info.pagePlaces)
        {
            project.nodes[static_cast<size_t>(row.node)].pagePlaces = row.at;
            project.nodes[static_cast<size_t>(row.node)].pageRowEnd = row.end;
        }
        if (hasSyncSection(blob)) {
            // The loader has checked the section already.
            SyncSection section;
            readSyncSection(blob, section, nullptr);
            size_t k = 0;
            // k counts only the Sync nodes: with kinds Sync, Text, Sync, the third node takes
            // nodeTracks[1]. The section holds track indices, the description track names.
            for (NodeDesc& node : project.nodes) {
                if (node.kind != static_cast<int32_t>(NodeKind::Sync))
                    continue;
                for (uint32_t track : section.nodeTracks[k])
                    node.tracks.push_back(section.sync.keys.tracks[track].name);
                ++k;
            }
            // Moved last, because the loop above still looks up track names in section.sync.
            project.sync = std::move(section.sync);
        }
    }
    return loaded || failWith(error, why);
}
