// The invitation's ProjectBlob, generated at build time from
// project/invitation.vxshow by tools/project_gen/ and compiled into the program. Constant
// data that lives as long as the program (text nodes point into it).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

std::span<const uint8_t> embeddedProjectBlob();
// The file it was compiled from, project/invitation.vxshow, as it reads:
// what --export-project writes for it.
std::string_view embeddedProjectSource();
