// The kinds of video file --record writes, told by the file's name: the
// command line refuses a name that asks for none, the encoder writes the kind
// asked for.
#pragma once
#include <optional>
#include <string>

enum class VideoContainer { Mp4, Mkv, Webm };

// The container a file name asks for, by its extension (any letter case).
std::optional<VideoContainer> containerForFileName(const std::string& path);
