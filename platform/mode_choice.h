// The display-mode choice as the program draws it in a window of its own
// (where GTK 3 is missing): its layout in pixels and what keys and clicks do
// to it. Pure: no SDL, no OpenGL; platform/mode_dialog_window draws it and
// feeds it the window's events.
//
// The hint on top, the list of modes below it (a few rows shown, scrolled
// to keep the selection in view), then "Go!" and "Argh." at the bottom
// right. Arrows, Page Up / Down, Home and End move the selection; Tab and
// Shift-Tab move the focus over the list and the buttons; Enter confirms
// (on "Argh." it cancels, as pressing that button), Space presses the
// focused button, Escape cancels. A click selects a row, a double click
// confirms it, a click on a button presses it; the wheel scrolls. "Go!"
// does nothing while nothing is selected.
#pragma once
#include <cstddef>

struct ChoiceRect {
    int x = 0;
    int y = 0;  // from the top
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct ModeChoiceLayout {
    int width = 0;
    int height = 0;
    ChoiceRect hint;
    ChoiceRect list;  // the rows' box
    ChoiceRect go;
    ChoiceRect argh;
    int rowHeight = 0;
    int rows = 0;  // rows shown at once
    // Where the row shown at place `place` (0 = the top one) sits.
    ChoiceRect row(int place) const { return {list.x, list.y + place * rowHeight, list.width, rowHeight}; }
};

inline constexpr int kChoiceMaxRows = 8;

ModeChoiceLayout layOutModeChoice(size_t count);

enum class ChoiceKey { Up, Down, PageUp, PageDown, Home, End, Tab, BackTab, Enter, Space, Escape };
enum class ChoiceFocus { List, Go, Argh };
enum class ChoiceOutcome { Open, Chosen, Cancelled };

class ModeChoice {
public:
    // `preselected` is selected at start (-1 or out of range: nothing).
    ModeChoice(size_t count, int preselected, int rows);

    ChoiceOutcome key(ChoiceKey key);
    // A left button press at (x, y), the `clicks`th of a quick series.
    ChoiceOutcome press(const ModeChoiceLayout& layout, int x, int y, int clicks);
    // The wheel: `rows` down (negative: up); the selection stays.
    void scroll(int rows);

    int selected() const { return selected_; }  // -1 for none
    int first() const { return first_; }        // the entry in the top row
    ChoiceFocus focus() const { return focus_; }
    bool canGo() const { return selected_ >= 0; }

private:
    void select(int index);
    ChoiceOutcome go() const { return canGo() ? ChoiceOutcome::Chosen : ChoiceOutcome::Open; }
    int count_;
    int rows_;
    int selected_ = -1;
    int first_ = 0;
    ChoiceFocus focus_ = ChoiceFocus::List;
};
