/*
 * Walks a node's inputs once, from its first parameter on, and turns them into GL state for the
 * node's program: floats gather in a small buffer until their uniform group is full, resources go
 * to the next binding unit. Two independent cursors, one for groups and one for units, give each
 * input its place, so the unbind pass reaches the units of the bind pass only while the input
 * types stay the same.
 */
#include "render/parameter_binding.h"

#include "render/program_table.h"
#include "render/programs.h"

void bindNodeParameters(ProgramNode& node, bool unbind, const TextureSubstitute* substitute)
{
    const int p = node.programIndex();
    const GLuint program = programObject(p);
    if (program == 0)
        return;
    // The glUniform calls write to the current program, so this must come before the loop.
    gl.glUseProgram(program);

    const ShaderProgramTable& table = shaderProgramTable;
    int group = 0;
    int component = 0;
    int binding = 0;
    float v[4] = {};

    for (int i = node.firstParameterIndex(); i < node.inputCount; ++i) {
        switch (static_cast<ParamType>(node.inputs[i].type)) {
        case ParamType::Float: {
            // Floats past the program's last group have nowhere to go.
            if (unbind || group >= table.uniformGroupCount[p])
                break;
            // For program 34, whose groups begin with sizes 1, 1 and 4, the third float lands in
            // v[0] again and group 2 is sent after the sixth; a group left incomplete is never
            // sent.
            v[component++] = node.inputFloat(i);
            const UniformGroup g = uniformGroup(p, group);
            if (component == g.components) {
                switch (g.components) {
                case 1: gl.glUniform1fv(g.location, 1, v); break;
                case 2: gl.glUniform2fv(g.location, 1, v); break;
                case 3: gl.glUniform3fv(g.location, 1, v); break;
                default: gl.glUniform4fv(g.location, 1, v); break;
                }
                ++group;
                component = 0;
            }
            break;
        }
        case ParamType::Texture: {
            if (binding >= table.bindingCount[p])
                break;
            // The three resource kinds share one cursor: in program 31 the fourth resource reads
            // entry 64 + 3 = 67, which is unit 5, not unit 3.
            const GLuint unit = static_cast<GLuint>(table.bindingUnits[table.bindingStart[p] + binding++]);
            GLuint t = unbind ? 0 : *node.resolveInput(i);
            if (substitute && t != 0 && t == substitute->original)
                t = substitute->replacement;
            gl.glActiveTexture(GL_TEXTURE0 + unit);
            // The enable matters only to fixed-function drawing (the text),
            // which must not be textured by a unit a pass left behind.
            if (unbind)
                glDisable(GL_TEXTURE_2D);
            else
                glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, t);
            break;
        }
        case ParamType::Image: {
            if (binding >= table.bindingCount[p])
                break;
            const GLuint unit = static_cast<GLuint>(table.bindingUnits[table.bindingStart[p] + binding++]);
            const GLuint t = unbind ? 0 : *node.resolveInput(i);
            gl.glBindImageTexture(unit, t, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16F);
            break;
        }
        case ParamType::StorageBuffer: {
            if (binding >= table.bindingCount[p])
                break;
            const GLuint unit = static_cast<GLuint>(table.bindingUnits[table.bindingStart[p] + binding++]);
            const GLuint t = unbind ? 0 : *node.resolveInput(i);
            gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, unit, t);
            break;
        }
        default:
            break;
        }
    }
}
