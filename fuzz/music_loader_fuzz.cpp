// libFuzzer target: arbitrary bytes as "intro.ogg" and "loop.ogg" through
// LoadMusic, and, when they load, the first passes of the playback ring
// through MusicThread against the fake wave device, every played block read
// and compared with the music it should be.
//
// Input: a 4-byte little-endian length n, then n bytes of intro (n is cut to
// what there is), then the loop file. scripts/make_fuzz_corpus.sh packs its
// seeds that way.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/music_loader.h"
#include "audio/music_ring.h"
#include "audio/music_thread.h"
#include "unit/audio/fake_wave_out.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A finding: libFuzzer saves the input that led here.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "FUZZ: %s\n", what);
    std::abort();
}

struct Files {
    fs::path dir, intro, loop;
    Files()
    {
        std::string pattern = (fs::temp_directory_path() / "vx-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            fail("no temporary directory");
        dir = pattern;
        intro = dir / "intro.ogg";
        loop = dir / "loop.ogg";
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        fail("cannot write the input files");
}

// Plays the intro and two loop passes (at most 64 blocks) through the real
// MusicThread on the fake device, and checks every played block.
void play(const MusicBuffer& loaded)
{
    const uint64_t loopFrames = uint64_t(loaded.totalFrames - loaded.introFrames);
    const uint64_t blocksPerLoop = (loopFrames + kBlockFrames - 1) / kBlockFrames;
    const uint64_t firstPass = (uint64_t(loaded.totalFrames) + kBlockFrames - 1) / kBlockFrames;
    const size_t blocks = size_t(std::min<uint64_t>(firstPass + 2 * blocksPerLoop, 64));

    auto device = std::make_unique<FakeWaveOut>();
    FakeWaveOut& fake = *device;
    auto session = std::make_shared<MusicSession>(loaded, std::move(device));
    std::thread thread([session] { MusicThread(*session); });
    if (!session->waitPrimed(5s))
        fail("the music thread did not prime the device");
    session->requestRestart();
    for (size_t played = 0; played < blocks; ++played) {
        if (!fake.playOne() || !fake.waitForWrites(kRingBlocks + played + 1))
            fail("the ring stopped refilling");
    }
    session->stopRequested.store(true);
    if (!session->waitFinished(5s))
        fail("the music thread did not stop");
    thread.join();

    // What was written, block by block, is the played stream of the music.
    const size_t channels = size_t(loaded.channelCount);
    std::vector<int16_t> expected;
    uint64_t at = 0;
    for (const FakeWaveOut::Event& e : fake.events()) {
        if (e.op != FakeWaveOut::Op::Write)
            continue;
        if (e.frames == 0 || e.frames > kBlockFrames)
            fail("a block of a bad length");
        expected.resize(size_t(e.frames) * channels);
        copyPlayedFrames(session->music, at, e.frames, expected.data());
        if (!std::equal(expected.begin(), expected.end(), e.data))
            fail("a block does not hold the music it should");
        at += e.frames;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t declared = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16
                              | uint32_t(data[3]) << 24;
    const size_t introSize = std::min<size_t>(declared, size - 4);
    writeFile(files().intro, data + 4, introSize);
    writeFile(files().loop, data + 4 + introSize, size - 4 - introSize);

    // A failed load must leave the buffer as it was.
    MusicBuffer music;
    music.channelCount = 3;
    music.samples.assign(3, 1);
    std::string error;
    if (!LoadMusic(files().intro.string(), files().loop.string(), music, error)) {
        if (error.empty())
            fail("a failed load without a message");
        if (music.channelCount != 3 || music.samples.size() != 3 || music.totalFrames != 0)
            fail("a failed load changed the buffer");
        return 0;
    }
    if (!isPlayable(music) || music.samples.size() != size_t(music.totalFrames) * size_t(music.channelCount))
        fail("LoadMusic accepted music that cannot be played");
    play(music);
    return 0;
}
