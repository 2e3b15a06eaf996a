/*
 * Loads a whole file into memory, tells text from blob by the first bytes and takes the matching
 * way: text is compiled and its pages are checked, while a blob is copied, loaded on trial and
 * checked likewise. The kind is settled before anything is parsed, so a foreign file gets a plain
 * message.
 */
#include "project/show_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "project/fail_with.h"
#include "project/show_compile.h"
#include "project/show_file_kind.h"
#include "project/show_trial.h"

bool readShowFile(const std::string& path, std::vector<uint8_t>& blob, std::string* error, std::string* note,
                  std::string* source)
{
    // The system's reason, where it gave one: no such file, no permission.
    const auto because = [](int why) { return why ? " (" + std::string(std::strerror(why)) + ")" : std::string(); };
    // Cleared so that a reason left by an earlier call is not shown as this one's.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return failWith(error, path + ": cannot be opened" + because(errno));
    errno = 0;
    // read(), unlike a stream iterator, turns a failed read (a folder) into badbit.
    std::string bytes;
    char chunk[65536];
    // The last, short chunk sets the fail state yet still holds bytes, which gcount() tells.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        bytes.append(chunk, static_cast<size_t>(file.gcount()));
    if (file.bad())
        return failWith(error, path + ": cannot be read" + because(errno));
    if (looksLikeShowText(bytes)) {
        if (!compileShowText(bytes, path, blob, error, note) || !showPagesRest(blob, path, error))
            return false;
        if (source)
            *source = bytes;
        return true;
    }
    if (!looksLikeShowBlob(bytes))
        return failWith(error, path + ": not a show file (neither .vxshow text, which begins with { or a comment, "
                                      "nor a compiled show)");
    blob.assign(bytes.begin(), bytes.end());
    return trialLoadShow(blob, path, error) && showPagesRest(blob, path, error);
}
