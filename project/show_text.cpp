/*
 * Reads the JSON text of a show into a ProjectDesc and writes a ProjectDesc back as such text. For
 * reading, the library parses the text into a tree under a depth limit, and Reader walks that
 * tree, collecting names and links on the way and checking the links once all nodes are in. The
 * caller's description is replaced after the whole walk has succeeded. The writing functions
 * mirror the reading ones case by case, so a change to one side needs its counterpart on the
 * other. Apart from both, PlaceFinder goes through the same text by parse events and notes the
 * byte range of each value.
 */
#include "project/show_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>

// The library parses numbers into float directly (strtof), so a float written
// as its shortest decimal reads back to the same bits without passing through
// a double.
#include <nlohmann/json.hpp>

#include "graph/node.h"
#include "project/font_metrics.h"
#include "project/latin1_text.h"
#include "project/project_format.h"
#include "project/sync_section.h"
#include "project/text_layout.h"
#include "project/text_pages.h"
#include "project/title_section.h"
#include "sync/sync_timeline.h"

namespace {

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr const char* kFormatName = "vantorix-show";

constexpr const char* kFontRange = "which the show's font cannot draw (it draws the printable Latin-1 characters, "
                                   "U+0020 to U+007E and U+00A0 to U+00FE)";
// Where a page given as bare words goes: this far after the page before it,
// in glyph units (about one text target's width at the invitation's size).
constexpr float kDefaultPageStep = 20.0f;

// A word of the text format and the number a description holds for it. The tables serve both
// directions: nameOf() looks up by number for the writer, Reader::named() by word for the reader.
struct NamedValue {
    const char* name;
    int32_t value;
};
// Numbers missing here, such as 5, are still legal types: typeText() writes them as plain numbers
// and Reader::named() takes them back.
constexpr NamedValue kTypeNames[] = {
    {"int", 0}, {"float", 1}, {"texture", 2}, {"image", 3}, {"storageBuffer", 4}, {"program", 8}, {"framebuffer", 9},
};
constexpr NamedValue kInterpolationNames[] = {
    {"step", 0}, {"linear", 1}, {"catmull-rom", 2}, {"cosine", 3}, {"hermite", 4},
};
constexpr NamedValue kBlendNames[] = {{"set", 0}, {"add", 1}, {"multiply", 2}};

// Gives nullptr for a number without a name, on which the callers write the number itself.
template <size_t N>
const char* nameOf(const NamedValue (&table)[N], int32_t value)
{
    for (const NamedValue& e : table)
        if (e.value == value)
            return e.name;
    return nullptr;
}

template <size_t N>
std::string listOf(const NamedValue (&table)[N])
{
    std::string s;
    for (const NamedValue& e : table)
        s += (s.empty() ? "" : ", ") + std::string(e.name);
    return s;
}

// The description stores types and kinds as int32_t, so the enum values are converted once here
// for the comparisons below.
constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
constexpr int32_t kInt = static_cast<int32_t>(ParamType::Int);
constexpr int32_t kProgram = static_cast<int32_t>(ParamType::Program);
constexpr int32_t kClipKind = static_cast<int32_t>(NodeKind::Clip);
constexpr int32_t kTextKind = static_cast<int32_t>(NodeKind::Text);
constexpr int32_t kSyncKind = static_cast<int32_t>(NodeKind::Sync);

// ------------------------------------------------------------------ writing

std::string floatText(uint32_t word)
{
    // Gives a text from which Reader::floatWord() gets the same 32 bits again. That is why the
    // function takes the word and not a float.
    const float v = std::bit_cast<float>(word);
    // JSON has no number for an infinity or a NaN, so the word goes out as a quoted hex string:
    // positive infinity becomes "0x7f800000". With its quotes that is 12 characters and the
    // closing NUL, which fit the 16 bytes.
    if (!std::isfinite(v)) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "\"0x%08x\"", word);
        return bits;
    }
    if (word == 0x80000000u)
        return "-0.0";  // "-0" would read as the integer 0
    char buf[32];
    // Without a format or precision, to_chars gives the shortest decimal that reads back to the
    // same float, whatever the locale. A whole value comes out without a point, 20.0f as 20, and
    // floatWord() turns such an integer back into a float.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string quote(const std::string& s)
{
    // Printed on one line, with characters beyond ASCII left as they are. Bytes that are not valid
    // UTF-8 become the replacement character; the library's default would throw here, even while a
    // message is being put together.
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value quoted in a message: a file may hold one of any size, and a
// message is one line.
constexpr size_t kShownBytes = 40;

std::string shortened(std::string s)
{
    if (s.size() <= kShownBytes)
        return s;
    // 37 bytes and the three dots make up the limit of 40. s[cut] is the first byte dropped: while
    // it continues a UTF-8 sequence, the cut moves back until the whole sequence is left out.
    size_t cut = kShownBytes - 3;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80)
        --cut;
    return s.substr(0, cut) + "...";
}

std::string shownText(const std::string& s)
{
    // Quoted first and shortened after, so the limit counts the quotes and escapes too, and a long
    // string loses its closing quote to the dots.
    return shortened(quote(s));
}

std::string shown(const Json& v)
{
    return shortened(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pages of a row with places of their own.
std::vector<TextPage> placedPages(const NodeDesc& node)
{
    std::vector<TextPage> pages;
    // Place k belongs to the k-th segment of the row. Should the two lists differ in length, the
    // shorter one sets the number of pages.
    const std::vector<TextSegment> segments = textSegments(node.text);
    for (size_t k = 0; k < segments.size() && k < node.pagePlaces.size(); ++k)
        pages.push_back({std::bit_cast<float>(node.pagePlaces[k]),
                         node.text.substr(static_cast<size_t>(segments[k].column),
                                          static_cast<size_t>(segments[k].length))});
    return pages;
}

// A row of pages as its pages, at their places; any other string as it is.
std::string textText(const NodeDesc& node)
{
    const std::optional<std::vector<TextPage>> pages = nodePages(node);
    const std::string& text = node.text;
    // The row is no row of pages, so it is kept whole. The description holds Latin-1 bytes and the
    // file is UTF-8, hence the conversion, which Reader::fontText() undoes on reading.
    if (!pages)
        return ",\n     \"text\": " + quote(utf8FromLatin1(text));
    std::string s = ",\n     \"pages\": [\n";
    for (size_t k = 0; k < pages->size(); ++k)
        s += "       {\"at\": " + floatText(std::bit_cast<uint32_t>((*pages)[k].at)) +
             ", \"text\": " + quote(utf8FromLatin1((*pages)[k].text)) + "}" + (k + 1 < pages->size() ? ",\n" : "\n");
    return s + "     ]";
}

std::string typeText(int32_t type)
{
    const char* name = nameOf(kTypeNames, type);
    return name ? quote(name) : std::to_string(type);
}

// A node as a link or the root names it: its name when every node has one
// (`names`), else its number.
std::string nodeText(int32_t index, const std::vector<std::string>* names)
{
    // An index of -1, the root of a show without one, fails the range test and is written as the
    // number -1, which nodeRef() accepts.
    return names && index >= 0 && static_cast<size_t>(index) < names->size()
               ? quote((*names)[static_cast<size_t>(index)])
               : std::to_string(index);
}

std::string inputText(const InputDesc& in, const std::vector<std::string>* names)
{
    // The source decides the form. From 0 up it is a link, and the value is an output index; -1 is
    // a plain constant; anything lower is a constant that carries its "source" as well.
    std::string s = "{\"type\": " + typeText(in.type);
    if (in.source >= 0)
        return s + ", \"from\": " + nodeText(in.source, names) + ", \"output\": " + std::to_string(in.value) + "}";
    if (in.source != -1)
        s += ", \"source\": " + std::to_string(in.source);
    std::string value;
    // The same cases as in Reader::readInput(). The word 0xffffffff is written as -1 for an int,
    // or for any type with a source below -1, but as 4294967295 for a texture.
    if (in.type == kFloat && in.source == -1)
        value = floatText(in.value);
    else if (in.type == kInt || in.source != -1)
        value = std::to_string(static_cast<int32_t>(in.value));
    else
        value = std::to_string(in.value);
    return s + ", \"value\": " + value + "}";
}

std::string outputText(const OutputDesc& out)
{
    // The short form, a bare type, stands for an output that passes nothing through.
    if (out.passThrough == -1)
        return typeText(out.type);
    return "{\"type\": " + typeText(out.type) + ", \"passThrough\": " + std::to_string(out.passThrough) + "}";
}

template <typename T, typename F>
std::string joined(const std::vector<T>& items, F text, const std::string& separator)
{
    std::string s;
    for (size_t i = 0; i < items.size(); ++i)
        s += (i ? separator : "") + text(items[i]);
    return s;
}

std::string namedOrNumber(const char* name, int32_t value)
{
    return name ? quote(name) : std::to_string(value);
}

// `last` leaves out the comma after the clip: the parser accepts comments but no comma before a
// closing bracket. The loops over tracks and keys do the same with their own counts.
void writeClip(std::string& s, const ClipDesc& clip, bool last)
{
    s += "        {\"start\": " + floatText(clip.start) + ", \"duration\": " + floatText(clip.duration) +
         ", \"interpolation\": " + namedOrNumber(nameOf(kInterpolationNames, clip.interpolation), clip.interpolation) +
         ", \"blend\": " + namedOrNumber(nameOf(kBlendNames, clip.blend), clip.blend) + ",\n";
    s += "         \"tracks\": [\n";
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
        const TrackDesc& track = clip.tracks[t];
        s += "           {\"firstOutput\": " + std::to_string(track.firstOutput) +
             ", \"components\": " + std::to_string(track.componentCount) + ", \"keys\": [\n";
        for (size_t k = 0; k < track.keys.size(); ++k) {
            const KeyDesc& key = track.keys[k];
            s += "             {\"time\": " + floatText(key.time) + ", \"flags\": " + std::to_string(key.flags) +
                 ", \"values\": [" + joined(key.values, floatText, ", ") + "]}" +
                 (k + 1 < track.keys.size() ? ",\n" : "\n");
        }
        s += std::string("           ]}") + (t + 1 < clip.tracks.size() ? ",\n" : "\n");
    }
    s += std::string("         ]}") + (last ? "\n" : ",\n");
}

// ------------------------------------------------------------------ reading

// The first problem found, with its place.
class Reader {
public:
    // One Reader serves one read: the names, the pending links and the error are not cleared
    // between calls. It fills `project` as it goes, so after a failure that holds a half-read
    // show, which readShowText() throws away.
    explicit Reader(ProjectDesc& project) : project_(project) {}

    bool read(const Json& root);
    const std::string& error() const { return error_; }

private:
    // Returns false so that a check can report and give up in one statement. A later call on the
    // way out leaves the first message standing, which is the one nearest the cause.
    bool fail(const std::string& place, const std::string& what)
    {
        if (error_.empty())
            error_ = place.empty() ? what : place + ": " + what;
        return false;
    }
    // Refuses fields this format does not have: a misspelt one would
    // otherwise be dropped without a word.
    bool onlyFields(const Json& object, std::initializer_list<const char*> known, const std::string& place)
    {
        for (const auto& [key, value] : object.items()) {
            bool found = false;
            for (const char* k : known)
                found = found || key == k;
            if (!found)
                return fail(place, "unknown field " + shownText(key));
        }
        return true;
    }
    // A null result means an error when the field is required, and merely an absent field when it
    // is not; the optional case records no message.
    const Json* field(const Json& object, const char* name, const std::string& place, bool required = true)
    {
        auto it = object.find(name);
        if (it == object.end()) {
            if (required)
                fail(place, std::string("needs \"") + name + "\"");
            return nullptr;
        }
        return &*it;
    }
    bool integer(const Json& v, int64_t lo, int64_t hi, int64_t* out, const std::string& place, const char* what)
    {
        // Written as 3.0, a number is a float to the library and is refused here, even though its
        // value is whole.
        if (v.is_number_integer() || v.is_number_unsigned()) {
            const bool negative = v.is_number_integer() && v.get<int64_t>() < 0;
            if (negative ? v.get<int64_t>() >= lo : v.get<uint64_t>() <= static_cast<uint64_t>(hi)) {
                *out = negative ? v.get<int64_t>() : static_cast<int64_t>(v.get<uint64_t>());
                // Needed besides the test above, which compares as unsigned. For "source" the
                // upper limit is -2, which becomes a huge unsigned number, so a 5 gets past the
                // first test and is turned away by this one.
                if (*out >= lo && *out <= hi)
                    return true;
            }
        }
        return fail(place, std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                               std::to_string(hi) + ", got " + shown(v));
    }
    // Takes a number, or a string with the bits of a word, and stores the word. Whole numbers are
    // accepted as well, since floatText() writes 20.0f as 20.
    bool floatWord(const Json& v, uint32_t* out, const std::string& place, const char* what)
    {
        if (v.is_number_float()) {
            *out = std::bit_cast<uint32_t>(v.get<float>());
            return true;
        }
        if (v.is_number_integer()) {
            *out = std::bit_cast<uint32_t>(static_cast<float>(v.get<int64_t>()));
            return true;
        }
        if (v.is_number_unsigned()) {
            *out = std::bit_cast<uint32_t>(static_cast<float>(v.get<uint64_t>()));
            return true;
        }
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            uint32_t bits = 0;
            // Exactly the form floatText() gives to words that JSON cannot express. from_chars
            // knows no "0x", so it starts after the prefix, and it must use up all eight digits:
            // "0x7f80000g" stops one short and falls through to the message.
            if (s.size() == 10 && s.rfind("0x", 0) == 0) {
                auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), bits, 16);
                if (ec == std::errc() && end == s.data() + s.size()) {
                    *out = bits;
                    return true;
                }
            }
        }
        return fail(place, std::string(what) + " must be a number (or a word's bits as \"0x\" and 8 hex digits), got " +
                               shown(v));
    }
    // Takes a name from the table or a number between lo and hi. The numbers are not held against
    // the table, so a value without a name survives being written and read again. A string that
    // matches no name is an error, even if it spells a number.
    template <size_t N>
    bool named(const Json& v, const NamedValue (&table)[N], int64_t lo, int64_t hi, int32_t* out,
               const std::string& place, const char* what)
    {
        if (v.is_string()) {
            for (const NamedValue& e : table)
                if (v.get_ref<const std::string&>() == e.name) {
                    *out = e.value;
                    return true;
                }
            return fail(place, std::string("unknown ") + what + " " + shown(v) + " (known: " + listOf(table) + ")");
        }
        int64_t n = 0;
        if (!integer(v, lo, hi, &n, place, what))
            return false;
        *out = static_cast<int32_t>(n);
        return true;
    }
    bool array(const Json& v, const std::string& place, const char* what)
    {
        return v.is_array() || fail(place, std::string(what) + " must be a list, got " + shown(v));
    }
    // The list `v` holds under "name", at most `limit` items: `out` gets as
    // many default items, for the caller to fill.
    template <typename T>
    bool boundedList(const Json& v, const std::string& place, const std::string& name, size_t limit,
                     std::vector<T>& out)
    {
        if (!array(v, place, ("\"" + name + "\"").c_str()))
            return false;
        // Compared before `out` grows, so an overlong list costs no allocation for its items.
        if (v.size() > limit)
            return fail(place, "has " + std::to_string(v.size()) + " " + name + ", more than " + std::to_string(limit));
        out.assign(v.size(), T{});
        return true;
    }
    bool object(const Json& v, const std::string& place)
    {
        return v.is_object() || fail(place, "must be an object {...}, got " + shown(v));
    }

    bool readNode(const Json& j, size_t index);
    bool readBookmarks(const Json& j);
    bool readInput(const Json& j, InputDesc& in, const std::string& place);
    bool readOutput(const Json& j, OutputDesc& out, const std::string& place);
    bool readClip(const Json& j, ClipDesc& clip, const std::string& place);
    bool readTrack(const Json& j, TrackDesc& track, const std::string& place);
    bool readSync(const Json& j);
    bool readPages(const Json& j, const Json* step, NodeDesc& node, const std::string& place);
    bool fontText(const std::string& utf8, std::string& bytes, const std::string& place, const char* what);
    bool readSyncTracks(const Json& j, NodeDesc& node, const std::string& place);
    bool nodeRef(const Json& v, int32_t* out, const std::string& place, const char* what);
    bool resolve();
    bool checkClips(size_t index);

    // Reads the kind out of the description, so it gives the right name once readNode() has set
    // it. Before that the default kind 0 would be named, which is why readNode() starts with the
    // number alone.
    std::string nodePlace(size_t index) const
    {
        return "node " + std::to_string(index) + " (" + nodeKindName(project_.nodes[index].kind) + ")";
    }

    ProjectDesc& project_;
    std::string error_;
    // From a node's name to its index. readNode() fills it and refuses a second node of the same
    // name, so a lookup has one answer.
    std::map<std::string, int32_t> names_;
    // Links by name, resolved once every node is known.
    struct PendingRef {
        std::string name;
        // Points into project_, at an input's source or at rootIndex. What it points at must stay
        // where it is until resolve() has run.
        int32_t* target;
        std::string place;
    };
    std::vector<PendingRef> pending_;
    // Links and the root by number, and the nodes that carry their "index":
    // a number is checked by the "index" of the node it names.
    struct NumberRef {
        int32_t index;
        std::string place;
    };
    std::vector<NumberRef> numbers_;
    // One flag per node, set by readNode() where the node gives an "index" that matches its
    // position.
    std::vector<bool> indexed_;
};

// The order matters. "sync" is read before "bookmarks", which may not stand beside it, and before
// the nodes, since a SyncNode needs the section. The root and the named links follow once all
// nodes have been read, and the checks of links against outputs come after that, when each source
// has its number.
bool Reader::read(const Json& root)
{
    if (!object(root, "the file"))
        return false;
    if (!onlyFields(root, {"format", "version", "title", "endTime", "root", "sync", "bookmarks", "nodes"}, "the file"))
        return false;
    const Json* format = field(root, "format", "the file");
    if (!format)
        return false;
    if (!format->is_string() || format->get_ref<const std::string&>() != kFormatName)
        return fail("\"format\"", std::string("must be \"") + kFormatName + "\", got " + shown(*format));
    const Json* version = field(root, "version", "the file");
    if (!version)
        return false;
    int64_t v = 0;
    if (!integer(*version, 1, INT32_MAX, &v, "\"version\"", "the version"))
        return false;
    // An older version passes: anything from 1 up to the current number is read by the same code.
    if (v > kShowTextVersion)
        return fail("\"version\"", "the file is of version " + std::to_string(v) + ", newer than this player reads (" +
                                       std::to_string(kShowTextVersion) + "): use a newer vantorix");

    if (const Json* title = field(root, "title", "the file", false)) {
        if (!title->is_string())
            return fail("\"title\"", "must be a string, got " + shown(*title));
        project_.title = title->get<std::string>();
        if (const std::string p = titleProblem(project_.title); !p.empty())
            return fail("\"title\"", p);
    }

    const Json* endTime = field(root, "endTime", "the file");
    // The second lookup is skipped when the first one fails, so a single null test covers both
    // fields. The readers below chain their required fields in the same way.
    const Json* nodes = endTime ? field(root, "nodes", "the file") : nullptr;
    if (!nodes)
        return false;
    uint32_t endWord = 0;
    if (!floatWord(*endTime, &endWord, "\"endTime\"", "the end time"))
        return false;
    project_.endTime = std::bit_cast<float>(endWord);
    if (!array(*nodes, "\"nodes\"", "the nodes"))
        return false;
    // References are stored plus one in 16 bits. With 32767 nodes the highest index is 32766, and
    // its stored form 32767 is the last that fits.
    if (nodes->size() > static_cast<size_t>(INT16_MAX))
        return fail("\"nodes\"", "holds " + std::to_string(nodes->size()) + " nodes, more than " +
                                     std::to_string(INT16_MAX));
    if (const Json* sync = field(root, "sync", "the file", false))
        if (!readSync(*sync))
            return false;
    if (const Json* bookmarks = field(root, "bookmarks", "the file", false))
        if (!readBookmarks(*bookmarks))
            return false;
    // All nodes are made before the first is read: nodeRef() keeps addresses of fields inside
    // them, and growing the list later would leave those dangling.
    project_.nodes.assign(nodes->size(), NodeDesc{});
    indexed_.assign(nodes->size(), false);
    for (size_t i = 0; i < nodes->size(); ++i)
        if (!readNode((*nodes)[i], i))
            return false;

    // Stays -1, meaning no root, when the file has no "root" field.
    project_.rootIndex = -1;
    if (const Json* root_ = field(root, "root", "the file", false))
        if (!nodeRef(*root_, &project_.rootIndex, "\"root\"", "the root"))
            return false;
    if (!resolve())
        return false;
    // nodeRef() lets numbers through up to the 16-bit limit, because it does not know the node
    // count. A root given by name is within range already.
    if (project_.rootIndex < -1 || project_.rootIndex >= static_cast<int32_t>(project_.nodes.size()))
        return fail("\"root\"", "names node " + std::to_string(project_.rootIndex) + ", outside the " +
                                    std::to_string(project_.nodes.size()) + " nodes");

    // Links, now that every node's outputs are known.
    for (size_t i = 0; i < project_.nodes.size(); ++i) {
        const NodeDesc& node = project_.nodes[i];
        for (size_t j = 0; j < node.inputs.size(); ++j) {
            const InputDesc& in = node.inputs[j];
            // Negative sources are constants, whether plain (-1) or marked with a "source" of
            // their own (-2 and below), so there is no link to check.
            if (in.source < 0)
                continue;
            const std::string place = nodePlace(i) + " input " + std::to_string(j);
            if (in.source >= static_cast<int32_t>(project_.nodes.size()))
                return fail(place, "links to node " + std::to_string(in.source) + ", outside the " +
                                       std::to_string(project_.nodes.size()) + " nodes");
            const NodeDesc& from = project_.nodes[static_cast<size_t>(in.source)];
            // in.value is an output index here. The source node may stand later in the list than
            // this one, so its outputs could not be counted while this input was being read.
            if (in.value >= from.outputs.size())
                return fail(place, "links to output " + std::to_string(in.value) + " of " +
                                       nodePlace(static_cast<size_t>(in.source)) + ", which has " +
                                       std::to_string(from.outputs.size()) + " outputs");
            const int32_t fromType = from.outputs[in.value].type;
            // The types must be equal; nothing converts along a link, not even an int to a float.
            if (fromType != in.type)
                return fail(place, "is of type " + typeText(in.type) + " but output " + std::to_string(in.value) +
                                       " of " + nodePlace(static_cast<size_t>(in.source)) + " is of type " +
                                       typeText(fromType));
        }
        if (!checkClips(i))
            return false;
    }
    // A number that no "index" checks would name another node, without a
    // word, once a node before it is taken out.
    for (const NumberRef& ref : numbers_) {
        // Done last, so that a link which is wrong in itself gets its own message first. If an
        // input says "from": 3 and node 3 gives no "index", the show is refused, even though the
        // link fits at present.
        const size_t n = static_cast<size_t>(ref.index);
        if (n >= project_.nodes.size() || indexed_[n])
            continue;
        const std::string& name = project_.nodes[n].name;
        return fail(ref.place, "names node " + std::to_string(ref.index) + " by its number, but node " +
                                   std::to_string(ref.index) + " gives no \"index\" to check it: " +
                                   (name.empty() ? "give the node a name and use that"
                                                 : "use its name, " + shownText(name)) +
                                   " (or give the node its \"index\")");
    }
    return true;
}

// Takes a node by name or by number. A name is put aside and *out keeps its old value until
// resolve() runs, so a caller cannot test *out yet. A number is stored at once and noted for the
// "index" check, except -1, which names no node.
bool Reader::nodeRef(const Json& v, int32_t* out, const std::string& place, const char* what)
{
    if (v.is_string()) {
        pending_.push_back({v.get<std::string>(), out, place});
        return true;
    }
    int64_t n = 0;
    if (!integer(v, -1, INT16_MAX, &n, place, what))
        return false;
    *out = static_cast<int32_t>(n);
    if (n >= 0)
        numbers_.push_back({*out, place});
    return true;
}

bool Reader::resolve()
{
    // Links come in the order they were read, the root last wherever it stands in the file, so the
    // first name that nothing carries gives the message.
    for (const PendingRef& ref : pending_) {
        auto it = names_.find(ref.name);
        if (it == names_.end())
            return fail(ref.place, "names node " + shownText(ref.name) + ", which no node is called");
        *ref.target = it->second;
    }
    return true;
}

bool Reader::readNode(const Json& j, size_t index)
{
    std::string place = "node " + std::to_string(index);
    if (!object(j, place))
        return false;
    // A reference into the list that read() has already sized, so what is stored here is in the
    // description at once.
    NodeDesc& node = project_.nodes[index];
    const Json* kind = field(j, "kind", place);
    if (!kind)
        return false;
    bool known = false;
    if (kind->is_string())
        for (int32_t k = 0; k < kNodeKindCount; ++k)
            if (kind->get_ref<const std::string&>() == nodeKindName(k)) {
                node.kind = k;
                known = true;
            }
    // The message lists the known kinds from the same function that recognises them, so the two
    // cannot drift apart.
    if (!known) {
        std::string kinds;
        for (int32_t k = 0; k < kNodeKindCount; ++k)
            kinds += (k ? ", " : "") + std::string(nodeKindName(k));
        return fail(place, "unknown kind " + shown(*kind) + " (known: " + kinds + ")");
    }
    place = nodePlace(index);
    if (!onlyFields(j, {"index", "name", "kind", "inputs", "outputs", "clips", "text", "pages", "pageStep", "tracks"},
                    place))
        return false;
    if (const Json* given = field(j, "index", place, false)) {
        // The "index" repeats the node's position and sets nothing. If node 2 is taken out of the
        // list, the node after it still says 3 while standing at position 2, and the mistake shows
        // up here.
        if (!given->is_number_integer() || given->get<int64_t>() != static_cast<int64_t>(index))
            return fail(place, "says \"index\": " + shown(*given) + " but is node " + std::to_string(index) +
                                   " of the list");
        indexed_[index] = true;
    }
    if (const Json* name = field(j, "name", place, false)) {
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            return fail(place, "\"name\" must be a non-empty string, got " + shown(*name));
        // emplace leaves an existing entry alone and returns false for it, so the lookup in the
        // message finds the earlier node of that name.
        if (!names_.emplace(name->get<std::string>(), static_cast<int32_t>(index)).second)
            return fail(place, "is called " + shown(*name) + " like node " +
                                   std::to_string(names_[name->get<std::string>()]));
        node.name = name->get<std::string>();
    }

    if (const Json* inputs = field(j, "inputs", place, false)) {
        if (!boundedList(*inputs, place, "inputs", kMaxSlots, node.inputs))
            return false;
        for (size_t k = 0; k < inputs->size(); ++k)
            if (!readInput((*inputs)[k], node.inputs[k], place + " input " + std::to_string(k)))
                return false;
    }
    if (const Json* outputs = field(j, "outputs", place, false)) {
        if (!boundedList(*outputs, place, "outputs", INT8_MAX, node.outputs))
            return false;
        for (size_t k = 0; k < outputs->size(); ++k)
            if (!readOutput((*outputs)[k], node.outputs[k], place + " output " + std::to_string(k)))
                return false;
        // Checked here and not in readOutput(), which sees one output and does not know how many
        // inputs the node has. The inputs have been read by now, or the node has none.
        for (size_t k = 0; k < node.outputs.size(); ++k) {
            const int32_t p = node.outputs[k].passThrough;
            if (p != -1 && (p < 0 || p >= static_cast<int32_t>(node.inputs.size())))
                return fail(place + " output " + std::to_string(k),
                            "passes through input " + std::to_string(p) + ", but the node has " +
                                std::to_string(node.inputs.size()) + " inputs");
            // The output's own position counts too, not just the input it names. With two inputs
            // and three outputs, output 2 cannot pass through input 0, although input 0 exists.
            if (p != -1 && k >= node.inputs.size())
                return fail(place + " output " + std::to_string(k),
                            "cannot pass an input through: only outputs below the input count can");
        }
    }

    const Json* clips = field(j, "clips", place, false);
    // Refused on other kinds rather than ignored: writeShowText() writes clips for a ClipNode
    // alone, so they would be lost the next time the show is written.
    if (clips && node.kind != kClipKind)
        return fail(place, "has \"clips\", which only a ClipNode has");
    if (clips) {
        if (!array(*clips, place, "\"clips\""))
            return false;
        if (clips->size() > static_cast<size_t>(INT16_MAX))
            return fail(place, "has more than " + std::to_string(INT16_MAX) + " clips");
        node.clips.assign(clips->size(), ClipDesc{});
        for (size_t c = 0; c < clips->size(); ++c)
            if (!readClip((*clips)[c], node.clips[c], place + " clip " + std::to_string(c)))
                return false;
    }

    const Json* text = field(j, "text", place, false);
    const Json* pages = field(j, "pages", place, false);
    const Json* pageStep = field(j, "pageStep", place, false);
    if ((text || pages || pageStep) && node.kind != kTextKind)
        return fail(place, std::string("has \"") + (text ? "text" : pages ? "pages" : "pageStep") +
                               "\", which only a TextNode has");
    // Both end up in node.text, so with the two together one would overwrite the other.
    if (text && pages)
        return fail(place, "has \"text\" and \"pages\": one or the other");
    if (pageStep && !pages)
        return fail(place, "has \"pageStep\" without \"pages\"");
    if (text) {
        if (!text->is_string())
            return fail(place, "\"text\" must be a string, got " + shown(*text));
        if (!fontText(text->get_ref<const std::string&>(), node.text, place, "\"text\""))
            return false;
    }
    if (pages && !readPages(*pages, pageStep, node, place))
        return false;

    const Json* tracks = field(j, "tracks", place, false);
    if (tracks && node.kind != kSyncKind)
        return fail(place, "has \"tracks\", which only a SyncNode has");
    // A SyncNode without "tracks" is read as one with an empty list, so that the same checks
    // apply: the file needs its "sync" section, and the node may have no outputs.
    if (node.kind == kSyncKind)
        return readSyncTracks(tracks ? *tracks : Json::array(), node, place);
    return true;
}

bool Reader::readBookmarks(const Json& j)
{
    const std::string place = "\"bookmarks\"";
    // Relies on read() having handled "sync" before this call.
    if (project_.sync)
        return fail(place, "a show with a \"sync\" section keeps its bookmarks in its .rocket file, as the sync "
                           "editors do");
    std::vector<float>& out = project_.bookmarks;
    if (!boundedList(j, place, "bookmarks", kMaxBookmarks, out))
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t word = 0;
        const std::string at = place + " " + std::to_string(i);
        if (!floatWord(j[i], &word, at, "a bookmark"))
            return false;
        out[i] = std::bit_cast<float>(word);
        // Refusing a NaN also matters for the sort below, which needs values that can be put in
        // order.
        if (!std::isfinite(out[i]) || out[i] < 0.0f)
            return fail(at, "must be a show time in seconds, 0 or more, got " + shown(j[i]));
    }
    // The description keeps bookmarks in rising order without repeats, however they were typed: 8,
    // 2, 8 becomes 2, 8. unique() drops neighbours alone, so it has to follow the sort.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

bool Reader::readSync(const Json& j)
{
    const std::string place = "\"sync\"";
    if (!object(j, place) || !onlyFields(j, {"bpm", "rowsPerBeat", "file"}, place))
        return false;
    const Json* bpm = field(j, "bpm", place);
    const Json* rowsPerBeat = bpm ? field(j, "rowsPerBeat", place) : nullptr;
    const Json* file = rowsPerBeat ? field(j, "file", place) : nullptr;
    if (!file)
        return false;
    SyncDesc sync;
    int64_t rows = 0;
    if (!floatWord(*bpm, &sync.bpm, place, "\"bpm\"") ||
        !integer(*rowsPerBeat, 1, kMaxSyncRowsPerBeat, &rows, place, "\"rowsPerBeat\""))
        return false;
    sync.rowsPerBeat = static_cast<int32_t>(rows);
    // A tempo can be a valid number and still be unusable, so it is judged together with the rows
    // per beat once both are known.
    if (const std::string p = syncTempoProblem(double(std::bit_cast<float>(sync.bpm)), rows); !p.empty())
        return fail(place, p + ", got " + shown(*bpm));
    if (!file->is_string())
        return fail(place, "\"file\" must be a string, got " + shown(*file));
    sync.file = file->get<std::string>();
    if (const std::string p = syncFileProblem(sync.file); !p.empty())
        return fail(place, "\"file\" " + shownText(sync.file) + " " + p);
    // Stored when all of it has passed. The keys in it are still empty, since this text just names
    // their file; readShowSource() fills them in afterwards.
    project_.sync = std::move(sync);
    return true;
}

// The font's bytes of a UTF-8 string: Latin-1 it has glyphs for, and new
// lines.
bool Reader::fontText(const std::string& utf8, std::string& bytes, const std::string& place, const char* what)
{
    // `bytes` is the description's own form, one byte per character. On failure `refused` holds
    // the character that does not fit, for the message.
    uint32_t refused = 0;
    if (!latin1FromUtf8(utf8, bytes, &refused))
        return fail(place, std::string(what) + " holds " + describeCharacter(refused) + ", " + kFontRange);
    // Being Latin-1 is not enough: U+00FF, for one, lies outside the range the font draws. A new
    // line passes without a glyph. The cast keeps bytes above 0x7F from turning negative where
    // char is signed.
    for (char c : bytes)
        if (c != '\n' && !showFontDraws(static_cast<unsigned char>(c)))
            return fail(place, std::string(what) + " holds " + describeCharacter(static_cast<unsigned char>(c)) +
                                   ", " + kFontRange);
    return true;
}

// Gathers the pages with their places, then has setNodePages() build the row. With the default
// step of 20, the pages "A", "B", one object at 50 and "C" get the places 0, 20, 50 and 70: a bare
// page counts on from the one before it, even when that one was placed by hand.
bool Reader::readPages(const Json& j, const Json* step, NodeDesc& node, const std::string& place)
{
    uint32_t stepWord = std::bit_cast<uint32_t>(kDefaultPageStep);
    if (step && !floatWord(*step, &stepWord, place, "\"pageStep\""))
        return false;
    std::vector<TextPage> pages;
    if (!boundedList(j, place, "pages", INT16_MAX, pages))
        return false;
    for (size_t k = 0; k < j.size(); ++k) {
        // Messages count pages from 1, unlike inputs, outputs, clips and keys, which count from 0.
        const std::string at = place + " page " + std::to_string(k + 1);
        const Json& item = j[k];
        const Json* words = &item;
        // A page without a place of its own goes one step after the one before.
        pages[k].at = k == 0 ? 0.0f : pages[k - 1].at + std::bit_cast<float>(stepWord);
        // The long form must give both fields. Its place overrides the one worked out above, and
        // bare words leave that one in force.
        if (item.is_object()) {
            if (!onlyFields(item, {"at", "text"}, at))
                return false;
            const Json* place_ = field(item, "at", at);
            words = place_ ? field(item, "text", at) : nullptr;
            uint32_t word = 0;
            if (!words || !floatWord(*place_, &word, at, "\"at\""))
                return false;
            pages[k].at = std::bit_cast<float>(word);
        }
        if (!words->is_string())
            return fail(at, "must be a page's words or {\"at\": PLACE, \"text\": WORDS}, got " + shown(item));
        if (!fontText(words->get_ref<const std::string&>(), pages[k].text, at, "the page"))
            return false;
    }
    std::string why;
    if (!setNodePages(node, pages, &why)) {
        // The reason is expected as "PLACE: what". It is taken apart at the first ": " so that the
        // node's place can go in front of the page's, and whoever words a reason for layOutPages()
        // has to keep to that form.
        const size_t colon = why.find(": ");
        return fail(place + " " + why.substr(0, colon), why.substr(colon + 2));
    }
    return true;
}

bool Reader::readSyncTracks(const Json& j, NodeDesc& node, const std::string& place)
{
    if (!project_.sync)
        return fail(place, "needs the file's \"sync\" section (the tempo and the keys' file)");
    if (!boundedList(j, place, "tracks", INT8_MAX, node.tracks))
        return false;
    for (size_t k = 0; k < j.size(); ++k) {
        const Json& name = j[k];
        const std::string at = place + " track " + std::to_string(k);
        if (!name.is_string())
            return fail(at, "must be a track's name, got " + shown(name));
        node.tracks[k] = name.get<std::string>();
        if (const std::string p = syncTrackNameProblem(node.tracks[k]); !p.empty())
            return fail(at, p);
    }
    // Output j carries track j, so the two lists must be of equal length. The outputs are in place
    // by now because readNode() reads them before the tracks.
    if (node.outputs.size() != node.tracks.size())
        return fail(place, "names " + std::to_string(node.tracks.size()) + " tracks but has " +
                               std::to_string(node.outputs.size()) + " outputs: one float output per track");
    for (size_t k = 0; k < node.outputs.size(); ++k)
        if (node.outputs[k].type != kFloat || node.outputs[k].passThrough != -1)
            return fail(place + " output " + std::to_string(k), "must be a plain \"float\": it carries track " +
                                                                    shownText(node.tracks[k]));
    return true;
}

bool Reader::readInput(const Json& j, InputDesc& in, const std::string& place)
{
    if (!object(j, place) || !onlyFields(j, {"type", "value", "from", "output", "source"}, place))
        return false;
    const Json* type = field(j, "type", place);
    // The type comes first because it decides how the value further down is read.
    if (!type || !named(*type, kTypeNames, INT8_MIN, INT8_MAX, &in.type, place, "type"))
        return false;
    const Json* from = field(j, "from", place, false);
    const Json* value = field(j, "value", place, false);
    const Json* source = field(j, "source", place, false);
    if (from) {
        // A link has no constant, and in.value can hold either the constant or the output index,
        // so the two forms exclude each other.
        if (value || source)
            return fail(place, "has \"from\" (a link) and also \"value\" or \"source\"");
        const Json* output = field(j, "output", place);
        if (!output || !nodeRef(*from, &in.source, place, "\"from\""))
            return false;
        // Tested for numbers alone. A link by name still has the default source of -1 at this
        // point, whereas a typed -1 would quietly turn the link into a constant.
        if (!from->is_string() && in.source < 0)
            return fail(place, "\"from\" must name a node, got " + shown(*from));
        int64_t o = 0;
        // The slot limit is just a first bound. Whether the source node really has this output is
        // checked in read(), once all nodes are known.
        if (!integer(*output, 0, kMaxSlots - 1, &o, place, "\"output\""))
            return false;
        in.value = static_cast<uint32_t>(o);
        return true;
    }
    if (field(j, "output", place, false))
        return fail(place, "has \"output\" without \"from\"");
    if (!value)
        return fail(place, "needs \"value\" (a constant) or \"from\" and \"output\" (a link)");
    in.source = -1;
    if (source) {
        // An unlinked input marked as a source of its own (the screen's
        // framebuffer): its value is an integer.
        int64_t s = 0;
        // Stored plus one in an int16: -32769 is the lowest.
        if (!integer(*source, INT16_MIN - 1, -2, &s, place, "\"source\""))
            return false;
        in.source = static_cast<int32_t>(s);
    }
    // A float with a "source" below -1 does not come this way: its value is read as an integer,
    // just as inputText() writes it.
    if (in.type == kFloat && in.source == -1)
        return floatWord(*value, &in.value, place, "the value");
    int64_t n = 0;
    // A program number is held to the built-in programs, 0 to 41, so a wrong one is reported with
    // its place in the text.
    if (in.type == kProgram && in.source == -1) {
        if (!integer(*value, 0, project_format::kProgramCount - 1, &n, place, "a program number"))
            return false;
    } else if (in.type == kInt || in.source != -1) {
        if (!integer(*value, INT32_MIN, INT32_MAX, &n, place, "the value"))
            return false;
    } else if (!integer(*value, 0, UINT32_MAX, &n, place, "the value")) {
        return false;
    }
    // Keeps the low 32 bits, so a negative int travels as its bit pattern: -1 becomes 0xffffffff,
    // and inputText() writes that as -1 again.
    in.value = static_cast<uint32_t>(n);
    return true;
}

bool Reader::readOutput(const Json& j, OutputDesc& out, const std::string& place)
{
    // Set for both forms; the object form changes it when it has a "passThrough".
    out.passThrough = -1;
    if (!j.is_object())
        return named(j, kTypeNames, INT8_MIN, INT8_MAX, &out.type, place, "type");
    if (!onlyFields(j, {"type", "passThrough"}, place))
        return false;
    const Json* type = field(j, "type", place);
    if (!type || !named(*type, kTypeNames, INT8_MIN, INT8_MAX, &out.type, place, "type"))
        return false;
    if (const Json* p = field(j, "passThrough", place, false)) {
        int64_t n = 0;
        // -1 may be written out and means the same as leaving the field away. An upper bound by
        // the node's actual inputs follows in readNode().
        if (!integer(*p, -1, kMaxSlots - 1, &n, place, "\"passThrough\""))
            return false;
        out.passThrough = static_cast<int32_t>(n);
    }
    return true;
}

bool Reader::readClip(const Json& j, ClipDesc& clip, const std::string& place)
{
    if (!object(j, place) || !onlyFields(j, {"start", "duration", "interpolation", "blend", "tracks"}, place))
        return false;
    const Json* start = field(j, "start", place);
    const Json* duration = start ? field(j, "duration", place) : nullptr;
    const Json* interpolation = duration ? field(j, "interpolation", place) : nullptr;
    const Json* blend = interpolation ? field(j, "blend", place) : nullptr;
    const Json* tracks = blend ? field(j, "tracks", place) : nullptr;
    if (!tracks)
        return false;
    // The fields are read from left to right and the first bad one ends the chain, so its message
    // is the one reported.
    if (!floatWord(*start, &clip.start, place, "\"start\"") ||
        !floatWord(*duration, &clip.duration, place, "\"duration\"") ||
        !named(*interpolation, kInterpolationNames, INT8_MIN, INT8_MAX, &clip.interpolation, place, "interpolation") ||
        !named(*blend, kBlendNames, INT8_MIN, INT8_MAX, &clip.blend, place, "blend") ||
        !array(*tracks, place, "\"tracks\""))
        return false;
    if (tracks->size() > static_cast<size_t>(INT16_MAX))
        return fail(place, "has more than " + std::to_string(INT16_MAX) + " tracks");
    // Sized before the tracks are read, so each is filled in its final position.
    clip.tracks.assign(tracks->size(), TrackDesc{});
    for (size_t t = 0; t < tracks->size(); ++t)
        if (!readTrack((*tracks)[t], clip.tracks[t], place + " track " + std::to_string(t)))
            return false;
    return true;
}

bool Reader::readTrack(const Json& j, TrackDesc& track, const std::string& place)
{
    if (!object(j, place) || !onlyFields(j, {"firstOutput", "components", "keys"}, place))
        return false;
    const Json* first = field(j, "firstOutput", place);
    const Json* components = first ? field(j, "components", place) : nullptr;
    const Json* keys = components ? field(j, "keys", place) : nullptr;
    int64_t n = 0;
    if (!keys || !integer(*first, 0, INT8_MAX, &n, place, "\"firstOutput\""))
        return false;
    track.firstOutput = static_cast<int32_t>(n);
    // A count of 0 is accepted; the keys of such a track must then have empty "values" lists.
    if (!integer(*components, 0, INT8_MAX, &n, place, "\"components\""))
        return false;
    track.componentCount = static_cast<int32_t>(n);
    if (!boundedList(*keys, place, "keys", INT8_MAX, track.keys))
        return false;
    for (size_t k = 0; k < keys->size(); ++k) {
        const std::string at = place + " key " + std::to_string(k);
        const Json& kj = (*keys)[k];
        KeyDesc& key = track.keys[k];
        if (!object(kj, at) || !onlyFields(kj, {"time", "flags", "values"}, at))
            return false;
        const Json* time = field(kj, "time", at);
        const Json* values = time ? field(kj, "values", at) : nullptr;
        if (!values || !floatWord(*time, &key.time, at, "\"time\""))
            return false;
        // A NaN has to go before the order test below: comparisons with it are false, so it would
        // pass as being in order.
        if (!std::isfinite(std::bit_cast<float>(key.time)))
            return fail(at, "\"time\" must be a finite number");
        // Equal times are allowed: 1, 2, 2, 3 passes, while 1, 3, 2 is refused at key 2.
        if (k > 0 && std::bit_cast<float>(key.time) < std::bit_cast<float>(track.keys[k - 1].time))
            return fail(at, "\"time\" " + floatText(key.time) + " comes before the previous key's " +
                                floatText(track.keys[k - 1].time) + ": keys go in rising time");
        // Optional: without it the flags keep their default of 0.
        if (const Json* flags = field(kj, "flags", at, false)) {
            if (!integer(*flags, INT8_MIN, INT8_MAX, &n, at, "\"flags\""))
                return false;
            key.flags = static_cast<int8_t>(n);
        }
        if (!array(*values, at, "\"values\""))
            return false;
        // The track states its component count once and the keys must agree with it, since a
        // KeyDesc has no count of its own to tell a short list from a full one.
        if (values->size() != static_cast<size_t>(track.componentCount))
            return fail(at, "has " + std::to_string(values->size()) + " values for a track of " +
                                std::to_string(track.componentCount) + " components");
        key.values.assign(values->size(), 0);
        for (size_t c = 0; c < values->size(); ++c)
            if (!floatWord((*values)[c], &key.values[c], at + " value " + std::to_string(c), "the value"))
                return false;
    }
    return true;
}

bool Reader::checkClips(size_t index)
{
    const NodeDesc& node = project_.nodes[index];
    for (size_t c = 0; c < node.clips.size(); ++c)
        for (size_t t = 0; t < node.clips[c].tracks.size(); ++t) {
            const TrackDesc& track = node.clips[c].tracks[t];
            // A track writes consecutive outputs. With firstOutput 2 and 3 components it writes
            // outputs 2 to 4 and needs five outputs, so a node with four is refused. Both numbers
            // are at most 127, so the sum cannot overflow.
            if (track.firstOutput + track.componentCount > static_cast<int32_t>(node.outputs.size()))
                return fail(nodePlace(index) + " clip " + std::to_string(c) + " track " + std::to_string(t),
                            "writes outputs " + std::to_string(track.firstOutput) + ".." +
                                std::to_string(track.firstOutput + track.componentCount - 1) + " but the node has " +
                                std::to_string(node.outputs.size()) + " outputs");
        }
    return true;
}

// "LINE:COLUMN: what" from the library's "[json.exception.parse_error.101]
// parse error at line 3, column 5: what", the token it quotes shortened.
std::string syntaxError(const std::string& message)
{
    std::string place, what = message;
    // Each search starts where the previous one ended, and a search from npos finds nothing, so
    // one missing piece makes the test below fail. The message is then passed on whole, without a
    // place.
    const size_t line = message.find("at line ");
    const size_t column = message.find(", column ", line);
    const size_t colon = message.find(": ", column);
    if (line != std::string::npos && column != std::string::npos && colon != std::string::npos) {
        place = message.substr(line + 8, column - line - 8) + ":" + message.substr(column + 9, colon - column - 9);
        what = message.substr(colon + 2);
    }
    // "...; last read: 'TOKEN'", perhaps followed by "; expected " and the
    // name of a token, a few words (at most 22 bytes). The token may hold
    // those words itself: what follows them then is longer than a name.
    const std::string lastRead = "; last read: '", expected = "'; expected ";
    constexpr size_t kLongestExpected = 32;
    if (const size_t token = what.find(lastRead); token != std::string::npos) {
        const size_t from = token + lastRead.size();
        // Searched from the back, since the token may contain the same words. If the tail found is
        // too long for a token's name, it is part of the token, and the token then runs to the
        // closing quote that ends the message.
        size_t end = what.rfind(expected);
        if (end == std::string::npos || end < from || what.size() - end > expected.size() + kLongestExpected)
            end = what.back() == '\'' ? what.size() - 1 : std::string::npos;
        // Without a recognisable end the message stays as it is, at its full length.
        if (end != std::string::npos && end >= from)
            what = what.substr(0, from) + shortened(what.substr(from, end - from)) + what.substr(end);
    }
    return (place.empty() ? "" : place + ": ") + what;
}

// Lists and objects nested deeper are refused as the file is read: the
// library parses any depth, but a value is printed (for a message) level
// by level on the stack.
constexpr int kMaxNesting = 64;

// The text as the library reads it, one character at a time, leaving in
// `*read` how far it has got, so that a refusal during the parse has a place.
class TrackedText {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // `read` is the address of the caller's cursor. The library takes the iterator by value and
    // moves its own copy, and through this address the copy still reports its progress to the
    // caller.
    TrackedText(const char* at, const char** read) : at_(at), read_(read) {}
    reference operator*() const { return *at_; }
    TrackedText& operator++()
    {
        *read_ = ++at_;
        return *this;
    }
    // Goes through the prefix form, so that this way of advancing moves the shared cursor as well.
    TrackedText operator++(int)
    {
        TrackedText before = *this;
        ++*this;
        return before;
    }
    // Compares positions alone, which is what the library needs to notice the end of the text.
    bool operator==(const TrackedText& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** read_;
};

// Thrown out of the parse callback to abandon the parse. Returning false there would just drop the
// value and read on. A type of its own keeps this case apart from the library's exceptions.
struct TooDeep {};

// "LINE:COLUMN" of the byte at `offset`, counted as the library counts.
std::string placeOf(std::string_view text, size_t offset)
{
    // Lines and columns count from 1, and columns count bytes. In a text of "{", a new line, a
    // space and "[", the bracket has offset 3; the line starts at offset 2, so the place is "2:2".
    const std::string_view before = text.substr(0, offset);
    const size_t lineStart = before.rfind('\n');
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return std::to_string(line) + ":" + std::to_string(column);
}

// Records where each value stands as the library reads it. Each event comes
// once the value's last character has been read: a string, a literal or a
// closing bracket ends just there; a number ends before one character read
// ahead to see that it has ended. A value's start is found back from its end.
class PlaceFinder {
public:
    // `read` must be the cursor that the TrackedText given to the parser moves, and `text` the
    // text it runs over: positions are differences between the two. The public methods below are
    // the library's event interface, where returning false stops the parse.
    PlaceFinder(std::string_view text, const char* const* read, ShowTextPlaces& places)
        : text_(text), read_(read), places_(places)
    {
    }

    bool null() { return literal(4); }
    // A literal has a known length, 4 for true and null and 5 for false, so its start follows from
    // its end.
    bool boolean(bool v) { return literal(v ? 4 : 5); }
    bool number_integer(Json::number_integer_t) { return number(); }
    bool number_unsigned(Json::number_unsigned_t) { return number(); }
    bool number_float(Json::number_float_t, const std::string&) { return number(); }
    bool string(std::string&)
    {
        const size_t end = upTo();
        if (end == 0 || text_[end - 1] != '"')
            return false;
        // Back over the words to the quote that opens them: a quote inside
        // is escaped, after an odd number of backslashes; the opening one
        // stands outside any string, where no backslash comes before it.
        size_t at = end - 1;
        while (at > 0) {
            --at;
            if (text_[at] != '"')
                continue;
            // In "a\"b" the quote before b has one backslash in front, an odd number, so the
            // search goes on; the next quote back has none and opens the string. The loop
            // condition keeps the index from running below the start of the text.
            size_t slashes = 0;
            while (at > slashes && text_[at - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0)
                return value(at, end);
        }
        return false;
    }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open('{', false); }
    bool key(std::string& name)
    {
        // Kept for the value that follows, whose path is put together from it. A key arrives
        // inside an object, so open_ is not empty here. The name goes into the path as it stands:
        // a slash in it is not escaped.
        open_.back().key = name;
        return true;
    }
    bool end_object() { return close('}'); }
    bool start_array(std::size_t) { return open('[', true); }
    bool end_array() { return close(']'); }
    // Ends the parse without keeping the reason; findShowTextPlaces() tells its caller no more
    // than that it failed.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Open {
        size_t begin;
        bool list;
        // How many values of a list have been recorded so far, which is also the index of the next
        // one.
        size_t items = 0;
        std::string key;
    };

    // The number of bytes consumed, so the character read last stands one before it.
    size_t upTo() const { return static_cast<size_t>(*read_ - text_.data()); }
    // The path of the value now being read, inside the innermost open one.
    std::string path() const
    {
        // Inside a root object at "nodes", a list with two finished items and an object at "kind",
        // this gives "/nodes/2/kind". The root value itself has the empty path.
        std::string p;
        for (const Open& o : open_)
            p += "/" + (o.list ? std::to_string(o.items) : o.key);
        return p;
    }
    bool value(size_t begin, size_t end)
    {
        // If an object repeats a key, the later value overwrites the range of the earlier one.
        places_[path()] = {begin, end};
        // Counted after the path was taken, so the value is filed under its own index and the next
        // one gets the index after it.
        if (!open_.empty() && open_.back().list)
            ++open_.back().items;
        return true;
    }
    bool literal(size_t length)
    {
        const size_t end = upTo();
        return end >= length && value(end - length, end);
    }
    static bool numberChar(char c)
    {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }
    bool number()
    {
        // In "[12, 3]" the number 12 is reported when the comma has been read, with 4 bytes
        // consumed. Byte 3 is no digit, so the end moves back to 3, and the search for the start
        // stops at 1, behind the bracket. A number that ends the text has nothing read after it
        // and keeps its end.
        size_t end = upTo();
        // A number's text ends in a digit; the character after it was read.
        if (end > 0 && !(text_[end - 1] >= '0' && text_[end - 1] <= '9'))
            --end;
        size_t begin = end;
        while (begin > 0 && numberChar(text_[begin - 1]))
            --begin;
        return begin < end && value(begin, end);
    }
    bool open(char bracket, bool list)
    {
        const size_t at = upTo();
        // The bracket must be where the cursor says. If the library ever read further ahead than
        // assumed here, the parse would stop instead of recording wrong ranges. string() and
        // close() test their characters for the same reason.
        if (at == 0 || text_[at - 1] != bracket)
            return false;
        open_.push_back({at - 1, list, 0, {}});
        return true;
    }
    bool close(char bracket)
    {
        const size_t end = upTo();
        if (open_.empty() || end == 0 || text_[end - 1] != bracket)
            return false;
        const size_t begin = open_.back().begin;
        // Removed before value() runs: the path must then name the list or object itself, and the
        // counter to raise is that of the list around it.
        open_.pop_back();
        return value(begin, end);
    }

    std::string_view text_;
    const char* const* read_;
    ShowTextPlaces& places_;
    std::vector<Open> open_;
};

}  // namespace

bool readShowText(std::string_view text, ProjectDesc& project, std::string* error)
{
    Json root;
    // Moved by the parser through TrackedText; the nesting error is placed with it.
    const char* readUpTo = text.data();
    const auto limitNesting = [](int depth, Json::parse_event_t event, Json&) {
        // The outermost bracket arrives with depth 0, so 64 levels pass and the one that would
        // open the 65th ends the parse.
        if (depth >= kMaxNesting &&
            (event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start))
            throw TooDeep{};
        return true;
    };
    try {
        // The last two arguments ask for exceptions on bad input and let comments pass as white
        // space.
        root = Json::parse(TrackedText(text.data(), &readUpTo), TrackedText(text.data() + text.size(), &readUpTo),
                           limitNesting, true, true);
    } catch (const TooDeep&) {
        // The library has just read the bracket that opens one level too many.
        if (error)
            *error = placeOf(text, static_cast<size_t>(readUpTo - text.data()) - 1) +
                     ": lists and objects nest deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    } catch (const Json::parse_error& e) {
        if (error)
            *error = syntaxError(e.what());
        return false;
    } catch (const Json::exception& e) {
        // A number too large for a float: the library gives no place, only
        // the number, which may be long.
        if (error) {
            std::string what = e.what();
            // Skips the library's bracketed identifier and the space after it, so that the message
            // starts with its words.
            what = what.substr(what.find(']') + 2);
            *error = "the file: " + (what.size() > 80 ? what.substr(0, 77) + "..." : what);
        }
        return false;
    }
    // Read into a description of its own, so that after any failure the caller's one is as it was.
    ProjectDesc read;
    Reader reader(read);
    if (!reader.read(root)) {
        if (error)
            *error = reader.error();
        return false;
    }
    project = std::move(read);
    return true;
}

std::string inFile(const std::string& file, const std::string& message)
{
    // A syntax message starts with its line number and joins the file's name directly, as in
    // "show.vxshow:12:5: ..."; one that starts with a node gets a space, as in "show.vxshow: node
    // 4 ...". Hence no other message may begin with a digit.
    const bool syntax = !message.empty() && message[0] >= '0' && message[0] <= '9';
    return file + (syntax ? ":" : ": ") + message;
}

std::string writeShowText(const ProjectDesc& project)
{
    // With a name on every node, names link and no node needs its number
    // (one can be taken out without renumbering the rest); otherwise every
    // node carries its "index", which checks the numbers that link.
    std::vector<std::string> names;
    for (const NodeDesc& n : project.nodes)
        names.push_back(n.name);
    const bool named = std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); });
    // Null tells nodeText() to link by number.
    const std::vector<std::string>* linkNames = named ? &names : nullptr;
    std::string s =
        "// A Vantorix show: play it with vantorix --project FILE. Comments like this one are allowed.\n"
        "{\n"
        "  \"format\": \"" +
        std::string(kFormatName) + "\",\n  \"version\": " + std::to_string(kShowTextVersion) +
        (project.title.empty() ? "" : ",\n  \"title\": " + quote(project.title)) + ",\n  \"endTime\": " + floatText(std::bit_cast<uint32_t>(project.endTime)) +
        ",\n  \"root\": " + nodeText(project.rootIndex, linkNames) + ",\n";
    // The keys stay out of the text. Whoever writes a show with sync tracks has to store
    // project.sync->keys separately, as exportShowFile() does.
    if (project.sync)
        s += "  \"sync\": {\"bpm\": " + floatText(project.sync->bpm) +
             ", \"rowsPerBeat\": " + std::to_string(project.sync->rowsPerBeat) +
             ", \"file\": " + quote(project.sync->file) + "},\n";
    if (!project.bookmarks.empty())
        s += "  \"bookmarks\": [" +
             joined(project.bookmarks, [](float b) { return floatText(std::bit_cast<uint32_t>(b)); }, ", ") + "],\n";
    s += "  \"nodes\": [\n";
    for (size_t i = 0; i < project.nodes.size(); ++i) {
        const NodeDesc& n = project.nodes[i];
        // Gives "name" alone when all nodes are named. Otherwise "index" comes first and the name,
        // where there is one, follows after a comma, so the ", " before "kind" fits both ways.
        s += std::string("    {") + (named ? "" : "\"index\": " + std::to_string(i)) +
             (n.name.empty() ? "" : std::string(named ? "" : ", ") + "\"name\": " + quote(n.name)) +
             ", \"kind\": " + quote(nodeKindName(n.kind)) + ",\n";
        s += "     \"inputs\": [";
        if (!n.inputs.empty())
            s += "\n       " +
                 joined(n.inputs, [linkNames](const InputDesc& in) { return inputText(in, linkNames); },
                        ",\n       ") +
                 "\n     ";
        s += "],\n     \"outputs\": [" + joined(n.outputs, outputText, ", ") + "]";
        // "clips", like "text" or "pages" and "tracks" below, is written for its own kind of node
        // alone, because readNode() refuses it on any other.
        if (n.kind == kClipKind) {
            s += ",\n     \"clips\": [\n";
            for (size_t c = 0; c < n.clips.size(); ++c)
                writeClip(s, n.clips[c], c + 1 == n.clips.size());
            s += "     ]";
        }
        if (n.kind == kTextKind)
            s += textText(n);
        if (n.kind == kSyncKind)
            s += ",\n     \"tracks\": [" + joined(n.tracks, quote, ", ") + "]";
        s += std::string("}") + (i + 1 < project.nodes.size() ? ",\n" : "\n");
    }
    return s + "  ]\n}\n";
}

std::string showInterpolationText(int32_t interpolation)
{
    // This function and the two after it give other code the spelling that writeShowText() uses,
    // so that a value shown elsewhere looks as it does in the file.
    return namedOrNumber(nameOf(kInterpolationNames, interpolation), interpolation);
}

std::string showFloatText(uint32_t word)
{
    return floatText(word);
}

std::string showStringText(const std::string& utf8)
{
    return quote(utf8);
}

std::optional<std::vector<TextPage>> nodePages(const NodeDesc& node)
{
    // Without stored places the pages are worked out from the row's spaces and the glyph widths,
    // and the result is empty when the row does not divide into pages. Stored places come first
    // because they exist just where the spaces would give a different answer.
    if (node.pagePlaces.empty())
        return pagesOfRow(node.text, showFontMetrics());
    return placedPages(node);
}

bool setNodePages(NodeDesc& node, const std::vector<TextPage>& pages, std::string* error)
{
    std::string row;
    std::vector<float> spaced;
    // `spaced` receives where the spaces of the finished row put each page, for the comparison
    // below. On failure the node has not been touched.
    if (!layOutPages(pages, showFontMetrics(), row, error, &spaced))
        return false;
    node.text = std::move(row);
    // Places left from an earlier set of pages would otherwise be paired with the segments of the
    // new row.
    node.pagePlaces.clear();
    node.pageRowEnd = 0;
    // Places go with the row only where its spaces miss one.
    for (size_t k = 0; k < pages.size(); ++k)
        if (pages[k].at != spaced[k]) {
            // One page off its place is enough to store the places of all, since placedPages()
            // pairs them with the segments by position.
            for (const TextPage& page : pages)
                node.pagePlaces.push_back(std::bit_cast<uint32_t>(page.at));
            // The end is the last page's place plus the advance of each of its characters: a page
            // at 40 with two characters of 0.5 each ends at 41.
            float end = pages.back().at;
            for (char c : pages.back().text)
                end += showFontMetrics()[static_cast<unsigned char>(c)].gmfCellIncX;
            node.pageRowEnd = std::bit_cast<uint32_t>(end);
            // The whole list has been stored, and a second miss would append it again.
            break;
        }
    return true;
}

bool findShowTextPlaces(std::string_view text, ShowTextPlaces& places)
{
    // Collected apart from the caller's map, which a failure leaves unchanged; the ranges found
    // before a syntax error are dropped with it.
    ShowTextPlaces found;
    const char* readUpTo = text.data();
    PlaceFinder finder(text, &readUpTo, found);
    bool ok = false;
    try {
        // The last two arguments refuse anything after the first value and skip comments, the same
        // rules under which readShowText() parses.
        ok = Json::sax_parse(TrackedText(text.data(), &readUpTo), TrackedText(text.data() + text.size(), &readUpTo),
                             &finder, nlohmann::detail::input_format_t::json, true, true);
    } catch (const Json::exception&) {
        ok = false;
    }
    if (!ok)
        return false;
    places = std::move(found);
    return true;
}
