#include "project/show_export.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/process.h"
#include "project/blob_description.h"
#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/fail_with.h"
#include "project/show_text.h"
#include "project/sync_keys_file.h"
#include "sync/rocket_file.h"

namespace {

// The text of a description must compile to the show it describes.
bool readsBack(const ProjectDesc& described, const std::string& text, std::string* error)
{
    std::vector<uint8_t> expected, again;
    ProjectDesc read;
    std::string why;
    if (!writeProjectBlob(described, expected, nullptr, &why))
        return failWith(error, "the show cannot be written as text: " + why);
    if (!readShowText(text, read, &why))
        return failWith(error, "the show cannot be written as text that reads back: " + why);
    if (read.sync && described.sync)
        read.sync->keys = described.sync->keys;
    if (!writeProjectBlob(read, again, nullptr, &why) || again != expected)
        return failWith(error, "the show cannot be written as text that reads back to the same show" +
                                   (why.empty() ? std::string() : ": " + why));
    return true;
}

}  // namespace

bool showExportText(std::span<const uint8_t> blob, const std::string& source, std::string& text, std::string* error)
{
    if (!source.empty()) {
        text = source;
        return true;
    }
    const std::span<const uint8_t> embedded = embeddedProjectBlob();
    if (std::equal(blob.begin(), blob.end(), embedded.begin(), embedded.end())) {
        text = std::string(embeddedProjectSource());
        return true;
    }
    ProjectDesc project;
    if (!describeProjectBlob(blob, project, error))
        return false;
    std::string written = "// Written from a compiled show, which keeps no names or comments.\n" +
                          writeShowText(project);
    if (!readsBack(project, written, error))
        return false;
    text = std::move(written);
    return true;
}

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
