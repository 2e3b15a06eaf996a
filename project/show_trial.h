// The checks a show from a file passes before any mode gets it: the blob is
// loaded once on trial (the loader's own checks: kinds, slot counts against
// what each kind reads, links, streams, on a graph of plain nodes that is
// thrown away), and its text pages are checked at their rests
// (project/page_rests.h). A failure is one line that starts with `name`.
#pragma once
#include <cstdint>
#include <span>
#include <string>

bool trialLoadShow(std::span<const uint8_t> blob, const std::string& name, std::string* error);
bool showPagesRest(std::span<const uint8_t> blob, const std::string& name, std::string* error);
