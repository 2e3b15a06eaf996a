// libFuzzer target: arbitrary bytes as what follows a packed program's own
// bytes, through the payload reader a packed program runs at start-up.
// Whatever the bytes, they are refused with one line or read into parts
// that, packed again, give the same bytes; nothing is read outside the
// input (ASan) and no size arithmetic overflows (UBSan).
//
// Input: the payload itself (scripts/fuzz.sh makes small seeds with a good
// trailer and checksum).
#include <cstdint>
#include <string>
#include <vector>

#include "app/show_payload.h"
#include "fuzz/project_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    ShowPayload payload;
    std::string error;
    if (!decodeShowPayload(bytes, payload, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            fuzzFinding("a refusal that is not one line:", error);
        if (!payload.blob.empty() || !payload.intro.empty() || !payload.loop.empty())
            fuzzFinding("a refused payload left parts behind");
        return 0;
    }
    if (payload.blob.empty() || payload.intro.empty() || payload.loop.empty())
        fuzzFinding("an accepted payload with an empty part");
    if (encodeShowPayload(payload) != std::vector<uint8_t>(bytes.begin(), bytes.end()))
        fuzzFinding("an accepted payload packs again to other bytes");
    return 0;
}
