#include "platform/imgui_sdl.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

std::unique_ptr<ImGuiSdlInput> ImGuiSdlInput::attach(Window& window)
{
    // The backend's context argument is unused with OpenGL.
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), nullptr);
    std::unique_ptr<ImGuiSdlInput> input(new ImGuiSdlInput(window));
    window.setEventTap(input.get());
    return input;
}

ImGuiSdlInput::~ImGuiSdlInput()
{
    window_.setEventTap(nullptr);
    setActive(false);
    ImGui_ImplSDL2_Shutdown();
}

void ImGuiSdlInput::setActive(bool active)
{
    active_ = active;
    // Open, ImGui's frames keep the cursor shown (in the shape a widget
    // asks for); closed, the show hides it again.
    window_.showCursor(active);
}

void ImGuiSdlInput::newFrame()
{
    ImGui_ImplSDL2_NewFrame();
    // This backend reads the pointer from SDL's global state, which on X11
    // stands still while a button is held (SDL has grabbed the pointer) on
    // servers without raw input events: a drag would not move. The motion
    // events themselves are where the pointer is.
    if (pointerInside_)
        ImGui::GetIO().MousePos = ImVec2(float(pointerX_), float(pointerY_));
}

WindowEventTap::Verdict ImGuiSdlInput::see(const SDL_Event& event)
{
    if (!active_)
        return Verdict::Passed;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_MOUSEMOTION) {
        pointerInside_ = true;
        pointerX_ = event.motion.x;
        pointerY_ = event.motion.y;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
               !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
        pointerInside_ = false;
    }
    // The flags are those of the last frame ImGui drew: what it wanted then.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return io.WantCaptureKeyboard ? Verdict::Taken : Verdict::Seen;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse ? Verdict::Taken : Verdict::Seen;
    default:
        return Verdict::Seen;
    }
}
