// The project the player shows: the embedded invitation, unless --project
// chose another at start-up. Text nodes point into the blob, so a chosen one
// is kept until the process ends.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::span<const uint8_t> showProjectBlob();
// The .vxshow text the chosen show was compiled from ("" for a blob file and
// for the embedded invitation, whose text project/embedded_project.h keeps).
const std::string& showProjectSource();
void chooseShowProject(std::vector<uint8_t> blob, std::string source = {});
