/*
 * Provides a file watcher that cannot be started: create() writes the error and returns null, and
 * the other calls return fixed values for nothing watched, changed or lost.
 */
#include "platform/file_watch.h"

// The Windows build does not watch files; --watch says so on one line.
struct FileWatch::Impl {};

FileWatch::FileWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because a unique_ptr cannot delete a type that is only
// declared.
FileWatch::~FileWatch() = default;

bool FileWatch::available()
{
    return false;
}

std::unique_ptr<FileWatch> FileWatch::create(std::string* error)
{
    *error = "--watch is not available in the Windows build (it watches files with Linux's inotify)";
    return nullptr;
}

bool FileWatch::addFile(const std::string&, std::string*)
{
    return false;
}

bool FileWatch::addFolder(const std::string&, std::string*)
{
    return false;
}

std::vector<std::string> FileWatch::changes()
{
    return {};
}

bool FileWatch::lostNotices()
{
    return false;
}
