/*
 * Does the durable write through the C runtime's descriptors, in binary mode so that newline bytes
 * go out unchanged, and unlinks the file when a step after its creation fails.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool writeNewFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string* reason)
{
    // _O_EXCL: made here or not at all.
    const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        // _write returns its count as an int, so each call is capped at 1 GiB: 2.5 GiB goes out as
        // 1, 1 and 0.5.
        const unsigned chunk = unsigned(std::min<size_t>(bytes.size() - done, 1u << 30));
        const int n = ::_write(fd, bytes.data() + done, chunk);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // _commit is FlushFileBuffers: the bytes reach the disk before the rename.
    const bool written = done == bytes.size() && ::_commit(fd) == 0;
    // Read before _close, which may set errno itself.
    const int writeError = errno != 0 ? errno : EIO;
    const bool closed = ::_close(fd) == 0;
    if (written && closed)
        return true;
    *reason = std::strerror(written ? errno : writeError);
    ::_wunlink(path.c_str());
    return false;
}
