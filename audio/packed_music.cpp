/*
 * Holds one program path and its two byte vectors in a function-local static, replaced as a whole
 * by a move and lent out by reference or pointer.
 */
#include "audio/packed_music.h"

#include <string>

#include "audio/music_location.h"

namespace {

struct PackedMusic {
    std::filesystem::path program;
    std::vector<uint8_t> intro, loop;
};

PackedMusic& chosen()
{
    static PackedMusic music;
    return music;
}

}  // namespace

void choosePackedMusic(const std::filesystem::path& program, std::vector<uint8_t> intro, std::vector<uint8_t> loop)
{
    chosen() = {program, std::move(intro), std::move(loop)};
}

const std::filesystem::path& packedMusicProgram()
{
    return chosen().program;
}

const std::vector<uint8_t>* packedMusicFile(const std::string& path)
{
    const PackedMusic& music = chosen();
    // With an empty program the joined names would be bare file names, and a plain relative path
    // could match.
    if (music.program.empty())
        return nullptr;
    if (path == (music.program / kIntroFile).string())
        return &music.intro;
    if (path == (music.program / kLoopFile).string())
        return &music.loop;
    return nullptr;
}
