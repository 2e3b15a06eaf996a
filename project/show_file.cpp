/*
 * Reads the whole file, tells text from blob by its first bytes, and takes either through a trial
 * load and the page check; for text, compileShowText does the trial load itself.
 */
#include "project/show_file.h"

#include <fstream>
#include <iterator>

#include "project/fail_with.h"
#include "project/show_compile.h"
#include "project/show_file_kind.h"
#include "project/show_trial.h"

bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error, std::string* note,
                  std::string* source)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return failWith(error, path + ": cannot be opened");
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return failWith(error, path + ": cannot be read");
    if (looksLikeShowText(bytes)) {
        if (!compileShowText(bytes, path, blob, error, note) || !showPagesRest(blob, path, error))
            return false;
        // Set only for a text that passed; a blob file leaves the caller's string as it was.
        if (source)
            *source = bytes;
        return true;
    }
    blob.assign(bytes.begin(), bytes.end());
    return trialLoadShow(blob, path, error) && showPagesRest(blob, path, error);
}
