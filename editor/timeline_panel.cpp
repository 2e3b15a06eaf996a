/*
 * Draws the show's time as one track and turns keys, buttons and the mouse into seeks, a looped
 * section and bookmarks. draw() reads the picture's time once and hands it to the keys, the
 * controls and the track, so they work from the same moment. Marks and bookmarks change in the
 * panel first and then go out through the source's callbacks. view_ converts between seconds and
 * pixels for both the mouse and the drawing, and drawTrack() settles it before the first line is
 * drawn.
 */
#include "editor/timeline_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/music_buffer.h"

namespace {

// The strip at the track's top where the bookmarks' flags stand.
constexpr float kFlagStrip = 14.0f;
// The widest view: long enough for any music, short enough to draw.
constexpr double kMaxSpan = 3600.0;
// Keeps the span above zero, as the conversions to pixels divide by it.
constexpr double kMinSpan = 0.05;

const ImU32 kBackground = IM_COL32(20, 22, 26, 255);
const ImU32 kWave = IM_COL32(90, 160, 220, 255);
const ImU32 kLoopPoint = IM_COL32(240, 180, 60, 255);
const ImU32 kBar = IM_COL32(255, 255, 255, 70);
const ImU32 kBeat = IM_COL32(255, 255, 255, 35);
const ImU32 kRow = IM_COL32(255, 255, 255, 15);
const ImU32 kSection = IM_COL32(80, 200, 120, 50);
const ImU32 kSectionEdge = IM_COL32(80, 200, 120, 200);
const ImU32 kBookmark = IM_COL32(230, 90, 200, 255);
const ImU32 kPlayHead = IM_COL32(255, 60, 60, 255);

// "1" to "9" for the first nine bookmarks, "0" for the tenth: their keys.
std::string keyLabel(size_t index)
{
    // From the eleventh bookmark on there is no key, and the label is empty.
    return index < 9 ? std::to_string(index + 1) : index == 9 ? "0" : "";
}

}  // namespace

// Scales the span while the time under `anchor` keeps its place. With from 10, span 20 and anchor
// 15, a factor of 0.8 gives span 16 and from 15 - 5 * 16 / 20 = 11, so the anchor stays a quarter
// of the way in. Near the start the clamp to 0 wins and the anchor shifts. The inner max keeps the
// clamp's bounds in order.
void TimeView::zoom(double factor, double anchor, double minSpan, double maxSpan)
{
    const double next = std::clamp(span * factor, minSpan, std::max(minSpan, maxSpan));
    from = std::max(0.0, anchor - (anchor - from) * next / span);
    span = next;
}

void TimeView::pan(double seconds)
{
    from = std::max(0.0, from + seconds);
}

// Leaves the view alone while the time is inside it, else moves it so that the time stands a tenth
// of the way in: with span 10 and time 10.5, the view starts at 9.5.
void TimeView::follow(double seconds)
{
    if (seconds < from || seconds > from + span)
        from = std::max(0.0, seconds - span * 0.1);
}

TimelinePanel::TimelinePanel(TimelineSource source) : source_(std::move(source))
{
    // The waveform is summed up once, here; without music it stays empty and the track says so.
    if (source_.music)
        wave_ = WaveformSummary(*source_.music);
    bookmarks_.assign(source_.bookmarks);
    // The intro and two passes of the loop at first, or half a minute.
    if (!wave_.empty()) {
        const double intro = wave_.introFrames() / double(kMusicFramesPerSecond);
        const double loop = (wave_.totalFrames() - wave_.introFrames()) / double(kMusicFramesPerSecond);
        view_.span = intro + 2.0 * loop;
    }
    // Cut to the show's length first, then to the allowed range, so a very short show still gets a
    // usable span.
    view_.span = std::clamp(std::min(view_.span, source_.endSeconds), kMinSpan, kMaxSpan);
}

const SyncTempo* TimelinePanel::gridTempo() const
{
    // The show's own tempo when it has one, else the panel's, which the bpm field edits. The
    // pointer is into this panel's members, so it is for use at once.
    return source_.tempo ? &*source_.tempo : &panelTempo_;
}

void TimelinePanel::jumpTo(double seconds)
{
    // The buttons, keys and mouse may ask for a time outside the show; it is held between 0 and
    // the end here.
    if (source_.seekTo)
        source_.seekTo(std::clamp(seconds, 0.0, source_.endSeconds));
}

void TimelinePanel::saveBookmarks()
{
    bookmarkProblem_.clear();
    // The old problem is cleared first, so a save that works removes the message. A failure that
    // gives no reason gets a general one.
    if (source_.saveBookmarks && !source_.saveBookmarks(bookmarks_.seconds(), &bookmarkProblem_) &&
        bookmarkProblem_.empty())
        bookmarkProblem_ = "the bookmarks were not saved";
}

void TimelinePanel::draw()
{
    if (!beginPanel("Time line", kTimelinePanelPlace))
        return;
    // Without the callback the panel still draws, with the play head at 0.
    const double now = source_.pictureSeconds ? source_.pictureSeconds() : 0.0;
    // Its keys only while the maker is at this panel, not typing elsewhere.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) || ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows))
        takeKeys(now);
    drawControls(now);
    drawTrack(now);
    ImGui::End();
}

void TimelinePanel::takeKeys(double now)
{
    // The typed characters, unless a field takes them: the keys' own
    // letters, whatever the keyboard's layout.
    const ImGuiIO& io = ImGui::GetIO();
    // Otherwise a "b" or a digit typed into a text field would also set a mark or jump.
    if (io.WantTextInput)
        return;
    for (const ImWchar c : io.InputQueueCharacters) {
        if (c >= '0' && c <= '9') {
            // A digit without a bookmark gives no value and does nothing.
            if (const std::optional<double> at = bookmarks_.forKey(int(c - '0')))
                jumpTo(*at);
        } else if (c == 'a' || c == 'A') {
            setA(now);
        } else if (c == 'b' || c == 'B') {
            setB(now);
        } else if (c == 'c' || c == 'C') {
            clearSection();
        } else if (c == 'm' || c == 'M') {
            addBookmark(now);
        }
    }
}

void TimelinePanel::setA(double now)
{
    marks_.setA(now);
    applySection();
}

void TimelinePanel::setB(double now)
{
    marks_.setB(now);
    applySection();
}

void TimelinePanel::clearSection()
{
    marks_.clear();
    applySection();
}

// Called after each change of the marks, so the player's loop follows them. Until both make a
// loop, and after a clear, the callback gets 0 and 0 in place of a section.
void TimelinePanel::applySection()
{
    if (!source_.loop)
        return;
    if (marks_.looping())
        source_.loop(*marks_.a(), *marks_.b());
    else
        source_.loop(0.0, 0.0);
}

void TimelinePanel::addBookmark(double now)
{
    // Saved only when add() reports that it took the time, so a refused one does not cause a
    // write.
    if (bookmarks_.add(now))
        saveBookmarks();
}

void TimelinePanel::drawControls(double now)
{
    const bool paused = source_.paused && source_.paused();
    // The button names what a click will do, so the click sends the opposite of the current state.
    if (ImGui::Button(paused ? "Play" : "Pause") && source_.setPaused)
        source_.setPaused(!paused);
    ImGui::SameLine();
    const SyncTempo* tempo = gridTempo();
    ImGui::Text("%9.3f s  bar %s", now, tempo->barBeat(tempo->rowAt(now)).c_str());

    ImGui::SameLine();
    if (ImGui::Button("Set A"))
        setA(now);
    ImGui::SameLine();
    if (ImGui::Button("Set B"))
        setB(now);
    ImGui::SameLine();
    if (ImGui::Button("Clear A-B"))
        clearSection();
    ImGui::SameLine();
    // One mark alone makes no loop yet; it is shown with "-" for the one still to be set.
    if (marks_.looping())
        ImGui::Text("looping %.3f - %.3f s", *marks_.a(), *marks_.b());
    else if (marks_.a() || marks_.b())
        ImGui::Text("A %s  B %s", marks_.a() ? std::to_string(*marks_.a()).c_str() : "-",
                    marks_.b() ? std::to_string(*marks_.b()).c_str() : "-");
    else
        ImGui::TextDisabled("no loop");

    if (ImGui::Button("Bookmark"))
        addBookmark(now);
    ImGui::SameLine();
    ImGui::Checkbox("Beat grid", &grid_);
    // The field appears only without a tempo from the show, since gridTempo() would ignore the
    // panel's value otherwise.
    if (!source_.tempo) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(90.0f);
        // The field accepts typed numbers of any size, so the result is clamped; the lower bound
        // of 1 keeps the tempo from reaching zero or going negative.
        if (ImGui::InputFloat("bpm", &panelTempo_.bpm, 1.0f, 10.0f, "%.2f"))
            panelTempo_.bpm = std::clamp(panelTempo_.bpm, 1.0f, float(kMaxSyncBpm));
    }
    ImGui::SameLine();
    ImGui::Checkbox("Follow", &follow_);
    ImGui::SameLine();
    ImGui::TextDisabled("%s", source_.bookmarksFile.empty() ? "bookmarks for this run"
                                                            : ("bookmarks in " + source_.bookmarksFile).c_str());
    if (!bookmarkProblem_.empty())
        ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", bookmarkProblem_.c_str());
}

// Handles the mouse first and draws after, so one view serves the whole frame's drawing. The
// coordinates the mouse is read in start at the track's left edge, while xAt() gives screen
// positions.
void TimelinePanel::drawTrack(double now)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The floor keeps the track usable in a tiny window, and keeps the width, a divisor below,
    // above zero.
    const float width = std::max(50.0f, avail.x);
    const float height = std::max(60.0f, avail.y);
    // Claims the area as one item, so dragging on it does not move the window and it stays active
    // while the mouse is held, even outside the track.
    ImGui::InvisibleButton("track", ImVec2(width, height),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    const ImGuiIO& io = ImGui::GetIO();
    const float mouseX = io.MousePos.x - origin.x;
    const bool inFlags = io.MousePos.y - origin.y < kFlagStrip;

    // The wheel zooms about the mouse; with Shift it pans.
    if (hovered && io.MouseWheel != 0.0f) {
        // One notch up pans a tenth of the view towards the start, or without Shift multiplies the
        // span by 0.8; two notches at once give 0.64.
        if (io.KeyShift)
            view_.pan(-double(io.MouseWheel) * view_.span * 0.1);
        else
            view_.zoom(std::pow(0.8, double(io.MouseWheel)), view_.secondsAt(mouseX, width), kMinSpan,
                       std::min(kMaxSpan, std::max(source_.endSeconds, kMinSpan)));
    }
    // A bookmark's flag: a click jumps there, a right click removes it.
    std::optional<size_t> flag;
    // The reach is six pixels turned into seconds: a view of 30 s across 600 pixels has 0.05 s a
    // pixel, so 0.3 s either side.
    if (hovered && inFlags)
        flag = bookmarks_.near(view_.secondsAt(mouseX, width), 6.0 * view_.span / width);
    // Tested ahead of the scrubbing branch, so a click on a flag goes to the bookmark's exact time
    // and not to the time under the mouse.
    if (flag && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        jumpTo(bookmarks_.seconds()[*flag]);
    } else if (flag && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        bookmarks_.remove(*flag);
        saveBookmarks();
    } else if (active && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (scrubbing_ || !inFlags)) {
        // Scrubbing: a seek for each pixel the mouse moves.
        const double t = std::clamp(view_.secondsAt(mouseX, width), 0.0, source_.endSeconds);
        // The first press seeks at once; after that the time must differ from the last seek by a
        // pixel's worth, so a mouse held still sends no further seeks.
        if (!scrubbing_ || std::abs(t - lastScrub_) >= view_.span / width) {
            jumpTo(t);
            lastScrub_ = t;
        }
        // Once set, the drag goes on even when the mouse strays into the flags' strip, where a new
        // one cannot start.
        scrubbing_ = true;
    }
    if (!active)
        scrubbing_ = false;
    // Held off during a scrub, or the view would slide under the mouse and change the time it
    // points at.
    if (follow_ && !scrubbing_)
        view_.follow(now);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + width, origin.y + height);
    draw->AddRectFilled(origin, end, kBackground);
    // Marks, bookmarks and the play head may lie outside the view; clipping spares each a test of
    // its own.
    draw->PushClipRect(origin, end, true);
    auto xAt = [&](double seconds) { return origin.x + view_.xOf(seconds, width); };
    const double viewEnd = view_.from + view_.span;

    if (marks_.looping())
        draw->AddRectFilled(ImVec2(xAt(*marks_.a()), origin.y), ImVec2(xAt(*marks_.b()), end.y), kSection);
    for (const std::optional<double>& m : {marks_.a(), marks_.b()})
        if (m)
            draw->AddLine(ImVec2(xAt(*m), origin.y), ImVec2(xAt(*m), end.y), kSectionEdge);

    // The last argument is six pixels' worth of seconds, the spacing that goes with the current
    // zoom.
    if (grid_)
        for (const GridLine& line : beatGrid(*gridTempo(), view_.from, viewEnd, 6.0 * view_.span / width)) {
            const ImU32 colour = line.level == GridLevel::Bar ? kBar : line.level == GridLevel::Beat ? kBeat : kRow;
            draw->AddLine(ImVec2(xAt(line.seconds), origin.y), ImVec2(xAt(line.seconds), end.y), colour);
        }

    // The wave is centred in what the strip leaves: at height 114 that is 100, so the middle lies
    // 64 below the top and each half is 48, two pixels short of the edges.
    const float middle = origin.y + kFlagStrip + (height - kFlagStrip) * 0.5f;
    const float half = (height - kFlagStrip) * 0.5f - 2.0f;
    if (const WaveformSummary* wave = &wave_; !wave->empty()) {
        // A column a pixel: the extremes of the music played there.
        for (float x = 0.0f; x < width; x += 1.0f) {
            const double t0 = view_.secondsAt(x, width), t1 = view_.secondsAt(x + 1.0f, width);
            // Columns before the show's start or after its end stay bare.
            if (t1 <= 0.0 || t0 >= source_.endSeconds)
                continue;
            // Zoomed in far enough, both edges of a column can fall on the same frame; the max
            // keeps the span at least one frame long.
            const WaveExtremes e = wave->streamSpan(showFrameAt(t0), std::max(showFrameAt(t1), showFrameAt(t0) + 1));
            // Screen y grows downwards, so the high extreme is subtracted. The extra pixel at the
            // low end keeps silence visible as a thin line.
            draw->AddLine(ImVec2(origin.x + x, middle - half * float(e.high) / 32768.0f),
                          ImVec2(origin.x + x, middle - half * float(e.low) / 32768.0f + 1.0f), kWave);
        }
        // The music's loop point: where the loop part starts, and starts again.
        const double intro = wave->introFrames() / double(kMusicFramesPerSecond);
        const double loop = (wave->totalFrames() - wave->introFrames()) / double(kMusicFramesPerSecond);
        // Passes less than four pixels apart would merge into a solid block, so then one line is
        // drawn and the loop stops. A loop of no length counts as dense too, which ends the loop
        // below after one step.
        const bool dense = loop / view_.span * width < 4.0;
        // Starts at the first loop point in view: with from 50, an intro of 10 and a loop of 16,
        // ceil(40 / 16) = 3 gives 58. The max with 0 keeps points from being drawn inside the
        // intro.
        for (double k = std::max(0.0, std::ceil((view_.from - intro) / loop)); intro + k * loop <= viewEnd; ++k) {
            const float x = xAt(intro + k * loop);
            draw->AddLine(ImVec2(x, origin.y + kFlagStrip), ImVec2(x, end.y), kLoopPoint, k == 0 ? 2.0f : 1.0f);
            if (k == 0)
                draw->AddText(ImVec2(x + 3.0f, origin.y + kFlagStrip), kLoopPoint, "loop");
            if (dense)
                break;
        }
    } else {
        draw->AddText(ImVec2(origin.x + 6.0f, middle - 7.0f), IM_COL32(160, 160, 160, 255), "no music");
    }

    // The flag is a triangle pointing down at the bookmark's time, and its number is the key that
    // jumps there; the order in the list decides both.
    for (size_t i = 0; i < bookmarks_.seconds().size(); ++i) {
        const float x = xAt(bookmarks_.seconds()[i]);
        draw->AddTriangleFilled(ImVec2(x - 5.0f, origin.y), ImVec2(x + 5.0f, origin.y),
                                ImVec2(x, origin.y + kFlagStrip - 3.0f), kBookmark);
        draw->AddLine(ImVec2(x, origin.y + kFlagStrip - 3.0f), ImVec2(x, end.y), kBookmark);
        const std::string label = keyLabel(i);
        if (!label.empty())
            draw->AddText(ImVec2(x + 6.0f, origin.y), kBookmark, label.c_str());
    }

    // Drawn last inside the clip, so the play head stays on top of the wave, the grid and the
    // flags.
    const float head = xAt(now);
    draw->AddLine(ImVec2(head, origin.y), ImVec2(head, end.y), kPlayHead, 2.0f);
    draw->PopClipRect();
    if (hovered && flag)
        ImGui::SetTooltip("bookmark %s at %.3f s (click: go there, right click: remove)", keyLabel(*flag).c_str(),
                          bookmarks_.seconds()[*flag]);
}
