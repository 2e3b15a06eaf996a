#include "platform/file_watch.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A finished write, a rename into the folder, or a new file; a rename over
// the file is IN_MOVED_TO in its folder, so temporary-file saves are seen.
constexpr uint32_t kChangeMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

struct Watched {
    std::string folder;
    std::set<std::string> names;  // empty: every name
    std::map<std::string, std::string> asGiven;  // name -> the path the caller gave
    bool everything = false;
};

}  // namespace

struct FileWatch::Impl {
    int fd = -1;
    std::map<int, Watched> watches;  // by watch descriptor

    Watched* watch(const std::string& folder, std::string* error)
    {
        const int wd = inotify_add_watch(fd, folder.c_str(), kChangeMask);
        if (wd < 0) {
            *error = folder + ": cannot be watched: " + std::strerror(errno);
            return nullptr;
        }
        Watched& w = watches[wd];
        w.folder = folder;
        return &w;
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
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Watched* w = impl_->watch(folder, error);
    if (!w)
        return false;
    w->names.insert(name);
    w->asGiven[name] = path;
    return true;
}

bool FileWatch::addFolder(const std::string& folder, std::string* error)
{
    Watched* w = impl_->watch(folder, error);
    if (!w)
        return false;
    w->everything = true;
    return true;
}

std::vector<std::string> FileWatch::changes()
{
    std::vector<std::string> changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(impl_->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            auto it = impl_->watches.find(e->wd);
            if (it == impl_->watches.end() || e->len == 0 || (e->mask & IN_ISDIR))
                continue;
            const Watched& w = it->second;
            const std::string name = e->name;
            std::string path;
            if (w.names.count(name))
                path = w.asGiven.at(name);
            else if (w.everything)
                path = w.folder + "/" + name;
            else
                continue;
            bool seen = false;
            for (const std::string& p : changed)
                seen = seen || p == path;
            if (!seen)
                changed.push_back(path);
        }
    }
    return changed;
}
