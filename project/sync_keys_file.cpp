#include "project/sync_keys_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "project/fail_with.h"

namespace fs = std::filesystem;

fs::path syncKeysPath(const std::string& showFile, const std::string& syncFile)
{
    return fs::path(showFile).parent_path() / fs::path(syncFile);
}

bool readSyncKeys(const fs::path& path, RocketFile& file, bool* missing, std::string* error)
{
    std::error_code ec;
    *missing = !fs::exists(path, ec) && !ec;
    if (*missing) {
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

bool saveSyncKeys(const std::string& showFile, const std::string& syncFile, const std::vector<SyncTrack>& tracks,
                  std::string* error)
{
    const fs::path path = syncKeysPath(showFile, syncFile);
    std::error_code folderError, targetError;
    const fs::path folder = fs::canonical(fs::absolute(showFile).parent_path(), folderError);
    const fs::path target = fs::weakly_canonical(fs::absolute(path).parent_path(), targetError);
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (folderError || targetError || folder.empty() || end != folder.end())
        return failWith(error, path.string() + " lies outside the show's folder " + folder.string() +
                                   " once its links are followed; not written");
    std::string text;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return failWith(error, path.string() + ": cannot be read, so not replaced");
        std::string why;
        if (!updateRocketText(old, tracks, text, &why))
            return failWith(error, path.string() + ": " + why + "; not replaced");
    } else {
        RocketFile fresh;
        fresh.tracks = tracks;
        text = writeRocketText(fresh);
    }
    return replaceFile(path, text, error);
}

bool replaceFile(const fs::path& path, const std::string& bytes, std::string* error)
{
    fs::path partial = path;
    partial += ".partial";
    // Whatever stands under that name goes, a link included, so nothing is
    // written through it.
    std::error_code gone;
    fs::remove(partial, gone);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return failWith(error, path.string() + ": cannot be written");
        }
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return failWith(error, path.string() + ": cannot be replaced (" + ec.message() + ")");
    }
    return true;
}
