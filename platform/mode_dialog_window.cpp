/*
 * Shows the mode choice in an SDL window, drawn with legacy OpenGL, and runs an event loop until
 * the user chooses or cancels. runModeDialogInWindow computes the layout once and keeps the
 * selection, scroll position and focus in a ModeChoice. take turns SDL events into calls on that
 * object and reports whether the dialog is over; draw only reads from it and paints the whole
 * picture anew.
 */
#include "platform/mode_dialog_window.h"

#include <SDL.h>

#include <GL/gl.h>

#include <memory>

#include "platform/mode_choice.h"
#include "platform/outline_font.h"

namespace {

constexpr float kTextPixels = 15.0f;

void fill(const ChoiceRect& r, float grey)
{
    glColor3f(grey, grey, grey);
    glRecti(r.x, r.y, r.x + r.width, r.y + r.height);
}

// The half-pixel inset runs the line through the centres of the outermost pixels, so the frame
// stays inside the box: x 10 with width 100 gives 10.5 to 109.5.
void frame(const ChoiceRect& r)
{
    glColor3f(0.85f, 0.85f, 0.85f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(float(r.x) + 0.5f, float(r.y) + 0.5f);
    glVertex2f(float(r.x + r.width) - 0.5f, float(r.y) + 0.5f);
    glVertex2f(float(r.x + r.width) - 0.5f, float(r.y + r.height) - 0.5f);
    glVertex2f(float(r.x) + 0.5f, float(r.y + r.height) - 0.5f);
    glEnd();
}

// One line in the box: from its left edge (after a small indent) or
// centred on it, its baseline a little below the middle.
void text(const OutlineFont& font, const ChoiceRect& r, const std::string& s, bool centre, float grey)
{
    glColor3f(grey, grey, grey);
    glPushMatrix();
    // y grows downward here, so adding 15 * 0.35 = 5.25 pixels puts the baseline below the middle:
    // a box at y 20 with height 24 gets it at 37.25.
    glTranslatef(centre ? float(r.x) + float(r.width) / 2.0f : float(r.x) + 8.0f,
                 float(r.y) + float(r.height) / 2.0f + kTextPixels * 0.35f, 0.0f);
    // Glyphs are drawn y up; the layout counts from the top.
    glScalef(kTextPixels, -kTextPixels, 1.0f);
    font.draw(s.c_str(), centre);
    glPopMatrix();
}

void draw(const OutlineFont& font, const ModeChoiceLayout& l, const ModeChoice& choice,
          const std::vector<std::string>& labels)
{
    glViewport(0, 0, l.width, l.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with y 0 at the top, the same as SDL's mouse coordinates, so the layout's
    // rectangles serve both drawing and clicks.
    glOrtho(0.0, l.width, l.height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.16f, 0.16f, 0.18f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    text(font, l.hint, "FullHD reccomended(!)", true, 0.9f);
    fill(l.list, 0.08f);
    for (int place = 0; place < l.rows; ++place) {
        const int index = choice.first() + place;
        if (index >= static_cast<int>(labels.size()))
            break;
        const ChoiceRect row = l.row(place);
        if (index == choice.selected()) {
            glColor3f(0.20f, 0.40f, 0.72f);
            glRecti(row.x, row.y, row.x + row.width, row.y + row.height);
        }
        text(font, row, labels[static_cast<size_t>(index)], false, 0.95f);
    }
    // More entries than rows: where the rows shown sit in the whole list.
    if (labels.size() > static_cast<size_t>(l.rows)) {
        // With 20 labels, 10 rows, first() at 5 and a list 200 pixels high, the bar starts 50
        // pixels down and is 100 long.
        const float whole = float(labels.size());
        const float top = float(l.list.y) + float(l.list.height) * float(choice.first()) / whole;
        const float height = float(l.list.height) * float(l.rows) / whole;
        glColor3f(0.5f, 0.5f, 0.5f);
        glRectf(float(l.list.x + l.list.width - 4), top, float(l.list.x + l.list.width), top + height);
    }
    fill(l.go, 0.28f);
    fill(l.argh, 0.28f);
    text(font, l.go, "Go!", true, choice.canGo() ? 0.95f : 0.5f);
    text(font, l.argh, "Argh.", true, 0.95f);
    switch (choice.focus()) {
    case ChoiceFocus::List:
        frame(l.list);
        break;
    case ChoiceFocus::Go:
        frame(l.go);
        break;
    case ChoiceFocus::Argh:
        frame(l.argh);
        break;
    }
}

// Returns false for a key the dialog does not use and then leaves *out unset, so the result must
// be tested before the key is read.
bool choiceKey(const SDL_KeyboardEvent& key, ChoiceKey* out)
{
    switch (key.keysym.sym) {
    case SDLK_UP:
        *out = ChoiceKey::Up;
        return true;
    case SDLK_DOWN:
        *out = ChoiceKey::Down;
        return true;
    case SDLK_PAGEUP:
        *out = ChoiceKey::PageUp;
        return true;
    case SDLK_PAGEDOWN:
        *out = ChoiceKey::PageDown;
        return true;
    case SDLK_HOME:
        *out = ChoiceKey::Home;
        return true;
    case SDLK_END:
        *out = ChoiceKey::End;
        return true;
    case SDLK_TAB:
        *out = (key.keysym.mod & KMOD_SHIFT) ? ChoiceKey::BackTab : ChoiceKey::Tab;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        *out = ChoiceKey::Enter;
        return true;
    case SDLK_SPACE:
        *out = ChoiceKey::Space;
        return true;
    case SDLK_ESCAPE:
        *out = ChoiceKey::Escape;
        return true;
    default:
        return false;
    }
}

// What one event does to the choice.
ChoiceOutcome take(const SDL_Event& e, const ModeChoiceLayout& layout, ModeChoice& choice)
{
    switch (e.type) {
    case SDL_QUIT:
        return ChoiceOutcome::Cancelled;
    case SDL_WINDOWEVENT:
        // Other window events change nothing in the choice, but the loop in runModeDialogInWindow
        // draws again after them, which also repaints an uncovered window.
        return e.window.event == SDL_WINDOWEVENT_CLOSE ? ChoiceOutcome::Cancelled : ChoiceOutcome::Open;
    case SDL_KEYDOWN: {
        ChoiceKey key;
        return choiceKey(e.key, &key) ? choice.key(key) : ChoiceOutcome::Open;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT)
            return ChoiceOutcome::Open;
        return choice.press(layout, e.button.x, e.button.y, e.button.clicks);
    case SDL_MOUSEWHEEL:
        // SDL reports a wheel turned away from the user as positive, so it is negated; a flipped
        // wheel already has the opposite sign. The same turn gives -1 either way, from 1 or from a
        // flipped -1.
        choice.scroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
        return ChoiceOutcome::Open;
    default:
        return ChoiceOutcome::Open;
    }
}

// Owns the window's resources and frees them on each return path, even when only some were
// created. The context goes after the font's lists and before the window it was made for.
struct DialogWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<OutlineFont> font;
    ~DialogWindow()
    {
        font.reset();  // its lists go while the context is current
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
};

}  // namespace

ModeDialogResult runModeDialogInWindow(const std::vector<std::string>& labels, int preselected, int* chosen,
                                       std::string* error, const std::string& title)
{
    // The window is not resizable, so one layout holds for the whole run.
    const ModeChoiceLayout layout = layOutModeChoice(labels.size());
    ModeChoice choice(labels.size(), preselected, layout.rows);
    const auto fail = [error](const std::string& why) {
        if (error)
            *error = "cannot open the display-mode dialog: " + why;
        return ModeDialogResult::Failed;
    };

    DialogWindow d;
    d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width,
                                layout.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!d.window)
        return fail(SDL_GetError());
    // Creating the context also makes it current, which OutlineFont::create needs for its display
    // lists.
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context)
        return fail(std::string("no OpenGL context: ") + SDL_GetError());
    std::string why;
    d.font = OutlineFont::create(&why);
    if (!d.font)
        return fail(why);
    SDL_GL_SetSwapInterval(1);
    SDL_RaiseWindow(d.window);

    for (;;) {
        // Drawn before the first wait, so the dialog appears without an event. SDL_WaitEvent then
        // sleeps, so an idle dialog is not redrawn.
        draw(*d.font, layout, choice, labels);
        SDL_GL_SwapWindow(d.window);
        SDL_Event e;
        if (!SDL_WaitEvent(&e))
            return fail(SDL_GetError());
        // Everything waiting is taken before the next picture.
        do {
            // SDL_WaitEvent already took the first event, hence the loop's test at the end.
            // Returning from here leaves later events in the queue.
            switch (take(e, layout, choice)) {
            case ChoiceOutcome::Open:
                break;
            case ChoiceOutcome::Chosen:
                *chosen = choice.selected();
                return ModeDialogResult::Chosen;
            case ChoiceOutcome::Cancelled:
                return ModeDialogResult::Cancelled;
            }
        } while (SDL_PollEvent(&e));
    }
}
