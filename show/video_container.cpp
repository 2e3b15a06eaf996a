/*
 * Picks the container from the text after the last dot, ignoring dots in folder names:
 * "a.mp4/clip" gives nothing.
 */
#include "show/video_container.h"

#include <cctype>

std::optional<VideoContainer> containerForFileName(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // The unsigned cast matters: tolower is undefined for negative values other than EOF.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "mp4")
        return VideoContainer::Mp4;
    if (extension == "mkv")
        return VideoContainer::Mkv;
    if (extension == "webm")
        return VideoContainer::Webm;
    return std::nullopt;
}
