// Registration of the operator kinds that live in project/: the scalar
// operators (Group, Add, Multiply, Time), the ClipNode, the SyncNode and, with the full
// set, the TextNode. Call once at start-up, before LoadProject.
#pragma once

// Group, Add, Multiply, Time, Clip and Sync: pure computation, safe without a
// display or an OpenGL context.
void registerAnimationOperators();

// Everything above plus the TextNode, which draws with OpenGL.
void registerProjectOperators();
