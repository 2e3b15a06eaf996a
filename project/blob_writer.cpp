/*
 * Turns a project description into blob bytes. Node properties are written mostly column by
 * column, one property across the nodes before the next, into four streams kept apart by kind of
 * value, which finish then copies into a fixed or a sized layout. No offsets per node are stored,
 * so the order of the loops is itself the format and cannot be changed here alone. Problems are
 * recorded along the way and reported by finish; the title, page places and sync sections are
 * appended after it, since it replaces the blob's content.
 */
#include "project/blob_writer.h"

#include <bit>
#include <cstdint>
#include <algorithm>

#include "project/blob_layout.h"
#include "project/project_format.h"
#include "project/page_places.h"
#include "project/sync_section.h"
#include "project/text_layout.h"
#include "project/title_section.h"

namespace pf = project_format;

namespace {

constexpr int32_t kClipKind = 11;  // NodeKind::Clip
constexpr int32_t kTextKind = 7;   // NodeKind::Text
constexpr int32_t kSyncKind = 12;  // NodeKind::Sync
constexpr int32_t kIntType = 0;    // ParamType::Int

// Collects four byte streams and the first problem met. A value that does not fit is still stored,
// cut to its width, but the recorded error makes finish refuse the whole blob.
class Writer {
public:
    void word(uint32_t w) { put(floats_, w, 4); }
    void i16(int32_t v, const char* what)
    {
        check(v, INT16_MIN, INT16_MAX, what);
        put(shorts_, static_cast<uint32_t>(v), 2);
    }
    void i32(uint32_t v) { put(ints_, v, 4); }
    void i8(int32_t v, const char* what)
    {
        check(v, INT8_MIN, INT8_MAX, what);
        bytes_.push_back(static_cast<uint8_t>(v));
    }
    void raw(uint8_t b) { bytes_.push_back(b); }

    void check(int32_t v, int32_t lo, int32_t hi, const char* what)
    {
        if ((v < lo || v > hi) && error_.empty())
            error_ = std::string(what) + " " + std::to_string(v) + " does not fit its stored width";
    }
    void fail(const std::string& message)
    {
        if (error_.empty())
            error_ = message;
    }

    // Returns false before blob is touched when a problem was recorded; otherwise the old content
    // of blob is replaced.
    bool finish(const ProjectDesc& project, std::vector<uint8_t>& blob, StreamUse* use, std::string* error)
    {
        check(static_cast<int32_t>(project.nodes.size()), 0, INT16_MAX, "node count");
        check(project.rootIndex, INT16_MIN, INT16_MAX, "root index");
        if (!error_.empty()) {
            if (error)
                *error = error_;
            return false;
        }
        // The fixed layout whenever the streams fit it (the invitation's
        // bytes never change); the sized one for a larger show.
        const bool fixed = floats_.size() <= pf::kFloatStreamEnd - pf::kFloatStreamOffset &&
                           shorts_.size() <= pf::kShortStreamEnd - pf::kShortStreamOffset &&
                           ints_.size() <= pf::kIntStreamEnd - pf::kIntStreamOffset &&
                           bytes_.size() <= pf::kBlobSize - pf::kByteStreamOffset;
        BlobLayout layout;
        std::string unused;
        if (fixed) {
            // The zeros fill what the streams leave unused, and the full size lets readBlobLayout
            // return the fixed offsets with the byte stream ending at kBlobSize.
            blob.assign(pf::kBlobSize, 0);
            readBlobLayout(blob, layout, &unused);
            store(blob, pf::kVersionOffset, 1u, 4);
        } else {
            layout = sizedLayout(floats_.size(), shorts_.size(), ints_.size(), bytes_.size());
            blob.assign(layout.byteEnd, 0);
            store(blob, pf::kVersionOffset, pf::kSizedVersion, 4);
            // Six offsets in the order readBlobLayout reads them. The second marks both the end of
            // the floats and the node count; the root follows two bytes on and needs no entry of
            // its own.
            const size_t table[] = {layout.floatBegin, layout.nodeCountAt, layout.shortBegin,
                                    layout.intBegin,   layout.byteBegin,   layout.byteEnd};
            for (size_t i = 0; i < 6; ++i)
                store(blob, pf::kLayoutTableOffset + 4 * i, static_cast<uint32_t>(table[i]), 4);
        }
        store(blob, pf::kInitialEndOffset, std::bit_cast<uint32_t>(420.0f), 4);
        store(blob, pf::kInitialRootOffset, static_cast<uint32_t>(-1), 4);
        store(blob, pf::kReservedOffset, 0u, 4);
        store(blob, pf::kEndTimeOffset, std::bit_cast<uint32_t>(project.endTime), 4);
        store(blob, layout.nodeCountAt, static_cast<uint32_t>(project.nodes.size()), 2);
        store(blob, layout.rootAt, static_cast<uint32_t>(project.rootIndex), 2);
        std::copy(floats_.begin(), floats_.end(), blob.begin() + static_cast<std::ptrdiff_t>(layout.floatBegin));
        std::copy(shorts_.begin(), shorts_.end(), blob.begin() + static_cast<std::ptrdiff_t>(layout.shortBegin));
        std::copy(ints_.begin(), ints_.end(), blob.begin() + static_cast<std::ptrdiff_t>(layout.intBegin));
        std::copy(bytes_.begin(), bytes_.end(), blob.begin() + static_cast<std::ptrdiff_t>(layout.byteBegin));
        if (use)
            *use = {static_cast<uint32_t>(floats_.size() / 4), static_cast<uint32_t>(shorts_.size() / 2),
                    static_cast<uint32_t>(ints_.size() / 4), static_cast<uint32_t>(bytes_.size())};
        return true;
    }

private:
    static void put(std::vector<uint8_t>& s, uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            s.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void store(std::vector<uint8_t>& blob, size_t at, uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            blob[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t> floats_, shorts_, ints_, bytes_;
    std::string error_;
};

// Columns run across the node's clips, then across their tracks and keys. For two clips with 1 and
// 2 tracks the short stream gets 2, 1, 2, and the byte stream gets two interpolations, two blends,
// three first outputs, three component counts and three key counts, then the key flags.
void writeClips(Writer& w, const std::vector<ClipDesc>& clips)
{
    w.i16(static_cast<int32_t>(clips.size()), "clip count");
    for (const ClipDesc& c : clips)
        w.word(c.start);
    for (const ClipDesc& c : clips)
        w.word(c.duration);
    for (const ClipDesc& c : clips)
        w.i8(c.interpolation, "interpolation");
    for (const ClipDesc& c : clips)
        w.i8(c.blend, "blend");
    for (const ClipDesc& c : clips)
        w.i16(static_cast<int32_t>(c.tracks.size()), "track count");
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            w.i8(t.firstOutput, "first output");
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            w.i8(t.componentCount, "component count");
    // The count goes into a signed byte, so 127 keys is the most a track can have and 128 is
    // refused.
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            w.i8(static_cast<int32_t>(t.keys.size()), "key count");
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            for (const KeyDesc& k : t.keys)
                w.word(k.time);
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            for (const KeyDesc& k : t.keys)
                w.i8(k.flags, "key flags");
    for (const ClipDesc& c : clips)
        for (const TrackDesc& t : c.tracks)
            for (const KeyDesc& k : t.keys) {
                // The number of values is not stored with the key, so it has to match
                // componentCount, which tells where the next key's values start.
                if (k.values.size() != static_cast<size_t>(t.componentCount))
                    w.fail("a key holds " + std::to_string(k.values.size()) + " values for a track of " +
                           std::to_string(t.componentCount) + " components");
                for (uint32_t v : k.values)
                    w.word(v);
            }
}

}  // namespace

bool writeProjectBlob(const ProjectDesc& project, std::vector<uint8_t>& blob, StreamUse* use, std::string* error)
{
    Writer w;
    const auto& nodes = project.nodes;
    for (const NodeDesc& n : nodes) {
        w.i8(n.kind, "kind");
        if (n.kind != kClipKind && !n.clips.empty())
            w.fail("clips on a node of kind " + std::to_string(n.kind));
        if (n.kind != kTextKind && !n.text.empty())
            w.fail("text on a node of kind " + std::to_string(n.kind));
        if (n.kind != kSyncKind && !n.tracks.empty())
            w.fail("tracks on a node of kind " + std::to_string(n.kind));
        if (n.kind == kSyncKind && !project.sync)
            w.fail("a SyncNode in a project without a sync section");
        // A zero byte ends each stored text, so one inside would cut the text short and put the
        // texts after it out of step.
        if (n.text.find('\0') != std::string::npos)
            w.fail("a text holds a NUL byte");
        if (!n.pagePlaces.empty() && (n.kind != kTextKind || n.pagePlaces.size() != textSegments(n.text).size()))
            w.fail("page places that are not one a page of a TextNode's row");
        // Pass-throughs are stored one per input: with 1 input and 3 outputs only output 0 has a
        // place, so outputs 1 and 2 must hold -1.
        for (size_t j = n.inputs.size(); j < n.outputs.size(); ++j)
            if (n.outputs[j].passThrough != -1)
                w.fail("a pass-through on output " + std::to_string(j) + " beyond the input count cannot be stored");
    }
    for (const NodeDesc& n : nodes)
        w.i16(static_cast<int32_t>(n.inputs.size()), "input count");
    for (const NodeDesc& n : nodes)
        w.i8(static_cast<int32_t>(n.outputs.size()), "output count");
    for (const NodeDesc& n : nodes)
        for (const InputDesc& in : n.inputs)
            w.i8(in.type, "input type");
    for (const NodeDesc& n : nodes)
        for (const OutputDesc& out : n.outputs)
            w.i8(out.type, "output type");
    // The offset is added before the range check, so it is the shifted number that must fit 16
    // bits.
    for (const NodeDesc& n : nodes)
        for (const InputDesc& in : n.inputs)
            w.i16(in.source + pf::kStoredOffset, "stored source");
    // One pass-through entry per input (not per output).
    for (const NodeDesc& n : nodes)
        for (size_t j = 0; j < n.inputs.size(); ++j)
            w.i16((j < n.outputs.size() ? n.outputs[j].passThrough : -1) + pf::kStoredOffset, "stored pass-through");
    // Only a non-integer input whose source is -1 has its value in the float stream. Give the same
    // input source 3 and the value moves to the int stream, so the type and source written earlier
    // decide where it is found.
    for (const NodeDesc& n : nodes)
        for (const InputDesc& in : n.inputs) {
            if (in.type != kIntType && in.source == -1)
                w.word(in.value);
            else
                w.i32(in.value);
        }
    for (const NodeDesc& n : nodes)
        if (n.kind == kClipKind)
            writeClips(w, n.clips);
    // A Text node with an empty text still writes its zero byte, which keeps the strings in step
    // with the Text nodes.
    for (const NodeDesc& n : nodes)
        if (n.kind == kTextKind) {
            for (char c : n.text)
                w.raw(static_cast<uint8_t>(c));
            w.raw(0);
        }
    // Tested before finish, so a bad title is refused while blob is still as it was.
    if (!project.title.empty())
        if (std::string p = titleProblem(project.title); !p.empty())
            w.fail("the title " + p);
    if (!w.finish(project, blob, use, error))
        return false;
    if (!project.title.empty())
        appendTitleSection(project.title, blob);
    appendPagePlacesSection(project, blob);
    // By now blob is filled, so when appendSyncSection fails the result is false although blob has
    // changed; use its content only on true.
    return !project.sync || appendSyncSection(project, blob, error);
}
