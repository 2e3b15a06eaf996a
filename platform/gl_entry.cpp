/*
 * Holds the table of OpenGL entry points and decides whether a driver can fill it. The caller
 * first has the driver's facts judged by checkGlRequirements(), then passes a GlDriverLookup to
 * LoadGlEntryPoints(), which asks it for each name in turn. The lookup translates window-system
 * and debug names into what the current system calls them, checks the extensions behind them, and
 * passes the result to the raw lookup. When a name is refused, loading stops and the lookup still
 * holds the reason.
 */
#include "platform/gl_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Zero-initialized, so the pointers are null until LoadGlEntryPoints() has succeeded once.
GlEntryTable gl{};

// The order is a contract with GlEntryTable: name i fills pointer i, so "glDeleteVertexArrays" at
// index 3 goes to the fourth member. A name added, removed or moved here needs the same change in
// the struct, or functions end up behind the wrong members.
const std::array<const char*, 123> glEntryNames = {
    "wglCreateContextAttribsARB",
    "wglChoosePixelFormatARB",
    "wglSwapIntervalEXT",
    "glDeleteVertexArrays",
    "glBlendEquation",
    "glDetachShader",
    "glCreateShader",
    "glCreateProgram",
    "glShaderSource",
    "glCompileShader",
    "glAttachShader",
    "glLinkProgram",
    "glUseProgram",
    "glGetShaderInfoLog",
    "glGetShaderiv",
    "glGetProgramiv",
    "glGetProgramBinary",
    "glGetProgramInfoLog",
    "glProgramParameteri",
    "glGetActiveUniform",
    "glGetUniformLocation",
    "glUniform1i",
    "glUniform1iv",
    "glUniform2i",
    "glUniform2iv",
    "glUniform3i",
    "glUniform3iv",
    "glUniform4i",
    "glUniform4iv",
    "glUniform1ui",
    "glUniform1uiv",
    "glUniform2ui",
    "glUniform2uiv",
    "glUniform3ui",
    "glUniform3uiv",
    "glUniform4ui",
    "glUniform4uiv",
    "glUniform1f",
    "glUniform1fv",
    "glUniform2f",
    "glUniform2fv",
    "glUniform3f",
    "glUniform3fv",
    "glUniform4f",
    "glUniform4fv",
    "glUniformMatrix3fv",
    "glUniformMatrix4fv",
    "glTexImage3D",
    "glGenBuffers",
    "glDeleteBuffers",
    "glBufferData",
    "glBindBuffer",
    "glBindBufferBase",
    "glMapBuffer",
    "glUnmapBuffer",
    "glMapBufferRange",
    "glClearBufferData",
    "glClearBufferSubData",
    "glCopyBufferSubData",
    "glClearBufferfv",
    "glClearBufferiv",
    "glClearBufferuiv",
    "glGenerateMipmap",
    "glActiveTexture",
    "glTexBuffer",
    "glDeleteFramebuffers",
    "glTexStorage2D",
    "glTexStorage3D",
    "glBlendEquationSeparate",
    "glTexSubImage3D",
    "glVertexAttrib2f",
    "glCopyImageSubData",
    "glCheckFramebufferStatus",
    "glFramebufferRenderbuffer",
    "glFramebufferTexture",
    "glFramebufferTexture2D",
    "glFramebufferTexture3D",
    "glBindFramebuffer",
    "glGenFramebuffers",
    "glBindRenderbuffer",
    "glGenRenderbuffers",
    "glDrawBuffers",
    "glRenderbufferStorage",
    "glPointParameterfv",
    "glPointParameterf",
    "glBindFragDataLocation",
    "glBindVertexArray",
    "glVertexAttribPointer",
    "glVertexAttribIPointer",
    "glEnableVertexAttribArray",
    "glDisableVertexAttribArray",
    "glGetAttribLocation",
    "glGenVertexArrays",
    "glDeleteProgram",
    "glDeleteShader",
    "glDrawElementsIndirect",
    "glGenTransformFeedbacks",
    "glDeleteTransformFeedbacks",
    "glBindTransformFeedback",
    "glIsTransformFeedback",
    "glBeginTransformFeedback",
    "glEndTransformFeedback",
    "glPauseTransformFeedback",
    "glResumeTransformFeedback",
    "glTransformFeedbackVaryings",
    "glPatchParameteri",
    "glGenQueries",
    "glDeleteQueries",
    "glBeginQuery",
    "glEndQuery",
    "glQueryCounter",
    "glGetQueryObjectiv",
    "glGetQueryObjectuiv",
    "glGetQueryObjectui64v",
    "glBindImageTexture",
    "glDispatchCompute",
    "glDispatchComputeIndirect",
    "glMemoryBarrier",
    "glValidateProgram",
    "glDebugMessageControlARB",
    "glDebugMessageCallbackARB",
    "glDebugMessageInsertARB",
    "glGetFramebufferAttachmentParameteriv",
};

bool LoadGlEntryPoints(const GlProcLookup& lookup, std::string* missing)
{
    // Filled aside and copied to gl only when complete, so a failure halfway leaves the table in
    // use unchanged.
    GlEntryTable table{};
    // Treats the struct as a plain array of pointers, which requires its members to be
    // pointer-sized and to follow one another without gaps.
    auto* slots = reinterpret_cast<void**>(&table);
    for (size_t i = 0; i < glEntryNames.size(); ++i) {
        void* proc = lookup(glEntryNames[i]);
        if (!proc) {
            if (missing)
                *missing = glEntryNames[i];
            return false;
        }
        slots[i] = proc;
    }
    gl = table;
    return true;
}

// Skips to the first digit and reads two numbers, ignoring the rest: "4.6.0" gives 4 and 6,
// "OpenGL ES 3.2" gives 3 and 2. Text without a digit, or without a minor number, returns false
// and leaves both outputs untouched.
bool parseGlVersion(const char* text, int* major, int* minor)
{
    if (!text)
        return false;
    // OpenGL ES drivers prefix the version; desktop drivers start with it.
    const char* p = text;
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    int a = 0, b = 0;
    if (std::sscanf(p, "%d.%d", &a, &b) != 2)
        return false;
    *major = a;
    *minor = b;
    return true;
}

std::string checkGlRequirements(const GlDriverInfo& info)
{
    // Tested first, because 0 would also fail the version test below and be reported as a context
    // that is too old.
    if (info.major == 0)
        return "no OpenGL context is current";
    // 4.2 is refused, while 4.3 and 5.0 pass.
    if (info.major < 4 || (info.major == 4 && info.minor < 3))
        return "OpenGL 4.3 or later is required, the context is " + info.versionText;
    if (!info.compatibilityProfile)
        return "an OpenGL compatibility profile is required, the context is " + info.versionText;
    if (info.windowSystem == GlWindowSystem::None)
        return "the context belongs to neither GLX nor EGL nor WGL";
    return {};
}

GlDriverLookup::GlDriverLookup(GlDriverInfo info, GlProcLookup raw)
    : info_(std::move(info)), raw_(std::move(raw))
{
}

bool GlDriverLookup::hasExtension(const char* name) const
{
    // Compares whole names, so a longer extension name that merely begins with this one does not
    // count.
    return std::find(info_.extensions.begin(), info_.extensions.end(), name) != info_.extensions.end();
}

bool GlDriverLookup::hasWindowSystemExtension(const char* name) const
{
    const auto& list = info_.windowSystemExtensions;
    return std::find(list.begin(), list.end(), name) != list.end();
}

namespace {

bool startsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    // The length test comes first, since the unsigned subtraction would wrap around for a string
    // shorter than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

void* GlDriverLookup::operator()(const char* name)
{
    // The reason belongs to the latest call alone. LoadGlEntryPoints() stops at the first null, so
    // afterwards it explains the name reported missing.
    refusal_.clear();
    std::string askFor;
    // This test must come before the one for the ARB suffix, as two of the wgl names end in ARB
    // too and would be taken for debug functions.
    if (startsWith(name, "wgl")) {
        std::string n = name;
        if (info_.windowSystem == GlWindowSystem::Glx) {
            if (n == "wglCreateContextAttribsARB") {
                if (!hasWindowSystemExtension("GLX_ARB_create_context")) {
                    refusal_ = "GLX_ARB_create_context is not offered";
                    return nullptr;
                }
                askFor = "glXCreateContextAttribsARB";
            } else if (n == "wglChoosePixelFormatARB") {
                askFor = "glXChooseFBConfig";  // core since GLX 1.3
            } else if (n == "wglSwapIntervalEXT") {
                // The pointer is stored under the wgl name, but the functions differ in their
                // parameters: the EXT one takes a display, a drawable and an interval, the MESA
                // one just an interval. A caller must know which one it got before calling it.
                if (hasWindowSystemExtension("GLX_EXT_swap_control"))
                    askFor = "glXSwapIntervalEXT";
                else if (hasWindowSystemExtension("GLX_MESA_swap_control"))
                    askFor = "glXSwapIntervalMESA";
                else {
                    refusal_ = "neither GLX_EXT_swap_control nor GLX_MESA_swap_control is offered";
                    return nullptr;
                }
            }
        } else if (info_.windowSystem == GlWindowSystem::Wgl) {
            // WGL offers them under these very names, each with its extension.
            const char* extension = n == "wglCreateContextAttribsARB" ? "WGL_ARB_create_context"
                                    : n == "wglChoosePixelFormatARB"  ? "WGL_ARB_pixel_format"
                                    : n == "wglSwapIntervalEXT"       ? "WGL_EXT_swap_control"
                                                                      : nullptr;
            // A wgl name outside the three has no extension here; askFor then stays empty and the
            // name is refused below.
            if (extension && !hasWindowSystemExtension(extension)) {
                refusal_ = std::string(extension) + " is not offered";
                return nullptr;
            }
            if (extension)
                askFor = n;
        } else if (info_.windowSystem == GlWindowSystem::Egl) {
            // All three are core EGL functions.
            if (n == "wglCreateContextAttribsARB")
                askFor = "eglCreateContext";
            else if (n == "wglChoosePixelFormatARB")
                askFor = "eglChooseConfig";
            else if (n == "wglSwapIntervalEXT")
                askFor = "eglSwapInterval";
        }
        // Catches wgl names that no branch translated, and every wgl name when the window system
        // is none of the three.
        if (askFor.empty()) {
            refusal_ = "no window-system equivalent";
            return nullptr;
        }
    } else if (endsWith(name, "ARB")) {
        // The debug-output names: GL_ARB_debug_output offers them as named;
        // OpenGL 4.3 (KHR_debug) offers the same functions without the suffix.
        std::string n = name;
        // The suffixed name is preferred when its extension is offered. Otherwise the last three
        // characters are cut, so "glDebugMessageControlARB" is asked for as
        // "glDebugMessageControl".
        if (hasExtension("GL_ARB_debug_output"))
            askFor = n;
        else if (hasExtension("GL_KHR_debug") || info_.major > 4 || (info_.major == 4 && info_.minor >= 3))
            askFor = n.substr(0, n.size() - 3);
        else {
            refusal_ = "neither GL_ARB_debug_output nor GL_KHR_debug is offered";
            return nullptr;
        }
    } else {
        // Other names go through without a check of their own. They rely on checkGlRequirements()
        // having passed, because a raw lookup may return a pointer even for a function the context
        // lacks.
        askFor = name;
    }
    // An empty raw lookup counts as a missing function; calling it would throw.
    void* proc = raw_ ? raw_(askFor.c_str()) : nullptr;
    // Names the translated function, so under EGL a missing "wglSwapIntervalEXT" is explained as
    // "eglSwapInterval is not offered".
    if (!proc)
        refusal_ = askFor + " is not offered";
    return proc;
}
