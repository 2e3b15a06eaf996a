// What one poll of the editor link costs a frame: an editor that sends
// nothing, and the worst flood a hostile one can send, a key set and deleted
// again before all the others of a full track, each moving the whole track
// (SyncClient::kWorkPerPoll bounds the work a poll does on them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>

#include "sync/sync_link.h"

namespace {

constexpr uint32_t kTrackKeys = 60000;

std::string u32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An editor that greets, fills track 0 with keys in order, then sends what
// `flood` says for ever.
class FloodChannel final : public SyncChannel {
public:
    explicit FloodChannel(bool flood) : flood_(flood)
    {
        pending_ = "hello, demo!";
        for (uint32_t row = 1; row <= kTrackKeys; ++row)
            pending_ += std::string(1, '\0') + u32(0) + u32(row) + u32(std::bit_cast<uint32_t>(1.0f)) + '\0';
    }
    State state() override { return State::Open; }
    void send(std::string_view) override {}
    size_t unsent() const override { return 0; }
    size_t receive(uint8_t* buffer, size_t size) override
    {
        if (pending_.empty() && flood_) {
            // SET_KEY then DELETE_KEY at row 0, before every other key.
            const std::string pair = std::string(1, '\0') + u32(0) + u32(0) +
                                     u32(std::bit_cast<uint32_t>(2.0f)) + '\0' + '\1' + u32(0) + u32(0);
            while (pending_.size() < size)
                pending_ += pair;
        }
        const size_t n = std::min(size, pending_.size());
        std::copy_n(pending_.data(), n, buffer);
        pending_.erase(0, n);
        return n;
    }
    std::string closeReason() const override { return "closed"; }

private:
    bool flood_;
    std::string pending_;
};

void pollUnder(benchmark::State& state, bool flood)
{
    auto timeline = std::make_shared<SyncTimeline>();
    timeline->tracks = {{"a", {}}};
    SyncLink link(
        "bench", [flood](std::string*) { return std::make_unique<FloodChannel>(flood); },
        [](const std::string&) {}, timeline, 97391.0);
    double now = 0.0;
    while (timeline->tracks[0].keys.size() < kTrackKeys && now < 1e6)
        link.poll(now += 0.001);
    for (auto _ : state)
        link.poll(now += 0.001);
    state.counters["keys"] = double(timeline->tracks[0].keys.size());
}

void BM_PollAQuietEditor(benchmark::State& state)
{
    pollUnder(state, false);
}
BENCHMARK(BM_PollAQuietEditor);

void BM_PollAFloodOfKeysBeforeAFullTrack(benchmark::State& state)
{
    pollUnder(state, true);
}
BENCHMARK(BM_PollAFloodOfKeysBeforeAFullTrack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
