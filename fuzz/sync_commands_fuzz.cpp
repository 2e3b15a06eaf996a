// libFuzzer target: arbitrary bytes as what a sync editor sends, through the
// command reader and one connection's logic, fed in pieces whose sizes the
// input's own bytes choose. Whatever comes, the client either takes it or
// ends the connection with one line; the timeline it edits keeps sorted
// rows, one key a row, finite values and interpolations 0..3, at most the
// limit of keys a track; and what it sends back is only GET_TRACK and
// SET_ROW (ASan and UBSan watch every read).
//
// Input: the bytes after the connection opened (a seed starts with the
// editor's greeting).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/project_fuzz_support.h"
#include "sync/sync_client.h"

namespace {

void checkTimeline(const SyncTimeline& timeline)
{
    for (const SyncTrack& track : timeline.tracks) {
        if (track.keys.size() > kMaxSyncKeysPerTrack)
            fuzzFinding("a track holds more keys than the limit");
        for (size_t k = 0; k < track.keys.size(); ++k) {
            const SyncKey& key = track.keys[k];
            if (!std::isfinite(key.value) || static_cast<int>(key.interpolation) >= kSyncInterpolationCount)
                fuzzFinding("a key with a value that is no finite number or a bad interpolation");
            if (k > 0 && key.row <= track.keys[k - 1].row)
                fuzzFinding("keys out of order or two on a row");
        }
        // Evaluation anywhere gives a number.
        for (double row : {-1.0, 0.0, 0.5, 1e9})
            if (!std::isfinite(track.valueAt(row)))
                fuzzFinding("a track evaluates to no finite number");
    }
}

// Only GET_TRACK (the show's names) and SET_ROW go to an editor.
void checkOutgoing(const std::string& out)
{
    size_t at = 0;
    while (at < out.size()) {
        const uint8_t command = static_cast<uint8_t>(out[at]);
        if (command == 3) {
            at += 5;
        } else if (command == 2 && at + 5 <= out.size()) {
            const uint32_t n = uint32_t(uint8_t(out[at + 1])) << 24 | uint32_t(uint8_t(out[at + 2])) << 16 |
                               uint32_t(uint8_t(out[at + 3])) << 8 | uint32_t(uint8_t(out[at + 4]));
            at += 5 + n;
        } else {
            fuzzFinding("the player sent something other than GET_TRACK or SET_ROW");
        }
    }
    if (at != out.size())
        fuzzFinding("the player sent a command cut short");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto timeline = std::make_shared<SyncTimeline>();
    timeline->tempo = {120.0f, 4};
    timeline->tracks = {{"a", {{0, 1.0f, SyncInterpolation::Linear}}}, {"b:c", {}}, {"d", {}}};
    SyncClient client(timeline, 97391.0);
    size_t at = 0;
    bool open = true;
    while (open && at < size) {
        // Each piece: its size from the next byte, then that many bytes, in
        // a poll of its own (whose work may leave commands to the next).
        const size_t piece = std::min<size_t>(size - at, 1 + data[at] % 64);
        open = client.startPoll() && client.received({data + at, piece});
        at += piece;
        if (open) {
            client.playing(double(at) * 0.7);
            if (data[at - 1] & 1)
                client.moved(double(data[at - 1]));
        }
        checkTimeline(*timeline);
        checkOutgoing(client.takeOutgoing());
        (void)client.takeRequests();
    }
    if (!open && (client.fault().empty() || client.fault().find('\n') != std::string::npos))
        fuzzFinding("a dropped connection without one line saying why:", client.fault());
    return 0;
}
