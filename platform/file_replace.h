// The one way this program replaces a file it writes (a show's .rocket keys,
// an exported show, a packed program): the bytes go to a fresh NAME.partial
// beside the file (whatever stands under that name, a link included, is
// removed first, and the new file is made only if nothing is there, so
// nothing is written through a link), are flushed to the disk, take the old
// file's permissions (or those asked for), and the partial file is renamed
// over the file. A reader sees the old bytes or the new, never part of
// either, and a failed write leaves the old file as it was.
//
// A path that is a symbolic link (or a chain of them) is replaced at the
// file the links end at: the link stays a link, and its target gets the
// bytes. The file's owner and group are not copied.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// `path` with its own symbolic links followed to the file they end at
// (which need not exist yet); `path` itself when it is no link. False with
// a message for a loop of links.
bool followFileLinks(const std::filesystem::path& path, std::filesystem::path* target, std::string* error);

// Replaces the contents of `path` (of its links' target) with `bytes`.
// `perms`: the new file's permissions; without them the old file's, or the
// system's default for a file that did not exist. False with "PATH: ..."
// when it cannot be done.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                 std::optional<std::filesystem::perms> perms = std::nullopt);

// The system's part: makes `path`, which must not exist (a link there
// counts as existing), writes `bytes` and flushes them to the disk. False
// with the system's reason.
bool writeNewFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string* reason);
