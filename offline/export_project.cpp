// --export-project FILE|-: the show's project as .vxshow text, for show
// makers to edit and play back with --project.
#include <cstdio>
#include <string>

#include "offline/modes.h"
#include "project/show_export.h"
#include "project/show_project.h"

int runExportProject(const Options& options)
{
    std::string error;
    if (!exportShowFile(showProjectBlob(), options.exportFile, &error, options.overwrite, showProjectSource())) {
        std::fprintf(stderr, "PROJECT: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
