/*
 * Runs the editor as a layer over the show's frame loop. takeEvent opens and closes it and holds
 * back the first quit while edits are unsaved, beforeFrame notices a file changed on disk, and
 * afterFrame draws over the finished picture, handling keys and disk answers ahead of the panels.
 * A panel's edit goes to the document first and then to the running show, and is taken back from
 * the document when the show refuses it. The panels keep callbacks and references into the shell,
 * so it must stay at one address.
 */
#include "editor/editor_shell.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>
#include <system_error>

#include "audio/music_buffer.h"
#include "audio/music_player.h"
#include "editor/curves_panel.h"
#include "editor/graph_panel.h"
#include "editor/model/bookmark_store.h"
#include "editor/model/show_document.h"
#include "editor/node_panel.h"
#include "editor/preview_panel.h"
#include "editor/text_panel.h"
#include "editor/timeline_panel.h"
#include "platform/gl_entry.h"
#include "platform/imgui_sdl.h"
#include "platform/process.h"
#include "project/show_export.h"

namespace {

// The count settleFrames_ is set back to on opening and on events; afterFrame takes one off per
// drawn frame, and wantsFrame holds until it reaches 0.
constexpr int kSettleFrames = 4;
constexpr const char* kQuitQuestion = "Unsaved edits";
constexpr const char* kNameQuestion = "Save the show as";
// Where a show without a file is offered to go: the working directory.
constexpr const char* kDefaultName = "show.vxshow";

// What ImGui's drawing changes, put back after it: every attribute (the
// show's passes rely on their own), the pixel store, the draw framebuffer.
class ImGuiGlState {
public:
    ImGuiGlState()
    {
        // The attribute stacks do not cover framebuffer bindings, so this one is read and put back
        // by hand.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A mask left by the show's last pass would drop colour channels from the panels too.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~ImGuiGlState()
    {
        glPopClientAttrib();
        glPopAttrib();
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer_));
    }
    // A copy would pop the attribute stacks a second time.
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

// Starting from the context's present count keeps file changes from before the shell from being
// taken for new ones.
EditorShell::EditorShell(Window& window, LiveContext& context)
    : window_(window), context_(context), projectChangesSeen_(context.projectFileChanges)
{
    // The panels, in the order they are drawn.
    addPanel(std::make_unique<ProblemsPanel>(status_));
    addPanel(std::make_unique<NodePanel>());
    addPanel(std::make_unique<GraphPanel>());
    // The factory runs at the panel's first draw, so what timelineSource copies by value (end,
    // tempo, the music and transport pointers) is as it stands then, not at construction.
    addPanel(std::make_unique<MadePanel<TimelinePanel>>([this] { return TimelinePanel(timelineSource()); }));
    addPanel(std::make_unique<MadePanel<CurvesPanel>>(
        [this] { return CurvesPanel(curvesSource(), context_.selectedNode); }));
    addPanel(std::make_unique<MadePanel<TextPanel>>([this] {
        const CurvesSource c = curvesSource();
        return TextPanel(TextSource{c.project, c.apply, c.undo, c.redo, c.save}, context_.selectedNode);
    }));
    addPanel(std::make_unique<MadePanel<PreviewPanel>>([this] {
        return PreviewPanel(PreviewSource{[this] { return context_.session ? &context_.session->graph() : nullptr; },
                                          [this] { return pictureSeconds(); }},
                            context_.selectedNode);
    }));
}

double EditorShell::pictureSeconds() const
{
    return context_.transport ? context_.transport->pictureSeconds() : 0.0;
}

std::optional<SyncTempo> EditorShell::tempo() const
{
    const SyncTimeline* t = showTracks(context_);
    return t ? std::optional(t->tempo) : std::nullopt;
}

// Scrubbing seeks as the arrow keys do; the section loops picture and music.
TimelineSource EditorShell::timelineSource()
{
    // The editor's document, not owned: it lives as long as the shell.
    auto store = std::make_shared<BookmarkStore>();
    // Aliasing an empty shared_ptr gives a pointer with no owner count behind it: dropping it does
    // not delete the document.
    const std::shared_ptr<ShowDocument> shared(std::shared_ptr<ShowDocument>(), document_.get());
    if (std::string error; !store->open(context_.show.file, &error, document_ ? shared : nullptr))
        std::fprintf(stderr, "EDITOR: the bookmarks are kept for this run only: %s\n", error.c_str());
    MusicPlayer* music = context_.music;
    ShowTransport* transport = context_.transport;
    // endTime is halved on the way to the panel: 240 becomes 120.0.
    const double end = context_.session ? double(context_.session->graph().endTime) / 2.0 : 0.0;
    return {[this] { return pictureSeconds(); },
            end,
            [transport] { return transport && transport->paused(); },
            [transport](bool p) {
                if (transport)
                    transport->setPaused(p, "EDITOR");
            },
            [transport, music](double t) {
                // The picture lands on `t`: the music leads it by --av-offset.
                if (transport)
                    transport->seekTo(t + (music ? music->clock().avOffsetMs() / 1000.0 : 0.0), "EDITOR");
            },
            [this, music](double a, double b) {
                if (!music)
                    return;
                // A range that is empty or backwards (a not below b) sends a default SectionLoop
                // instead of two frames.
                music->setSection(a < b ? SectionLoop{showFrameAt(a), showFrameAt(b)} : SectionLoop{});
                if (context_.verbose)
                    std::fprintf(stderr, "EDITOR: loop %.3f to %.3f s, at %.3f s\n", a, b, pictureSeconds());
            },
            music ? music->music() : nullptr,
            tempo(),
            store->seconds(),
            [store](const std::vector<double>& b, std::string* e) { return store->save(b, e); },
            store->file()};
}

// The Curves and Text panels edit the shell's document, with its undo.
CurvesSource EditorShell::curvesSource()
{
    // Asked anew at each call, so the panel sees null until there is a document and the current
    // show after an edit.
    return {[this] { return document_ ? &document_->project() : nullptr; },
            [this](const ShowEdit& e, std::string* why) { return edit(e, why); },
            [this] {
                undo();
                return true;
            },
            [this] {
                redo();
                return true;
            },
            [this] {
                save();
                return status_.line;
            },
            [this] { return pictureSeconds(); },
            tempo()};
}

void EditorShell::say(const std::string& line)
{
    status_.line = line;
    std::fprintf(stderr, "EDITOR: %s\n", line.c_str());
}

// Works on a local document and hands it over only once it has opened whole. After a failure
// document_ stays null, which is what the other methods test for.
void EditorShell::makeDocument()
{
    if (documentTried_)
        return;
    // Set before the attempt, so a show that cannot be edited is tried and reported once, not at
    // each opening.
    documentTried_ = true;
    auto document = std::make_unique<ShowDocument>();
    std::string error;
    bool made = false;
    if (!context_.show.file.empty()) {
        made = document->open(context_.show.file, &error);
    } else {
        std::string text;
        made = showExportText(context_.show.blob, context_.show.source, text, &error) &&
               document->openText(std::move(text), &error);
    }
    if (!made) {
        say("the show is shown, not edited: " + error);
        return;
    }
    document_ = std::move(document);
    // The context borrows the pointer; document_ is not replaced afterwards, as this method runs
    // its body once.
    context_.document = document_.get();
}

// Reloads the session from the document's whole compiled blob, not from the single change. Callers
// need a document, a session and a non-null `why`, which is read when the reload fails.
bool EditorShell::showDocument(std::string* why)
{
    if (!context_.session->reloadProject(document_->blob(), why)) {
        say("the show does not take the edit: " + *why);
        return false;
    }
    return true;
}

// Has two ways to fail. With no document, or one that refuses the edit, nothing has changed and
// the reason is said at the end. When the running show refuses, showDocument has already said why,
// so this returns without a second line.
bool EditorShell::edit(const ShowEdit& edit, std::string* why)
{
    if (!document_) {
        *why = "the show has no document to edit";
    } else if (document_->apply(edit, why)) {
        if (showDocument(why))
            return true;
        // The running show stays as it was; so does the document.
        document_->undo();
        return false;
    }
    say("edit refused: " + *why);
    return false;
}

// The document steps back first; the show is reloaded only if there was a step to take.
void EditorShell::undo()
{
    std::string why;
    if (document_ && document_->undo())
        showDocument(&why);
}

void EditorShell::redo()
{
    std::string why;
    if (document_ && document_->redo())
        showDocument(&why);
}

// A show without a file is not saved here: the flag makes drawQuestions ask for a name, and saveAs
// does the writing.
void EditorShell::save()
{
    if (!document_) {
        say("nothing to save: the show has no document");
        return;
    }
    if (!document_->hasFile()) {
        askName_ = true;
        // A name typed earlier is offered again; the default fills in only when there is none.
        if (name_.empty())
            name_ = kDefaultName;
        return;
    }
    const SaveResult result = document_->save();
    // Assigned from the outcome both ways, so a save that meets no foreign change also clears the
    // notice.
    status_.changedOnDisk = result.outcome == SaveOutcome::ChangedOnDisk;
    say(result.message);
}

void EditorShell::saveAs(const std::string& path)
{
    const SaveResult result = document_->saveAs(path);
    say(result.message);
    // Any outcome but a whole save leaves the question open, so another name can be tried.
    askName_ = result.outcome != SaveOutcome::Whole;
}

// The panels' hook runs only while the editor is open, but the check of the file goes on when it
// is closed, since the document outlives closing.
void EditorShell::beforeFrame()
{
    if (open_)
        for (const std::unique_ptr<EditorPanel>& panel : panels_)
            panel->beforeFrame(context_);
    // Live reload took (or refused) another program's save of the file.
    if (context_.projectFileChanges == projectChangesSeen_)
        return;
    // Noted before the early returns below, so one change is handled once; several between two
    // frames count as one.
    projectChangesSeen_ = context_.projectFileChanges;
    if (!document_ || !document_->hasFile())
        return;
    // Reloading now would drop the edits, so the choice is left to followDisk. Without unsaved
    // edits the document simply follows the file, and the show is not reloaded here because live
    // reload has already dealt with it.
    if (document_->unsaved()) {
        status_.changedOnDisk = true;
        say(document_->path() + ": changed on disk under unsaved edits: Reload, or Keep mine");
        return;
    }
    std::string why;
    if (!document_->reload(&why))
        say(why + " (the editor keeps the version it had)");
}

void EditorShell::followDisk()
{
    const EditorStatus::Answer answer = status_.answer;
    // Cleared as it is taken, so one press of a button acts in one frame only.
    status_.answer = EditorStatus::Answer::None;
    if (answer == EditorStatus::Answer::None || !document_)
        return;
    status_.changedOnDisk = false;
    std::string why;
    if (answer == EditorStatus::Answer::Reload) {
        if (!document_->reload(&why)) {
            say(why);
            return;
        }
        say(document_->path() + ": reloaded, the edits dropped");
    } else {
        const SaveResult result = document_->save(/*keepMine=*/true);
        say(result.message);
    }
    // Needed after Keep mine as well: live reload may have put the other program's version into
    // the running show.
    showDocument(&why);
}

// Takes the whole queue, so presses ignored here do not come back in a later frame. Must run
// inside the ImGui frame, after input_->newFrame().
void EditorShell::followKeys()
{
    const ImGuiIO& io = ImGui::GetIO();
    for (const ImGuiSdlInput::KeyPress& press : input_->takeKeyPresses()) {
        if (press.key == '\x1b') {
            // The question is open: the same key again quits.
            if (quitAsked_)
                window_.postQuitRequest();
            continue;
        }
        // A field being typed into keeps Ctrl+Z for itself.
        if (!press.ctrl || io.WantTextInput)
            continue;
        if (press.key == 'z')
            press.shift ? redo() : undo();
        else if (press.key == 'y')
            redo();
        else if (press.key == 's')
            save();
    }
}

void EditorShell::drawQuestions()
{
    // The flag, not ImGui's popup, decides whether the question is open: a popup that closed by
    // itself is opened again in the next frame while the flag holds.
    if (quitAsked_ && !ImGui::IsPopupOpen(kQuitQuestion))
        ImGui::OpenPopup(kQuitQuestion);
    if (ImGui::BeginPopupModal(kQuitQuestion, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("The show has edits that are not saved.");
        ImGui::TextDisabled("Escape again, or the window's close, quits without them.");
        if (ImGui::Button("Save and quit")) {
            save();
            // Quits only if the save left nothing unsaved. For a show without a file, save() sets
            // askName_ and the edits remain, so this question closes and the name question opens
            // below in the same call.
            if (document_ && !document_->unsaved())
                window_.postQuitRequest();
            quitAsked_ = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Quit without saving"))
            window_.postQuitRequest();
        ImGui::SameLine();
        if (ImGui::Button("Go on editing")) {
            quitAsked_ = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    // Waits for the quit question to go, so the two modals are not opened over one another.
    if (askName_ && !quitAsked_ && !ImGui::IsPopupOpen(kNameQuestion))
        ImGui::OpenPopup(kNameQuestion);
    if (ImGui::BeginPopupModal(kNameQuestion, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("The show has no file yet. Its name:");
        // Focus is given once, on appearing; giving it in each frame would pull it back from the
        // buttons.
        if (ImGui::IsWindowAppearing())
            ImGui::SetKeyboardFocusHere();
        const bool entered = ImGui::InputText("##name", &name_, ImGuiInputTextFlags_EnterReturnsTrue);
        if (entered || ImGui::Button("Save"))
            saveAs(name_);
        ImGui::SameLine();
        if (ImGui::Button("Cancel"))
            askName_ = false;
        // Cancel and a whole save both end here through the flag, while a failed save leaves the
        // window up.
        if (!askName_)
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// The backends keep their state in the ImGui context, so they are shut down before it goes. An
// editor that was not opened has no context and nothing to release.
EditorShell::~EditorShell()
{
    if (!imgui_)
        return;
    if (rendererStarted_)
        ImGui_ImplOpenGL3_Shutdown();
    input_.reset();
    // Writes the settings file.
    imgui_.reset();
}

// Trouble with the settings folder is reported but not fatal: the file name stays empty and ImGui
// then keeps no file. Only the OpenGL backend can make this fail.
bool EditorShell::start(std::string* error)
{
    std::string settingsFile;
    if (const std::optional<std::filesystem::path> file = editorSettingsFile()) {
        std::error_code ec;
        std::filesystem::create_directories(file->parent_path(), ec);
        // The error code is tested, not the return value, because create_directories also returns
        // false when the folder already exists.
        if (!ec) {
            settingsFile = file->string();
        } else {
            std::fprintf(stderr, "EDITOR: the panels' places are not kept: cannot make %s: %s\n",
                         file->parent_path().string().c_str(), ec.message().c_str());
        }
    } else {
        std::fprintf(stderr, "EDITOR: the panels' places are not kept: no configuration folder (HOME is unset)\n");
    }
    imgui_ = std::make_unique<EditorPanels>(std::move(settingsFile));
    // Attached after the context is made, as ImGui's backends need a current one.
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
    // Reached with imgui_ set after an earlier failed start: later openings fail here at once
    // instead of building a second context.
    if (!rendererStarted_) {
        *error = "ImGui's OpenGL 3 drawing found no OpenGL functions";
        return false;
    }
    open_ = true;
    input_->setActive(true);
    settleFrames_ = kSettleFrames;
    makeDocument();
    return true;
}

// Keeps the context, the document and its undo steps, so opening again goes on where it was.
void EditorShell::close()
{
    if (!open_)
        return;
    open_ = false;
    input_->setActive(false);
}

// True means the event is used up. A second quit finds quitAsked_ set, falls through and returns
// false, leaving the quit to the caller; so does a first one when the editor cannot open to ask.
bool EditorShell::takeEvent(WindowEvent event)
{
    // Quitting with unsaved edits: asked once, over the open editor.
    if ((event == WindowEvent::Escape || event == WindowEvent::Close) && document_ && document_->unsaved() &&
        !quitAsked_) {
        std::string error;
        if (open_ || open(&error)) {
            quitAsked_ = true;
            std::fprintf(stderr, "EDITOR: the show has unsaved edits: %s again quits without them\n",
                         event == WindowEvent::Escape ? "Escape" : "closing the window");
            settleFrames_ = kSettleFrames;
            return true;
        }
    }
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
    for (const std::unique_ptr<EditorPanel>& panel : panels_)
        panel->afterFrame(context_);
    // Lives to the end of the function, so the show's state comes back after the draw data is
    // rendered.
    const ImGuiGlState state;
    // Both backends' new-frame calls below work on the current context, and imgui_->draw() sets it
    // only after them.
    ImGui::SetCurrentContext(imgui_->imgui());
    ImGui_ImplOpenGL3_NewFrame();
    input_->newFrame();
    ImGui_ImplOpenGL3_RenderDrawData(imgui_->draw([this] {
        // Keys and disk answers come before the panels, which then draw the show as already
        // changed; the questions come last, after the panels' own edits.
        followKeys();
        followDisk();
        for (const std::unique_ptr<EditorPanel>& panel : panels_)
            panel->draw(context_, *this);
        drawQuestions();
    }));
    if (settleFrames_ > 0)
        --settleFrames_;
}
