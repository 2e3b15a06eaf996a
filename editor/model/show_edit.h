// The edits a maker makes to a show, each as a command: what it changes in
// the show's description, and which values of the show's text it rewrites so
// that the file says the same. Nothing here knows of a screen; the panels
// make these and hand them to the document (editor/model/show_document.h).
//
// Nodes, inputs, clips, tracks, keys and pages are numbered from 0 as in the
// file's lists.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "project/project_description.h"
#include "project/show_text.h"

// Constant inputs from `firstInput` on, one word each: float or int inputs
// (a colour is three floats side by side).
struct SetConstants {
    int32_t node = 0;
    int32_t firstInput = 0;
    std::vector<uint32_t> words;
};

// A ClipNode key's time and values (float words), as a drag moves it.
struct SetKey {
    int32_t node = 0;
    int32_t clip = 0;
    int32_t track = 0;
    int32_t key = 0;
    uint32_t time = 0;
    std::vector<uint32_t> values;
};

// A key added to a ClipNode track at `time` (clip time, a float word), in
// its place among the track's keys by time; one value word per component.
struct AddKey {
    int32_t node = 0;
    int32_t clip = 0;
    int32_t track = 0;
    uint32_t time = 0;
    std::vector<uint32_t> values;
};

// A ClipNode key taken out of its track.
struct DeleteKey {
    int32_t node = 0;
    int32_t clip = 0;
    int32_t track = 0;
    int32_t key = 0;
};

// A ClipNode clip's interpolation (0 step, 1 linear, 2 Catmull-Rom, 3
// cosine, 4 Hermite).
struct SetClipInterpolation {
    int32_t node = 0;
    int32_t clip = 0;
    int32_t interpolation = 0;
};

// A TextNode page's words (UTF-8). A node whose text is not a row of pages
// has one page, its whole text.
struct SetPageText {
    int32_t node = 0;
    int32_t page = 0;
    std::string text;
};

// An input linked to another node's output.
struct LinkInput {
    int32_t node = 0;
    int32_t input = 0;
    int32_t from = 0;
    int32_t output = 0;
};

// An input made a constant again, holding `value` (a word of its type).
struct UnlinkInput {
    int32_t node = 0;
    int32_t input = 0;
    uint32_t value = 0;
};

// The time line's bookmarks (show seconds), all of them; refused for a show
// with sync tracks, whose .rocket file keeps them.
struct SetBookmarks {
    std::vector<float> seconds;
};

struct ShowEdit {
    std::variant<SetConstants, SetKey, SetPageText, LinkInput, UnlinkInput, SetBookmarks, AddKey, DeleteKey,
                 SetClipInterpolation>
        change;
    // Edits of one drag (the same non-zero number) are one step to undo.
    uint64_t drag = 0;
};

// Whether two edits change the same values (and may so be one step).
bool sameTarget(const ShowEdit& a, const ShowEdit& b);

// A value of the text to write anew: the value at `path`
// (project/show_text.h's places) becomes `text`.
struct Rewrite {
    std::string path;
    std::string text;
};

// Applies the edit to `project`. False with why (one line, "node N (Kind)
// ...") for an edit that names what the show does not have or that does not
// fit it; the project is then as it was. `rewrites` gets the values of `text`
// (whose places are `places`) to write anew, or nothing when the edit cannot
// be written in place there.
bool applyEdit(const ShowEdit& edit, ProjectDesc& project, std::string_view text, const ShowTextPlaces& places,
               std::optional<std::vector<Rewrite>>& rewrites, std::string* why);
