#include "web/page_editor.h"

#include <emscripten/emscripten.h>

#include <GLES3/gl3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>

#include "editor/panel_window.h"
#include "project/show_export.h"
#include "project/show_project.h"
#include "web/imgui_page_input.h"
#include "web/page.h"

extern "C" double vxNowSeconds();  // web_audio.js

namespace {

// The key of the panels' places in the page's local storage.
constexpr const char* kSettingsKey = "vantorix.editor.ini";

// The text kept under `key` in the page's local storage, "" when none (or
// when the browser keeps none for this page).
EM_JS(char*, jsStoredText, (const char* key), {
    let value = null;
    try { value = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(void, jsStoreText, (const char* key, const char* text), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text)); } catch (e) {}
});

// A file the browser offers to save, as a link clicked: the page writes no
// file of its own. The link stays out of the document, whose click handler
// (the start screen's) would cancel the download.
EM_JS(void, jsDownload, (const char* name, const char* text, int size), {
    const blob = new Blob([HEAPU8.slice(text, text + size)], {type: 'application/json'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

// The canvas's size in CSS pixels and its drawing buffer's pixels per CSS
// pixel, which ImGui draws its panels with.
EM_JS(void, jsCanvasLayout, (float* width, float* height, float* ratio), {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    HEAPF32[width >> 2] = box.width;
    HEAPF32[height >> 2] = box.height;
    HEAPF32[ratio >> 2] = box.width > 0 ? canvas.width / box.width : 1;
});

// The mouse cursor a widget asks for, on the canvas.
EM_JS(void, jsCanvasCursor, (const char* cursor), {
    document.getElementById('canvas').style.cursor = UTF8ToString(cursor);
});

const char* cssCursor(ImGuiMouseCursor cursor)
{
    switch (cursor) {
    case ImGuiMouseCursor_None: return "none";
    case ImGuiMouseCursor_TextInput: return "text";
    case ImGuiMouseCursor_ResizeAll: return "move";
    case ImGuiMouseCursor_ResizeNS: return "ns-resize";
    case ImGuiMouseCursor_ResizeEW: return "ew-resize";
    case ImGuiMouseCursor_ResizeNESW: return "nesw-resize";
    case ImGuiMouseCursor_ResizeNWSE: return "nwse-resize";
    case ImGuiMouseCursor_Hand: return "pointer";
    case ImGuiMouseCursor_NotAllowed: return "not-allowed";
    default: return "default";
    }
}

PageKey pageKey(const EmscriptenKeyboardEvent& e)
{
    return PageKey{e.key, bool(e.ctrlKey), bool(e.shiftKey), bool(e.altKey), bool(e.metaKey)};
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void* editor)
{
    return static_cast<ImGuiPageInput*>(editor)->keyUp(pageKey(*e));
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void* editor)
{
    return static_cast<ImGuiPageInput*>(editor)->mouseMove(float(e->clientX), float(e->clientY));
}

EM_BOOL onMouseButton(int type, const EmscriptenMouseEvent* e, void* editor)
{
    return static_cast<ImGuiPageInput*>(editor)->mouseButton(e->button, type == EMSCRIPTEN_EVENT_MOUSEDOWN,
                                                             float(e->clientX), float(e->clientY));
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* editor)
{
    return static_cast<ImGuiPageInput*>(editor)->wheel(e->deltaX, e->deltaY, int(e->deltaMode));
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* editor)
{
    // A page going away ends with no call of ours: the places are kept as
    // it is hidden (closed, or another tab shown).
    if (e->hidden)
        static_cast<PageEditor*>(editor)->keepSettings();
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* editor)
{
    // Keys let go of in another window never come as key-ups here.
    static_cast<ImGuiPageInput*>(editor)->releaseAll();
    return EM_FALSE;
}

}  // namespace

PageEditor::PageEditor(EditorContext context, std::string showName)
    : context_(std::move(context)), showName_(std::move(showName))
{
}

PageEditor::~PageEditor()
{
    close();
    if (rendererStarted_)
        ImGui_ImplOpenGL3_Shutdown();
}

bool PageEditor::startRenderer(std::string* error)
{
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        *error = "ImGui's OpenGL ES 3 drawing does not start on this WebGL2 context";
        return false;
    }
    rendererStarted_ = true;
    return true;
}

bool PageEditor::open(std::string* error)
{
    if (open_)
        return true;
    if (!panels_) {
        // ImGui reads and writes no file here: the places are the page's
        // local storage's.
        panels_ = std::make_unique<EditorPanels>(std::string());
        if (char* kept = jsStoredText(kSettingsKey)) {
            ImGui::LoadIniSettingsFromMemory(kept);
            std::free(kept);
        }
        input_ = std::make_unique<ImGuiPageInput>(ImGui::GetIO());
    }
    ImGui::SetCurrentContext(panels_->imgui());
    if (!rendererStarted_ && !startRenderer(error))
        return false;
    open_ = true;
    listen(true);
    setBodyData("editing", "open");
    return true;
}

void PageEditor::close()
{
    if (!open_)
        return;
    open_ = false;
    listen(false);
    keepSettings();
    input_->releaseAll();
    jsCanvasCursor("");
    setBodyData("editing", "closed");
}

void PageEditor::listen(bool on)
{
    // The key-downs come through takeKey, before the show's keys.
    void* input = input_.get();
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keyup_callback(window, input, EM_FALSE, on ? onKeyUp : nullptr);
    emscripten_set_mousemove_callback(window, input, EM_FALSE, on ? onMouseMove : nullptr);
    emscripten_set_mousedown_callback(window, input, EM_FALSE, on ? onMouseButton : nullptr);
    emscripten_set_mouseup_callback(window, input, EM_FALSE, on ? onMouseButton : nullptr);
    emscripten_set_wheel_callback(window, input, EM_FALSE, on ? onWheel : nullptr);
    emscripten_set_blur_callback(window, input, EM_FALSE, on ? onBlur : nullptr);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, on ? onVisibility : nullptr);
}

void PageEditor::keepSettings()
{
    ImGui::SetCurrentContext(panels_->imgui());
    jsStoreText(kSettingsKey, ImGui::SaveIniSettingsToMemory());
    ImGui::GetIO().WantSaveIniSettings = false;
}

bool PageEditor::takeKey(const EmscriptenKeyboardEvent& event)
{
    const std::string key = event.key;
    if (key == "F2") {
        if (event.repeat)
            return true;
        if (open_) {
            close();
        } else if (std::string error; !open(&error)) {
            setStatus("EDITOR: " + error);
        }
        return true;
    }
    if (!open_)
        return false;
    if ((event.ctrlKey || event.metaKey) && (key == "s" || key == "S")) {
        if (std::string error; !event.repeat && !save(&error))
            setStatus("EDITOR: " + error);
        return true;  // the browser's own "save page" stays away
    }
    return input_->keyDown(pageKey(event));
}

void PageEditor::afterFrame()
{
    if (!open_ || !rendererStarted_)
        return;
    ImGui::SetCurrentContext(panels_->imgui());
    // Over the canvas's own picture; the show's passes bind their targets
    // again themselves.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    float width = 0, height = 0, ratio = 1;
    jsCanvasLayout(&width, &height, &ratio);
    ImGui_ImplOpenGL3_NewFrame();
    input_->newFrame(vxNowSeconds(), width, height, ratio);
    ImGui_ImplOpenGL3_RenderDrawData(panels_->draw([this] {
        // The page's one panel: its problems (a lost context, targets that
        // cannot follow the canvas).
        if (!beginPanel("Problems", kProblemsPanelPlace))
            return;
        problemsFilter_.Draw("Filter", -1.0f);
        ImGui::Separator();
        drawProblemLines(context_.problems ? context_.problems() : std::string(), problemsFilter_);
        ImGui::End();
    }));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    jsCanvasCursor(cssCursor(ImGui::GetMouseCursor()));
    // A panel moved or sized: ImGui asks a few seconds later.
    if (ImGui::GetIO().WantSaveIniSettings)
        keepSettings();
}

void PageEditor::contextLost()
{
    // Its names go now, while calls on the lost context do nothing, so that
    // none is taken for an object of the restored one.
    if (!rendererStarted_)
        return;
    ImGui::SetCurrentContext(panels_->imgui());
    ImGui_ImplOpenGL3_Shutdown();
    rendererStarted_ = false;
}

void PageEditor::contextRestored()
{
    if (!panels_)
        return;
    ImGui::SetCurrentContext(panels_->imgui());
    std::string error;
    if (!startRenderer(&error))
        setStatus("EDITOR: " + error);
}

bool PageEditor::save(std::string* error)
{
    std::string text;
    if (!showExportText(showProjectBlob(), showProjectSource(), text, error))
        return false;
    const std::string name = showName_ + ".vxshow";
    jsDownload(name.c_str(), text.data(), int(text.size()));
    setStatus("EDITOR: " + name + " downloaded");
    setBodyData("saved", name);
    return true;
}
