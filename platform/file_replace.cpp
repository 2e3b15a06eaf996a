/*
 * Swaps a file's contents in a fixed order: resolve links, clear the leftover partial, write the
 * new one, set its permissions, rename. The rename comes last, so a failure at any earlier step
 * leaves the target untouched.
 */
#include "platform/file_replace.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// As the systems bound a chain of links.
constexpr int kMaxLinks = 40;

bool failWith(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

}  // namespace

bool followFileLinks(const fs::path& path, fs::path* target, std::string* error)
{
    fs::path at = path;
    // The loop looks 41 times for a limit of 40, so a chain of exactly 40 links still resolves.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        std::error_code ec;
        // A path where nothing exists is no link either, so it is accepted as the target of a new
        // file.
        if (!fs::is_symlink(fs::symlink_status(at, ec))) {
            *target = at;
            return true;
        }
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            return failWith(error, at.string() + ": the link cannot be read (" + ec.message() + ")");
        // A relative link counts from the folder that holds it: shows/a linking to b gives
        // shows/b.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return failWith(error, path.string() + ": more than " + std::to_string(kMaxLinks) +
                               " links in a row (a loop of links?)");
}

bool replaceFile(const fs::path& path, std::string_view bytes, std::string* error,
                 std::optional<fs::perms> perms)
{
    fs::path target;
    if (!followFileLinks(path, &target, error))
        return false;
    // Named after the resolved target, not `path`, so the rename stays within one folder.
    fs::path partial = target;
    partial += ".partial";
    std::error_code ec;
    // A leftover, or a link someone put there: gone, never written through.
    fs::remove(partial, ec);
    std::string reason;
    if (!writeNewFileDurably(partial, bytes, &reason)) {
        // Only what this call made goes: a file that stood there since stays.
        return failWith(error, path.string() + ": cannot be written (" + reason + ")");
    }
    const auto give = [&](const std::string& message) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return failWith(error, message);
    };
    // Without an old file `perms` stays empty and the partial keeps the permissions it was created
    // with.
    if (!perms) {
        const fs::file_status old = fs::status(target, ec);
        if (!ec && fs::exists(old))
            perms = old.permissions() & fs::perms::all;
    }
    if (perms) {
        fs::permissions(partial, *perms, ec);
        if (ec)
            return give(path.string() + ": its permissions cannot be set (" + ec.message() + ")");
    }
    fs::rename(partial, target, ec);
    if (ec)
        return give(path.string() + ": cannot be replaced (" + ec.message() + ")");
    return true;
}
