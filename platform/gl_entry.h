// The table of OpenGL entry points that are not exported by the system's
// OpenGL library and are looked up by name once a context is current:
// 123 names in a fixed order, filled all-or-nothing. Code calls them as
// `gl.glUseProgram(0)`. OpenGL 1.1 functions (glClear, glBegin, display lists,
// textures, viewport, glDrawArrays) come straight from libGL and are not here.
// The three window-system names are kept under their historical names; on
// Linux they are looked up under the running platform's equivalents.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

// Stand-in type for the window-system entries, which are never called.
using GlWindowSystemProc = void (*)();

struct GlEntryTable {
    GlWindowSystemProc wglCreateContextAttribsARB;
    GlWindowSystemProc wglChoosePixelFormatARB;
    GlWindowSystemProc wglSwapIntervalEXT;
    PFNGLDELETEVERTEXARRAYSPROC glDeleteVertexArrays;
    PFNGLBLENDEQUATIONPROC glBlendEquation;
    PFNGLDETACHSHADERPROC glDetachShader;
    PFNGLCREATESHADERPROC glCreateShader;
    PFNGLCREATEPROGRAMPROC glCreateProgram;
    PFNGLSHADERSOURCEPROC glShaderSource;
    PFNGLCOMPILESHADERPROC glCompileShader;
    PFNGLATTACHSHADERPROC glAttachShader;
    PFNGLLINKPROGRAMPROC glLinkProgram;
    PFNGLUSEPROGRAMPROC glUseProgram;
    PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog;
    PFNGLGETSHADERIVPROC glGetShaderiv;
    PFNGLGETPROGRAMIVPROC glGetProgramiv;
    PFNGLGETPROGRAMBINARYPROC glGetProgramBinary;
    PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;
    PFNGLPROGRAMPARAMETERIPROC glProgramParameteri;
    PFNGLGETACTIVEUNIFORMPROC glGetActiveUniform;
    PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation;
    PFNGLUNIFORM1IPROC glUniform1i;
    PFNGLUNIFORM1IVPROC glUniform1iv;
    PFNGLUNIFORM2IPROC glUniform2i;
    PFNGLUNIFORM2IVPROC glUniform2iv;
    PFNGLUNIFORM3IPROC glUniform3i;
    PFNGLUNIFORM3IVPROC glUniform3iv;
    PFNGLUNIFORM4IPROC glUniform4i;
    PFNGLUNIFORM4IVPROC glUniform4iv;
    PFNGLUNIFORM1UIPROC glUniform1ui;
    PFNGLUNIFORM1UIVPROC glUniform1uiv;
    PFNGLUNIFORM2UIPROC glUniform2ui;
    PFNGLUNIFORM2UIVPROC glUniform2uiv;
    PFNGLUNIFORM3UIPROC glUniform3ui;
    PFNGLUNIFORM3UIVPROC glUniform3uiv;
    PFNGLUNIFORM4UIPROC glUniform4ui;
    PFNGLUNIFORM4UIVPROC glUniform4uiv;
    PFNGLUNIFORM1FPROC glUniform1f;
    PFNGLUNIFORM1FVPROC glUniform1fv;
    PFNGLUNIFORM2FPROC glUniform2f;
    PFNGLUNIFORM2FVPROC glUniform2fv;
    PFNGLUNIFORM3FPROC glUniform3f;
    PFNGLUNIFORM3FVPROC glUniform3fv;
    PFNGLUNIFORM4FPROC glUniform4f;
    PFNGLUNIFORM4FVPROC glUniform4fv;
    PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv;
    PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv;
    PFNGLTEXIMAGE3DPROC glTexImage3D;
    PFNGLGENBUFFERSPROC glGenBuffers;
    PFNGLDELETEBUFFERSPROC glDeleteBuffers;
    PFNGLBUFFERDATAPROC glBufferData;
    PFNGLBINDBUFFERPROC glBindBuffer;
    PFNGLBINDBUFFERBASEPROC glBindBufferBase;
    PFNGLMAPBUFFERPROC glMapBuffer;
    PFNGLUNMAPBUFFERPROC glUnmapBuffer;
    PFNGLMAPBUFFERRANGEPROC glMapBufferRange;
    PFNGLCLEARBUFFERDATAPROC glClearBufferData;
    PFNGLCLEARBUFFERSUBDATAPROC glClearBufferSubData;
    PFNGLCOPYBUFFERSUBDATAPROC glCopyBufferSubData;
    PFNGLCLEARBUFFERFVPROC glClearBufferfv;
    PFNGLCLEARBUFFERIVPROC glClearBufferiv;
    PFNGLCLEARBUFFERUIVPROC glClearBufferuiv;
    PFNGLGENERATEMIPMAPPROC glGenerateMipmap;
    PFNGLACTIVETEXTUREPROC glActiveTexture;
    PFNGLTEXBUFFERPROC glTexBuffer;
    PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers;
    PFNGLTEXSTORAGE2DPROC glTexStorage2D;
    PFNGLTEXSTORAGE3DPROC glTexStorage3D;
    PFNGLBLENDEQUATIONSEPARATEPROC glBlendEquationSeparate;
    PFNGLTEXSUBIMAGE3DPROC glTexSubImage3D;
    PFNGLVERTEXATTRIB2FPROC glVertexAttrib2f;
    PFNGLCOPYIMAGESUBDATAPROC glCopyImageSubData;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
    PFNGLFRAMEBUFFERTEXTUREPROC glFramebufferTexture;
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D;
    PFNGLFRAMEBUFFERTEXTURE3DPROC glFramebufferTexture3D;
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
    PFNGLDRAWBUFFERSPROC glDrawBuffers;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
    PFNGLPOINTPARAMETERFVPROC glPointParameterfv;
    PFNGLPOINTPARAMETERFPROC glPointParameterf;
    PFNGLBINDFRAGDATALOCATIONPROC glBindFragDataLocation;
    PFNGLBINDVERTEXARRAYPROC glBindVertexArray;
    PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer;
    PFNGLVERTEXATTRIBIPOINTERPROC glVertexAttribIPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray;
    PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation;
    PFNGLGENVERTEXARRAYSPROC glGenVertexArrays;
    PFNGLDELETEPROGRAMPROC glDeleteProgram;
    PFNGLDELETESHADERPROC glDeleteShader;
    PFNGLDRAWELEMENTSINDIRECTPROC glDrawElementsIndirect;
    PFNGLGENTRANSFORMFEEDBACKSPROC glGenTransformFeedbacks;
    PFNGLDELETETRANSFORMFEEDBACKSPROC glDeleteTransformFeedbacks;
    PFNGLBINDTRANSFORMFEEDBACKPROC glBindTransformFeedback;
    PFNGLISTRANSFORMFEEDBACKPROC glIsTransformFeedback;
    PFNGLBEGINTRANSFORMFEEDBACKPROC glBeginTransformFeedback;
    PFNGLENDTRANSFORMFEEDBACKPROC glEndTransformFeedback;
    PFNGLPAUSETRANSFORMFEEDBACKPROC glPauseTransformFeedback;
    PFNGLRESUMETRANSFORMFEEDBACKPROC glResumeTransformFeedback;
    PFNGLTRANSFORMFEEDBACKVARYINGSPROC glTransformFeedbackVaryings;
    PFNGLPATCHPARAMETERIPROC glPatchParameteri;
    PFNGLGENQUERIESPROC glGenQueries;
    PFNGLDELETEQUERIESPROC glDeleteQueries;
    PFNGLBEGINQUERYPROC glBeginQuery;
    PFNGLENDQUERYPROC glEndQuery;
    PFNGLQUERYCOUNTERPROC glQueryCounter;
    PFNGLGETQUERYOBJECTIVPROC glGetQueryObjectiv;
    PFNGLGETQUERYOBJECTUIVPROC glGetQueryObjectuiv;
    PFNGLGETQUERYOBJECTUI64VPROC glGetQueryObjectui64v;
    PFNGLBINDIMAGETEXTUREPROC glBindImageTexture;
    PFNGLDISPATCHCOMPUTEPROC glDispatchCompute;
    PFNGLDISPATCHCOMPUTEINDIRECTPROC glDispatchComputeIndirect;
    PFNGLMEMORYBARRIERPROC glMemoryBarrier;
    PFNGLVALIDATEPROGRAMPROC glValidateProgram;
    PFNGLDEBUGMESSAGECONTROLARBPROC glDebugMessageControlARB;
    PFNGLDEBUGMESSAGECALLBACKARBPROC glDebugMessageCallbackARB;
    PFNGLDEBUGMESSAGEINSERTARBPROC glDebugMessageInsertARB;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC glGetFramebufferAttachmentParameteriv;
};
static_assert(sizeof(GlEntryTable) == 123 * sizeof(void*));

extern GlEntryTable gl;
extern const std::array<const char*, 123> glEntryNames;

// Looks a name up; returns null when the driver does not provide it.
using GlProcLookup = std::function<void*(const char* name)>;

// What a driver offers, read once from the current context. The lookup of
// the window system and of OpenGL hands out a pointer for any name (a stub
// when the driver lacks it), so whether a name really exists is decided from
// these facts, not from the pointer.
enum class GlWindowSystem { None, Glx, Egl, Wgl };

struct GlDriverInfo {
    int major = 0;  // context version, from GL_VERSION
    int minor = 0;
    bool compatibilityProfile = false;
    std::string versionText;                // GL_VERSION as reported
    std::vector<std::string> extensions;    // GL extensions
    GlWindowSystem windowSystem = GlWindowSystem::None;
    std::vector<std::string> windowSystemExtensions;  // GLX or WGL extensions (EGL: unused)
};

// Reads "4.5 (Compatibility Profile) Mesa 22.3.6" or "OpenGL ES 3.2 ..." into
// major and minor; false when the text holds no version.
bool parseGlVersion(const char* text, int* major, int* minor);

// The first requirement of the table that the driver does not meet, as one
// short sentence ("OpenGL 4.3 or later is required, the context is 3.3 ..."),
// or an empty string when the context is good enough for the table.
std::string checkGlRequirements(const GlDriverInfo& info);

// A lookup that answers only for names the driver really offers. Each table
// name is mapped to the name to ask `raw` for: the window-system names to
// their GLX or EGL equivalents (under WGL, themselves once their extension
// is offered), the ARB debug-output names to their core
// KHR_debug twins when only KHR_debug is offered. Names whose extension is
// absent get null, and `refusal` says why.
class GlDriverLookup {
public:
    GlDriverLookup(GlDriverInfo info, GlProcLookup raw);
    void* operator()(const char* name);
    // Why the last name was refused ("" when it was found).
    const std::string& refusal() const { return refusal_; }

private:
    bool hasExtension(const char* name) const;
    bool hasWindowSystemExtension(const char* name) const;
    GlDriverInfo info_;
    GlProcLookup raw_;
    std::string refusal_;
};

// Fills `gl` in table order with `lookup`; stops at the first name it cannot
// resolve, reports it in `missing`, and returns false (the table is then not
// usable). The lookup is responsible for refusing names a stub would answer.
bool LoadGlEntryPoints(const GlProcLookup& lookup, std::string* missing);
