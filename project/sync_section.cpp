/*
 * Writes a show's sync data (tempo, file name, tracks with keys, bookmarks, and the tracks each
 * SyncNode puts out) as a section at the end of the project blob, and reads it back. The writer
 * and the reader go through the same fields in the same order, so a change to one needs the same
 * change in the other. The section is found by stepping over the page places, which must therefore
 * be in the blob before it. The reader checks each count against the bytes left before it makes
 * room for the items.
 */
#include "project/sync_section.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "graph/node.h"
#include "project/blob_layout.h"
#include "project/fail_with.h"
#include "project/page_places.h"
#include "project/project_format.h"
#include "sync/sync_timeline.h"

namespace {

// Appends values to a vector it only refers to, so the vector must outlive it.
class Out {
public:
    explicit Out(std::vector<uint8_t>& blob) : blob_(blob) {}
    void u32(uint32_t v)
    {
        // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            blob_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u8(uint8_t v) { blob_.push_back(v); }
    void text(std::string_view s)
    {
        // The length goes in front and no terminator follows, so In::text knows how much to take.
        u32(static_cast<uint32_t>(s.size()));
        blob_.insert(blob_.end(), s.begin(), s.end());
    }

private:
    std::vector<uint8_t>& blob_;
};

// A cursor over the section that never reads past it.
class In {
public:
    explicit In(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool u32(uint32_t* v)
    {
        // at_ never passes the size, so this subtraction cannot wrap; comparing at_ + 4 with the
        // size would need care about overflow instead. On failure neither the cursor nor *v
        // changes.
        if (bytes_.size() - at_ < 4)
            return false;
        *v = 0;
        for (size_t i = 0; i < 4; ++i)
            *v |= uint32_t(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return true;
    }
    bool u8(uint8_t* v)
    {
        if (at_ >= bytes_.size())
            return false;
        *v = bytes_[at_++];
        return true;
    }
    bool text(std::string* s, size_t limit)
    {
        uint32_t n = 0;
        // The limit is tested before the string is assigned, so a false length cannot ask for a
        // huge one. When the length was read but refused, the cursor already stands behind it;
        // callers give up at that point.
        if (!u32(&n) || n > limit || bytes_.size() - at_ < n)
            return false;
        s->assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return true;
    }
    // Room for `count` items of at least `size` bytes each.
    bool room(uint32_t count, size_t size) const { return count <= (bytes_.size() - at_) / size; }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// What stands before the body: the magic and the four bytes of the body's size.
constexpr size_t kHeaderSize = 8 + 4;
constexpr size_t kMaxFileNameBytes = 4096;

}  // namespace

namespace {

// Where the sync section begins (after the title section and the page
// places, when the show has them), or 0 when there is none.
size_t sectionAt(std::span<const uint8_t> blob)
{
    const std::string_view magic = project_format::kSyncSectionMagic;
    const size_t places = pagePlacesAt(blob);
    size_t placesSize = 0;
    // The section has no offset of its own in the blob; without page places that can be measured
    // there is no way to it, and the show counts as having none.
    if (places == 0 || !pagePlacesSectionSize(blob, places, &placesSize, nullptr))
        return 0;
    const size_t at = places + placesSize;
    // The size test comes first, so the comparison with the magic stays inside the blob.
    if (blob.size() < at + kHeaderSize ||
        !std::equal(magic.begin(), magic.end(), blob.begin() + static_cast<std::ptrdiff_t>(at)))
        return 0;
    return at;
}

}  // namespace

bool hasSyncSection(std::span<const uint8_t> blob)
{
    return sectionAt(blob) != 0;
}

std::string syncFileProblem(const std::string& file)
{
    const std::string rule = "must name a file in the show's folder or below it (a relative path without "
                             "\".\" or \"..\" parts, backslashes or colons)";
    // The explicit length 3 keeps the zero byte in the set; built from the literal alone, the
    // string would end before it.
    if (file.empty() || file.size() > kMaxFileNameBytes || file.front() == '/' ||
        file.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return rule;
    size_t start = 0;
    for (;;) {
        const size_t slash = file.find('/', start);
        const std::string part = file.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a doubled or a trailing slash: "a//b" and "a/" are both
        // refused. "keys/a.rocket" passes as "keys" and "a.rocket".
        if (part.empty() || part == "." || part == "..")
            return rule;
        if (slash == std::string::npos)
            return {};
        start = slash + 1;
    }
}

bool appendSyncSection(const ProjectDesc& project, std::vector<uint8_t>& blob, std::string* error)
{
    // The caller must make sure the project has a sync description; it is used here without a
    // test.
    const SyncDesc& sync = *project.sync;
    // Built apart from the blob, because the size goes in front of it and because a SyncNode track
    // that is not found must leave the blob as it was.
    std::vector<uint8_t> body;
    Out out(body);
    out.u32(sync.bpm);
    out.u32(static_cast<uint32_t>(sync.rowsPerBeat));
    out.text(sync.file);
    out.u32(sync.keys.rows);
    out.u32(static_cast<uint32_t>(sync.keys.tracks.size()));
    for (const SyncTrack& track : sync.keys.tracks) {
        out.text(track.name);
        out.u32(static_cast<uint32_t>(track.keys.size()));
        for (const SyncKey& key : track.keys) {
            out.u32(key.row);
            out.u32(std::bit_cast<uint32_t>(key.value));
            out.u8(static_cast<uint8_t>(key.interpolation));
        }
    }
    out.u32(static_cast<uint32_t>(sync.keys.bookmarks.size()));
    for (uint32_t row : sync.keys.bookmarks)
        out.u32(row);
    // The count stands before the lists, so the nodes are gone through twice. The lists carry no
    // node index: the i-th one belongs to the i-th SyncNode in project order.
    uint32_t syncNodes = 0;
    for (const NodeDesc& node : project.nodes)
        syncNodes += node.kind == static_cast<int32_t>(NodeKind::Sync);
    out.u32(syncNodes);
    for (const NodeDesc& node : project.nodes) {
        if (node.kind != static_cast<int32_t>(NodeKind::Sync))
            continue;
        out.u32(static_cast<uint32_t>(node.tracks.size()));
        for (const std::string& name : node.tracks) {
            auto it = std::find_if(sync.keys.tracks.begin(), sync.keys.tracks.end(),
                                   [&](const SyncTrack& t) { return t.name == name; });
            if (it == sync.keys.tracks.end())
                return failWith(error, "the SyncNode track \"" + name + "\" is not among the sync keys");
            // Names become positions in the track list: with tracks "cam", "fade", a node asking
            // for "fade" stores 1. The reader must keep the tracks in this order.
            out.u32(static_cast<uint32_t>(it - sync.keys.tracks.begin()));
        }
    }
    const std::string_view magic = project_format::kSyncSectionMagic;
    blob.insert(blob.end(), magic.begin(), magic.end());
    Out(blob).u32(static_cast<uint32_t>(body.size()));
    blob.insert(blob.end(), body.begin(), body.end());
    return true;
}

bool readSyncSection(std::span<const uint8_t> blob, SyncSection& section, std::string* error)
{
    const size_t at = sectionAt(blob);
    if (at == 0)
        return failWith(error, "the project has no sync section");
    const std::span<const uint8_t> rest = blob.subspan(at + project_format::kSyncSectionMagic.size());
    uint32_t size = 0;
    In head(rest);
    // sectionAt has already found room for the header, so this read needs no test.
    head.u32(&size);
    // The size must match exactly, since the section is the last thing in the blob; bytes missing
    // or added after it are both refused.
    if (size != rest.size() - 4)
        return failWith(error, "the sync section says it holds " + std::to_string(size) + " bytes, but " +
                                   std::to_string(rest.size() - 4) + " follow");
    In in(rest.subspan(4));
    const std::string cut = "the sync section ends inside its ";
    // Filled on the side and moved out at the very end, so the caller's section is unchanged by
    // any failure.
    SyncSection read;
    SyncDesc& sync = read.sync;
    uint32_t rowsPerBeat = 0;
    if (!in.u32(&sync.bpm) || !in.u32(&rowsPerBeat))
        return failWith(error, cut + "tempo");
    sync.rowsPerBeat = static_cast<int32_t>(rowsPerBeat);
    // The tempo is stored as the bits of a float; it is turned back into a number only for this
    // check.
    if (std::string p = syncTempoProblem(double(std::bit_cast<float>(sync.bpm)), sync.rowsPerBeat); !p.empty())
        return failWith(error, "the sync section's tempo: " + p);
    if (!in.text(&sync.file, kMaxFileNameBytes))
        return failWith(error, cut + "file name");
    if (std::string p = syncFileProblem(sync.file); !p.empty())
        return failWith(error, "the sync section's file \"" + sync.file + "\" " + p);
    uint32_t trackCount = 0;
    if (!in.u32(&sync.keys.rows) || !in.u32(&trackCount))
        return failWith(error, cut + "track list");
    // Each track needs at least its two counts; each key 9 bytes.
    if (trackCount > kMaxSyncTracks || !in.room(trackCount, 8))
        return failWith(error, "the sync section lists " + std::to_string(trackCount) + " tracks, more than it holds");
    sync.keys.tracks.resize(trackCount);
    for (SyncTrack& track : sync.keys.tracks) {
        uint32_t keys = 0;
        if (!in.text(&track.name, kMaxSyncTrackNameBytes) || !in.u32(&keys))
            return failWith(error, cut + "tracks");
        const std::string place = "the sync section's track \"" + track.name + "\"";
        if (std::string p = syncTrackNameProblem(track.name); !p.empty())
            return failWith(error, place + ": " + p);
        // A key is 4 bytes of row, 4 of value and 1 of interpolation. With 20 bytes left, room
        // gives 20 / 9 = 2, so a count of 3 is refused. Dividing avoids the overflow that count
        // times size could have.
        if (keys > kMaxSyncKeysPerTrack || !in.room(keys, 9))
            return failWith(error, place + " has " + std::to_string(keys) + " keys, more than the section holds");
        track.keys.resize(keys);
        for (size_t k = 0; k < keys; ++k) {
            SyncKey& key = track.keys[k];
            uint32_t value = 0;
            uint8_t interpolation = 0;
            // The results go untested because room has already shown that every key's 9 bytes are
            // there.
            in.u32(&key.row);
            in.u32(&value);
            in.u8(&interpolation);
            key.value = std::bit_cast<float>(value);
            key.interpolation = static_cast<SyncInterpolation>(interpolation);
            if (!std::isfinite(key.value) || interpolation >= kSyncInterpolationCount)
                return failWith(error, place + ": the key at row " + std::to_string(key.row) +
                                           " has a value that is no finite number or an interpolation past 3");
            // Rows must rise strictly: 4, 8 passes, while 4, 4 is refused as well as 8, 4.
            if (k > 0 && key.row <= track.keys[k - 1].row)
                return failWith(error, place + ": its keys are not in rising rows");
        }
        // Compares only with the tracks before this one; the later ones are not read yet. Each
        // pair is still tested once, when its second track comes up.
        for (const SyncTrack& other : sync.keys.tracks) {
            if (&other == &track)
                break;
            if (other.name == track.name)
                return failWith(error, place + " is listed twice");
        }
    }
    uint32_t bookmarks = 0;
    // Checked before the resize, so a false count cannot ask for more memory than the blob's own
    // size accounts for.
    if (!in.u32(&bookmarks) || !in.room(bookmarks, 4))
        return failWith(error, cut + "bookmarks");
    sync.keys.bookmarks.resize(bookmarks);
    for (uint32_t& row : sync.keys.bookmarks)
        in.u32(&row);
    uint32_t nodes = 0;
    if (!in.u32(&nodes) || !in.room(nodes, 4))
        return failWith(error, cut + "SyncNode list");
    read.nodeTracks.resize(nodes);
    for (std::vector<uint32_t>& list : read.nodeTracks) {
        uint32_t n = 0;
        // One entry per output of the node, hence the bound by the slot limit. An empty list is
        // accepted.
        if (!in.u32(&n) || n > uint32_t(kMaxSlots) || !in.room(n, 4))
            return failWith(error, cut + "SyncNode list");
        list.resize(n);
        for (uint32_t& index : list) {
            in.u32(&index);
            // After this each index can be used on the track list directly; with no tracks at all,
            // any index is refused.
            if (index >= trackCount)
                return failWith(error, "the sync section links a SyncNode to track " + std::to_string(index) +
                                           ", outside its " + std::to_string(trackCount) + " tracks");
        }
    }
    // The stated size was right, so bytes left here mean that the counts inside do not add up to
    // it.
    if (!in.done())
        return failWith(error, "the sync section has bytes after its SyncNode list");
    section = std::move(read);
    return true;
}
