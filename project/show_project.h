// The project the player shows: the embedded invitation, unless --project
// chose another at start-up. Text nodes point into the blob, so a chosen one
// is kept until the process ends.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

std::span<const uint8_t> showProjectBlob();
void chooseShowProject(std::vector<uint8_t> blob);
