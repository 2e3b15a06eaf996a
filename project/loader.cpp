#include "project/loader.h"

#include <algorithm>
#include <optional>
#include <array>
#include <bit>
#include <cstring>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/blob_layout.h"
#include "project/clip_node.h"
#include "project/page_places.h"
#include "project/project_format.h"
#include "project/sync_node.h"
#include "project/sync_section.h"
#include "project/title_section.h"
#include "project/text_layout.h"
#include "project/text_node.h"

namespace pf = project_format;

namespace {

// A little-endian field of the blob's header (the caller checked the size).
uint32_t headerWord(std::span<const uint8_t> blob, size_t offset, size_t size)
{
    uint32_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v |= static_cast<uint32_t>(blob[offset + i]) << (8 * i);
    return v;
}

// One stream of the blob: a cursor that never passes its end. A read past
// the end yields 0 and leaves the stream failed; the loader checks after
// every step, so no garbage value is ever acted on.
class Stream {
public:
    Stream(std::span<const uint8_t> blob, size_t begin, size_t end, size_t size, const char* name)
        : blob_(blob), size_(size), name_(name)
    {
        // A blob cut short ends every stream it cuts at its own end.
        begin_ = pos_ = std::min(begin, blob.size());
        end_ = std::clamp(end, begin_, blob.size());
    }

    // Little-endian, sign-extended to 32 bits for shorts and bytes.
    uint32_t next()
    {
        if (failed_ || end_ - pos_ < size_) {
            failed_ = true;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < size_; ++i)
            v |= static_cast<uint32_t>(blob_[pos_ + i]) << (8 * i);
        pos_ += size_;
        if (size_ == 2)
            return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
        if (size_ == 1)
            return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
        return v;
    }
    int32_t nextInt() { return static_cast<int32_t>(next()); }

    size_t remaining() const { return (end_ - pos_) / size_; }
    uint32_t consumed() const { return static_cast<uint32_t>((pos_ - begin_) / size_); }
    bool failed() const { return failed_; }
    const char* name() const { return name_; }

    // For the strings: the bytes from the cursor to the end of the stream.
    const uint8_t* here() const { return blob_.data() + pos_; }
    void skip(size_t n) { pos_ += n; }

private:
    std::span<const uint8_t> blob_;
    size_t begin_ = 0, pos_ = 0, end_ = 0, size_;
    const char* name_;
    bool failed_ = false;
};

// What each kind's operator reads and writes by position: the types of its
// leading inputs, whether its last three inputs are the framebuffer it draws
// into with that one's width and height (after its own leading ones), and
// the fewest outputs it writes. A node with fewer inputs would read or write
// outside its slots, or read one slot as two things; an input of another
// type would be read as what it is not (a texture name as a float). The
// inputs between (a pass's program parameters, extra terms) take any type.
using P = ParamType;
struct KindSlots {
    std::array<ParamType, 10> leading;
    int32_t leadingCount;
    bool drawsIntoLastThree;
    int32_t outputs;
    int32_t inputs() const { return leadingCount + (drawsIntoLastThree ? 3 : 0); }
};
constexpr ParamType kF = P::Float;
constexpr KindSlots kKindSlots[kNodeKindCount] = {
    {{P::Program, P::Int, P::Int, P::Texture}, 4, false, 1},  // Pyramid: program, width, height, source; the result
    {{kF, kF}, 2, false, 1},                                   // Add: two terms; the sum
    {{kF, kF, kF, P::Int}, 4, true, 0},                        // Clear: red, green, blue, depth flag
    {{}, 0, false, 0},                   // Group: any number, input j as output j (see below)
    {{P::Int, P::Int, P::Int, P::Int}, 4, false, 3},  // Target: width, height, colour count, depth; framebuffer, size
    {{P::Program}, 1, true, 0},                       // Pass: program, parameters
    {{P::Program, P::Int, P::Int}, 3, false, 0},      // TargetPass: program, width, height, parameters
    {{kF, kF, kF, kF, kF, kF, kF, P::Framebuffer, P::Int, P::Int}, 10, false,
     0},                              // Text: x, y, size, colour, centre, framebuffer, width, height
    {{P::Int}, 1, true, 1},           // Attachment: index; the texture
    {{kF, kF}, 2, false, 1},          // Multiply: two factors; the product
    {{}, 0, false, 1},                // Time: the graph time
    {{kF, kF}, 2, false, 0},          // Clip: clip time, loop length
    {{}, 0, false, 0},                // Sync: one output per track it names
};

// The type the kind reads input j as, or nothing when it takes any.
std::optional<int32_t> typeTaken(const KindSlots& slots, int32_t j, int32_t inputCount)
{
    if (j < slots.leadingCount)
        return static_cast<int32_t>(slots.leading[static_cast<size_t>(j)]);
    if (slots.drawsIntoLastThree && j >= inputCount - 3)
        return static_cast<int32_t>(j == inputCount - 3 ? P::Framebuffer : P::Int);
    return std::nullopt;
}

std::string typeName(int32_t type)
{
    const char* name = paramTypeName(type);
    return name ? name : "number " + std::to_string(type);
}

class Loader {
public:
    Loader(NodeGraph& graph, std::span<const uint8_t> blob, const BlobLayout& layout)
        : graph_(graph),
          blob_(blob),
          layout_(layout),
          floats_(blob, layout.floatBegin, layout.floatEnd, 4, "float"),
          shorts_(blob, layout.shortBegin, layout.shortEnd, 2, "short"),
          ints_(blob, layout.intBegin, layout.intEnd, 4, "int"),
          bytes_(blob, layout.byteBegin, layout.byteEnd, 1, "byte")
    {
    }

    bool load(const OutlineFontHook& createOutlineFont, ProjectLoadInfo* info);
    const std::string& error() const { return error_; }

private:
    bool fail(std::string message)
    {
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }
    // True when no stream has run out; otherwise records which one did.
    bool streamsOk(const char* step)
    {
        for (const Stream* s : {&floats_, &shorts_, &ints_, &bytes_})
            if (s->failed())
                return fail(std::string("the ") + s->name() + " stream ends before the " + step + " are complete");
        return error_.empty();
    }
    static std::string at(int32_t node) { return "node " + std::to_string(node); }

    uint32_t header(size_t offset, size_t size) const { return headerWord(blob_, offset, size); }

    bool readNodes();
    bool readClips(int32_t index, GrowableArray<AnimationClip>& clips);
    bool readTexts(ProjectLoadInfo* info);
    bool readPlaces(ProjectLoadInfo* info);
    bool readSync(ProjectLoadInfo* info);

    NodeGraph& graph_;
    std::span<const uint8_t> blob_;
    BlobLayout layout_;
    Stream floats_, shorts_, ints_, bytes_;
    std::vector<int32_t> kinds_;
    std::vector<const char*> texts_;  // per node, a TextNode's string; null for the others
    std::string error_;
};

bool Loader::load(const OutlineFontHook& createOutlineFont, ProjectLoadInfo* info)
{
    if (graph_.nodeCount() != 0)
        return fail("the graph already holds nodes");

    graph_.endTime = std::bit_cast<float>(header(pf::kEndTimeOffset, 4));
    graph_.rootIndex = static_cast<int16_t>(header(layout_.rootAt, 2));

    if (!readNodes())
        return false;
    if (graph_.rootIndex < -1 || graph_.rootIndex >= graph_.nodeCount())
        return fail("the root is node " + std::to_string(graph_.rootIndex) + ", outside the " +
                    std::to_string(graph_.nodeCount()) + " nodes");

    for (int32_t i = 0; i < graph_.nodeCount(); ++i) {
        if (kinds_[static_cast<size_t>(i)] != static_cast<int32_t>(NodeKind::Clip))
            continue;
        // Clips of a kind nobody registered are read (the cursors must move
        // on) and dropped.
        auto* clipNode = dynamic_cast<ClipNode*>(graph_.node(i));
        GrowableArray<AnimationClip> scratch;
        if (!readClips(i, clipNode ? clipNode->clips : scratch))
            return false;
    }

    if (createOutlineFont) {
        std::string fontError;
        if (!createOutlineFont(&fontError))
            return fail(fontError.empty() ? "the outline font could not be created" : fontError);
    }

    // A title is only shown, but a damaged one is as much a bad blob.
    size_t titleSize = 0;
    std::string titleError;
    if (!titleSectionSize(blob_, layout_.byteEnd, &titleSize, &titleError))
        return fail(titleError);
    if (!readTexts(info) || !readPlaces(info) || !readSync(info))
        return false;

    if (info)
        info->used = {floats_.consumed(), shorts_.consumed(), ints_.consumed(), bytes_.consumed()};
    return true;
}

bool Loader::readNodes()
{
    const int32_t n = static_cast<int16_t>(header(layout_.nodeCountAt, 2));
    if (n < 0)
        return fail("negative node count " + std::to_string(n));
    // Each node starts with its kind byte; a count the byte stream cannot
    // back is bad data, caught before any node is made.
    if (static_cast<size_t>(n) > bytes_.remaining())
        return fail("node count " + std::to_string(n) + " exceeds the byte stream");

    for (int32_t i = 0; i < n; ++i) {
        const int32_t kind = bytes_.nextInt();
        if (!streamsOk("node kinds"))
            return false;
        if (kind < 0 || kind >= kNodeKindCount)
            return fail(at(i) + " has kind " + std::to_string(kind) + ", outside 0.." +
                        std::to_string(kNodeKindCount - 1));
        Node* node = createNode(kind);
        if (!node)
            return fail(at(i) + " (" + nodeKindName(kind) + ") could not be created");
        graph_.append(node);
        kinds_.push_back(kind);
    }

    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        node->inputCount = shorts_.nextInt();
        if (node->inputCount < 0 || node->inputCount > kMaxSlots)
            return fail(at(i) + " has " + std::to_string(node->inputCount) + " inputs, outside 0.." +
                        std::to_string(kMaxSlots));
    }
    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        node->outputCount = bytes_.nextInt();
        if (node->outputCount < 0 || node->outputCount > kMaxSlots)
            return fail(at(i) + " has " + std::to_string(node->outputCount) + " outputs, outside 0.." +
                        std::to_string(kMaxSlots));
    }
    if (!streamsOk("input and output counts"))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const Node* node = graph_.node(i);
        const int32_t kind = kinds_[static_cast<size_t>(i)];
        const KindSlots& least = kKindSlots[kind];
        const std::string what = at(i) + " (" + nodeKindName(kind) + ")";
        if (node->inputCount < least.inputs())
            return fail(what + " has " + std::to_string(node->inputCount) + " inputs, fewer than the " +
                        std::to_string(least.inputs()) + " its kind reads");
        if (node->outputCount < least.outputs)
            return fail(what + " has " + std::to_string(node->outputCount) + " outputs, fewer than the " +
                        std::to_string(least.outputs) + " its kind writes");
        // A group copies input j to output j.
        if (kind == static_cast<int32_t>(NodeKind::Group) && node->outputCount > node->inputCount)
            return fail(what + " has " + std::to_string(node->outputCount) + " outputs but only " +
                        std::to_string(node->inputCount) + " inputs to copy to them");
    }

    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        for (int j = 0; j < node->inputCount; ++j)
            node->inputs[j].type = bytes_.nextInt();
    }
    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        for (int j = 0; j < node->outputCount; ++j)
            node->outputs[j].type = bytes_.nextInt();
    }
    if (!streamsOk("slot types"))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const Node* node = graph_.node(i);
        const int32_t kind = kinds_[static_cast<size_t>(i)];
        const std::string what = at(i) + " (" + nodeKindName(kind) + ") input ";
        for (int j = 0; j < node->inputCount; ++j) {
            const int32_t type = node->inputs[j].type;
            if (const std::optional<int32_t> taken = typeTaken(kKindSlots[kind], j, node->inputCount);
                taken && type != *taken)
                return fail(what + std::to_string(j) + " is of type " + typeName(type) + ", but its kind reads " +
                            typeName(*taken) + " there");
            if (kind == static_cast<int32_t>(NodeKind::Group) && j < node->outputCount &&
                type != node->outputs[j].type)
                return fail(what + std::to_string(j) + " is of type " + typeName(type) + ", but the output " +
                            std::to_string(j) + " it is copied to is of type " + typeName(node->outputs[j].type));
        }
    }

    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        for (int j = 0; j < node->inputCount; ++j) {
            const int32_t source = shorts_.nextInt() - pf::kStoredOffset;
            node->inputs[j].source = source;
            if (!shorts_.failed() && source >= n)
                return fail(at(i) + " input " + std::to_string(j) + " links to node " + std::to_string(source) +
                            ", outside the " + std::to_string(n) + " nodes");
        }
    }
    if (!streamsOk("input sources"))
        return false;

    // One entry per input, written to the output of the same index.
    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        for (int j = 0; j < node->inputCount; ++j) {
            const int32_t p = shorts_.nextInt() - pf::kStoredOffset;
            node->outputs[j].passThrough = p;
            if (!shorts_.failed() && (p < -1 || p >= node->inputCount))
                return fail(at(i) + " output " + std::to_string(j) + " passes through input " + std::to_string(p) +
                            ", outside its " + std::to_string(node->inputCount) + " inputs");
            // The entry of an output the node does not have would be lost
            // in the readable form, and nothing reads it.
            if (!shorts_.failed() && p != -1 && j >= node->outputCount)
                return fail(at(i) + " output " + std::to_string(j) + " passes through input " + std::to_string(p) +
                            ", but the node has " + std::to_string(node->outputCount) + " outputs");
        }
    }
    if (!streamsOk("pass-throughs"))
        return false;

    // Unlinked non-integer inputs take their word from the float stream, bit
    // for bit (program numbers are integers there); everything else, links
    // and the screen's -31337 marker included, from the int stream.
    for (int32_t i = 0; i < n; ++i) {
        Node* node = graph_.node(i);
        for (int j = 0; j < node->inputCount; ++j) {
            NodeInput& in = node->inputs[j];
            const bool fromFloats = in.type != static_cast<int32_t>(ParamType::Int) && in.source == -1;
            in.value = fromFloats ? floats_.next() : ints_.next();
            if (in.source < 0 || ints_.failed())
                continue;
            // The links the readable form takes: to an output the source
            // has, of the input's own type.
            const Node* from = graph_.node(in.source);
            if (in.value >= static_cast<uint32_t>(from->outputCount))
                return fail(at(i) + " input " + std::to_string(j) + " reads output " +
                            std::to_string(static_cast<int32_t>(in.value)) + " of node " +
                            std::to_string(in.source) + ", which has " + std::to_string(from->outputCount) +
                            " outputs");
            if (from->outputs[in.value].type != in.type)
                return fail(at(i) + " input " + std::to_string(j) + " is of type " + typeName(in.type) +
                            " but output " + std::to_string(in.value) + " of node " + std::to_string(in.source) +
                            " is of type " + typeName(from->outputs[in.value].type));
        }
    }
    return streamsOk("input values");
}

bool Loader::readClips(int32_t index, GrowableArray<AnimationClip>& clips)
{
    const std::string where = at(index) + " (ClipNode)";
    const int32_t clipCount = shorts_.nextInt();
    if (!streamsOk("clip counts"))
        return false;
    // Every count is checked against what its records still need from the
    // streams before anything is appended, so bad data cannot ask for a huge
    // allocation.
    if (clipCount < 0)
        return fail(where + " has " + std::to_string(clipCount) + " clips");
    if (static_cast<size_t>(clipCount) * 2 > floats_.remaining())
        return fail(where + " has " + std::to_string(clipCount) + " clips, more than the float stream holds");
    for (int32_t c = 0; c < clipCount; ++c)
        clips.append(AnimationClip{});

    for (AnimationClip& clip : clips)
        clip.start = std::bit_cast<float>(floats_.next());
    for (AnimationClip& clip : clips)
        clip.duration = std::bit_cast<float>(floats_.next());
    for (AnimationClip& clip : clips)
        clip.interpolation = bytes_.nextInt();
    for (AnimationClip& clip : clips)
        clip.blend = bytes_.nextInt();
    if (!streamsOk("clip settings"))
        return false;

    // Each track needs three bytes: first output, component count, key count.
    size_t trackRoom = bytes_.remaining() / 3;
    for (AnimationClip& clip : clips) {
        const int32_t trackCount = shorts_.nextInt();
        if (!streamsOk("track counts"))
            return false;
        if (trackCount < 0)
            return fail(where + " has a clip with " + std::to_string(trackCount) + " tracks");
        if (static_cast<size_t>(trackCount) > trackRoom)
            return fail(where + " has a clip with " + std::to_string(trackCount) +
                        " tracks, more than the byte stream holds");
        trackRoom -= static_cast<size_t>(trackCount);
        for (int32_t k = 0; k < trackCount; ++k)
            clip.tracks.append(ClipTrack{});
    }
    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks) {
            track.firstOutput = bytes_.nextInt();
            if (track.firstOutput < 0)
                return fail(where + " has a track with first output " + std::to_string(track.firstOutput));
        }
    const int32_t outputs = graph_.node(index)->outputCount;
    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks) {
            track.componentCount = bytes_.nextInt();
            if (track.componentCount < 0)
                return fail(where + " has a track with " + std::to_string(track.componentCount) + " components");
            if (!bytes_.failed() && track.firstOutput + track.componentCount > outputs)
                return fail(where + " has a track writing outputs " + std::to_string(track.firstOutput) + ".." +
                            std::to_string(track.firstOutput + track.componentCount - 1) + " but the node has " +
                            std::to_string(outputs) + " outputs");
        }
    if (!streamsOk("track layouts"))
        return false;

    // Each key needs one float word (its time) and one byte (its flags).
    size_t keyRoom = floats_.remaining();
    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks) {
            const int32_t keyCount = bytes_.nextInt();  // zero or less appends none
            if (!streamsOk("key counts"))
                return false;
            if (keyCount > 0 && static_cast<size_t>(keyCount) > keyRoom)
                return fail(where + " has a track with " + std::to_string(keyCount) +
                            " keys, more than the float stream holds");
            for (int32_t k = 0; k < keyCount; ++k)
                track.keys.append(ClipKey{});
            keyRoom -= keyCount > 0 ? static_cast<size_t>(keyCount) : 0;
        }

    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks)
            for (ClipKey& key : track.keys)
                key.time = std::bit_cast<float>(floats_.next());
    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks)
            for (ClipKey& key : track.keys)
                key.flags = static_cast<int8_t>(bytes_.nextInt());
    if (!streamsOk("key times and flags"))
        return false;

    for (AnimationClip& clip : clips)
        for (ClipTrack& track : clip.tracks)
            for (ClipKey& key : track.keys)
                for (int32_t j = 0; j < track.componentCount; ++j) {
                    const uint32_t word = floats_.next();
                    if (floats_.failed())
                        return streamsOk("key values");
                    key.values.append(std::bit_cast<float>(word));
                }
    return streamsOk("key values");
}

bool Loader::readTexts(ProjectLoadInfo* info)
{
    texts_.assign(static_cast<size_t>(graph_.nodeCount()), nullptr);
    for (int32_t i = 0; i < graph_.nodeCount(); ++i) {
        if (kinds_[static_cast<size_t>(i)] != static_cast<int32_t>(NodeKind::Text))
            continue;
        const uint8_t* text = bytes_.here();
        const size_t room = bytes_.remaining();
        const void* nul = std::memchr(text, 0, room);
        if (!nul)
            return fail(at(i) + " (TextNode) has a string that runs past the end of the byte stream");
        bytes_.skip(static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) + 1);
        const char* str = reinterpret_cast<const char*>(text);
        texts_[static_cast<size_t>(i)] = str;
        // A text kind nobody registered (as in --inspect) keeps no string.
        if (auto* textNode = dynamic_cast<TextNode*>(graph_.node(i)))
            textNode->text = str;
        if (info)
            info->texts.emplace_back(i, str);
    }
    return true;
}

bool Loader::readPlaces(ProjectLoadInfo* info)
{
    std::vector<RowPlaces> rows;
    std::string why;
    if (!readPagePlaces(blob_, rows, &why))
        return fail(why);
    std::vector<bool> placed(static_cast<size_t>(graph_.nodeCount()), false);
    for (const RowPlaces& row : rows) {
        if (row.node >= graph_.nodeCount() || !texts_[static_cast<size_t>(row.node)])
            return fail("the page places section places the pages of node " + std::to_string(row.node) +
                        ", which is no TextNode");
        if (placed[static_cast<size_t>(row.node)])
            return fail("the page places section places the pages of node " + std::to_string(row.node) + " twice");
        placed[static_cast<size_t>(row.node)] = true;
        const std::string text = texts_[static_cast<size_t>(row.node)];
        const std::vector<TextSegment> segments = textSegments(text);
        if (segments.size() != row.at.size())
            return fail(at(row.node) + " (TextNode) has " + std::to_string(segments.size()) + " pages, but " +
                        std::to_string(row.at.size()) + " places");
        if (auto* textNode = dynamic_cast<TextNode*>(graph_.node(row.node))) {
            for (size_t k = 0; k < segments.size(); ++k)
                textNode->pages.push_back(
                    {text.substr(static_cast<size_t>(segments[k].column), static_cast<size_t>(segments[k].length)),
                     std::bit_cast<float>(row.at[k])});
            textNode->pagesEnd = std::bit_cast<float>(row.end);
        }
    }
    if (info)
        info->pagePlaces = std::move(rows);
    return true;
}

bool Loader::readSync(ProjectLoadInfo* info)
{
    std::vector<int32_t> syncNodes;
    for (int32_t i = 0; i < graph_.nodeCount(); ++i)
        if (kinds_[static_cast<size_t>(i)] == static_cast<int32_t>(NodeKind::Sync))
            syncNodes.push_back(i);
    if (!hasSyncSection(blob_)) {
        if (!syncNodes.empty())
            return fail(at(syncNodes.front()) + " (SyncNode) is in a project without a sync section");
        return true;
    }
    SyncSection section;
    std::string why;
    if (!readSyncSection(blob_, section, &why))
        return fail(why);
    if (section.nodeTracks.size() != syncNodes.size())
        return fail("the sync section lists tracks for " + std::to_string(section.nodeTracks.size()) +
                    " SyncNodes, the project has " + std::to_string(syncNodes.size()));
    auto timeline = std::make_shared<SyncTimeline>();
    timeline->tempo = {std::bit_cast<float>(section.sync.bpm), section.sync.rowsPerBeat};
    timeline->tracks = std::move(section.sync.keys.tracks);
    for (size_t k = 0; k < syncNodes.size(); ++k) {
        Node* node = graph_.node(syncNodes[k]);
        std::vector<uint32_t>& tracks = section.nodeTracks[k];
        if (static_cast<int32_t>(tracks.size()) > node->outputCount)
            return fail(at(syncNodes[k]) + " (SyncNode) reads " + std::to_string(tracks.size()) +
                        " tracks but has " + std::to_string(node->outputCount) + " outputs");
        // A sync kind nobody registered (as in a trial load) keeps no tracks.
        if (auto* syncNode = dynamic_cast<SyncNode*>(node)) {
            syncNode->timeline = timeline;
            syncNode->tracks = std::move(tracks);
        }
    }
    if (info) {
        info->sync = timeline;
        info->syncFile = section.sync.file;
    }
    return true;
}

}  // namespace

bool LoadProject(NodeGraph& graph, std::span<const uint8_t> blob, std::string* error,
                 const OutlineFontHook& createOutlineFont, ProjectLoadInfo* info)
{
    BlobLayout layout;
    if (!readBlobLayout(blob, layout, error))
        return false;
    Loader loader(graph, blob, layout);
    if (loader.load(createOutlineFont, info))
        return true;
    if (error)
        *error = loader.error();
    return false;
}

bool checkProjectBlob(std::span<const uint8_t> blob, std::string* error)
{
    NodeGraph graph;
    return LoadProject(graph, blob, error);
}

std::optional<float> projectEndTime(std::span<const uint8_t> blob)
{
    if (blob.size() < pf::kEndTimeOffset + 4)
        return std::nullopt;
    return std::bit_cast<float>(headerWord(blob, pf::kEndTimeOffset, 4));
}
