// The music a packed program carries (app/packed_program.h). Chosen once at
// start-up, before any thread reads music, it then stands for intro.ogg and
// loop.ogg wherever the music is looked for (audio/music_location.h): the
// pair sits under the program's own path, "PROGRAM/intro.ogg", a name no
// file on disk can have, and the music loader reads those names from here.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

void choosePackedMusic(const std::filesystem::path& program, std::vector<uint8_t> intro, std::vector<uint8_t> loop);

// The program whose music was chosen; empty when none was.
const std::filesystem::path& packedMusicProgram();

// The bytes of a packed file named `path` ("PROGRAM/intro.ogg"), or null.
const std::vector<uint8_t>* packedMusicFile(const std::string& path);
