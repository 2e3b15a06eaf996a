// The node the editor's panels show: one number, -1 for none. The panels
// that choose a node write it, the others read it.
#pragma once
#include <cstdint>

struct NodeSelection {
    int32_t node = -1;
};
