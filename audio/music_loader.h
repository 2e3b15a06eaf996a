// LoadMusic: reads the intro and loop files whole, decodes each with
// libvorbisfile (audio/vorbis_decoder.h) into 16-bit PCM and joins them into
// one MusicBuffer.
//
// It only decodes; it starts no thread and opens no device (music_player.h
// does). Every failure leaves `music` untouched and gives one line naming the
// file and the reason; nothing here throws.
#pragma once
#include <string>
#include <vector>

#include "audio/music_buffer.h"

// The intro may decode to no frames at all; the loop must hold at least one.
// The intro is converted to the loop's channel count when one of the two is
// mono; other mismatches are refused. The rate the files record is ignored.
// Bytes after a file's final Ogg page (left by some taggers and downloads)
// are ignored; each such file adds one line to `warnings`, when given.
bool LoadMusic(const std::string& introPath, const std::string& loopPath, MusicBuffer& music,
               std::string& error, std::vector<std::string>* warnings = nullptr);

// The checks LoadMusic makes of one file short of decoding its sound: it can
// be read, holds an Ogg stream that reaches its last page, and its Vorbis
// headers open. False with the line LoadMusic would give.
bool CheckMusicFile(const std::string& path, std::string& error);

// One music file's bytes, as LoadMusic reads them (a packed program's own
// from audio/packed_music.h); false with a one-line message naming it.
bool ReadMusicFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);
