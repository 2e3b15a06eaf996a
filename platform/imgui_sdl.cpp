#include "platform/imgui_sdl.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

struct ImGuiSdlInput::HeldKeys {
    std::vector<int> downThisFrame;
    std::vector<SDL_Event> heldUps;
    std::vector<SDL_Event> ups;
    // The releases held back so far given to ImGui.
    void release(bool all)
    {
        for (const SDL_Event& up : ups)
            ImGui_ImplSDL2_ProcessEvent(&up);
        ups.clear();
        if (all) {
            for (const SDL_Event& up : heldUps)
                ImGui_ImplSDL2_ProcessEvent(&up);
            heldUps.clear();
        }
        // Those held in this frame go after the next one.
        std::swap(ups, heldUps);
        downThisFrame.clear();
    }
};

ImGuiSdlInput::ImGuiSdlInput(Window& window) : window_(window), held_(std::make_unique<HeldKeys>()) {}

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
    // No key stays held in ImGui while the editor is closed.
    if (active_ && !active)
        held_->release(true);
    active_ = active;
    presses_.clear();
    // Open, ImGui's frames keep the cursor shown (in the shape a widget
    // asks for); closed, the show hides it again.
    window_.showCursor(active);
}

void ImGuiSdlInput::newFrame()
{
    // Released now, after one frame of ImGui's saw them held.
    held_->release(false);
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
    if (event.type == SDL_MOUSEMOTION) {
        pointerInside_ = true;
        pointerX_ = event.motion.x;
        pointerY_ = event.motion.y;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
               !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
        pointerInside_ = false;
    }
    std::vector<int>& down = held_->downThisFrame;
    if (event.type == SDL_KEYUP &&
        std::find(down.begin(), down.end(), int(event.key.keysym.scancode)) != down.end())
        held_->heldUps.push_back(event);
    else
        ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN)
        down.push_back(int(event.key.keysym.scancode));
    if (event.type == SDL_KEYDOWN) {
        const SDL_Keycode k = event.key.keysym.sym;
        const Uint16 mod = event.key.keysym.mod;
        if ((k >= SDLK_a && k <= SDLK_z) || k == SDLK_ESCAPE)
            presses_.push_back({k == SDLK_ESCAPE ? '\x1b' : char('a' + (k - SDLK_a)), (mod & KMOD_CTRL) != 0,
                                (mod & KMOD_SHIFT) != 0});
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
