// The browser build's OpenGL: the one place where WebGL2 is made to look like
// the desktop OpenGL the operators were written against, so graph/, project/
// and render/ compile unchanged for both.
//
// It offers:
//  - loadWebGlEntryTable: fills `gl` (platform/gl_entry) from the current
//    WebGL2 context. Names WebGL2 lacks (compute, tessellation, buffer
//    mapping, image units) stay null; the show never calls them.
//  - explicit uniform locations: GLSL ES 3.00 has none, so the shader texts
//    are annotated by the shader assembler (shaders/glsl_es.h). glShaderSource
//    reads the notes, glLinkProgram maps every desktop location onto the one
//    WebGL handed out, loads the declared defaults and points each sampler at
//    its unit; glUniform* and glGetUniformLocation speak desktop locations.
//  - the few desktop calls the operators make directly that WebGL2 lacks or
//    refuses: glEnable/glDisable(GL_TEXTURE_2D) (ignored), glGetIntegerv of
//    the context profile (answers core), glGetTexLevelParameteriv (from the
//    sizes and formats given to glTexImage2D), glClearDepth, and
//    glCopyImageSubData (a framebuffer blit).
//  - a modelview matrix stack and current colour (glPushMatrix, glPopMatrix,
//    glTranslatef, glScalef, glColor4f) for the text, which the browser's
//    outline font (outline_font_webgl.cpp) draws with a small shader.
// Main thread only, with the context current.
#pragma once
#include <string>

// Fills `gl` for the current WebGL2 context; false with a reason when the
// context lacks what the show's render targets need (float colour buffers
// and linear filtering of float textures). Called again for a restored
// context (after webglcontextrestored), once the objects of the lost one
// are let go: it forgets what it knew of them and enables the extensions
// again.
bool loadWebGlEntryTable(std::string* error);

// The fixed-function state the text is drawn with: the column-major 4x4
// modelview matrix on top of the stack, and the current RGBA colour.
const float* webGlModelView();
const float* webGlCurrentColour();
