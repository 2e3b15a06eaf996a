/*
 * Turns .rocket XML into tracks and bookmarks and back, by two routes. Whole files are read into
 * and written from a RocketFile, while the update functions load the existing text as a pugixml
 * document, change just the nodes they are about and save that document again. Loading goes
 * through parse(), so the code after it can count on a <sync> element. Results are built in locals
 * and reach the caller's output as the last step, so a failed call leaves that output as it was.
 */
#include "sync/rocket_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "project/fail_with.h"

namespace {

// The whole text must be digits that fit 32 bits: "", "-1", "12a" and "4294967296" all fail.
// pugixml gives "" as the value of a missing attribute, so that fails here too. After a failure
// *out may still have changed ("12a" leaves 12 there).
bool parseUnsigned(const char* text, uint32_t* out)
{
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, *out);
    return ec == std::errc() && p == end && p != text;
}

bool parseFloat(const char* text, float* out)
{
    const char* begin = text;
    const char* end = text + std::strlen(text);
    // from_chars takes no leading '+'; editors write none, but be kind.
    if (begin != end && *begin == '+')
        ++begin;
    auto [p, ec] = std::from_chars(begin, end, *out);
    // from_chars accepts "inf" and "nan", so the finite test is what turns them away; "1e99"
    // already fails as out of range for a float.
    return ec == std::errc() && p == end && p != begin && std::isfinite(*out);
}

// to_chars without a precision picks the shortest text that reads back to the same float, with a
// dot whatever the locale: 0.1f gives "0.1". Such text is well under 32 characters, so the error
// code is not looked at. No terminator is written, hence the length from res.ptr.
std::string floatText(float v)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The line of a byte offset, from 1.
size_t lineAt(std::string_view text, ptrdiff_t offset)
{
    const size_t end = std::min(text.size(), size_t(std::max<ptrdiff_t>(offset, 0)));
    return size_t(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n')) + 1;
}

bool parse(std::string_view text, pugi::xml_document& doc, std::string* error)
{
    // load_buffer works on its own copy, so `text` needs no terminator and may go away while the
    // document lives.
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result)
        return failWith(error, "line " + std::to_string(lineAt(text, result.offset)) + ": " + result.description());
    if (!doc.child("sync"))
        return failWith(error, "no <sync> element: not a .rocket file");
    return true;
}

// Fills `key` field by field in the order row, value, interpolation, so the later messages can
// name a row that has already been checked. `place` says which track the key is in.
bool readKey(const pugi::xml_node& node, const std::string& place, SyncKey& key, std::string* error)
{
    const pugi::xml_attribute row = node.attribute("row");
    const pugi::xml_attribute value = node.attribute("value");
    const pugi::xml_attribute interpolation = node.attribute("interpolation");
    if (!row || !parseUnsigned(row.value(), &key.row) || key.row > uint32_t(INT32_MAX))
        return failWith(error, place + ": a key's \"row\" must be a whole number from 0 to " +
                                   std::to_string(INT32_MAX) + ", got \"" + row.value() + "\"");
    if (!value || !parseFloat(value.value(), &key.value))
        return failWith(error, place + ": the key at row " + std::to_string(key.row) +
                                   " has \"value\" \"" + value.value() + "\", not a finite number");
    // A missing interpolation counts as 0, but one that is there and unreadable is refused. The
    // range is checked before the cast, so the enum gets no value outside its own.
    uint32_t i = 0;
    if (interpolation && (!parseUnsigned(interpolation.value(), &i) || i >= kSyncInterpolationCount))
        return failWith(error, place + ": the key at row " + std::to_string(key.row) + " has interpolation \"" +
                                   interpolation.value() + "\", not 0 to 3");
    key.interpolation = static_cast<SyncInterpolation>(i);
    return true;
}

// Appends after whatever the node already holds; a caller replacing keys must remove the old ones
// first, as updateRocketText does.
void writeKeys(pugi::xml_node trackNode, const SyncTrack& track)
{
    for (const SyncKey& key : track.keys) {
        pugi::xml_node k = trackNode.append_child("key");
        k.append_attribute("row") = std::to_string(key.row).c_str();
        k.append_attribute("value") = floatText(key.value).c_str();
        k.append_attribute("interpolation") = std::to_string(int(key.interpolation)).c_str();
    }
}

// The rows up to the last key of any of `tracks`.
uint32_t rowsOfKeys(const std::vector<SyncTrack>& tracks)
{
    // Counted in 64 bits because a key at row 4294967295 would wrap to 0 rows in 32. A last key at
    // row 200 gives 201 rows. Looking at back() alone relies on each track's keys being sorted by
    // row.
    uint64_t rows = 0;
    for (const SyncTrack& track : tracks)
        if (!track.keys.empty())
            rows = std::max(rows, uint64_t(track.keys.back().row) + 1);
    return uint32_t(std::min<uint64_t>(rows, UINT32_MAX));
}

std::string saved(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

bool readRocketText(std::string_view text, RocketFile& file, std::string* error)
{
    pugi::xml_document doc;
    if (!parse(text, doc, error))
        return false;
    const pugi::xml_node sync = doc.child("sync");
    RocketFile read;
    // Without the attribute read.rows stays 0; an attribute that is there must be a number.
    if (const pugi::xml_attribute rows = sync.attribute("rows"); rows && !parseUnsigned(rows.value(), &read.rows))
        return failWith(error, std::string("<sync rows=\"") + rows.value() + "\">: not a whole number");
    // A missing <tracks> is a null node with no children, so such a file reads as one without
    // tracks.
    for (const pugi::xml_node& t : sync.child("tracks").children("track")) {
        if (read.tracks.size() >= kMaxSyncTracks)
            return failWith(error, "more than " + std::to_string(kMaxSyncTracks) + " tracks");
        SyncTrack track;
        track.name = t.attribute("name").value();
        const std::string place = "track \"" + track.name + "\"";
        if (const std::string problem = syncTrackNameProblem(track.name); !problem.empty())
            return failWith(error, place + ": " + problem);
        for (const SyncTrack& other : read.tracks)
            if (other.name == track.name)
                return failWith(error, place + " is in the file twice");
        for (const pugi::xml_node& k : t.children("key")) {
            // Tested before a key is added, so an oversized file stops at the limit instead of
            // growing the vector.
            if (track.keys.size() >= kMaxSyncKeysPerTrack)
                return failWith(error, place + ": more than " + std::to_string(kMaxSyncKeysPerTrack) + " keys");
            SyncKey key;
            if (!readKey(k, place, key, error))
                return false;
            track.keys.push_back(key);
        }
        // Sorting also brings equal rows side by side, which lets the loop below find duplicates
        // by comparing neighbours: 8, 4, 8 becomes 4, 8, 8 and is refused for row 8.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const SyncKey& a, const SyncKey& b) { return a.row < b.row; });
        for (size_t i = 1; i < track.keys.size(); ++i)
            if (track.keys[i].row == track.keys[i - 1].row)
                return failWith(error, place + ": two keys at row " + std::to_string(track.keys[i].row));
        read.tracks.push_back(std::move(track));
    }
    // Bookmarks keep the file's order and any repeats; just their number is limited.
    for (const pugi::xml_node& b : sync.child("bookmarks").children("bookmark")) {
        uint32_t row = 0;
        if (!parseUnsigned(b.attribute("row").value(), &row))
            return failWith(error, std::string("a bookmark's \"row\" must be a whole number, got \"") +
                                       b.attribute("row").value() + "\"");
        if (read.bookmarks.size() >= kMaxSyncKeysPerTrack)
            return failWith(error, "more than " + std::to_string(kMaxSyncKeysPerTrack) + " bookmarks");
        read.bookmarks.push_back(row);
    }
    file = std::move(read);
    return true;
}

namespace {

void writeBookmarks(pugi::xml_node bookmarks, const std::vector<uint32_t>& rows)
{
    for (uint32_t row : rows)
        bookmarks.append_child("bookmark").append_attribute("row") = std::to_string(row).c_str();
}

}  // namespace

// Writes file.rows as it stands, even 0, without raising it to fit the keys; that is left to the
// caller, with rocketRowsFor.
std::string writeRocketText(const RocketFile& file)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node sync = doc.append_child("sync");
    sync.append_attribute("rows") = std::to_string(file.rows).c_str();
    pugi::xml_node tracks = sync.append_child("tracks");
    for (const SyncTrack& track : file.tracks) {
        pugi::xml_node t = tracks.append_child("track");
        t.append_attribute("name") = track.name.c_str();
        writeKeys(t, track);
    }
    writeBookmarks(sync.append_child("bookmarks"), file.bookmarks);
    return saved(doc);
}

// With a show of 300 rows and a last key at row 499 this is the largest of 128, 300 and 500, so
// 500.
uint32_t rocketRowsFor(const std::vector<SyncTrack>& tracks, uint32_t showRows)
{
    return std::max({kEditorDefaultRows, showRows, rowsOfKeys(tracks)});
}

bool updateRocketText(std::string_view existing, const std::vector<SyncTrack>& tracks, uint32_t showRows,
                      std::string& out, std::string* error)
{
    pugi::xml_document doc;
    if (!parse(existing, doc, error))
        return false;
    pugi::xml_node sync = doc.child("sync");
    // Stands for the count an editor assumes when the attribute is missing: a last key at row 127
    // needs 128 rows and changes nothing, one at row 128 needs 129 and adds the attribute.
    uint32_t given = kEditorDefaultRows;
    pugi::xml_attribute rows = sync.attribute("rows");
    if (rows && !parseUnsigned(rows.value(), &given))
        return failWith(error, std::string("<sync rows=\"") + rows.value() + "\">: not a whole number");
    // The keys alone decide whether the count is replaced; showRows matters just for the new
    // count. A file of 200 rows with a last key at 150 stays at 200 even for a show of 1000.
    if (given == 0 || given < rowsOfKeys(tracks)) {
        if (!rows)
            rows = sync.prepend_attribute("rows");
        rows = std::to_string(rocketRowsFor(tracks, showRows)).c_str();
    }
    pugi::xml_node list = sync.child("tracks");
    if (!list)
        list = sync.prepend_child("tracks");
    for (const SyncTrack& track : tracks) {
        pugi::xml_node t = list.find_child_by_attribute("track", "name", track.name.c_str());
        if (!t) {
            t = list.append_child("track");
            t.append_attribute("name") = track.name.c_str();
        }
        // Looks up the first key afresh each time, since removing a node ends any iteration
        // standing on it. Other children and the track's attributes stay.
        while (pugi::xml_node k = t.child("key"))
            t.remove_child(k);
        writeKeys(t, track);
    }
    out = saved(doc);
    return true;
}

bool updateRocketBookmarks(std::string_view existing, const std::vector<uint32_t>& rows, std::string& out,
                           std::string* error)
{
    pugi::xml_document doc;
    if (!parse(existing, doc, error))
        return false;
    pugi::xml_node sync = doc.child("sync");
    pugi::xml_node list = sync.child("bookmarks");
    // The new list goes right after <tracks>, or at the end when there is none.
    if (!list)
        list = sync.child("tracks") ? sync.insert_child_after("bookmarks", sync.child("tracks"))
                                    : sync.append_child("bookmarks");
    while (pugi::xml_node b = list.child("bookmark"))
        list.remove_child(b);
    // unique() drops only neighbouring repeats, so the copy is sorted first: 40, 8, 40 becomes 8,
    // 40.
    std::vector<uint32_t> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    writeBookmarks(list, ordered);
    out = saved(doc);
    return true;
}
