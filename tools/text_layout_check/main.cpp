// vx_text_layout_check STAMP
// The build's check of the invitation's wording: the page check every show
// file gets at load (project/page_rests.h) made of the embedded invitation,
// with the metrics of the face the player draws with. On success writes
// STAMP; otherwise prints the fault and fails, which stops the build.
#include <cstdio>
#include <fstream>
#include <string>

#include "project/embedded_project.h"
#include "project/page_rests.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "TEXT: usage: vx_text_layout_check STAMP\n");
        return 1;
    }
    const std::string problem = pageRestProblem(embeddedProjectBlob());
    if (!problem.empty()) {
        std::fprintf(stderr, "TEXT: the invitation's pages do not rest inside the text target: %s\n",
                     problem.c_str());
        return 1;
    }
    std::ofstream(argv[1]) << "text pages rest inside the target\n";
    return 0;
}
