/*
 * Reads the text into a description, writes that as a blob and loads the blob once on trial; the
 * first step that fails ends the compile.
 */
#include "project/show_compile.h"

#include "project/blob_writer.h"
#include "project/fail_with.h"
#include "project/show_source.h"
#include "project/show_trial.h"

bool compileShowText(const std::string& text, const std::string& name, std::vector<uint8_t>& blob,
                     std::string* error, std::string* note, const RocketFile* keys)
{
    ProjectDesc project;
    std::string why;
    if (!readShowSource(text, name, project, error, note, keys))
        return false;
    if (!writeProjectBlob(project, blob, nullptr, &why))
        return failWith(error, name + ": " + why);
    return trialLoadShow(blob, name, error);
}
