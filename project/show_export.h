// --export-project: a show as .vxshow text for its maker to edit. The
// embedded invitation is written as its own source, project/invitation.vxshow
// (names, comments, pages); a show read from a .vxshow file as that file's
// text; any other blob as well as it can be: described from the blob (no
// names or comments), its rows of text as pages. A description is read back
// before anything is written: a blob whose text would not compile to the
// same show is refused with the reason, never written half right.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The .vxshow text of `blob`; `source` is the text it was compiled from,
// when known ("" otherwise).
bool showExportText(std::span<const uint8_t> blob, const std::string& source, std::string& text,
                    std::string* error);

// Writes the text to `path` ("-": standard output) and, for a show with sync
// tracks, its keys to the .rocket file its sync section names, beside it.
// Existing files are refused unless `overwrite`; a show with sync tracks
// needs a file name, as its keys go beside it.
bool exportShowFile(std::span<const uint8_t> blob, const std::string& path, std::string* error,
                    bool overwrite = false, const std::string& source = {});
