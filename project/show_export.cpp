/*
 * Gets a show's text and its description from the blob, then puts the text on standard output or,
 * together with the keys of a sync section, into files. Both are obtained before any output, so a
 * blob that cannot be exported writes nothing. The files travel as one list of path and bytes, the
 * show first, which one loop checks and a second one writes.
 */
#include "project/show_export.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/process.h"
#include "project/blob_description.h"
#include "project/fail_with.h"
#include "project/sync_keys_file.h"
#include "sync/rocket_file.h"

bool exportShowFile(std::span<const uint8_t> blob, const std::string& path, std::string* error, bool overwrite,
                    const std::string& source)
{
    std::string text;
    if (!showExportText(blob, source, text, error))
        return false;
    ProjectDesc project;
    if (!describeProjectBlob(blob, project, error))
        return false;
    if (path == "-") {
        if (project.sync)
            return failWith(error, "-: the show has sync tracks, whose keys go to a .rocket file beside the show "
                                   "file: give a file name");
        useForBinaryOutput(stdout);
        // The flush belongs to the check: buffered bytes may still fail to go out after fwrite has
        // counted them.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            return failWith(error, "-: standard output cannot be written");
        return true;
    }
    // Both files are checked before either is written: a maker's edits are
    // never half replaced.
    std::vector<std::pair<std::filesystem::path, std::string>> files = {{path, text}};
    if (project.sync)
        files.emplace_back(syncKeysPath(path, project.sync->file), writeRocketText(project.sync->keys));
    for (const auto& [file, bytes] : files) {
        std::error_code ec;
        // symlink_status looks at a link itself, so a link whose target is gone still counts as
        // existing.
        if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            return failWith(error, file.string() + " exists: not replaced (--overwrite replaces it)");
    }
    for (const auto& [file, bytes] : files) {
        std::error_code ec;
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);
        if (!replaceFile(file, bytes, error))
            return false;
    }
    return true;
}
