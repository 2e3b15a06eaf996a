/*
 * Keeps the chosen blob and its text in function-local statics; an empty blob stands for no
 * choice, and the embedded one is returned.
 */
#include "project/show_project.h"

#include "project/embedded_project.h"

namespace {

std::vector<uint8_t>& chosen()
{
    static std::vector<uint8_t> blob;
    return blob;
}

std::string& chosenSource()
{
    static std::string source;
    return source;
}

}  // namespace

std::span<const uint8_t> showProjectBlob()
{
    return chosen().empty() ? embeddedProjectBlob() : std::span<const uint8_t>(chosen());
}

const std::string& showProjectSource()
{
    return chosenSource();
}

// Call it before a span is handed out: moving in a new blob frees the old bytes.
void chooseShowProject(std::vector<uint8_t> blob, std::string source)
{
    chosen() = std::move(blob);
    chosenSource() = std::move(source);
}
