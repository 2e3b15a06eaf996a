// Change notices for files and folders, for live reload: a save in place and
// a save through a temporary file renamed over the old one both count as one
// change of that file, and so does its deletion. Polled (the show asks once a
// frame); never blocks.
//
// Paths are followed by name, not by what is there at the start: a folder
// that is renamed, deleted or replaced counts as a change of everything
// watched in it, and is watched again, with everything in it changed, once
// something of that name is there again (so is a folder that is not there
// yet when added). A watched file that is a symbolic link is followed to its
// target too, and to a new one when the link changes.
// Linux: inotify on the folders. The Windows build has none: create() says so.
#pragma once
#include <memory>
#include <string>
#include <vector>

class FileWatch {
public:
    // False where create() always fails (the Windows build).
    static bool available();
    static std::unique_ptr<FileWatch> create(std::string* error);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the folder that holds `path` for changes to that name.
    bool addFile(const std::string& path, std::string* error);
    // Watches every file directly inside `folder`.
    bool addFolder(const std::string& folder, std::string* error);
    // The watched paths changed since the last call, each once, as
    // folder + "/" + name for folders and as given for files; a watched
    // folder that went away as the folder itself.
    std::vector<std::string> changes();
    // True once after the system dropped notices (its queue overflowed):
    // anything watched may have changed.
    bool lostNotices();

private:
    struct Impl;
    explicit FileWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
