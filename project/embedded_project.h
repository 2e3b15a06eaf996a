// The invitation's ProjectBlob, generated at build time from the readable
// description in tools/project_gen/ and compiled into the program. Constant
// data that lives as long as the program (text nodes point into it).
#pragma once
#include <cstdint>
#include <span>

std::span<const uint8_t> embeddedProjectBlob();
