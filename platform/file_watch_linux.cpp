#include "platform/file_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A finished write, a rename into or out of the folder, a new or deleted
// file; a rename over the file is IN_MOVED_TO in its folder, so
// temporary-file saves are seen. The folder's own end: deleted or moved
// (IN_IGNORED and IN_Q_OVERFLOW come unasked).
constexpr uint32_t kChangeMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                 IN_DELETE_SELF | IN_MOVE_SELF;

// One folder followed by its path.
struct Folder {
    int wd = -1;  // -1: not there (yet, or any more)
    std::map<std::string, std::string> names;  // name -> the path the caller gave
    bool everything = false;
};

std::pair<std::string, std::string> split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

struct FileWatch::Impl {
    int fd = -1;
    std::map<std::string, Folder> folders;  // by path
    // Watched files that are links: the link as given -> its target now.
    std::map<std::string, std::string> links;
    bool lost = false;
    std::vector<std::string> changed;

    void note(const std::string& path)
    {
        if (std::find(changed.begin(), changed.end(), path) == changed.end())
            changed.push_back(path);
    }

    // Starts watching `path` if something is there; "" or a message for a
    // failure other than its absence.
    std::string attach(const std::string& path, Folder& f)
    {
        const int wd = inotify_add_watch(fd, path.c_str(), kChangeMask | IN_ONLYDIR);
        if (wd >= 0) {
            f.wd = wd;
            return {};
        }
        f.wd = -1;
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return path + ": cannot be watched: " + std::strerror(errno);
    }

    // Everything watched in a folder, as changed paths.
    void noteAll(const std::string& path, const Folder& f, bool gone)
    {
        for (const auto& [name, given] : f.names)
            note(given);
        if (!f.everything)
            return;
        if (gone) {
            note(path);
            return;
        }
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
            if (e.is_regular_file(ec))
                note(path + "/" + e.path().filename().string());
    }

    void detach(int wd)
    {
        std::vector<std::string> gone;
        for (auto& [path, f] : folders)
            if (f.wd == wd) {
                f.wd = -1;
                noteAll(path, f, true);
                gone.push_back(path + "/");
            }
        // Folders inside went with it, and are followed by path too.
        for (const std::string& prefix : gone)
            for (auto& [path, f] : folders)
                if (f.wd >= 0 && path.rfind(prefix, 0) == 0) {
                    inotify_rm_watch(fd, f.wd);
                    f.wd = -1;
                    noteAll(path, f, true);
                }
    }

    // Folders that are back get watched again, and all in them changed.
    void retry()
    {
        for (auto& [path, f] : folders)
            if (f.wd < 0 && attach(path, f).empty() && f.wd >= 0)
                noteAll(path, f, false);
    }

    // A link that points elsewhere now: the new target's folder is watched.
    void followLinks()
    {
        for (auto& [link, target] : links) {
            std::error_code ec;
            const fs::path now = fs::weakly_canonical(link, ec);
            if (ec || now.string() == target)
                continue;
            target = now.string();
            const auto [folder, name] = split(target);
            Folder& f = folders[folder];
            f.names[name] = link;
            if (f.wd < 0)
                attach(folder, f);
            note(link);
        }
    }
};

FileWatch::FileWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FileWatch::~FileWatch()
{
    if (impl_ && impl_->fd >= 0)
        close(impl_->fd);
}

bool FileWatch::available()
{
    return true;
}

std::unique_ptr<FileWatch> FileWatch::create(std::string* error)
{
    auto impl = std::make_unique<Impl>();
    impl->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl->fd < 0) {
        *error = std::string("file changes cannot be watched: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(std::move(impl)));
}

bool FileWatch::addFile(const std::string& path, std::string* error)
{
    const auto [folder, name] = split(path);
    Folder& f = impl_->folders[folder];
    f.names[name] = path;
    if (f.wd < 0)
        if (std::string why = impl_->attach(folder, f); !why.empty()) {
            *error = why;
            return false;
        }
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        impl_->links[path] = "";
        impl_->followLinks();
        impl_->changed.clear();
    }
    return true;
}

bool FileWatch::addFolder(const std::string& folder, std::string* error)
{
    Folder& f = impl_->folders[folder];
    f.everything = true;
    if (f.wd < 0)
        if (std::string why = impl_->attach(folder, f); !why.empty()) {
            *error = why;
            return false;
        }
    return true;
}

std::vector<std::string> FileWatch::changes()
{
    alignas(inotify_event) char buffer[16384];
    bool linkChanged = false;
    for (;;) {
        const ssize_t n = read(impl_->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                impl_->lost = true;
                continue;
            }
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // A moved folder keeps its watch: drop it, so the path is
                // followed rather than the folder.
                if (e->mask & IN_MOVE_SELF)
                    inotify_rm_watch(impl_->fd, e->wd);
                impl_->detach(e->wd);
                continue;
            }
            if (e->len == 0 || (e->mask & IN_ISDIR))
                continue;
            const std::string name = e->name;
            for (auto& [path, f] : impl_->folders) {
                if (f.wd != e->wd)
                    continue;
                if (auto it = f.names.find(name); it != f.names.end()) {
                    impl_->note(it->second);
                    linkChanged = linkChanged || impl_->links.count(it->second);
                } else if (f.everything) {
                    impl_->note(path + "/" + name);
                }
            }
        }
    }
    impl_->retry();
    if (linkChanged)
        impl_->followLinks();
    std::vector<std::string> out;
    out.swap(impl_->changed);
    return out;
}

bool FileWatch::lostNotices()
{
    const bool lost = impl_->lost;
    impl_->lost = false;
    return lost;
}
