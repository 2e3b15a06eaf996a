#include "web/imgui_page_input.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace {

struct NamedKey {
    const char* dom;
    ImGuiKey key;
};
// KeyboardEvent.key's names of the keys ImGui reads as held.
constexpr NamedKey kNamedKeys[] = {
    {"Tab", ImGuiKey_Tab},         {"ArrowLeft", ImGuiKey_LeftArrow}, {"ArrowRight", ImGuiKey_RightArrow},
    {"ArrowUp", ImGuiKey_UpArrow}, {"ArrowDown", ImGuiKey_DownArrow}, {"PageUp", ImGuiKey_PageUp},
    {"PageDown", ImGuiKey_PageDown}, {"Home", ImGuiKey_Home},         {"End", ImGuiKey_End},
    {"Insert", ImGuiKey_Insert},   {"Delete", ImGuiKey_Delete},       {"Backspace", ImGuiKey_Backspace},
    {" ", ImGuiKey_Space},         {"Enter", ImGuiKey_Enter},         {"Escape", ImGuiKey_Escape},
};
constexpr NamedKey kLetters[] = {
    {"a", ImGuiKey_A}, {"c", ImGuiKey_C}, {"v", ImGuiKey_V}, {"x", ImGuiKey_X}, {"y", ImGuiKey_Y}, {"z", ImGuiKey_Z},
};

// One code point of UTF-8 (a key that types a character), not a key's name
// such as "Enter" or "F2".
bool isOneCharacter(std::string_view key)
{
    if (key.empty())
        return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == key.size();
}

}  // namespace

int pageKeyIndex(const std::string& key)
{
    // The index is ImGui's own key number plus one: 0 stays "no key".
    for (const NamedKey& k : kNamedKeys)
        if (key == k.dom)
            return int(k.key) + 1;
    if (key.size() == 1)
        for (const NamedKey& k : kLetters)
            if (std::tolower(static_cast<unsigned char>(key[0])) == k.dom[0])
                return int(k.key) + 1;
    return 0;
}

ImGuiPageInput::ImGuiPageInput(ImGuiIO& io) : io_(io)
{
    io_.BackendPlatformName = "vantorix_page";
    for (int k = 0; k < ImGuiKey_COUNT; ++k)
        io_.KeyMap[k] = k + 1;
}

template <size_t N>
void ImGuiPageInput::press(Held<N>& held, bool* flags, size_t i)
{
    flags[i] = true;
    held.pressed.set(i);
    held.late.reset(i);
    held.release.reset(i);
}

template <size_t N>
void ImGuiPageInput::lift(Held<N>& held, bool* flags, size_t i)
{
    if (held.pressed.test(i))
        held.late.set(i);  // not seen down yet: let go after the next frame
    else
        flags[i] = false;
}

template <size_t N>
void ImGuiPageInput::settle(Held<N>& held, bool* flags)
{
    for (size_t i = 0; i < N; ++i)
        if (held.release.test(i))
            flags[i] = false;
    held.release = held.late;
    held.late.reset();
    held.pressed.reset();
}

void ImGuiPageInput::modifiers(const PageKey& key)
{
    // Held as keys are: Ctrl let go before a frame saw Ctrl+A still selects.
    const bool now[] = {key.ctrl, key.shift, key.alt, key.meta};
    for (size_t i = 0; i < std::size(now); ++i) {
        if (now[i] && !modifierFlags_[i])
            press(modifiers_, modifierFlags_, i);
        else if (!now[i] && modifierFlags_[i])
            lift(modifiers_, modifierFlags_, i);
    }
    publishModifiers();
}

void ImGuiPageInput::publishModifiers()
{
    io_.KeyCtrl = modifierFlags_[0];
    io_.KeyShift = modifierFlags_[1];
    io_.KeyAlt = modifierFlags_[2];
    io_.KeySuper = modifierFlags_[3];
}

bool ImGuiPageInput::keyDown(const PageKey& key)
{
    modifiers(key);
    if (const int i = pageKeyIndex(key.key))
        press(keys_, io_.KeysDown, size_t(i));
    // A character typed. ImGui passes over text while Ctrl is down (Ctrl+A
    // is a shortcut) but not while Cmd is, which is the shortcuts' key on a
    // Mac.
    if (isOneCharacter(key.key) && !key.meta)
        io_.AddInputCharactersUTF8(key.key.c_str());
    return io_.WantCaptureKeyboard;
}

bool ImGuiPageInput::keyUp(const PageKey& key)
{
    modifiers(key);
    if (const int i = pageKeyIndex(key.key))
        lift(keys_, io_.KeysDown, size_t(i));
    return io_.WantCaptureKeyboard;
}

bool ImGuiPageInput::mouseMove(float x, float y)
{
    io_.MousePos = ImVec2(x, y);
    return io_.WantCaptureMouse;
}

bool ImGuiPageInput::mouseButton(int button, bool down, float x, float y)
{
    io_.MousePos = ImVec2(x, y);
    // ImGui numbers the middle button 2 and the right one 1.
    static constexpr int kImGuiButton[] = {0, 2, 1, 3, 4};
    if (button >= 0 && button < int(std::size(kImGuiButton))) {
        const size_t i = size_t(kImGuiButton[button]);
        if (down)
            press(buttons_, io_.MouseDown, i);
        else
            lift(buttons_, io_.MouseDown, i);
    }
    return io_.WantCaptureMouse;
}

bool ImGuiPageInput::wheel(double deltaX, double deltaY, int deltaMode)
{
    // ImGui's unit is a notch of the wheel, a page's about 100 pixels or
    // 3 lines; a page down is positive for the DOM and negative for ImGui.
    const double perUnit = deltaMode == 0 ? 100.0 : deltaMode == 1 ? 3.0 : 1.0;
    io_.MouseWheelH -= float(deltaX / perUnit);
    io_.MouseWheel -= float(deltaY / perUnit);
    return io_.WantCaptureMouse;
}

void ImGuiPageInput::releaseAll()
{
    std::fill(std::begin(io_.KeysDown), std::end(io_.KeysDown), false);
    std::fill(std::begin(io_.MouseDown), std::end(io_.MouseDown), false);
    std::fill(std::begin(modifierFlags_), std::end(modifierFlags_), false);
    publishModifiers();
    keys_ = {};
    buttons_ = {};
    modifiers_ = {};
}

void ImGuiPageInput::newFrame(double seconds, float width, float height, float pixelRatio)
{
    io_.DisplaySize = ImVec2(width, height);
    io_.DisplayFramebufferScale = ImVec2(pixelRatio, pixelRatio);
    io_.DeltaTime = lastSeconds_ >= 0.0 && seconds > lastSeconds_ ? float(seconds - lastSeconds_) : 1.0f / 60.0f;
    lastSeconds_ = seconds;
    settle(keys_, io_.KeysDown);
    settle(buttons_, io_.MouseDown);
    settle(modifiers_, modifierFlags_);
    publishModifiers();
}
