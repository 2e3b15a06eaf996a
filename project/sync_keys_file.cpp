/*
 * Finds, reads and rewrites the .rocket file that belongs to a show. Both save functions go
 * through saveRocket and hand it two callbacks: one that turns the file's present text into the
 * new one, and one that makes the text of a file not there yet. saveRocket settles where the file
 * really lies and refuses a place outside the show's folder before it reads or writes anything.
 * The new text is complete before replaceFile is called, so a failed read or update leaves the
 * disk untouched.
 */
#include "project/sync_keys_file.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "platform/file_replace.h"
#include "project/fail_with.h"

namespace fs = std::filesystem;

fs::path syncKeysPath(const std::string& showFile, const std::string& syncFile)
{
    // Show "shows/a.vxshow" with sync file "keys/a.rocket" gives "shows/keys/a.rocket".
    return fs::path(showFile).parent_path() / fs::path(syncFile);
}

bool readSyncKeys(const fs::path& path, RocketFile& file, bool* missing, std::string* error)
{
    // exists() is false for an absent file and also for a lookup that failed; only the first, with
    // ec clear, counts as missing. After a failed lookup the open below decides.
    std::error_code ec;
    *missing = !fs::exists(path, ec) && !ec;
    if (*missing) {
        // Drops whatever the caller's object held, so no old tracks pass for this file's.
        file = RocketFile{};
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failWith(error, path.string() + ": cannot be opened");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return failWith(error, path.string() + ": cannot be read");
    std::string why;
    if (!readRocketText(text, file, &why))
        return failWith(error, path.string() + ": " + why);
    return true;
}

namespace {

// Writes the .rocket file `syncFile` names beside `showFile`: `update` makes
// the new text from the old one, `fresh` the text of a file that is not there.
bool saveRocket(const std::string& showFile, const std::string& syncFile,
                const std::function<bool(const std::string&, std::string&, std::string*)>& update,
                const std::function<std::string()>& fresh, std::string* error)
{
    const fs::path path = syncKeysPath(showFile, syncFile);
    // The file the name ends at once its own links are followed: that is
    // the file written, so it is the one that must lie in the show's folder.
    fs::path target;
    if (!followFileLinks(path, &target, error))
        return false;
    std::error_code showError, folderError, absoluteError, targetError;
    // canonical needs the show's folder to exist; the target's folder may not exist yet, hence
    // weakly_canonical for it.
    const fs::path folder = fs::canonical(fs::absolute(showFile, showError).parent_path(), folderError);
    const fs::path targetFolder =
        fs::weakly_canonical(fs::absolute(target, absoluteError).parent_path(), targetError);
    // Paths compare part by part, not as strings: for the folder /shows/a, /shows/a/keys runs
    // through all of the folder's parts and passes, while /shows/ab differs at its second name and
    // is refused.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), targetFolder.begin(), targetFolder.end());
    // An empty folder would be a prefix of every path, so it has to be refused by its own test.
    if (showError || folderError || absoluteError || targetError || folder.empty() || end != folder.end())
        return failWith(error, path.string() + (target != path ? " (a link to " + target.string() + ")" : "") +
                                   " lies outside the show's folder " + folder.string() +
                                   " once its links are followed; not written");
    std::string text;
    std::error_code ec;
    if (fs::exists(target, ec)) {
        std::ifstream in(target, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An old file that is there but cannot be read stops the save; going on would build the
        // new text from nothing and lose what the file held.
        if (!in.good() && !in.eof())
            return failWith(error, path.string() + ": cannot be read, so not replaced");
        std::string why;
        if (!update(old, text, &why))
            return failWith(error, path.string() + ": " + why + "; not replaced");
    } else {
        text = fresh();
    }
    return replaceFile(path, text, error);
}

}  // namespace

bool saveSyncKeys(const std::string& showFile, const std::string& syncFile, const std::vector<SyncTrack>& tracks,
                  uint32_t showRows, std::string* error)
{
    return saveRocket(
        showFile, syncFile,
        [&](const std::string& old, std::string& text, std::string* why) {
            return updateRocketText(old, tracks, showRows, text, why);
        },
        [&] {
            RocketFile file;
            file.rows = rocketRowsFor(tracks, showRows);
            file.tracks = tracks;
            return writeRocketText(file);
        },
        error);
}

bool saveSyncBookmarks(const std::string& showFile, const std::string& syncFile, const std::vector<uint32_t>& rows,
                       uint32_t showRows, std::string* error)
{
    return saveRocket(
        showFile, syncFile,
        [&](const std::string& old, std::string& text, std::string* why) {
            return updateRocketBookmarks(old, rows, text, why);
        },
        [&] {
            RocketFile file;
            file.rows = rocketRowsFor({}, showRows);
            file.bookmarks = rows;
            // unique drops only neighbours that are equal, so the sort has to come first: 8, 4, 8
            // becomes 4, 8.
            std::sort(file.bookmarks.begin(), file.bookmarks.end());
            file.bookmarks.erase(std::unique(file.bookmarks.begin(), file.bookmarks.end()), file.bookmarks.end());
            return writeRocketText(file);
        },
        error);
}
