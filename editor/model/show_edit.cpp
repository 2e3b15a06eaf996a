/*
 * Carries out one edit command on a show's description and works out which values of the show's
 * text must change to say the same. applyEdit copies the description and dispatches on the edit's
 * variant to one `apply` overload, which checks what the edit names, alters the copy and notes
 * rewrites of the text by path. One noted path that the text lacks voids the whole list of
 * rewrites. The copy replaces the description only once the overload has succeeded, so an overload
 * may give up halfway through its changes.
 */
#include "editor/model/show_edit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "graph/node.h"
#include "project/fail_with.h"
#include "project/latin1_text.h"

namespace {

// Types and kinds are compared with plain int32_t numbers below, so the enum values are cast once
// here.
constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
constexpr int32_t kInt = static_cast<int32_t>(ParamType::Int);
constexpr int32_t kClipKind = static_cast<int32_t>(NodeKind::Clip);
constexpr int32_t kTextKind = static_cast<int32_t>(NodeKind::Text);

// Indexes the node list without a check, so call it only with a number that findNode or findInput
// has accepted.
std::string nodePlace(const ProjectDesc& project, int32_t node)
{
    return "node " + std::to_string(node) + " (" +
           nodeKindName(project.nodes[static_cast<size_t>(node)].kind) + ")";
}

// Valid numbers run from 0 to count - 1, so an empty list has none and the count itself is
// refused.
bool within(int32_t i, size_t count)
{
    return i >= 0 && static_cast<size_t>(i) < count;
}

// The node, or a refusal when the show has no node of that number.
NodeDesc* findNode(ProjectDesc& project, int32_t node, std::string* why)
{
    if (!within(node, project.nodes.size())) {
        failWith(why, "node " + std::to_string(node) + ": the show has " + std::to_string(project.nodes.size()) +
                          " nodes");
        return nullptr;
    }
    return &project.nodes[static_cast<size_t>(node)];
}

// Leaves the node check to findNode, whose refusal is already in `why` when it returns null. The
// pointer leads into the project's own lists, so it holds only while those are not resized or
// replaced.
InputDesc* findInput(ProjectDesc& project, int32_t node, int32_t input, std::string* why)
{
    NodeDesc* n = findNode(project, node, why);
    if (!n)
        return nullptr;
    if (!within(input, n->inputs.size())) {
        failWith(why, nodePlace(project, node) + " input " + std::to_string(input) + ": the node has " +
                          std::to_string(n->inputs.size()) + " inputs");
        return nullptr;
    }
    return &n->inputs[static_cast<size_t>(input)];
}

// A constant word as the writer writes one of its type.
std::string constantText(int32_t type, uint32_t word)
{
    if (type == kFloat)
        return showFloatText(word);
    // The same word reads differently by type: 0xFFFFFFFF is -1 for an int input and 4294967295
    // for the types handled below.
    if (type == kInt)
        return std::to_string(static_cast<int32_t>(word));
    return std::to_string(word);
}

// Node 3, input 2 gives "/nodes/3/inputs/2", the spelling under which the places of the text are
// looked up; "/value" or "/type" is added for a part of it.
std::string inputPath(int32_t node, int32_t input)
{
    return "/nodes/" + std::to_string(node) + "/inputs/" + std::to_string(input);
}

// Collects rewrites of values the text has; once one is missing, none can be
// written in place.
class Rewrites {
public:
    // Keeps a view of the text and a reference to the places, not copies, so both must outlive
    // this object. The spans in `places` must have been taken from this very text.
    Rewrites(std::string_view text, const ShowTextPlaces& places) : text_(text), places_(places) {}

    bool has(const std::string& path) const { return places_.count(path) != 0; }
    std::string_view textAt(const std::string& path) const
    {
        // at() throws for an unknown path, so ask has() first. The span is half open: `end` is one
        // past the value's last character.
        const TextSpan span = places_.at(path);
        return text_.substr(span.begin, span.end - span.begin);
    }
    void add(const std::string& path, std::string text)
    {
        // The flag is never taken back: a single missing path decides for the whole edit, since
        // writing only the other values would leave the text saying less than the description.
        if (!has(path))
            whole_ = true;
        list_.push_back({path, std::move(text)});
    }
    // Moves the list out, so it is to be called once, after the last add(). An empty optional
    // tells the caller that the edit cannot be written in place; it is not the same as an empty
    // list.
    void give(std::optional<std::vector<Rewrite>>& out)
    {
        if (whole_)
            out.reset();
        else
            out = std::move(list_);
    }

private:
    std::string_view text_;
    const ShowTextPlaces& places_;
    std::vector<Rewrite> list_;
    bool whole_ = false;
};

// Sets a run of neighbouring inputs: firstInput 4 with three words sets inputs 4, 5 and 6. A
// refusal at the third word leaves the first two already set in `project`, so that must be a
// scratch copy, as applyEdit makes it.
bool apply(const SetConstants& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    if (e.words.empty())
        return failWith(why, "no value to set");
    for (size_t k = 0; k < e.words.size(); ++k) {
        const int32_t j = e.firstInput + static_cast<int32_t>(k);
        InputDesc* in = findInput(project, e.node, j, why);
        if (!in)
            return false;
        const std::string place = nodePlace(project, e.node) + " input " + std::to_string(j);
        // `source` tells three cases apart: 0 or more is the linked node, -1 a constant, anything
        // lower the screen. The test must come before the write below, because `value` holds the
        // output number while an input is linked.
        if (in->source != -1)
            return failWith(why, place + ": " + (in->source >= 0 ? "is linked to node " + std::to_string(in->source)
                                                                  : std::string("is the screen")) +
                                     ", not a constant");
        if (in->type != kFloat && in->type != kInt)
            return failWith(why, place + ": only float and int constants are set as values");
        in->value = e.words[k];
        // The word is stored as it came, and only its text depends on the input's type.
        out.add(inputPath(e.node, j) + "/value", constantText(in->type, in->value));
    }
    return true;
}

// The ClipNode's clip, or a refusal; `place` gets "node N (ClipNode) clip C".
ClipDesc* findClip(ProjectDesc& project, int32_t node, int32_t clip, std::string& place, std::string* why)
{
    NodeDesc* n = findNode(project, node, why);
    if (!n)
        return nullptr;
    // Filled in before the checks, so that the refusals below can name the node; the clip is added
    // only once it is known to exist.
    place = nodePlace(project, node);
    if (n->kind != kClipKind) {
        failWith(why, place + ": has no keys, which only a ClipNode has");
        return nullptr;
    }
    if (!within(clip, n->clips.size())) {
        failWith(why, place + " clip " + std::to_string(clip) + ": the node has " + std::to_string(n->clips.size()) +
                          " clips");
        return nullptr;
    }
    place += " clip " + std::to_string(clip);
    return &n->clips[static_cast<size_t>(clip)];
}

// The clip's track, or a refusal; `place` gets "... track T".
TrackDesc* findTrack(ProjectDesc& project, int32_t node, int32_t clip, int32_t track, std::string& place,
                     std::string* why)
{
    // findClip has already written the node and clip into `place`, and a refused track is named in
    // the message without being added to it.
    ClipDesc* c = findClip(project, node, clip, place, why);
    if (!c)
        return nullptr;
    if (!within(track, c->tracks.size())) {
        failWith(why, place + " track " + std::to_string(track) + ": the clip has " +
                          std::to_string(c->tracks.size()) + " tracks");
        return nullptr;
    }
    place += " track " + std::to_string(track);
    return &c->tracks[static_cast<size_t>(track)];
}

std::string clipPath(int32_t node, int32_t clip)
{
    return "/nodes/" + std::to_string(node) + "/clips/" + std::to_string(clip);
}

std::string keysPath(int32_t node, int32_t clip, int32_t track)
{
    return clipPath(node, clip) + "/tracks/" + std::to_string(track) + "/keys";
}

// One key as a JSON object on a single line. Time and values are float words and go through
// showFloatText, while the flags are a plain number.
std::string keyText(const KeyDesc& key)
{
    std::string s = "{\"time\": " + showFloatText(key.time) + ", \"flags\": " + std::to_string(key.flags) +
                    ", \"values\": [";
    for (size_t c = 0; c < key.values.size(); ++c)
        s += (c ? ", " : "") + showFloatText(key.values[c]);
    return s + "]}";
}

// A track's keys written anew as one list, spaced as the file spaces the
// list it replaces (what stands before its first key and after its last).
void addKeyList(Rewrites& out, const std::string& path, size_t oldCount, const std::vector<KeyDesc>& keys)
{
    // Both stay empty when the old list had no keys or the text lacks one of the places, and the
    // keys then stand with bare commas between them.
    std::string before, after;
    if (oldCount > 0 && out.has(path) && out.has(path + "/0") && out.has(path + "/" + std::to_string(oldCount - 1))) {
        const std::string_view list = out.textAt(path);
        const std::string_view first = out.textAt(path + "/0");
        const std::string_view last = out.textAt(path + "/" + std::to_string(oldCount - 1));
        // Both views are cut from the same text, which is what allows their pointers to be
        // subtracted. For a list "[\n  A,\n  B\n]" the first offset is 4, so `before` is the 3
        // characters after the bracket: the line break and two spaces. `after` starts as "\n]" and
        // keeps the line break once the bracket is popped.
        before = std::string(list.substr(1, size_t(first.data() - list.data()) - 1));
        after = std::string(list.substr(size_t(last.data() + last.size() - list.data())));
        after.pop_back();  // the closing bracket
    }
    std::string text = "[" + before;
    // `before` is repeated after each comma, so a list with one key to a line stays so, and one
    // written as "[A,B]" stays on its line. With no keys left, the result is the brackets and the
    // old spacing between them.
    for (size_t k = 0; k < keys.size(); ++k)
        text += (k ? "," + before : "") + keyText(keys[k]);
    out.add(path, text + after + "]");
}

// Changes a key where it stands in the list. Its number and flags stay the same, so single values
// of the text are rewritten and the rest of the list keeps its spelling.
bool apply(const SetKey& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    std::string place;
    TrackDesc* found = findTrack(project, e.node, e.clip, e.track, place, why);
    if (!found)
        return false;
    TrackDesc& track = *found;
    if (!within(e.key, track.keys.size()))
        return failWith(why, place + " key " + std::to_string(e.key) + ": the track has " +
                                 std::to_string(track.keys.size()) + " keys");
    KeyDesc& key = track.keys[static_cast<size_t>(e.key)];
    place += " key " + std::to_string(e.key);
    // The component count may not change here: the rewrites below go by component number, and a
    // value beyond the old ones would have no place in the text.
    if (e.values.size() != key.values.size())
        return failWith(why, place + ": " + std::to_string(e.values.size()) + " values for a track of " +
                                 std::to_string(key.values.size()) + " components");
    key.time = e.time;
    key.values = e.values;
    const std::string path = keysPath(e.node, e.clip, e.track) + "/" + std::to_string(e.key);
    out.add(path + "/time", showFloatText(key.time));
    for (size_t c = 0; c < key.values.size(); ++c)
        out.add(path + "/values/" + std::to_string(c), showFloatText(key.values[c]));
    return true;
}

// The page where the file has it: its words in a {"at", "text"} of its own,
// bare words in the list, or the row (`row`, UTF-8) as one string.
void addPageText(Rewrites& out, const SetPageText& e, const std::string& row)
{
    const std::string nodePath = "/nodes/" + std::to_string(e.node);
    const std::string pagePath = nodePath + "/pages/" + std::to_string(e.page);
    // The "text" member is tried before the page itself, since putting a string in place of the
    // whole object would lose its "at". The first two cases write the page's own words from the
    // edit; the last writes the whole row, in which the other pages stand too.
    if (out.has(pagePath + "/text"))
        out.add(pagePath + "/text", showStringText(e.text));
    else if (out.has(pagePath))
        out.add(pagePath, showStringText(e.text));
    else
        out.add(nodePath + "/text", showStringText(row));
}

// Keeps the words in two encodings: the description holds Latin-1, the file UTF-8, so the row is
// converted back with utf8FromLatin1 before it is written. Pages count from 0 in the edit but from
// 1 in the refusals.
bool apply(const SetPageText& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    NodeDesc* n = findNode(project, e.node, why);
    if (!n)
        return false;
    const std::string place = nodePlace(project, e.node);
    if (n->kind != kTextKind)
        return failWith(why, place + ": has no pages, which only a TextNode has");
    std::string words;
    uint32_t refused = 0;
    // Done before anything is changed; `refused` receives the character that has no Latin-1 form,
    // for the message.
    if (!latin1FromUtf8(e.text, words, &refused))
        return failWith(why, place + " page " + std::to_string(e.page + 1) + ": the page holds " +
                                 describeCharacter(refused) + ", past the Latin-1 characters the show's font draws");
    std::optional<std::vector<TextPage>> pages = nodePages(*n);
    // No pages means that the text is not a row of them, so only page 0 exists and its words
    // become the node's whole text.
    if (!pages) {
        if (e.page != 0)
            return failWith(why, place + " page " + std::to_string(e.page + 1) + ": the node's text is one page");
        n->text = words;
        addPageText(out, e, utf8FromLatin1(n->text));
        return true;
    }
    if (!within(e.page, pages->size()))
        return failWith(why, place + " page " + std::to_string(e.page + 1) + ": the node has " +
                                 std::to_string(pages->size()) + " pages");
    (*pages)[static_cast<size_t>(e.page)].text = words;
    std::string layout;
    // Laying the pages out may fail, and `layout` then holds the reason. On success n->text is the
    // new row, so it must be read after this call and not before.
    if (!setNodePages(*n, *pages, &layout))
        return failWith(why, place + " " + layout);
    addPageText(out, e, utf8FromLatin1(n->text));
    return true;
}

// An input's object written anew, keeping the file's own spelling of its type.
std::string inputObject(const Rewrites& out, const std::string& path, int32_t type, const std::string& rest)
{
    const std::string typePath = path + "/type";
    // Falls back to the number when the text has no "type" at this path, so the object is complete
    // either way.
    const std::string typeText = out.has(typePath) ? std::string(out.textAt(typePath)) : std::to_string(type);
    return "{\"type\": " + typeText + ", " + rest + "}";
}

bool apply(const LinkInput& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    InputDesc* in = findInput(project, e.node, e.input, why);
    if (!in)
        return false;
    const std::string place = nodePlace(project, e.node) + " input " + std::to_string(e.input);
    if (!within(e.from, project.nodes.size()))
        return failWith(why, place + ": links to node " + std::to_string(e.from) + ", outside the " +
                                 std::to_string(project.nodes.size()) + " nodes");
    if (e.output < 0)
        return failWith(why, place + ": links to output " + std::to_string(e.output));
    // From here on `value` means the output number and no longer a constant's word, so source and
    // value must change together. Whatever the input held before, constant, link or screen, is
    // replaced.
    in->source = e.from;
    in->value = static_cast<uint32_t>(e.output);
    // By name where the node has one; by number otherwise, which the file
    // takes only from a node carrying its "index" (else it is written whole).
    const std::string& name = project.nodes[static_cast<size_t>(e.from)].name;
    const std::string from = name.empty() ? std::to_string(e.from) : showStringText(name);
    const std::string path = inputPath(e.node, e.input);
    // The whole input object is replaced, not one member, because a link has "from" and "output"
    // where a constant has "value".
    out.add(path, inputObject(out, path, in->type, "\"from\": " + from + ", \"output\": " + std::to_string(e.output)));
    return true;
}

bool apply(const UnlinkInput& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    InputDesc* in = findInput(project, e.node, e.input, why);
    if (!in)
        return false;
    // Catches the screen as well as constants, since both have a negative source.
    if (in->source < 0)
        return failWith(why, nodePlace(project, e.node) + " input " + std::to_string(e.input) + ": is not linked");
    in->source = -1;
    in->value = e.value;
    const std::string path = inputPath(e.node, e.input);
    out.add(path, inputObject(out, path, in->type, "\"value\": " + constantText(in->type, in->value)));
    return true;
}

bool apply(const AddKey& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    std::string place;
    TrackDesc* track = findTrack(project, e.node, e.clip, e.track, place, why);
    if (!track)
        return false;
    const float time = std::bit_cast<float>(e.time);
    if (!std::isfinite(time))
        return failWith(why, place + ": a key's time must be a number");
    // Measured against the track's component count and not against a neighbouring key, as the
    // track may have no keys yet.
    if (e.values.size() != size_t(track->componentCount))
        return failWith(why, place + ": " + std::to_string(e.values.size()) + " values for a track of " +
                                 std::to_string(track->componentCount) + " components");
    // Times are compared as floats, not as words, since the words of negative floats sort the
    // other way round. `at` is the first key not earlier than the new one: with keys at 0, 1 and
    // 2, a time of 1.5 finds the key at 2 and goes in before it; a time of 3 finds the end and is
    // appended.
    const auto at = std::find_if(track->keys.begin(), track->keys.end(),
                                 [&](const KeyDesc& k) { return std::bit_cast<float>(k.time) >= time; });
    if (at != track->keys.end() && std::bit_cast<float>(at->time) == time)
        return failWith(why, place + ": has a key at " + showFloatText(e.time) + " already");
    // Taken before the insertion: the places still describe the text as it was, so addKeyList must
    // look for the last key by its old number.
    const size_t oldCount = track->keys.size();
    track->keys.insert(at, KeyDesc{e.time, 0, e.values});
    addKeyList(out, keysPath(e.node, e.clip, e.track), oldCount, track->keys);
    return true;
}

bool apply(const DeleteKey& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    std::string place;
    TrackDesc* track = findTrack(project, e.node, e.clip, e.track, place, why);
    if (!track)
        return false;
    if (!within(e.key, track->keys.size()))
        return failWith(why, place + " key " + std::to_string(e.key) + ": the track has " +
                                 std::to_string(track->keys.size()) + " keys");
    const size_t oldCount = track->keys.size();
    // The keys after this one move down by one number, which is why the list is rewritten whole
    // and not value by value. Deleting the last remaining key leaves an empty list.
    track->keys.erase(track->keys.begin() + e.key);
    addKeyList(out, keysPath(e.node, e.clip, e.track), oldCount, track->keys);
    return true;
}

bool apply(const SetClipInterpolation& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    std::string place;
    ClipDesc* clip = findClip(project, e.node, e.clip, place, why);
    if (!clip)
        return false;
    if (e.interpolation < 0 || e.interpolation > 4)
        return failWith(why, place + ": interpolation " + std::to_string(e.interpolation) +
                                 " is none of step, linear, catmull-rom, cosine and hermite (0 to 4)");
    clip->interpolation = e.interpolation;
    // A clip whose text leaves the interpolation out has no such path, and the edit then cannot be
    // written in place.
    out.add(clipPath(e.node, e.clip) + "/interpolation", showInterpolationText(e.interpolation));
    return true;
}

bool apply(const SetBookmarks& e, ProjectDesc& project, Rewrites& out, std::string* why)
{
    if (project.sync)
        return failWith(why, "the show has sync tracks: its bookmarks are its .rocket file's");
    // Counts the times as given, before duplicates are dropped below.
    if (e.seconds.size() > kMaxBookmarks)
        return failWith(why, std::to_string(e.seconds.size()) + " bookmarks, more than " +
                                 std::to_string(kMaxBookmarks));
    std::vector<float> seconds = e.seconds;
    // Must come before the sort: a NaN has no order among the other times, and std::sort requires
    // one.
    for (float s : seconds)
        if (!std::isfinite(s) || s < 0.0f)
            return failWith(why, "a bookmark at " + std::to_string(s) + " s: show times are 0 or more");
    std::sort(seconds.begin(), seconds.end());
    // unique drops only equal neighbours, so it depends on the sort: 5, 2, 5 becomes 2, 5, 5 and
    // then 2, 5.
    seconds.erase(std::unique(seconds.begin(), seconds.end()), seconds.end());
    project.bookmarks = seconds;
    std::string list = "[";
    for (size_t i = 0; i < seconds.size(); ++i)
        list += (i ? ", " : "") + showFloatText(std::bit_cast<uint32_t>(seconds[i]));
    list += "]";
    if (out.has("/bookmarks")) {
        out.add("/bookmarks", list);
    } else if (out.has("/version")) {
        // A file without the section gets it right after its version, the
        // rest of the maker's bytes as they were.
        out.add("/version", std::string(out.textAt("/version")) + ",\n  \"bookmarks\": " + list);
    } else {
        out.add("/bookmarks", list);  // not in the text: written whole
    }
    return true;
}

}  // namespace

bool sameTarget(const ShowEdit& a, const ShowEdit& b)
{
    // The variants must hold the same kind of edit before the visit, as std::get throws for any
    // other alternative.
    if (a.change.index() != b.change.index())
        return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.change);
            // New values are not compared, so two moves of one key match even with different
            // times. For constants the run's length counts too: three words from input 4 and one
            // word from input 4 are different targets.
            if constexpr (std::is_same_v<T, SetConstants>)
                return x.node == y.node && x.firstInput == y.firstInput && x.words.size() == y.words.size();
            else if constexpr (std::is_same_v<T, SetKey>)
                return x.node == y.node && x.clip == y.clip && x.track == y.track && x.key == y.key;
            else if constexpr (std::is_same_v<T, SetPageText>)
                return x.node == y.node && x.page == y.page;
            else if constexpr (std::is_same_v<T, SetBookmarks>)
                return true;
            else if constexpr (std::is_same_v<T, AddKey>)
                return x.node == y.node && x.clip == y.clip && x.track == y.track;
            else if constexpr (std::is_same_v<T, DeleteKey>)
                return x.node == y.node && x.clip == y.clip && x.track == y.track && x.key == y.key;
            else if constexpr (std::is_same_v<T, SetClipInterpolation>)
                return x.node == y.node && x.clip == y.clip;
            else
                return x.node == y.node && x.input == y.input;
        },
        a.change);
}

bool applyEdit(const ShowEdit& edit, ProjectDesc& project, std::string_view text, const ShowTextPlaces& places,
               std::optional<std::vector<Rewrite>>& rewrites, std::string* why)
{
    // The overloads work on this copy. On a refusal both `project` and `rewrites` keep what they
    // held, so the caller must look at the result before using `rewrites`.
    ProjectDesc edited = project;
    Rewrites out(text, places);
    if (!std::visit([&](const auto& change) { return apply(change, edited, out, why); }, edit.change))
        return false;
    out.give(rewrites);
    project = std::move(edited);
    return true;
}
