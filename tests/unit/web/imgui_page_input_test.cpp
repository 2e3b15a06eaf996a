// The page's events as ImGui's input: a real ImGui context draws one window
// with a text field a frame, and the page's events go in between the frames
// as the browser delivers them (a click or a key tapped between two frames
// among them). What ImGui takes does not reach the show; what it does not
// want does.
#include "web/imgui_page_input.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace {

// One ImGui context with a window at the top left holding a text field, and
// the input layer on it.
class Page {
public:
    Page()
    {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        input_ = std::make_unique<ImGuiPageInput>(io);
        frame();
        frame();  // a new window sizes itself in its first frame
    }
    ~Page() { ImGui::DestroyContext(context_); }

    ImGuiPageInput& input() { return *input_; }
    const std::string& text() const { return text_; }
    // The field's middle, in CSS pixels.
    ImVec2 field() const { return field_; }

    void frame(float ratio = 1.0f)
    {
        seconds_ += 0.02;
        input_->newFrame(seconds_, 480.0f, 270.0f, ratio);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("Panel");
        char buffer[64] = {};
        text_.copy(buffer, sizeof buffer - 1);
        if (ImGui::InputText("field", buffer, sizeof buffer))
            text_ = buffer;
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        field_ = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
        ImGui::End();
        ImGui::Render();
    }

    // A click as the browser gives it: a press and a release before the
    // next frame.
    void click(ImVec2 at)
    {
        input_->mouseMove(at.x, at.y);
        frame();
        input_->mouseButton(0, true, at.x, at.y);
        input_->mouseButton(0, false, at.x, at.y);
        frame();
        frame();
    }

    // A key tapped between two frames; whether ImGui took its press.
    bool tap(const PageKey& key)
    {
        const bool taken = input_->keyDown(key);
        input_->keyUp(key);
        frame();
        frame();
        return taken;
    }

private:
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImGuiPageInput> input_;
    std::string text_;
    ImVec2 field_{};
    double seconds_ = 0.0;
};

PageKey key(std::string name, bool ctrl = false)
{
    PageKey k;
    k.key = std::move(name);
    k.ctrl = ctrl;
    return k;
}

TEST(ImGuiPageInput, KeysTypedIntoAFieldAreImGuisAndTheRestAreTheShows)
{
    Page page;
    // No field has the keyboard: the show's Space and arrows are the show's.
    EXPECT_FALSE(page.tap(key(" ")));
    EXPECT_FALSE(page.tap(key("ArrowRight")));
    EXPECT_EQ("", page.text());

    // A click on the panel is ImGui's, and puts the keyboard in the field.
    page.input().mouseMove(page.field().x, page.field().y);
    page.frame();
    EXPECT_TRUE(page.input().mouseButton(0, true, page.field().x, page.field().y));
    page.input().mouseButton(0, false, page.field().x, page.field().y);
    page.frame();
    page.frame();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the click between two frames did not reach the field";

    // Typed keys, each pressed and let go between two frames.
    for (const char* k : {"b", "a", " ", "d"})
        EXPECT_TRUE(page.tap(key(k))) << k;
    EXPECT_EQ("ba d", page.text());
    // Editing keys are held keys: tapped, they act once.
    EXPECT_TRUE(page.tap(key("Backspace")));
    EXPECT_EQ("ba ", page.text());
    EXPECT_TRUE(page.tap(key("ArrowLeft")));
    EXPECT_TRUE(page.tap(key("ArrowLeft")));
    EXPECT_TRUE(page.tap(key("é")));
    EXPECT_EQ("b\xc3\xa9" "a ", page.text()) << "a key typing a character of two bytes";
    // Ctrl with a letter is a shortcut, not text, even with Ctrl let go
    // before the next frame: Ctrl+A then a letter replaces the whole text.
    page.input().keyDown(key("Control", true));
    page.input().keyDown(key("a", true));
    page.input().keyUp(key("a", true));
    page.input().keyUp(key("Control"));
    page.frame();
    page.frame();
    EXPECT_EQ("b\xc3\xa9" "a ", page.text());
    EXPECT_TRUE(page.tap(key("q")));
    EXPECT_EQ("q", page.text());
    // Nor does Cmd with a letter (a Mac's Cmd+C) type it.
    PageKey cmd = key("c");
    cmd.meta = true;
    EXPECT_TRUE(page.tap(cmd));
    EXPECT_EQ("q", page.text());
    // Ctrl+Z undoes it, in two steps (the letter, then the text it
    // replaced).
    EXPECT_TRUE(page.tap(key("z", true)));
    EXPECT_EQ("", page.text());
    EXPECT_TRUE(page.tap(key("z", true)));
    EXPECT_EQ("b\xc3\xa9" "a ", page.text());

    // Escape leaves the field (ImGui gives it back the text it had when
    // clicked); the show's keys are the show's again.
    EXPECT_TRUE(page.tap(key("Escape")));
    EXPECT_EQ("", page.text());
    EXPECT_FALSE(page.tap(key(" ")));
    EXPECT_EQ("", page.text());
}

TEST(ImGuiPageInput, AClickOutsideThePanelsIsTheShows)
{
    Page page;
    page.input().mouseMove(400, 200);
    page.frame();
    EXPECT_FALSE(page.input().mouseButton(0, true, 400, 200));
    EXPECT_FALSE(page.input().mouseButton(0, false, 400, 200));
    page.click(page.field());
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    // Clicked away from the panel, the field lets go of the keyboard.
    page.click(ImVec2(400, 200));
    EXPECT_FALSE(ImGui::GetIO().WantCaptureKeyboard);
    EXPECT_FALSE(page.tap(key(" ")));
}

TEST(ImGuiPageInput, ButtonsWheelAndDisplayAsImGuiCountsThem)
{
    Page page;
    ImGuiIO& io = ImGui::GetIO();
    struct Case {
        int domButton;
        int imguiButton;
    };
    // The DOM's middle button is 1 and its right one 2; ImGui's the other way.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 1}}) {
        page.input().mouseButton(c.domButton, true, 400, 200);
        EXPECT_TRUE(io.MouseDown[c.imguiButton]) << c.domButton;
        page.frame();
        page.input().mouseButton(c.domButton, false, 400, 200);
        EXPECT_FALSE(io.MouseDown[c.imguiButton]) << "a button seen down by a frame is let go at once";
        page.frame();
    }
    // Held and let go before a frame saw it, it is down for one frame.
    page.input().mouseButton(2, true, 400, 200);
    page.input().mouseButton(2, false, 400, 200);
    EXPECT_TRUE(io.MouseDown[1]);
    page.frame();
    page.frame();
    EXPECT_FALSE(io.MouseDown[1]);

    struct Wheel {
        double dx, dy;
        int mode;
        float wheelH, wheel;
    };
    // A notch is about 100 pixels or 3 lines; the DOM counts down and right
    // as positive, ImGui up and left.
    for (const Wheel w : {Wheel{0, 100, 0, 0, -1}, Wheel{0, -3, 1, 0, 1}, Wheel{50, 0, 0, -0.5f, 0},
                          Wheel{0, 1, 2, 0, -1}}) {
        page.input().wheel(w.dx, w.dy, w.mode);
        EXPECT_FLOAT_EQ(w.wheel, io.MouseWheel) << w.dy << " in mode " << w.mode;
        EXPECT_FLOAT_EQ(w.wheelH, io.MouseWheelH) << w.dx;
        page.frame();  // ImGui spends the wheel each frame
    }

    page.frame(2.0f);
    EXPECT_FLOAT_EQ(480.0f, io.DisplaySize.x);
    EXPECT_FLOAT_EQ(270.0f, io.DisplaySize.y);
    EXPECT_FLOAT_EQ(2.0f, io.DisplayFramebufferScale.x);
    EXPECT_NEAR(0.02f, io.DeltaTime, 1e-4f);
}

TEST(ImGuiPageInput, KeyIndicesOfTheDomsNames)
{
    struct Case {
        const char* dom;
        int index;
    };
    const Case cases[] = {
        {"Tab", ImGuiKey_Tab + 1},       {"ArrowLeft", ImGuiKey_LeftArrow + 1},
        {"PageDown", ImGuiKey_PageDown + 1}, {"Backspace", ImGuiKey_Backspace + 1},
        {" ", ImGuiKey_Space + 1},       {"Enter", ImGuiKey_Enter + 1},
        {"a", ImGuiKey_A + 1},           {"A", ImGuiKey_A + 1},
        {"Z", ImGuiKey_Z + 1},           {"q", 0},
        {"F2", 0},                       {"Shift", 0},
        {"", 0},                         {"AA", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, pageKeyIndex(c.dom)) << "'" << c.dom << "'";
}

}  // namespace
