// libFuzzer target: arbitrary bytes as a .vxshow file through the text
// reader, the blob writer and the loader, as --project takes them. Whatever
// the text, it is either refused with one short line or compiles to a blob that
// loads; a compiled blob written back as text compiles to the same bytes,
// and a few frames of its graph evaluate without reading or writing outside
// its nodes (ASan, UBSan).
//
// Input: the text itself (project/invitation.vxshow is the seed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/project_fuzz_support.h"
#include "graph/clock.h"
#include "graph/node_graph.h"
#include "project/blob_description.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/show_compile.h"
#include "project/show_text.h"

namespace {

// The longest refusal the reader words, with room to spare.
constexpr size_t kMaxRefusalBytes = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (registerAnimationOperators(), true);
    (void)registered;

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> blob;
    std::string error;
    // A sync section's keys file is never read from disk here: no keys.
    const RocketFile noKeys;
    if (!compileShowText(text, "fuzz.vxshow", blob, &error, nullptr, &noKeys)) {
        if (error.rfind("fuzz.vxshow:", 0) != 0 || error.find('\n') != std::string::npos)
            fuzzFinding("a refusal that is not one line naming the file:", error);
        // The values a message quotes are cut to a few dozen bytes.
        if (error.size() > kMaxRefusalBytes)
            fuzzFinding("a refusal longer than a line should be:", error.substr(0, 200) + "...");
        return 0;
    }

    ProjectDesc described;
    if (!describeProjectBlob(blob, described, &error))
        fuzzFinding("a compiled blob that does not describe:", error);
    std::vector<uint8_t> again;
    if (!compileShowText(writeShowText(described), "again.vxshow", again, &error, nullptr,
                         described.sync ? &described.sync->keys : &noKeys))
        fuzzFinding("the written text does not compile:", error);
    if (again != blob)
        fuzzFinding("the written text compiles to other bytes");

    NodeGraph graph;
    FixedClock clock;
    graph.clock = &clock;
    if (!LoadProject(graph, blob, &error))
        fuzzFinding("a compiled blob that does not load:", error);
    evaluateFuzzFrames(graph, clock);
    return 0;
}
