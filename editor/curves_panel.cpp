/*
 * Draws one clip track of the selected node as curves over show time, and turns clicks, drags and
 * keys into edits of the show. Each frame, draw() first settles which clip and track are meant,
 * then samples, handles the mouse and paints from the same ProjectDesc. Edits go into a single
 * pending slot and reach source_.apply after the window is closed, so references into the project
 * hold while drawing. Key times are stored relative to the clip's start, and Axis converts between
 * them, clip time and show seconds. The chosen clip, track, key and component are plain indices
 * kept between frames, so they are reset or clamped as the selection and the show change.
 */
#include "editor/curves_panel.h"

#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "editor/document_panel.h"
#include "editor/model/clip_curves.h"
#include "editor/model/time_line.h"
#include "graph/node.h"

namespace {

// The position in this list is the value stored in the clip's interpolation field, so the order
// must not change.
const char* const kInterpolations[] = {"step", "linear", "catmull-rom", "cosine", "hermite"};
// Component j takes colour j modulo 6, so a seventh component is red again.
const ImU32 kComponentColours[] = {IM_COL32(240, 90, 90, 255),  IM_COL32(90, 220, 110, 255),
                                   IM_COL32(100, 150, 255, 255), IM_COL32(240, 200, 70, 255),
                                   IM_COL32(220, 110, 230, 255), IM_COL32(90, 220, 220, 255)};
const ImU32 kBackground = IM_COL32(20, 22, 26, 255);
const ImU32 kBar = IM_COL32(255, 255, 255, 60);
const ImU32 kBeat = IM_COL32(255, 255, 255, 28);
const ImU32 kPlayHead = IM_COL32(255, 60, 60, 255);
const ImU32 kSelected = IM_COL32(255, 255, 255, 255);
// Keys are squares of 8 pixels; the mouse test reaches one pixel further, 5 to either side of the
// centre.
constexpr float kKeyHalf = 4.0f;

// The show keeps key times and values as the bit patterns of floats, so an untouched value
// survives an edit bit for bit.
float wordFloat(uint32_t w)
{
    return std::bit_cast<float>(w);
}

uint32_t floatWord(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Show seconds and the clip's own time, both ways, through the node's clock
// when it is known (else the axis is clip time itself).
struct Axis {
    // Empty when the node's clock is not known or its scale is zero; seconds and clip time are
    // then the same number.
    std::optional<ClipClock> clock;
    float clipStart = 0.0f;

    float clipTimeAt(double seconds) const { return clock ? clock->clipTimeAt(seconds) : float(seconds); }
    double secondsOfLocal(float local) const
    {
        // Key times count from the clip's start: with a start of 5, a key at 6 lies at clip time
        // 11. Where the clock gives no second for a clip time, the clip time itself is used.
        const double t = double(clipStart) + double(local);
        return clock ? clock->secondsOf(t).value_or(t) : t;
    }
    float localAt(double seconds) const
    {
        // The inverse of secondsOfLocal. With scale 2, offset 3 and a clip start of 5, second 4 is
        // clip time 11 and local time 6. The subtraction is done in double, so rounding to float
        // happens once, at the end.
        const double t = clock ? clock->scale * seconds + clock->offset : seconds;
        return float(t - double(clipStart));
    }
};

}  // namespace

CurvesPanel::CurvesPanel(CurvesSource source, int32_t& selection)
    : source_(std::move(source)), selection_(selection)
{
}

// Holds one edit until the end of draw(); a later one in the same frame replaces it.
void CurvesPanel::edit(const ShowEdit& e)
{
    pending_ = e;
}

void CurvesPanel::applyPending()
{
    if (!pending_)
        return;
    // The slot is emptied before the edit is tried, so a refused edit is not tried again on the
    // next frame.
    const ShowEdit e = std::move(*pending_);
    pending_.reset();
    std::string why;
    if (!source_.apply || !source_.apply(e, &why)) {
        status_ = why.empty() ? "the edit was not taken" : why;
        return;
    }
    status_.clear();
    // A key added or taken out: the selection no longer names it.
    if (std::holds_alternative<AddKey>(e.change) || std::holds_alternative<DeleteKey>(e.change))
        key_ = -1;
}

void CurvesPanel::draw()
{
    const ProjectDesc* project = beginDocumentPanel("Curves", kCurvesPanelPlace, source_.project);
    if (!project)
        return;
    drawChoices(*project);
    // Read after drawChoices, where the node can change. drawChoices has also clamped clip_ and
    // track_ to this node's lists, which drawCurves indexes without checking.
    const int32_t n = selection_;
    if (n >= 0 && size_t(n) < project->nodes.size() &&
        project->nodes[size_t(n)].kind == static_cast<int32_t>(NodeKind::Clip) &&
        !project->nodes[size_t(n)].clips.empty())
        drawCurves(*project, source_.pictureSeconds ? source_.pictureSeconds() : 0.0);
    else
        ImGui::TextDisabled("Select a ClipNode.");
    ImGui::End();
    // Only now: an edit replaces the show the drawing above reads.
    applyPending();
}

void CurvesPanel::drawChoices(const ProjectDesc& project)
{
    // The node: the selection of every panel.
    chooseNode("##node", project, NodeKind::Clip, selection_);
    // Other panels can change the selection too, so the change is found by comparing with the node
    // shown last. Indices of the old node mean nothing in the new one.
    if (selection_ != shownNode_) {
        shownNode_ = selection_;
        clip_ = track_ = 0;
        key_ = component_ = -1;
        fitView_ = true;
    }
    const int32_t n = selection_;
    if (n < 0 || size_t(n) >= project.nodes.size())
        return;
    const NodeDesc& node = project.nodes[size_t(n)];
    if (node.clips.empty())
        return;
    // An edit or undo can leave fewer clips than before: index 3 in a list of two becomes 1.
    clip_ = std::clamp<int32_t>(clip_, 0, int32_t(node.clips.size()) - 1);
    const ClipDesc& clip = node.clips[size_t(clip_)];
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    auto clipLabel = [&](size_t c) {
        char times[64];
        const ClipDesc& k = node.clips[c];
        std::snprintf(times, sizeof times, ": %g + %g", double(wordFloat(k.start)), double(wordFloat(k.duration)));
        return "clip " + std::to_string(c) + times;
    };
    if (ImGui::BeginCombo("##clip", clipLabel(size_t(clip_)).c_str())) {
        for (size_t c = 0; c < node.clips.size(); ++c)
            if (ImGui::Selectable(clipLabel(c).c_str(), int32_t(c) == clip_)) {
                clip_ = int32_t(c);
                // The reference to the clip taken above stays on the old one for the rest of this
                // call. Track 0 passes the clamp below whatever that clip holds.
                track_ = 0;
                key_ = component_ = -1;
                fitView_ = true;
            }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    int interpolation = clip.interpolation;
    ImGui::SetNextItemWidth(110.0f);
    if (ImGui::Combo("##interpolation", &interpolation, kInterpolations, IM_ARRAYSIZE(kInterpolations)) &&
        interpolation != clip.interpolation)
        edit({SetClipInterpolation{n, clip_, interpolation}});
    if (clip.tracks.empty())
        return;
    track_ = std::clamp<int32_t>(track_, 0, int32_t(clip.tracks.size()) - 1);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    auto trackLabel = [&](size_t t) {
        const TrackDesc& k = clip.tracks[t];
        // The range is inclusive: first output 4 with 3 components reads "outputs 4-6".
        return "track " + std::to_string(t) + ": outputs " + std::to_string(k.firstOutput) + "-" +
               std::to_string(k.firstOutput + k.componentCount - 1);
    };
    if (ImGui::BeginCombo("##track", trackLabel(size_t(track_)).c_str())) {
        for (size_t t = 0; t < clip.tracks.size(); ++t)
            if (ImGui::Selectable(trackLabel(t).c_str(), int32_t(t) == track_)) {
                // The view is left alone here, since its span comes from the clip and not from the
                // track.
                track_ = int32_t(t);
                key_ = component_ = -1;
            }
        ImGui::EndCombo();
    }
    documentButtons(source_.undo, source_.redo, source_.save, status_,
                    "click a key, drag it; a double click or Ctrl+click adds one; Delete removes it");
}

void CurvesPanel::drawCurves(const ProjectDesc& project, double now)
{
    const int32_t n = selection_;
    const NodeDesc& node = project.nodes[size_t(n)];
    const ClipDesc& clip = node.clips[size_t(clip_)];
    if (clip.tracks.empty())
        return;
    const TrackDesc& track = clip.tracks[size_t(track_)];
    Axis axis{clipClockOf(project, n), wordFloat(clip.start)};
    // With a scale of zero, all seconds fall on one clip time and a mouse position could not be
    // turned back into a key time.
    if (axis.clock && axis.clock->scale == 0.0)
        axis.clock.reset();
    if (fitView_) {
        // A clock that runs backwards puts the clip's end before its start, hence the minimum and
        // the absolute difference. The floor of 0.05 s keeps a clip of zero length from giving an
        // empty view.
        const double a = axis.secondsOfLocal(0.0f), b = axis.secondsOfLocal(wordFloat(clip.duration));
        view_.from = std::max(0.0, std::min(a, b));
        view_.span = std::max(0.05, std::abs(b - a));
        fitView_ = false;
    }

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float width = std::max(50.0f, avail.x), height = std::max(60.0f, avail.y);
    ImGui::InvisibleButton("curves", ImVec2(width, height));
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
    const ImGuiIO& io = ImGui::GetIO();

    // The curves, a sample every two pixels, and the range of values shown.
    const int32_t components = std::max(track.componentCount, 0);
    // One more than the number of steps, so that the right edge is sampled: 300 pixels give 151
    // columns, the last at 300. NAN marks a column without a value and later breaks the line
    // there.
    const int columns = int(width / 2.0f) + 1;
    std::vector<std::vector<float>> samples(size_t(components), std::vector<float>(size_t(columns), NAN));
    float low = INFINITY, high = -INFINITY;
    for (int c = 0; c < columns; ++c) {
        const float t = axis.clipTimeAt(view_.secondsAt(float(c) * 2.0f, width));
        for (int32_t j = 0; j < components; ++j)
            if (const std::optional<float> v = trackValueAt(clip, track, j, t); v && std::isfinite(*v)) {
                samples[size_t(j)][size_t(c)] = *v;
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    }
    // Keys outside the visible time count as well, so the vertical range always holds all finite
    // keys of the track.
    for (const KeyDesc& k : track.keys)
        for (uint32_t w : k.values)
            if (std::isfinite(wordFloat(w))) {
                low = std::min(low, wordFloat(w));
                high = std::max(high, wordFloat(w));
            }
    // Without a finite value, low is still above high. A flat curve is widened as well, since yOf
    // divides by the difference: a constant 0.5 gets -0.5 to 1.5, and -0.66 to 1.66 with the
    // padding.
    if (!(high >= low))
        low = -1.0f, high = 1.0f;
    if (high - low < 1e-6f)
        low -= 1.0f, high += 1.0f;
    const float pad = (high - low) * 0.08f;
    low -= pad;
    high += pad;
    // Screen y grows downwards, so low lies at the bottom edge. For a range of 0 to 10 over 100
    // pixels, 2.5 is drawn 75 pixels below the top; valueAt turns that back into 2.5.
    auto yOf = [&](float v) { return origin.y + height - (v - low) / (high - low) * height; };
    auto valueAt = [&](float y) { return low + (origin.y + height - y) / height * (high - low); };
    auto xOf = [&](double s) { return origin.x + view_.xOf(s, width); };

    // The key under the mouse.
    std::optional<std::pair<int32_t, int32_t>> under;
    // The break leaves the component loop and the test of under ends the outer one, so where keys
    // overlap the earliest key wins, then its lowest component. Each key must hold a value for
    // each component of the track.
    if (hovered)
        for (size_t k = 0; k < track.keys.size() && !under; ++k)
            for (int32_t j = 0; j < components; ++j) {
                const float x = xOf(axis.secondsOfLocal(wordFloat(track.keys[k].time)));
                const float y = yOf(wordFloat(track.keys[k].values[size_t(j)]));
                if (std::abs(io.MousePos.x - x) <= kKeyHalf + 1 && std::abs(io.MousePos.y - y) <= kKeyHalf + 1) {
                    under = {{int32_t(k), j}};
                    break;
                }
            }
    const bool addHere = hovered && !under &&
                         (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ||
                          (io.KeyCtrl && ImGui::IsMouseClicked(ImGuiMouseButton_Left)));
    if (addHere) {
        // A key on the track here: the curve's values, the chosen
        // component's where the mouse is.
        const double s = view_.secondsAt(io.MousePos.x - origin.x, width);
        const float local = axis.localAt(s);
        std::vector<uint32_t> values;
        for (int32_t j = 0; j < components; ++j)
            values.push_back(floatWord(
                trackValueAt(clip, track, j, axis.clipTimeAt(s)).value_or(0.0f)));
        // With no component chosen yet, the first one takes the mouse's height.
        if (components > 0)
            values[size_t(std::max(component_, 0))] = floatWord(valueAt(io.MousePos.y));
        edit({AddKey{n, clip_, track_, floatWord(local), values}});
    } else if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        // A click on empty ground drops the key but keeps the component, so the double click that
        // may follow places its key on the component chosen before.
        key_ = under ? under->first : -1;
        component_ = under ? under->second : component_;
        dragging_ = bool(under);
        // All edits of one drag carry the same serial, and the next press gets a new one.
        ++dragSerial_;
    }
    // The invisible button stays active while the mouse is held, so a drag goes on outside the
    // canvas. A press without movement edits nothing.
    if (dragging_ && active && key_ >= 0 && size_t(key_) < track.keys.size() &&
        (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        const KeyDesc& k = track.keys[size_t(key_)];
        // The other components keep their values, but the time belongs to the whole key, so a
        // sideways drag moves all of its components.
        std::vector<uint32_t> values = k.values;
        values[size_t(component_)] = floatWord(valueAt(io.MousePos.y));
        const float local = axis.localAt(view_.secondsAt(io.MousePos.x - origin.x, width));
        edit({SetKey{n, clip_, track_, key_, floatWord(local), values}, dragSerial_});
    }
    if (!active)
        dragging_ = false;
    // Delete pressed while a text field has the keyboard belongs to that field.
    if ((hovered || ImGui::IsWindowFocused()) && key_ >= 0 && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete)) &&
        !io.WantTextInput)
        edit({DeleteKey{n, clip_, track_, key_}});
    if (hovered && io.MouseWheel != 0.0f)
        view_.zoom(std::pow(0.8, double(io.MouseWheel)), view_.secondsAt(io.MousePos.x - origin.x, width), 0.01,
                   3600.0);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + width, origin.y + height);
    draw->AddRectFilled(origin, end, kBackground);
    // Keys and lines are drawn without testing whether they lie in view; this clip rectangle cuts
    // off what falls outside.
    draw->PushClipRect(origin, end, true);
    // The last argument is the time that 8 pixels cover: 0.1 s for a view of 10 s over 800 pixels.
    if (source_.tempo)
        for (const GridLine& line : beatGrid(*source_.tempo, view_.from, view_.from + view_.span,
                                             8.0 * view_.span / width))
            if (line.level != GridLevel::Row)
                draw->AddLine(ImVec2(xOf(line.seconds), origin.y), ImVec2(xOf(line.seconds), end.y),
                              line.level == GridLevel::Bar ? kBar : kBeat);
    for (int32_t j = 0; j < components; ++j) {
        const ImU32 colour = kComponentColours[size_t(j) % IM_ARRAYSIZE(kComponentColours)];
        const std::vector<float>& line = samples[size_t(j)];
        // A segment needs a finite sample at both ends, so stretches without a value stay as gaps
        // instead of being bridged.
        for (int c = 1; c < columns; ++c)
            if (std::isfinite(line[size_t(c - 1)]) && std::isfinite(line[size_t(c)]))
                draw->AddLine(ImVec2(origin.x + float(c - 1) * 2.0f, yOf(line[size_t(c - 1)])),
                              ImVec2(origin.x + float(c) * 2.0f, yOf(line[size_t(c)])), colour,
                              j == component_ ? 2.0f : 1.0f);
        for (size_t k = 0; k < track.keys.size(); ++k) {
            const float x = xOf(axis.secondsOfLocal(wordFloat(track.keys[k].time)));
            const float y = yOf(wordFloat(track.keys[k].values[size_t(j)]));
            const bool chosen = int32_t(k) == key_ && j == component_;
            draw->AddRectFilled(ImVec2(x - kKeyHalf, y - kKeyHalf), ImVec2(x + kKeyHalf, y + kKeyHalf),
                                chosen ? kSelected : colour);
        }
    }
    draw->AddLine(ImVec2(xOf(now), origin.y), ImVec2(xOf(now), end.y), kPlayHead, 2.0f);
    char range[64];
    // The labels show the padded range: a curve from 0 to 1 reads 1.08 at the top and -0.08 at the
    // bottom.
    std::snprintf(range, sizeof range, "%.4g", double(high));
    draw->AddText(ImVec2(origin.x + 4.0f, origin.y + 2.0f), IM_COL32(200, 200, 200, 255), range);
    std::snprintf(range, sizeof range, "%.4g", double(low));
    draw->AddText(ImVec2(origin.x + 4.0f, end.y - 16.0f), IM_COL32(200, 200, 200, 255), range);
    draw->PopClipRect();
    if (under)
        ImGui::SetTooltip("key %d, component %d: %.4g at %.4g", under->first, under->second,
                          double(wordFloat(track.keys[size_t(under->first)].values[size_t(under->second)])),
                          double(wordFloat(track.keys[size_t(under->first)].time)));
}
