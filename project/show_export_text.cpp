#include "project/show_export.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "project/blob_description.h"
#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/fail_with.h"
#include "project/show_text.h"

// The text alone, apart from the files it goes to: the browser page offers
// it as a download and has no files to write.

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
