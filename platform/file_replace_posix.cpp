/*
 * Creates, writes, flushes and closes a file in one pass, and unlinks it when a step after the
 * creation fails.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool writeNewFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string* reason)
{
    // O_EXCL: made here or not at all, and never through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A write may take only part of the bytes; the next round continues from here.
        done += size_t(n);
    }
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    // Saved before close can change errno; EIO stands in when a write returned 0 without setting
    // one.
    const int writeError = errno != 0 ? errno : EIO;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    *reason = std::strerror(written ? errno : writeError);
    ::unlink(path.c_str());
    return false;
}
