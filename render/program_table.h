// The table of the 42 built-in programs: for each, its stages (stage type and
// source file name), the uniform groups its float parameters fill in order,
// and the binding units its texture, image and buffer parameters take in
// order. Constant data; the compiled objects live in render/programs.h.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include <GL/gl.h>
#include <GL/glext.h>

inline constexpr int kProgramCount = 42;
inline constexpr int kStageEntryCount = 85;
inline constexpr int kUniformGroupTotal = 363;
inline constexpr int kBindingUnitTotal = 76;

// Locations set by the operators themselves, never from node inputs.
inline constexpr int32_t kFrameIndexLocation = 100;
inline constexpr int32_t kPixelSizeLocation = 1000;
inline constexpr int32_t kLevelLocation = 750;
inline constexpr int32_t kPassLocation = 751;

struct StageEntry {
    GLenum type;
    const char* file;  // name of the source file, e.g. "program33.frag"
};

// One uniform of 1 to 4 floats at a fixed location.
struct UniformGroup {
    int32_t location;
    int32_t components;
};

struct ShaderProgramTable {
    std::array<StageEntry, kStageEntryCount> stages;
    std::array<int32_t, kProgramCount> stageCount;
    std::array<int32_t, kProgramCount> uniformGroupStart;
    std::array<int32_t, kProgramCount> uniformGroupCount;
    std::array<UniformGroup, kUniformGroupTotal> uniformGroups;
    std::array<int32_t, kProgramCount> bindingStart;
    std::array<int32_t, kProgramCount> bindingCount;
    std::array<int32_t, kBindingUnitTotal> bindingUnits;

    // Index of program p's first entry in `stages` (stages are stored program
    // after program).
    int32_t stageStart(int p) const;
    std::span<const StageEntry> programStages(int p) const;
    std::span<const UniformGroup> programGroups(int p) const;
    std::span<const int32_t> programBindings(int p) const;
};

extern const ShaderProgramTable shaderProgramTable;

// Program p's group number g (no bounds check against the program's count:
// position alone decides, as the binding does).
inline UniformGroup uniformGroup(int p, int g)
{
    return shaderProgramTable.uniformGroups[shaderProgramTable.uniformGroupStart[p] + g];
}
