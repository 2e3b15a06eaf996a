// The entry-point table: its 123 names in order, each table field at the
// position of its name, the all-or-nothing fill against a fake lookup, and
// the honest lookup that decides from the driver's facts which names exist.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gl_entry.h"

namespace {

// Compares by text, not by pointer. A name that is not in the list gives the list's size, one past
// the last position, so it cannot be mistaken for a valid slot such as 0.
size_t nameIndex(const char* name)
{
    for (size_t i = 0; i < glEntryNames.size(); ++i)
        if (std::string(glEntryNames[i]) == name)
            return i;
    return glEntryNames.size();
}

TEST(GlEntryNames, AreThe123NamesInTableOrder)
{
    // An ASSERT, because the fixed indexes below would read outside a shorter list.
    ASSERT_EQ(123u, glEntryNames.size());
    EXPECT_STREQ("wglCreateContextAttribsARB", glEntryNames[0]);
    EXPECT_STREQ("wglChoosePixelFormatARB", glEntryNames[1]);
    EXPECT_STREQ("wglSwapIntervalEXT", glEntryNames[2]);
    EXPECT_STREQ("glDeleteVertexArrays", glEntryNames[3]);
    EXPECT_STREQ("glUseProgram", glEntryNames[12]);
    EXPECT_STREQ("glGenerateMipmap", glEntryNames[62]);
    EXPECT_STREQ("glBindImageTexture", glEntryNames[114]);
    EXPECT_STREQ("glDebugMessageControlARB", glEntryNames[119]);
    EXPECT_STREQ("glGetFramebufferAttachmentParameteriv", glEntryNames[122]);
    // A set drops repeats, so 123 left in it means that each name has one position and nameIndex
    // has one possible answer.
    std::set<std::string> distinct(glEntryNames.begin(), glEntryNames.end());
    EXPECT_EQ(123u, distinct.size());
}

// The table is filled by position, so a field and its name that drift apart would put one
// function's address under another function's name, and nothing would fail until the wrong one was
// called.
TEST(GlEntryNames, EachFieldSitsAtItsNamesPosition)
{
// The field is used twice, as text to find its name's position and as a member to find its slot.
// Dividing the offset by the pointer size relies on the table holding nothing but pointers: with
// 8-byte pointers glUseProgram sits at byte 96, and 96 / 8 = 12 is its index in the names.
#define VX_FIELD_AT_NAME(field) \
    EXPECT_EQ(nameIndex(#field), offsetof(GlEntryTable, field) / sizeof(void*)) << #field;
    // This list is written out by hand and not derived from glEntryNames, so a new entry needs its
    // own line here or its position goes unchecked.
    VX_FIELD_AT_NAME(wglCreateContextAttribsARB)
    VX_FIELD_AT_NAME(wglChoosePixelFormatARB)
    VX_FIELD_AT_NAME(wglSwapIntervalEXT)
    VX_FIELD_AT_NAME(glDeleteVertexArrays)
    VX_FIELD_AT_NAME(glBlendEquation)
    VX_FIELD_AT_NAME(glDetachShader)
    VX_FIELD_AT_NAME(glCreateShader)
    VX_FIELD_AT_NAME(glCreateProgram)
    VX_FIELD_AT_NAME(glShaderSource)
    VX_FIELD_AT_NAME(glCompileShader)
    VX_FIELD_AT_NAME(glAttachShader)
    VX_FIELD_AT_NAME(glLinkProgram)
    VX_FIELD_AT_NAME(glUseProgram)
    VX_FIELD_AT_NAME(glGetShaderInfoLog)
    VX_FIELD_AT_NAME(glGetShaderiv)
    VX_FIELD_AT_NAME(glGetProgramiv)
    VX_FIELD_AT_NAME(glGetProgramBinary)
    VX_FIELD_AT_NAME(glGetProgramInfoLog)
    VX_FIELD_AT_NAME(glProgramParameteri)
    VX_FIELD_AT_NAME(glGetActiveUniform)
    VX_FIELD_AT_NAME(glGetUniformLocation)
    VX_FIELD_AT_NAME(glUniform1i)
    VX_FIELD_AT_NAME(glUniform1iv)
    VX_FIELD_AT_NAME(glUniform2i)
    VX_FIELD_AT_NAME(glUniform2iv)
    VX_FIELD_AT_NAME(glUniform3i)
    VX_FIELD_AT_NAME(glUniform3iv)
    VX_FIELD_AT_NAME(glUniform4i)
    VX_FIELD_AT_NAME(glUniform4iv)
    VX_FIELD_AT_NAME(glUniform1ui)
    VX_FIELD_AT_NAME(glUniform1uiv)
    VX_FIELD_AT_NAME(glUniform2ui)
    VX_FIELD_AT_NAME(glUniform2uiv)
    VX_FIELD_AT_NAME(glUniform3ui)
    VX_FIELD_AT_NAME(glUniform3uiv)
    VX_FIELD_AT_NAME(glUniform4ui)
    VX_FIELD_AT_NAME(glUniform4uiv)
    VX_FIELD_AT_NAME(glUniform1f)
    VX_FIELD_AT_NAME(glUniform1fv)
    VX_FIELD_AT_NAME(glUniform2f)
    VX_FIELD_AT_NAME(glUniform2fv)
    VX_FIELD_AT_NAME(glUniform3f)
    VX_FIELD_AT_NAME(glUniform3fv)
    VX_FIELD_AT_NAME(glUniform4f)
    VX_FIELD_AT_NAME(glUniform4fv)
    VX_FIELD_AT_NAME(glUniformMatrix3fv)
    VX_FIELD_AT_NAME(glUniformMatrix4fv)
    VX_FIELD_AT_NAME(glTexImage3D)
    VX_FIELD_AT_NAME(glGenBuffers)
    VX_FIELD_AT_NAME(glDeleteBuffers)
    VX_FIELD_AT_NAME(glBufferData)
    VX_FIELD_AT_NAME(glBindBuffer)
    VX_FIELD_AT_NAME(glBindBufferBase)
    VX_FIELD_AT_NAME(glMapBuffer)
    VX_FIELD_AT_NAME(glUnmapBuffer)
    VX_FIELD_AT_NAME(glMapBufferRange)
    VX_FIELD_AT_NAME(glClearBufferData)
    VX_FIELD_AT_NAME(glClearBufferSubData)
    VX_FIELD_AT_NAME(glCopyBufferSubData)
    VX_FIELD_AT_NAME(glClearBufferfv)
    VX_FIELD_AT_NAME(glClearBufferiv)
    VX_FIELD_AT_NAME(glClearBufferuiv)
    VX_FIELD_AT_NAME(glGenerateMipmap)
    VX_FIELD_AT_NAME(glActiveTexture)
    VX_FIELD_AT_NAME(glTexBuffer)
    VX_FIELD_AT_NAME(glDeleteFramebuffers)
    VX_FIELD_AT_NAME(glTexStorage2D)
    VX_FIELD_AT_NAME(glTexStorage3D)
    VX_FIELD_AT_NAME(glBlendEquationSeparate)
    VX_FIELD_AT_NAME(glTexSubImage3D)
    VX_FIELD_AT_NAME(glVertexAttrib2f)
    VX_FIELD_AT_NAME(glCopyImageSubData)
    VX_FIELD_AT_NAME(glCheckFramebufferStatus)
    VX_FIELD_AT_NAME(glFramebufferRenderbuffer)
    VX_FIELD_AT_NAME(glFramebufferTexture)
    VX_FIELD_AT_NAME(glFramebufferTexture2D)
    VX_FIELD_AT_NAME(glFramebufferTexture3D)
    VX_FIELD_AT_NAME(glBindFramebuffer)
    VX_FIELD_AT_NAME(glGenFramebuffers)
    VX_FIELD_AT_NAME(glBindRenderbuffer)
    VX_FIELD_AT_NAME(glGenRenderbuffers)
    VX_FIELD_AT_NAME(glDrawBuffers)
    VX_FIELD_AT_NAME(glRenderbufferStorage)
    VX_FIELD_AT_NAME(glPointParameterfv)
    VX_FIELD_AT_NAME(glPointParameterf)
    VX_FIELD_AT_NAME(glBindFragDataLocation)
    VX_FIELD_AT_NAME(glBindVertexArray)
    VX_FIELD_AT_NAME(glVertexAttribPointer)
    VX_FIELD_AT_NAME(glVertexAttribIPointer)
    VX_FIELD_AT_NAME(glEnableVertexAttribArray)
    VX_FIELD_AT_NAME(glDisableVertexAttribArray)
    VX_FIELD_AT_NAME(glGetAttribLocation)
    VX_FIELD_AT_NAME(glGenVertexArrays)
    VX_FIELD_AT_NAME(glDeleteProgram)
    VX_FIELD_AT_NAME(glDeleteShader)
    VX_FIELD_AT_NAME(glDrawElementsIndirect)
    VX_FIELD_AT_NAME(glGenTransformFeedbacks)
    VX_FIELD_AT_NAME(glDeleteTransformFeedbacks)
    VX_FIELD_AT_NAME(glBindTransformFeedback)
    VX_FIELD_AT_NAME(glIsTransformFeedback)
    VX_FIELD_AT_NAME(glBeginTransformFeedback)
    VX_FIELD_AT_NAME(glEndTransformFeedback)
    VX_FIELD_AT_NAME(glPauseTransformFeedback)
    VX_FIELD_AT_NAME(glResumeTransformFeedback)
    VX_FIELD_AT_NAME(glTransformFeedbackVaryings)
    VX_FIELD_AT_NAME(glPatchParameteri)
    VX_FIELD_AT_NAME(glGenQueries)
    VX_FIELD_AT_NAME(glDeleteQueries)
    VX_FIELD_AT_NAME(glBeginQuery)
    VX_FIELD_AT_NAME(glEndQuery)
    VX_FIELD_AT_NAME(glQueryCounter)
    VX_FIELD_AT_NAME(glGetQueryObjectiv)
    VX_FIELD_AT_NAME(glGetQueryObjectuiv)
    VX_FIELD_AT_NAME(glGetQueryObjectui64v)
    VX_FIELD_AT_NAME(glBindImageTexture)
    VX_FIELD_AT_NAME(glDispatchCompute)
    VX_FIELD_AT_NAME(glDispatchComputeIndirect)
    VX_FIELD_AT_NAME(glMemoryBarrier)
    VX_FIELD_AT_NAME(glValidateProgram)
    VX_FIELD_AT_NAME(glDebugMessageControlARB)
    VX_FIELD_AT_NAME(glDebugMessageCallbackARB)
    VX_FIELD_AT_NAME(glDebugMessageInsertARB)
    VX_FIELD_AT_NAME(glGetFramebufferAttachmentParameteriv)
#undef VX_FIELD_AT_NAME
}

// A lookup that answers every name with a distinct fake address, except the
// names it is told to lack, and records the order of the questions.
struct FakeLookup {
    // Names to answer with null; empty means that everything is found.
    std::set<std::string> lacking;
    // Questions in the order they came, including those answered with null.
    std::vector<std::string> asked;
    void* operator()(const char* name)
    {
        // Recorded before the lacking check, so a failed question counts too and the number asked
        // shows where a fill stopped.
        asked.push_back(name);
        if (lacking.count(name))
            return nullptr;
        // The address follows from the running count, which already includes this name: the first
        // question gives 0x1010 and the second 0x1020. None is null, and each tells at which
        // question it was handed out.
        return reinterpret_cast<void*>(0x1000 + 16 * asked.size());
    }
};

// Views the table as an array of addresses so that it can be walked by index next to glEntryNames.
// This depends on the same all-pointers layout as the offset check. The result points into t and
// is valid as long as t is.
void* const* slots(const GlEntryTable& t)
{
    return reinterpret_cast<void* const*>(&t);
}

TEST(LoadGlEntryPoints, FillsEveryEntryInTableOrder)
{
    FakeLookup fake;
    std::string missing = "untouched";
    // std::ref passes the fake itself. A copy would collect the questions instead, and fake.asked
    // would still be empty afterwards.
    ASSERT_TRUE(LoadGlEntryPoints(std::ref(fake), &missing));
    ASSERT_EQ(123u, fake.asked.size());
    for (size_t i = 0; i < 123; ++i) {
        EXPECT_EQ(glEntryNames[i], fake.asked[i]);
        // Slot i is filled by question i + 1, hence the shift by one in the expected address.
        EXPECT_EQ(reinterpret_cast<void*>(0x1000 + 16 * (i + 1)), slots(gl)[i]) << glEntryNames[i];
    }
    // The same check through the named field: glUseProgram has index 12, so it was the 13th
    // question and holds 0x10D0.
    EXPECT_EQ(reinterpret_cast<void*>(0x1000 + 16 * 13), reinterpret_cast<void*>(gl.glUseProgram));
}

TEST(LoadGlEntryPoints, StopsAtTheFirstMissingNameAndKeepsTheOldTable)
{
    // The first and the last position, and two between them: a plain GL name at 12 and a debug
    // name at 119.
    for (size_t k : {size_t{0}, size_t{12}, size_t{119}, size_t{122}}) {
        SCOPED_TRACE(glEntryNames[k]);
        // A complete table from an earlier fill must survive a failed one.
        FakeLookup full;
        // Null is accepted in place of the string for the missing name when the caller does not
        // want it.
        ASSERT_TRUE(LoadGlEntryPoints(std::ref(full), nullptr));
        // A copy by value, since gl is one global table that the tests share and the next call
        // works on it.
        GlEntryTable before = gl;

        FakeLookup fake;
        // The last name is lacking as well, so for the first three values of k two names are
        // missing and the earlier one has to be reported. For k = 122 both are the same name.
        fake.lacking = {glEntryNames[k], glEntryNames[122]};
        std::string missing;
        EXPECT_FALSE(LoadGlEntryPoints(std::ref(fake), &missing));
        EXPECT_EQ(glEntryNames[k], missing);
        // The missing name is itself asked for, so k = 12 makes 13 questions.
        EXPECT_EQ(k + 1, fake.asked.size());  // nothing after it is looked up
        for (size_t i = 0; i < 123; ++i)
            EXPECT_EQ(slots(before)[i], slots(gl)[i]) << glEntryNames[i];
    }
}

// The version is the first major.minor pair in the text, whether the string starts with it or, as
// on ES, with "OpenGL ES". What follows, such as a vendor's own version number, must not be picked
// up. Empty, unreadable and null texts are refused without a crash.
TEST(ParseGlVersion, ReadsDesktopAndEsStrings)
{
    struct Case { const char* text; bool ok; int major, minor; };
    for (Case c : {Case{"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
                   Case{"4.6.0 NVIDIA 535.54", true, 4, 6}, Case{"3.3 (Core Profile) Mesa", true, 3, 3},
                   Case{"OpenGL ES 3.2 Mesa 22.3.6", true, 3, 2}, Case{"", false, 0, 0},
                   Case{"garbage", false, 0, 0}, Case{nullptr, false, 0, 0}}) {
        int major = 0, minor = 0;
        // The message swaps null for a word, because streaming a null char pointer is not allowed.
        EXPECT_EQ(c.ok, parseGlVersion(c.text, &major, &minor)) << (c.text ? c.text : "null");
        // The numbers are compared after a success alone; what they hold after a refusal is left
        // open.
        if (c.ok) {
            EXPECT_EQ(c.major, major);
            EXPECT_EQ(c.minor, minor);
        }
    }
}

// Builds the facts of a made-up driver, so the rules can be tried without a GL context. By default
// it has no extensions and a compatibility profile, and a case names just what differs. The
// version text, such as "3.3 test", is there to be recognised in messages.
GlDriverInfo driver(int major, int minor, GlWindowSystem ws, std::vector<std::string> ext = {},
                    std::vector<std::string> wsExt = {}, bool compat = true)
{
    GlDriverInfo info;
    info.major = major;
    info.minor = minor;
    info.versionText = std::to_string(major) + "." + std::to_string(minor) + " test";
    info.compatibilityProfile = compat;
    info.extensions = std::move(ext);
    info.windowSystem = ws;
    info.windowSystemExtensions = std::move(wsExt);
    return info;
}

TEST(CheckGlRequirements, NamesTheFirstUnmetRequirement)
{
    struct Case { GlDriverInfo info; const char* part; };
    // An empty part means that nothing is unmet. Version 5.0 must pass although its minor number
    // is below 3, so major and minor cannot be compared separately. The driver with version 0.0
    // and no window system misses several requirements at once, and the absent context has to be
    // the one named.
    const std::vector<Case> cases = {
        {driver(4, 5, GlWindowSystem::Egl), ""},
        {driver(4, 3, GlWindowSystem::Glx), ""},
        {driver(5, 0, GlWindowSystem::Egl), ""},
        {driver(3, 3, GlWindowSystem::Egl), "OpenGL 4.3 or later is required, the context is 3.3 test"},
        {driver(4, 2, GlWindowSystem::Egl), "OpenGL 4.3 or later is required"},
        {driver(0, 0, GlWindowSystem::None), "no OpenGL context is current"},
        {driver(4, 6, GlWindowSystem::Egl, {}, {}, false), "compatibility profile is required"},
        {driver(4, 5, GlWindowSystem::Wgl), ""},
        {driver(4, 5, GlWindowSystem::None), "neither GLX nor EGL nor WGL"},
    };
    for (const Case& c : cases) {
        std::string unmet = checkGlRequirements(c.info);
        // The empty case needs an exact comparison: find with an empty text succeeds in every
        // string, so a wrong complaint would go unnoticed.
        if (*c.part == 0)
            EXPECT_EQ("", unmet) << c.info.versionText;
        else
            EXPECT_NE(std::string::npos, unmet.find(c.part)) << unmet;
    }
}

TEST(GlDriverLookup, AsksForThePlatformsNames)
{
    struct Case {
        const char* what;
        GlDriverInfo info;
        std::map<std::string, std::string> asks;  // table name -> name asked for ("" = refused)
    };
    // The table keeps its WGL and ARB names on each platform, and the lookup translates them. EGL
    // functions are asked for without a listed extension, and so is glXChooseFBConfig; the other
    // GLX and WGL names depend on theirs. GLX swap control falls back to the MESA name when the
    // EXT extension is not listed. Debug names stay as they are when GL_ARB_debug_output is listed
    // and otherwise lose their suffix where the core twins exist.
    const std::vector<Case> cases = {
        {"EGL: core EGL functions",
         driver(4, 5, GlWindowSystem::Egl, {"GL_ARB_debug_output"}),
         {{"wglCreateContextAttribsARB", "eglCreateContext"},
          {"wglChoosePixelFormatARB", "eglChooseConfig"},
          {"wglSwapIntervalEXT", "eglSwapInterval"},
          {"glDebugMessageControlARB", "glDebugMessageControlARB"},
          {"glUseProgram", "glUseProgram"}}},
        {"GLX with EXT swap control",
         driver(4, 5, GlWindowSystem::Glx, {}, {"GLX_ARB_create_context", "GLX_EXT_swap_control"}),
         {{"wglCreateContextAttribsARB", "glXCreateContextAttribsARB"},
          {"wglChoosePixelFormatARB", "glXChooseFBConfig"},
          {"wglSwapIntervalEXT", "glXSwapIntervalEXT"}}},
        {"GLX with only MESA swap control",
         driver(4, 5, GlWindowSystem::Glx, {}, {"GLX_ARB_create_context", "GLX_MESA_swap_control"}),
         {{"wglSwapIntervalEXT", "glXSwapIntervalMESA"}}},
        {"GLX without create_context or swap control",
         driver(4, 5, GlWindowSystem::Glx, {}, {"GLX_SGIX_pbuffer"}),
         {{"wglCreateContextAttribsARB", ""}, {"wglSwapIntervalEXT", ""}, {"wglChoosePixelFormatARB", "glXChooseFBConfig"}}},
        {"WGL: the names themselves, each with its extension",
         driver(4, 5, GlWindowSystem::Wgl, {}, {"WGL_ARB_create_context", "WGL_ARB_pixel_format", "WGL_EXT_swap_control"}),
         {{"wglCreateContextAttribsARB", "wglCreateContextAttribsARB"},
          {"wglChoosePixelFormatARB", "wglChoosePixelFormatARB"},
          {"wglSwapIntervalEXT", "wglSwapIntervalEXT"}}},
        {"WGL without swap control or create_context",
         driver(4, 5, GlWindowSystem::Wgl, {}, {"WGL_ARB_pixel_format"}),
         {{"wglCreateContextAttribsARB", ""}, {"wglSwapIntervalEXT", ""},
          {"wglChoosePixelFormatARB", "wglChoosePixelFormatARB"}}},
        {"no window system", driver(4, 5, GlWindowSystem::None), {{"wglSwapIntervalEXT", ""}}},
        {"4.3 without GL_ARB_debug_output: the KHR_debug core twins",
         driver(4, 3, GlWindowSystem::Egl, {"GL_KHR_debug"}),
         {{"glDebugMessageControlARB", "glDebugMessageControl"},
          {"glDebugMessageCallbackARB", "glDebugMessageCallback"},
          {"glDebugMessageInsertARB", "glDebugMessageInsert"}}},
        {"below 4.3 with neither debug extension",
         driver(4, 1, GlWindowSystem::Egl, {"GL_ARB_compute_shader"}),
         {{"glDebugMessageInsertARB", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, expected] : c.asks) {
            // A new record and a new lookup for each name, so neither the questions nor the
            // refusal of one name carry over to the next.
            std::vector<std::string> asked;
            // This raw lookup finds everything, as real ones may do even for functions the driver
            // does not have. A null can therefore come from the lookup's own decision and from
            // nowhere else.
            GlDriverLookup lookup(c.info, [&](const char* n) -> void* {
                asked.push_back(n);
                return reinterpret_cast<void*>(0x10);
            });
            void* proc = lookup(name.c_str());
            if (expected.empty()) {
                EXPECT_EQ(nullptr, proc) << name;
                // A refused name must not reach the raw lookup at all, since its answer would
                // prove nothing.
                EXPECT_TRUE(asked.empty()) << name << " asked for " << (asked.empty() ? "" : asked[0]);
                EXPECT_FALSE(lookup.refusal().empty()) << name;
            } else {
                EXPECT_NE(nullptr, proc) << name;
                // Exactly one question: trying several names in turn and taking the first address
                // would not do. It is an ASSERT because the next line reads asked[0].
                ASSERT_EQ(1u, asked.size()) << name;
                EXPECT_EQ(expected, asked[0]) << name;
                EXPECT_EQ("", lookup.refusal());
            }
        }
    }
}

TEST(GlDriverLookup, ReportsWhyTheTableCannotBeFilled)
{
    // Context creation is listed and swap control is not, so the fill passes positions 0 and 1 and
    // stops at 2.
    GlDriverLookup lookup(driver(4, 5, GlWindowSystem::Glx, {}, {"GLX_ARB_create_context"}),
                          [](const char*) -> void* { return reinterpret_cast<void*>(0x10); });
    std::string missing;
    // By reference again: the reason is kept inside the lookup, and a copy would take it away.
    EXPECT_FALSE(LoadGlEntryPoints(std::ref(lookup), &missing));
    // The reported name is the table's own, not the GLX one it stands for here; the refusal adds
    // the extension that would have provided it.
    EXPECT_EQ("wglSwapIntervalEXT", missing);
    EXPECT_NE(std::string::npos, lookup.refusal().find("GLX_EXT_swap_control")) << lookup.refusal();

    // A raw lookup that returns null for a plain GL name is reported too.
    GlDriverLookup lacking(driver(4, 5, GlWindowSystem::Egl),
                           [](const char* n) -> void* {
                               // One plain GL name is missing in the raw lookup while the driver's
                               // facts allow it. It stands at position 67, so the EGL names and
                               // many GL names before it are found first.
                               return std::string(n) == "glTexStorage3D" ? nullptr : reinterpret_cast<void*>(0x10);
                           });
    EXPECT_FALSE(LoadGlEntryPoints(std::ref(lacking), &missing));
    EXPECT_EQ("glTexStorage3D", missing);
    // Here no extension is to blame, so the reason says just that the name is not offered.
    EXPECT_EQ("glTexStorage3D is not offered", lacking.refusal());
}

}  // namespace
