// The display-mode choice drawn by the program itself: its layout, and what
// key sequences and clicks do to it, as tables of cases.
#include "platform/mode_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = ChoiceKey;
using F = ChoiceFocus;
using O = ChoiceOutcome;

TEST(ModeChoiceLayout, RowsButtonsAndHintDoNotOverlapAndFitTheWindow)
{
    // Covers an empty list, lists of a few entries and one of 40 that has to scroll.
    for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(8), size_t(40)}) {
        SCOPED_TRACE(count);
        const ModeChoiceLayout l = layOutModeChoice(count);
        // An empty list still gets one row, and a long one stops at kChoiceMaxRows, so the
        // window's height stays bounded.
        EXPECT_EQ(int(std::min<size_t>(std::max<size_t>(count, 1), kChoiceMaxRows)), l.rows);
        EXPECT_EQ(l.rows * l.rowHeight, l.list.height);
        // From here on the checks fix the order from top to bottom: hint, list, then both buttons
        // on one line. Edges may touch but not cross.
        EXPECT_LE(l.hint.y + l.hint.height, l.list.y);
        EXPECT_LE(l.list.y + l.list.height, l.go.y);
        EXPECT_EQ(l.go.y, l.argh.y);
        EXPECT_LE(l.go.x + l.go.width, l.argh.x) << "\"Go!\" comes first";
        EXPECT_LE(l.argh.x + l.argh.width, l.width);
        EXPECT_LE(l.go.y + l.go.height, l.height);
        // Row 0 starts at the top of the list, so the last of three rows starts two row heights
        // below it.
        EXPECT_EQ(l.list.y + (l.rows - 1) * l.rowHeight, l.row(l.rows - 1).y);
    }
}

struct KeyCase {
    const char* name;
    size_t count;
    // -1 stands for no selection. An index past the end, such as 7 of 3, has to count as none too.
    int preselected;
    std::vector<ChoiceKey> keys;
    ChoiceOutcome outcome;  // of the last key
    int selected;
    // Index of the entry in the top row shown. It stays 0 as long as the whole list fits.
    int first;
    ChoiceFocus focus;
};

TEST(ModeChoice, KeysMoveTheSelectionAndTheFocusAndEndTheChoice)
{
    // The scrolling cases rest on a view of eight rows. End on 20 entries selects 19 and shows 12
    // to 19. Page Up twice goes 19, 11, 3, and the view moves up only until the selection is its
    // top row. Page Down from 0 selects 8, so the top row becomes 1.
    const KeyCase cases[] = {
        {"Enter takes the preselected entry", 3, 1, {K::Enter}, O::Chosen, 1, 0, F::List},
        {"Enter with nothing selected does nothing", 3, -1, {K::Enter}, O::Open, -1, 0, F::List},
        {"Down from nothing selects the first", 3, -1, {K::Down}, O::Open, 0, 0, F::List},
        {"Up from nothing selects the first", 3, -1, {K::Up}, O::Open, 0, 0, F::List},
        {"End from nothing selects the last", 3, -1, {K::End}, O::Open, 2, 0, F::List},
        {"Down, Down, Enter", 3, -1, {K::Down, K::Down, K::Enter}, O::Chosen, 1, 0, F::List},
        {"Down stops at the last", 3, 1, {K::Down, K::Down, K::Down}, O::Open, 2, 0, F::List},
        {"Up stops at the first", 3, 1, {K::Up, K::Up}, O::Open, 0, 0, F::List},
        {"the view follows the selection down", 20, -1, {K::End}, O::Open, 19, 12, F::List},
        {"and up again", 20, 19, {K::PageUp, K::PageUp}, O::Open, 3, 3, F::List},
        {"Page Down moves a view's worth", 20, 0, {K::PageDown}, O::Open, 8, 1, F::List},
        {"Home goes to the first", 20, 10, {K::Home}, O::Open, 0, 0, F::List},
        {"Escape cancels", 3, 1, {K::Escape}, O::Cancelled, 1, 0, F::List},
        {"Tab goes to Go!", 3, 1, {K::Tab}, O::Open, 1, 0, F::Go},
        {"Tab, Tab goes to Argh.", 3, 1, {K::Tab, K::Tab}, O::Open, 1, 0, F::Argh},
        {"Tab three times comes back", 3, 1, {K::Tab, K::Tab, K::Tab}, O::Open, 1, 0, F::List},
        {"Tab skips Go! while it can do nothing", 3, -1, {K::Tab}, O::Open, -1, 0, F::Argh},
        {"Shift-Tab goes to Argh.", 3, 1, {K::BackTab}, O::Open, 1, 0, F::Argh},
        {"Shift-Tab twice goes to Go!", 3, 1, {K::BackTab, K::BackTab}, O::Open, 1, 0, F::Go},
        {"Enter on Argh. cancels", 3, 1, {K::Tab, K::Tab, K::Enter}, O::Cancelled, 1, 0, F::Argh},
        {"Space on Argh. cancels", 3, 1, {K::BackTab, K::Space}, O::Cancelled, 1, 0, F::Argh},
        {"Space on Go! confirms", 3, 1, {K::Tab, K::Space}, O::Chosen, 1, 0, F::Go},
        {"Space on the list does nothing", 3, 1, {K::Space}, O::Open, 1, 0, F::List},
        {"an arrow brings the focus back to the list", 3, 1, {K::Tab, K::Down}, O::Open, 2, 0, F::List},
        {"an empty list selects nothing", 0, -1, {K::Down, K::Enter}, O::Open, -1, 0, F::List},
        {"a preselection out of range is none", 3, 7, {K::Enter}, O::Open, -1, 0, F::List},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row count comes from the layout, as paging and the top row depend on it: 3 rows for
        // 3 entries, kChoiceMaxRows for 20.
        ModeChoice choice(c.count, c.preselected, layOutModeChoice(c.count).rows);
        // Each key overwrites this, so the comparison below sees the answer to the last key only.
        ChoiceOutcome outcome = O::Open;
        for (ChoiceKey k : c.keys)
            outcome = choice.key(k);
        EXPECT_EQ(c.outcome, outcome);
        EXPECT_EQ(c.selected, choice.selected());
        EXPECT_EQ(c.first, choice.first());
        EXPECT_EQ(c.focus, choice.focus());
    }
}

TEST(ModeChoice, ClicksSelectConfirmAndCancel)
{
    const size_t count = 20;
    const ModeChoiceLayout l = layOutModeChoice(count);
    // Clicks are aimed through the layout's own rectangles, so the cases keep hitting their
    // targets when sizes or margins change.
    const auto centre = [](const ChoiceRect& r) { return std::pair{r.x + r.width / 2, r.y + r.height / 2}; };
    struct Click {
        std::pair<int, int> at;
        // 1 for a single click, 2 for the second press of a double click. The double-click case
        // sends both, one after the other.
        int clicks;
    };
    const struct {
        const char* name;
        int preselected;
        // Scrolled before the first click. With 5, the top row shows entry 5, so a click on row 0
        // has to select 5 and not 0.
        int scroll;
        std::vector<Click> clicks;
        ChoiceOutcome outcome;
        int selected;
    } cases[] = {
        {"a click selects a row", -1, 0, {{centre(l.row(2)), 1}}, O::Open, 2},
        {"a double click confirms it", -1, 0, {{centre(l.row(2)), 1}, {centre(l.row(2)), 2}}, O::Chosen, 2},
        {"rows count from the top one shown", -1, 5, {{centre(l.row(0)), 1}}, O::Open, 5},
        {"Go! confirms the selection", 4, 0, {{centre(l.go), 1}}, O::Chosen, 4},
        {"Go! with nothing selected does nothing", -1, 0, {{centre(l.go), 1}}, O::Open, -1},
        {"a row, then Go!", -1, 0, {{centre(l.row(1)), 1}, {centre(l.go), 1}}, O::Chosen, 1},
        {"Argh. cancels", 4, 0, {{centre(l.argh), 1}}, O::Cancelled, 4},
        {"the hint is not a row", 4, 0, {{centre(l.hint), 1}}, O::Open, 4},
        {"between the buttons nothing happens", 4, 0, {{{l.go.x + l.go.width + 1, l.go.y + 2}, 1}}, O::Open, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModeChoice choice(count, c.preselected, l.rows);
        choice.scroll(c.scroll);
        ChoiceOutcome outcome = O::Open;
        for (const Click& k : c.clicks)
            outcome = choice.press(l, k.at.first, k.at.second, k.clicks);
        EXPECT_EQ(c.outcome, outcome);
        EXPECT_EQ(c.selected, choice.selected());
    }
    // The row shown for an empty list holds no entry.
    const ModeChoiceLayout none = layOutModeChoice(0);
    // The layout still has a row to hit here although there is no entry behind it. The double
    // click is the harder test, since on a real row it would confirm the choice.
    ModeChoice choice(0, -1, none.rows);
    EXPECT_EQ(O::Open, choice.press(none, none.list.x + 4, none.list.y + 4, 2));
    EXPECT_EQ(-1, choice.selected());
}

TEST(ModeChoice, TheWheelScrollsWithinTheList)
{
    // With 20 entries the top row can go from 0 to 20 - kChoiceMaxRows. Steps past either end stop
    // there, so 3 + 100 lands on the last full view.
    ModeChoice choice(20, 0, kChoiceMaxRows);
    choice.scroll(3);
    EXPECT_EQ(3, choice.first());
    choice.scroll(100);
    EXPECT_EQ(20 - kChoiceMaxRows, choice.first());
    choice.scroll(-100);
    EXPECT_EQ(0, choice.first());
    EXPECT_EQ(0, choice.selected()) << "scrolling leaves the selection";
    // Three entries in three rows leave 3 - 3 = 0 as the only possible top row.
    ModeChoice shortList(3, 0, 3);
    shortList.scroll(2);
    EXPECT_EQ(0, shortList.first()) << "a list that fits does not scroll";
}

}  // namespace
