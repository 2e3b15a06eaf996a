// Binding of a program node's inputs to its program: float inputs fill the
// program's uniform groups in table order (a group is sent once complete),
// texture, image and storage-buffer inputs take its binding units in order.
// Position alone decides. Inputs beyond the program's last group or last
// binding unit are ignored rather than sent to another program's slots.
// Main thread, context current.
#pragma once
#include "graph/node.h"
#include "platform/gl_entry.h"

// A texture that is to be bound under another name for one draw (a pass that
// samples the texture it draws into reads a copy instead).
struct TextureSubstitute {
    GLuint original = 0;
    GLuint replacement = 0;
};

// Makes the node's program current and, in the bind pass, sends every
// complete group and binds every resource input; in the unbind pass binds
// object 0 on the same units (and turns the fixed-function texture enable of
// those units off again) and sends nothing. Does nothing when the program
// is not compiled. Leaves the program current.
void bindNodeParameters(ProgramNode& node, bool unbind, const TextureSubstitute* substitute = nullptr);
