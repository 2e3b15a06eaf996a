// Whether a show file's bytes are .vxshow text or a ProjectBlob, from their
// first bytes alone; nothing is parsed or checked here.
#pragma once
#include <string_view>

// Text starts with an object or a comment (after a UTF-8 byte-order mark,
// which editors on Windows write); a blob with its version word. Empty
// bytes count as text, so that the text reader says what is missing.
bool looksLikeShowText(std::string_view bytes);

// A compiled show begins with its version word, 1 or 2 (little-endian):
// bytes that neither begin so nor look like text are no show file at all.
bool looksLikeShowBlob(std::string_view bytes);
