#include "project/show_project.h"

#include "project/embedded_project.h"

namespace {

std::vector<uint8_t>& chosen()
{
    static std::vector<uint8_t> blob;
    return blob;
}

}  // namespace

std::span<const uint8_t> showProjectBlob()
{
    return chosen().empty() ? embeddedProjectBlob() : std::span<const uint8_t>(chosen());
}

void chooseShowProject(std::vector<uint8_t> blob)
{
    chosen() = std::move(blob);
}
