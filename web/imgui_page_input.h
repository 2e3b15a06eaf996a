// The page's own events as Dear ImGui's input, for the editor in the
// browser (emscripten's SDL2 port, which ImGui's SDL2 backend would need,
// downloads and cannot be used): the mouse in CSS pixels of the canvas, its
// buttons and wheel, the keys by their DOM names, the text they type, and
// the canvas's size and pixel ratio each frame. Each event says whether
// ImGui takes it (a key typed into a field, a click on a panel): the show
// then does not see it. ImGui 1.86 reads held keys and buttons once a
// frame, so a press released before the next frame stays down for that
// frame: a click or a key tapped between two frames is not lost.
// Platform-free (the page's glue, web/page_editor.cpp, reads the browser's
// events), so it is tested natively. The ImGui context must be current.
#pragma once
#include <array>
#include <bitset>
#include <string>

struct ImGuiIO;

// A keyboard event: KeyboardEvent.key ("a", "Enter", "ArrowLeft", "F2")
// and the modifiers held.
struct PageKey {
    std::string key;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
};

class ImGuiPageInput {
public:
    // Sets the context's key map and backend name.
    explicit ImGuiPageInput(ImGuiIO& io);

    // Each true when ImGui takes the event. The answer is what ImGui
    // wanted as of its last frame, as ImGui's own backends answer.
    bool keyDown(const PageKey& key);
    bool keyUp(const PageKey& key);
    bool mouseMove(float x, float y);
    // `button`: MouseEvent.button (0 left, 1 middle, 2 right).
    bool mouseButton(int button, bool down, float x, float y);
    // WheelEvent's deltas and deltaMode (0 pixels, 1 lines, 2 pages).
    bool wheel(double deltaX, double deltaY, int deltaMode);
    // Every key and button up (the editor closes, the page loses focus).
    void releaseAll();

    // Before ImGui's frame: the time now (seconds, any origin), the canvas's
    // size in CSS pixels and its drawing buffer's pixels per CSS pixel.
    void newFrame(double seconds, float width, float height, float pixelRatio);

private:
    // Held flags that a release leaves set until a frame has seen them.
    template <size_t N>
    struct Held {
        std::bitset<N> pressed;  // since the last frame
        std::bitset<N> late;     // released since, after such a press
        std::bitset<N> release;  // to let go of at the next frame
    };
    template <size_t N>
    static void press(Held<N>& held, bool* flags, size_t i);
    template <size_t N>
    static void lift(Held<N>& held, bool* flags, size_t i);
    template <size_t N>
    static void settle(Held<N>& held, bool* flags);

    void modifiers(const PageKey& key);
    void publishModifiers();

    ImGuiIO& io_;
    Held<512> keys_;
    Held<5> buttons_;
    Held<4> modifiers_;
    bool modifierFlags_[4] = {};  // Ctrl, Shift, Alt, Meta
    double lastSeconds_ = -1.0;
};

// The index ImGui's key map gives a DOM key name, 0 for a key ImGui does not
// ask for (ImGui reads only navigation and editing keys and Ctrl+A, C, V, X,
// Y and Z as held keys; letters come as text).
int pageKeyIndex(const std::string& key);
