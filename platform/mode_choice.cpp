/*
 * Computes the pixel layout of a mode list with two buttons, and turns keys and clicks into a
 * selection, a focus and an outcome. Moves and row clicks go through select(), which clamps the
 * index and shifts the first shown row, while scroll() shifts that row alone. key() and press()
 * return Open until the user confirms or cancels. press() needs the same layout that was drawn,
 * with as many rows as the constructor was given.
 */
#include "platform/mode_choice.h"

#include <algorithm>

namespace {

constexpr int kWidth = 360;
constexpr int kMargin = 12;
constexpr int kHintHeight = 24;
constexpr int kGap = 8;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;

}  // namespace

ModeChoiceLayout layOutModeChoice(size_t count)
{
    ModeChoiceLayout l;
    l.width = kWidth;
    l.rowHeight = kRowHeight;
    // Capped while still size_t, so a huge count cannot turn negative in the cast; an empty list
    // keeps one row.
    l.rows = std::clamp(static_cast<int>(std::min<size_t>(count, kChoiceMaxRows)), 1, kChoiceMaxRows);
    l.hint = {kMargin, kMargin, kWidth - 2 * kMargin, kHintHeight};
    l.list = {kMargin, l.hint.y + kHintHeight + kGap, kWidth - 2 * kMargin, l.rows * kRowHeight};
    // With 8 rows the list ends at 44 + 192 = 236, the buttons start at 248 and the window is 288
    // high.
    const int buttonY = l.list.y + l.list.height + kGap * 3 / 2;
    l.argh = {kWidth - kMargin - kButtonWidth, buttonY, kButtonWidth, kButtonHeight};
    l.go = {l.argh.x - kGap - kButtonWidth, buttonY, kButtonWidth, kButtonHeight};
    l.height = buttonY + kButtonHeight + kMargin;
    return l;
}

ModeChoice::ModeChoice(size_t count, int preselected, int rows)
    : count_(static_cast<int>(count)), rows_(std::max(rows, 1))
{
    if (preselected >= 0 && preselected < count_)
        select(preselected);
}

void ModeChoice::select(int index)
{
    if (count_ == 0)
        return;
    selected_ = std::clamp(index, 0, count_ - 1);
    // Scrolls no further than needed: with 8 rows from 0, selecting entry 10 makes 3 the first.
    if (selected_ < first_)
        first_ = selected_;
    else if (selected_ >= first_ + rows_)
        first_ = selected_ - rows_ + 1;
}

void ModeChoice::scroll(int rows)
{
    // The inner max keeps the upper bound from going below 0 when the list is shorter than the
    // view.
    first_ = std::clamp(first_ + rows, 0, std::max(0, count_ - rows_));
}

ChoiceOutcome ModeChoice::key(ChoiceKey key)
{
    // From nothing selected, any move selects the first entry.
    const auto move = [this](int by, int fromNothing) {
        select(selected_ < 0 ? fromNothing : selected_ + by);
        focus_ = ChoiceFocus::List;
    };
    switch (key) {
    case ChoiceKey::Up:
        move(-1, 0);
        break;
    case ChoiceKey::Down:
        move(1, 0);
        break;
    case ChoiceKey::PageUp:
        move(-rows_, 0);
        break;
    case ChoiceKey::PageDown:
        move(rows_, 0);
        break;
    case ChoiceKey::Home:
        move(-count_, 0);
        break;
    case ChoiceKey::End:
        // Overshoots on purpose, as select() clamps; from nothing selected, End goes to the last
        // entry.
        move(count_, count_ - 1);
        break;
    case ChoiceKey::Tab:
        // "Go!" takes no focus while it can do nothing.
        focus_ = focus_ == ChoiceFocus::List ? (canGo() ? ChoiceFocus::Go : ChoiceFocus::Argh)
                 : focus_ == ChoiceFocus::Go ? ChoiceFocus::Argh
                                             : ChoiceFocus::List;
        break;
    case ChoiceKey::BackTab:
        focus_ = focus_ == ChoiceFocus::List ? ChoiceFocus::Argh
                 : focus_ == ChoiceFocus::Argh ? (canGo() ? ChoiceFocus::Go : ChoiceFocus::List)
                                               : ChoiceFocus::List;
        break;
    case ChoiceKey::Enter:
        return focus_ == ChoiceFocus::Argh ? ChoiceOutcome::Cancelled : go();
    case ChoiceKey::Space:
        if (focus_ == ChoiceFocus::Argh)
            return ChoiceOutcome::Cancelled;
        if (focus_ == ChoiceFocus::Go)
            return go();
        break;
    case ChoiceKey::Escape:
        return ChoiceOutcome::Cancelled;
    }
    return ChoiceOutcome::Open;
}

ChoiceOutcome ModeChoice::press(const ModeChoiceLayout& layout, int x, int y, int clicks)
{
    if (layout.go.contains(x, y))
        return go();
    if (layout.argh.contains(x, y))
        return ChoiceOutcome::Cancelled;
    if (!layout.list.contains(x, y))
        return ChoiceOutcome::Open;
    // With the list at y 44 and first_ 3, a click at y 100 gives 3 + 56 / 24 = 5.
    const int index = first_ + (y - layout.list.y) / layout.rowHeight;
    // The single row of an empty list lands here.
    if (index >= count_)
        return ChoiceOutcome::Open;
    select(index);
    focus_ = ChoiceFocus::List;
    return clicks >= 2 ? ChoiceOutcome::Chosen : ChoiceOutcome::Open;
}
