// Dear ImGui's SDL2 backend on the show's window: the editor's mouse, keys,
// text, clipboard and cursor. It feeds the current ImGui context, taps the
// window's events while active (a key ImGui wants, typing in a field, does
// not reach the show; nor does a click on a panel) and shows the cursor;
// idle, it leaves every event to the show, hides the cursor and calls
// nothing of ImGui's. Not here: the ImGui context (the editor owns it) and
// the drawing (ImGui's OpenGL 3 backend). Main thread, context current.
#pragma once
#include <memory>
#include <vector>

#include "platform/window.h"

class ImGuiSdlInput final : public WindowEventTap {
public:
    // Binds the current ImGui context to `window` and taps its events.
    static std::unique_ptr<ImGuiSdlInput> attach(Window& window);
    ~ImGuiSdlInput() override;
    ImGuiSdlInput(const ImGuiSdlInput&) = delete;
    ImGuiSdlInput& operator=(const ImGuiSdlInput&) = delete;

    void setActive(bool active);
    bool active() const { return active_; }
    // Mouse, display size and time for ImGui's next frame.
    void newFrame();

    Verdict see(const SDL_Event& event) override;

    // A key that went down while active: a letter ('a'..'z') or Escape
    // ('\x1b'), with the modifiers held. ImGui 1.86 reads keys as held at
    // its next frame, so a press and release between two frames (a quick
    // key, a synthetic one) would be lost to it; the editor's shortcuts read
    // these instead.
    struct KeyPress {
        char key = 0;
        bool ctrl = false;
        bool shift = false;
    };
    // The presses since the last call.
    std::vector<KeyPress> takeKeyPresses() { return std::move(presses_); }

private:
    explicit ImGuiSdlInput(Window& window);
    Window& window_;
    bool active_ = false;
    // The pointer as the last motion event placed it, in the window's
    // pixels; false once it has left the window.
    bool pointerInside_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    std::vector<KeyPress> presses_;
    // Keys let go of in the same frame they went down in: ImGui sees them
    // released only after its next frame has seen them held.
    struct HeldKeys;
    std::unique_ptr<HeldKeys> held_;
};
