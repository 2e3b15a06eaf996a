#include "editor/editor_shell.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdio>
#include <system_error>

#include "platform/gl_entry.h"
#include "platform/imgui_sdl.h"
#include "platform/process.h"

namespace {

constexpr int kSettleFrames = 4;

// What ImGui's drawing changes, put back after it: every attribute (the
// show's passes rely on their own), the pixel store, the draw framebuffer.
class ImGuiGlState {
public:
    ImGuiGlState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~ImGuiGlState()
    {
        glPopClientAttrib();
        glPopAttrib();
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer_));
    }
    ImGuiGlState(const ImGuiGlState&) = delete;
    ImGuiGlState& operator=(const ImGuiGlState&) = delete;

private:
    GLint framebuffer_ = 0;
};

}  // namespace

std::optional<std::filesystem::path> editorSettingsFile()
{
    const std::optional<std::filesystem::path> folder = userConfigFolder();
    if (!folder)
        return std::nullopt;
    return *folder / "vantorix" / "editor.ini";
}

EditorShell::EditorShell(Window& window, EditorContext context) : window_(window), context_(std::move(context)) {}

EditorShell::~EditorShell()
{
    if (!imgui_)
        return;
    if (rendererStarted_)
        ImGui_ImplOpenGL3_Shutdown();
    input_.reset();
    // Writes the settings file.
    ImGui::DestroyContext(imgui_);
}

bool EditorShell::start(std::string* error)
{
    IMGUI_CHECKVERSION();
    imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui would write imgui.ini into the working directory, beside the
    // show; the panels' places are the user's.
    io.IniFilename = nullptr;
    if (const std::optional<std::filesystem::path> file = editorSettingsFile()) {
        std::error_code ec;
        std::filesystem::create_directories(file->parent_path(), ec);
        if (!ec) {
            settingsFile_ = file->string();
            io.IniFilename = settingsFile_.c_str();
        } else {
            std::fprintf(stderr, "EDITOR: the panels' places are not kept: cannot make %s: %s\n",
                         file->parent_path().string().c_str(), ec.message().c_str());
        }
    } else {
        std::fprintf(stderr, "EDITOR: the panels' places are not kept: no configuration folder (HOME is unset)\n");
    }
    // Paused, frames are drawn only on events: a blinking cursor would stop
    // half way.
    io.ConfigInputTextCursorBlink = false;
    ImGui::StyleColorsDark();
    input_ = ImGuiSdlInput::attach(window_);
    // GLSL 1.30 serves the show's 4.3 compatibility context.
    if (!ImGui_ImplOpenGL3_Init("#version 130")) {
        *error = "ImGui's OpenGL 3 drawing found no OpenGL functions";
        return false;
    }
    rendererStarted_ = true;
    return true;
}

bool EditorShell::open(std::string* error)
{
    if (!imgui_ && !start(error))
        return false;
    if (!rendererStarted_) {
        *error = "ImGui's OpenGL 3 drawing found no OpenGL functions";
        return false;
    }
    open_ = true;
    input_->setActive(true);
    settleFrames_ = kSettleFrames;
    return true;
}

void EditorShell::close()
{
    if (!open_)
        return;
    open_ = false;
    input_->setActive(false);
}

bool EditorShell::takeEvent(WindowEvent event)
{
    if (event == WindowEvent::Editor) {
        if (open_) {
            close();
        } else if (std::string error; !open(&error)) {
            std::fprintf(stderr, "EDITOR: %s\n", error.c_str());
        }
        return true;
    }
    if (open_)
        settleFrames_ = kSettleFrames;
    return false;
}

void EditorShell::afterFrame()
{
    if (!open_)
        return;
    const ImGuiGlState state;
    ImGui_ImplOpenGL3_NewFrame();
    input_->newFrame();
    ImGui::NewFrame();
    problems_.draw(context_.problems ? context_.problems() : std::string());
    if (!timeline_ && context_.timeline)
        timeline_.emplace(context_.timeline());
    if (timeline_)
        timeline_->draw();
    if (!curves_ && context_.curves)
        curves_.emplace(context_.curves(), selection_);
    if (curves_)
        curves_->draw();
    if (!text_ && context_.text)
        text_.emplace(context_.text(), selection_);
    if (text_)
        text_->draw();
    if (!preview_ && context_.preview)
        preview_.emplace(context_.preview(), selection_);
    if (preview_)
        preview_->draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (settleFrames_ > 0)
        --settleFrames_;
}
