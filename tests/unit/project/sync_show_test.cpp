// Shows with sync tracks: the .vxshow with its .rocket file through the
// blob and back, the SyncNode's outputs at the music's row, what the reader
// and the loader refuse, the export's refusal to replace files, and
// --inspect's tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "graph/node_graph.h"
#include "project/blob_description.h"
#include "project/embedded_project.h"
#include "project/graph_printout.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "project/show_project.h"
#include "project/show_text.h"
#include "project/sync_keys_file.h"
#include "project/sync_node.h"
#include "project/sync_section.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// The tests edit copies that fixtureIn makes, so these originals stay as they are. The round trip
// also compares its first export with the keys file here.
const fs::path kFixtures = fs::path(VX_SOURCE_DIR) / "tests" / "sync";

// Binary mode leaves line ends alone, so two results can be compared byte for byte. A file that
// cannot be opened gives an empty string, not a test failure.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The stream is a temporary: it closes at the end of this statement, so the text is on disk
    // before the next call reads it. Old contents are dropped, and binary mode writes each "\n" as
    // one byte on every platform.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Takes a show from text to blob. An ASSERT cannot be used in a function that returns a value, so
// a failed read is recorded with its error and the caller carries on with whatever the blob then
// holds.
std::vector<uint8_t> compiled(const fs::path& show)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(readShowFile(show.string(), blob, &error)) << error;
    return blob;
}

// The fixture show in a folder of its own.
fs::path fixtureIn(const std::string& name)
{
    // Each test passes a name of its own, so no test sees files that another has edited. copy_file
    // throws when its target exists, so the folder must not already hold these two names.
    const fs::path dir = fixtures::freshDir(name);
    fs::copy_file(kFixtures / "clear_show.vxshow", dir / "clear_show.vxshow");
    fs::copy_file(kFixtures / "clear_keys.rocket", dir / "clear_keys.rocket");
    return dir;
}

TEST(SyncShow, TextAndKeysThroughTheBlobAndBackAreTheSameBytes)
{
    const fs::path dir = fixtureIn("sync-round-trip");
    const std::vector<uint8_t> blob = compiled(dir / "clear_show.vxshow");
    ASSERT_TRUE(hasSyncSection(blob));

    // Exported once, the files are in their written form; from there the
    // round trip is exact, for the text, the keys and the blob.
    std::string error;
    // Each export gets its own folder: the keys file's name comes from the show, not from the
    // output path, so a second export into the same folder would meet the first one's
    // clear_keys.rocket and be refused.
    fs::create_directories(dir / "a");
    ASSERT_TRUE(exportShowFile(blob, (dir / "a" / "show.vxshow").string(), &error)) << error;
    const std::vector<uint8_t> again = compiled(dir / "a" / "show.vxshow");
    // The fixture's text may be laid out differently from the exported text, but both must compile
    // to the same blob.
    EXPECT_EQ(blob, again);
    fs::create_directories(dir / "b");
    ASSERT_TRUE(exportShowFile(again, (dir / "b" / "show.vxshow").string(), &error)) << error;
    EXPECT_EQ(readFile(dir / "a" / "show.vxshow"), readFile(dir / "b" / "show.vxshow"));
    EXPECT_EQ(readFile(dir / "a" / "clear_keys.rocket"), readFile(dir / "b" / "clear_keys.rocket"));
    // The fixture's keys file is already in the written form.
    EXPECT_EQ(readFile(kFixtures / "clear_keys.rocket"), readFile(dir / "a" / "clear_keys.rocket"));
}

TEST(SyncShow, TheInvitationHasNoSyncSection)
{
    // The embedded project stands for a show without sync: the blob has no section, the
    // description no sync, and the written text must not gain an empty "sync" entry.
    EXPECT_FALSE(hasSyncSection(embeddedProjectBlob()));
    ProjectDesc described;
    std::string error;
    ASSERT_TRUE(describeProjectBlob(embeddedProjectBlob(), described, &error)) << error;
    EXPECT_FALSE(described.sync);
    EXPECT_EQ(std::string::npos, writeShowText(described).find("\"sync\""));
}

TEST(SyncShow, TheSyncNodeGivesEachTrackAtTheMusicsRow)
{
    registerAnimationOperators();
    const std::vector<uint8_t> blob = compiled(fixtureIn("sync-node") / "clear_show.vxshow");
    NodeGraph graph;
    FixedClock clock;
    graph.clock = &clock;
    std::string error;
    ProjectLoadInfo info;
    ASSERT_TRUE(LoadProject(graph, blob, &error, {}, &info)) << error;
    ASSERT_TRUE(info.sync);
    EXPECT_EQ("clear_keys.rocket", info.syncFile);
    auto* sync = dynamic_cast<SyncNode*>(graph.node(0));
    ASSERT_NE(nullptr, sync);

    // 120 bpm, 4 rows a beat: 8 rows a second. Blue steps to 1 at row 64,
    // 8 s; the frame before it is still row 63.
    const struct {
        uint32_t frames;
        float red, blue;
    } moments[] = {{0, 1.0f, 0.0f}, {352799, 1.0f, 0.0f}, {352800, 1.0f, 1.0f}, {441000, 1.0f, 1.0f}};
    for (const auto& m : moments) {
        clock.set(m.frames);
        ++graph.frameCounter;
        graph.evaluateFrame();
        EXPECT_EQ(m.red, sync->outputFloat(0)) << m.frames;
        EXPECT_EQ(0.0f, sync->outputFloat(1)) << m.frames;
        EXPECT_EQ(m.blue, sync->outputFloat(2)) << m.frames;
    }
    // An edit of the shared timeline shows in the next frame.
    info.sync->tracks[1].setKey({0, 0.5f, SyncInterpolation::Step});
    ++graph.frameCounter;
    graph.evaluateFrame();
    EXPECT_EQ(0.5f, sync->outputFloat(1));
}

// An editor's key, with the show paused, reaches the nodes that take the
// track in the next frame, also those pulled before the SyncNode runs.
TEST(SyncShow, AnEditShowsInTheNextFrameThroughTheNodesThatTakeTheTrack)
{
    registerAnimationOperators();
    const fs::path dir = fixtureIn("sync-edit");
    writeFile(dir / "edit.vxshow", R"({
      "format": "vantorix-show", "version": 1, "endTime": 99999, "root": "shown",
      "sync": {"bpm": 120, "rowsPerBeat": 4, "file": "clear_keys.rocket"},
      "nodes": [
        {"name": "shown", "kind": "GroupNode", "inputs": [{"type": "float", "from": "sum", "output": 0}],
         "outputs": ["float"]},
        {"name": "sum", "kind": "AddNode",
         "inputs": [{"type": "float", "from": "sync", "output": 0}, {"type": "float", "value": 0.25}],
         "outputs": ["float"]},
        {"name": "sync", "kind": "SyncNode", "tracks": ["clear:red"], "inputs": [], "outputs": ["float"]}
      ]})");
    const std::vector<uint8_t> blob = compiled(dir / "edit.vxshow");
    NodeGraph graph;
    FixedClock clock(441000);
    graph.clock = &clock;
    std::string error;
    ProjectLoadInfo info;
    ASSERT_TRUE(LoadProject(graph, blob, &error, {}, &info)) << error;
    ASSERT_TRUE(info.sync);
    const int32_t red = info.sync->find("clear:red");
    ASSERT_GE(red, 0);
    auto frame = [&graph] {
        graph.evaluateFrame();
        ++graph.frameCounter;
        return graph.node(0)->outputFloat(0);
    };
    EXPECT_EQ(1.25f, frame());
    EXPECT_EQ(1.25f, frame());  // paused: the same time again
    info.sync->tracks[size_t(red)].setKey({0, 0.5f, SyncInterpolation::Step});
    EXPECT_EQ(0.75f, frame());
}

// The player asks an editor for the show's tracks in the order its
// SyncNodes name them, whatever order the keys file has them in.
TEST(SyncShow, TheShowsTracksComeFirstInItsOrderThenTheFilesOthers)
{
    const fs::path dir = fixtureIn("sync-order");
    // This file puts "extra" before "clear:blue" and leaves out "clear:red" and "clear:green". The
    // two it lacks must still get a track, at their place in the show's order.
    writeFile(dir / "clear_keys.rocket",
              R"(<sync><tracks><track name="extra"/><track name="clear:blue"><key row="2" value="0.5"/></track>)"
              R"(</tracks></sync>)");
    SyncSection section;
    std::string error;
    ASSERT_TRUE(readSyncSection(compiled(dir / "clear_show.vxshow"), section, &error)) << error;
    std::vector<std::string> names;
    for (const SyncTrack& track : section.sync.keys.tracks)
        names.push_back(track.name);
    EXPECT_EQ((std::vector<std::string>{"clear:red", "clear:green", "clear:blue", "extra"}), names);
    // Blue was second in the file and is now at index 2; its key must have moved with it.
    ASSERT_EQ(1u, section.sync.keys.tracks[2].keys.size());
    EXPECT_EQ(0.5f, section.sync.keys.tracks[2].keys[0].value);
    // Node 0's outputs are linked by index into the merged list, so output 2 must point at blue's
    // new place. The file's "extra" is linked to no output.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), section.nodeTracks.at(0));
}

TEST(SyncShow, AKeysFileNotThereYetGivesEmptyTracksAndANote)
{
    const fs::path dir = fixtureIn("sync-no-keys");
    fs::remove(dir / "clear_keys.rocket");
    std::vector<uint8_t> blob;
    std::string error, note;
    // The read succeeds, so the missing file is told through the note and not through the error.
    ASSERT_TRUE(readShowFile((dir / "clear_show.vxshow").string(), blob, &error, &note)) << error;
    EXPECT_NE(std::string::npos, note.find("clear_keys.rocket does not exist yet")) << note;
    SyncSection section;
    ASSERT_TRUE(readSyncSection(blob, section, &error)) << error;
    // The three tracks come from the names in the SyncNode alone, as there is no file to give any.
    ASSERT_EQ(3u, section.sync.keys.tracks.size());
    for (const SyncTrack& track : section.sync.keys.tracks)
        EXPECT_TRUE(track.keys.empty()) << track.name;
}

// Each edit of the fixture, refused with one line naming the place.
TEST(SyncShow, TheReaderRefusesWhatCannotBeSynced)
{
    const fs::path dir = fixtureIn("sync-refusals");
    const std::string show = readFile(dir / "clear_show.vxshow");
    // Gives a copy of the show with the first match of one piece of text replaced. If the fixture
    // no longer holds that text, the EXPECT says so; otherwise the case would go on with an
    // unedited show and fail for an unclear reason.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = show;
        const size_t at = s.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // This must match the fixture's line byte for byte, since edited() searches for it.
    const std::string syncLine = R"("sync": {"bpm": 120, "rowsPerBeat": 4, "file": "clear_keys.rocket"},)";
    // Each case makes one edit and gives a part of the message it must cause. The backslash case
    // is escaped twice, for C++ and for the show's text: the file holds "keys\\..\\x.rocket",
    // which reads as keys\..\x.rocket.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"no sync section", edited(syncLine, ""), "needs the file's \"sync\" section"},
        {"a file above the show's folder", edited("\"clear_keys.rocket\"", "\"../keys.rocket\""),
         "must name a file in the show's folder"},
        {"an absolute file", edited("\"clear_keys.rocket\"", "\"/tmp/keys.rocket\""), "must name a file"},
        {"a backslash", edited("\"clear_keys.rocket\"", "\"keys\\\\..\\\\x.rocket\""), "must name a file"},
        {"no tempo", edited("\"bpm\": 120, ", ""), "\"sync\": needs \"bpm\""},
        {"a tempo of 0", edited("\"bpm\": 120", "\"bpm\": 0"), "\"bpm\" must be above 0"},
        {"no rows", edited("\"rowsPerBeat\": 4", "\"rowsPerBeat\": 0"), "\"rowsPerBeat\""},
        {"an unknown sync field", edited("\"rowsPerBeat\": 4", "\"rowsPerBeat\": 4, \"rpb\": 4"),
         "unknown field \"rpb\""},
        {"fewer outputs than tracks", edited("\"outputs\": [\"float\", \"float\", \"float\"]",
                                             "\"outputs\": [\"float\", \"float\"]"),
         "names 3 tracks but has 2 outputs"},
        {"an output that is no float", edited("\"outputs\": [\"float\", \"float\", \"float\"]",
                                              "\"outputs\": [\"float\", \"int\", \"float\"]"),
         "output 1: must be a plain \"float\""},
        {"an empty track name", edited("\"clear:green\"", "\"\""), "a track name must be"},
        {"tracks on a clear", edited("\"kind\": \"ClearNode\",", "\"kind\": \"ClearNode\", \"tracks\": [],"),
         "has \"tracks\", which only a SyncNode has"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, as the checks themselves do not say which
        // case they are in.
        SCOPED_TRACE(c.what);
        // The edit goes under another name in the same folder: the keys file is still found beside
        // it, and clear_show.vxshow stays unedited for the last check.
        writeFile(dir / "edited.vxshow", c.text);
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_FALSE(readShowFile((dir / "edited.vxshow").string(), blob, &error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_NE(std::string::npos, error.find("edited.vxshow")) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    }
    // A broken keys file is named.
    writeFile(dir / "clear_keys.rocket", "<sync><tracks><track name=\"clear:red\"><key row=\"x\"/>");
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_FALSE(readShowFile((dir / "clear_show.vxshow").string(), blob, &error));
    EXPECT_NE(std::string::npos, error.find("clear_keys.rocket: line 1")) << error;
}

// Damaged sync sections: the loader says what is wrong and reads nothing
// outside the blob (the sanitizer builds run this too).
TEST(SyncShow, TheLoaderRefusesADamagedSyncSection)
{
    registerAnimationOperators();
    const std::vector<uint8_t> good = compiled(fixtureIn("sync-damage") / "clear_show.vxshow");
    const size_t section = 6400;
    const size_t body = section + 12;
    const auto damaged = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const auto setU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // After the tempo (8), the file name (4 + 17), the rows (4): the track count.
    const size_t trackCount = body + 8 + 4 + 17 + 4;
    const struct {
        const char* what;
        std::vector<uint8_t> blob;
        const char* message;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 5), "holds"},
        {"a wrong size", damaged([&](auto& b) { setU32(b, section + 8, 3); }), "says it holds 3 bytes"},
        {"a tempo of 0", damaged([&](auto& b) { setU32(b, body, 0); }), "tempo"},
        {"a file outside the folder", damaged([&](auto& b) { b[body + 12] = '/'; }), "must name a file"},
        {"a huge track count", damaged([&](auto& b) { setU32(b, trackCount, 0x7fffffff); }),
         "more than it holds"},
        {"a NaN key", damaged([&](auto& b) {
             // The first track's name (4 + 9) and key count (4), then the key's row (4): its value.
             setU32(b, trackCount + 4 + 4 + 9 + 4 + 4, 0x7fc00000);
         }),
         "no finite number"},
        {"a SyncNode's track past the list", damaged([&](auto& b) { setU32(b, b.size() - 4, 9); }),
         "links a SyncNode to track 9"},
        {"bytes after the end", damaged([&](auto& b) {
             b.push_back(0);
             setU32(b, section + 8, uint32_t(b.size() - body));
         }),
         "bytes after its SyncNode list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeGraph graph;
        std::string error;
        EXPECT_FALSE(LoadProject(graph, c.blob, &error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    // A SyncNode in a blob without the section.
    NodeGraph graph;
    std::string error;
    EXPECT_FALSE(LoadProject(graph, std::vector<uint8_t>(good.begin(), good.begin() + section), &error));
    EXPECT_NE(std::string::npos, error.find("node 0 (SyncNode) is in a project without a sync section")) << error;
}

TEST(SyncShow, TheExportReplacesNoFileUnlessAsked)
{
    const fs::path dir = fixtureIn("sync-export");
    const std::vector<uint8_t> blob = compiled(dir / "clear_show.vxshow");
    writeFile(dir / "out.vxshow", "a maker's edits");
    std::string error;
    // The .rocket beside it exists (the fixture's): nothing is written.
    fs::remove(dir / "out.vxshow");
    EXPECT_FALSE(exportShowFile(blob, (dir / "out.vxshow").string(), &error));
    EXPECT_NE(std::string::npos, error.find("clear_keys.rocket exists: not replaced")) << error;
    // Only the keys file stood in the way, yet the show was not written either: both names have to
    // be checked before the first write.
    EXPECT_FALSE(fs::exists(dir / "out.vxshow"));
    writeFile(dir / "out.vxshow", "a maker's edits");
    fs::remove(dir / "clear_keys.rocket");
    // Now the other way round: the show exists and the keys file does not. The maker's text must
    // stay, and no .rocket file may appear alone.
    EXPECT_FALSE(exportShowFile(blob, (dir / "out.vxshow").string(), &error));
    EXPECT_EQ("a maker's edits", readFile(dir / "out.vxshow"));
    EXPECT_FALSE(fs::exists(dir / "clear_keys.rocket"));
    // The last argument allows replacing, so the same call now writes both files.
    EXPECT_TRUE(exportShowFile(blob, (dir / "out.vxshow").string(), &error, true)) << error;
    EXPECT_TRUE(fs::exists(dir / "clear_keys.rocket"));
    // Compiling the exported show also reads the keys file just written, so equal blobs prove
    // both.
    EXPECT_EQ(blob, compiled(dir / "out.vxshow"));
}

// The editor's save: the keys into the show's .rocket file, what else the
// file holds kept, and never a byte outside the show's folder.
TEST(SyncShow, SavingTheKeysStaysInTheShowsFolder)
{
    constexpr uint32_t kShowRows = 1000;
    const fs::path dir = fixtureIn("sync-save");
    const std::string show = (dir / "clear_show.vxshow").string();
    writeFile(dir / "clear_keys.rocket",
              R"(<sync rows="64"><tracks><track name="clear:red" color="ff00ff00"/></tracks></sync>)");
    const std::vector<SyncTrack> tracks = {{"clear:red", {{4, 0.5f, SyncInterpolation::Ramp}}}};
    std::string error;
    ASSERT_TRUE(saveSyncKeys(show, "clear_keys.rocket", tracks, kShowRows, &error)) << error;
    const std::string saved = readFile(dir / "clear_keys.rocket");
    EXPECT_NE(std::string::npos, saved.find("color=\"ff00ff00\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find(R"(<key row="4" value="0.5" interpolation="3")")) << saved;
    EXPECT_NE(std::string::npos, saved.find(R"(<sync rows="64">)")) << "the file's own rows hide no key";
    // A new show's file: the rows the show spans, for an editor to reach its end.
    ASSERT_TRUE(saveSyncKeys(show, "new.rocket", tracks, kShowRows, &error)) << error;
    EXPECT_NE(std::string::npos, readFile(dir / "new.rocket").find(R"(<sync rows="1000">)"))
        << readFile(dir / "new.rocket");

    // A folder of the path that links out of the show's folder.
    const fs::path outside = fixtures::freshDir("sync-save-outside");
    std::error_code ec;
    fs::create_directory_symlink(outside, dir / "keys", ec);
    if (ec)
        GTEST_SKIP() << "no symbolic links here (" << ec.message() << ")";
    EXPECT_FALSE(saveSyncKeys(show, "keys/k.rocket", tracks, kShowRows, &error));
    EXPECT_NE(std::string::npos, error.find("lies outside the show's folder")) << error;
    EXPECT_TRUE(fs::is_empty(outside));

    // A link where the file is first written: removed, not written through.
    writeFile(outside / "victim", "kept");
    fs::create_symlink(outside / "victim", dir / "clear_keys.rocket.partial");
    ASSERT_TRUE(saveSyncKeys(show, "clear_keys.rocket", tracks, kShowRows, &error)) << error;
    EXPECT_EQ("kept", readFile(outside / "victim"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "clear_keys.rocket.partial")));

    // The .rocket file a link in the show's folder: its target inside the
    // folder takes the keys (and keeps its permissions), the link stays.
    fs::create_directory(dir / "takes");
    writeFile(dir / "takes" / "k.rocket", "<sync rows=\"64\"><tracks/></sync>");
    fs::permissions(dir / "takes" / "k.rocket", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(fs::path("takes") / "k.rocket", dir / "linked.rocket");
    ASSERT_TRUE(saveSyncKeys(show, "linked.rocket", tracks, kShowRows, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "linked.rocket"));
    EXPECT_NE(std::string::npos, readFile(dir / "takes" / "k.rocket").find(R"(<key row="4")"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(dir / "takes" / "k.rocket").permissions());
    // A link out of the folder: refused, its target untouched.
    fs::create_symlink(outside / "victim", dir / "out.rocket");
    EXPECT_FALSE(saveSyncKeys(show, "out.rocket", tracks, kShowRows, &error));
    EXPECT_NE(std::string::npos, error.find("(a link to " + (outside / "victim").string() + ") lies outside"))
        << error;
    EXPECT_EQ("kept", readFile(outside / "victim"));
    EXPECT_TRUE(fs::is_symlink(dir / "out.rocket"));
}

// The time line's bookmarks into the same file: the keys and the rest kept,
// a new file made with the show's rows, the show's folder kept to.
TEST(SyncShow, SavingTheBookmarksKeepsTheKeys)
{
    constexpr uint32_t kShowRows = 1000;
    const fs::path dir = fixtureIn("sync-bookmarks");
    const std::string show = (dir / "clear_show.vxshow").string();
    writeFile(dir / "clear_keys.rocket", R"(<sync rows="64"><tracks><track name="clear:red" color="ff00ff00">)"
                                         R"(<key row="4" value="0.5" interpolation="3"/></track></tracks></sync>)");
    std::string error;
    ASSERT_TRUE(saveSyncBookmarks(show, "clear_keys.rocket", {32, 8}, kShowRows, &error)) << error;
    RocketFile file;
    bool missing = true;
    ASSERT_TRUE(readSyncKeys(dir / "clear_keys.rocket", file, &missing, &error)) << error;
    EXPECT_EQ(file.bookmarks, (std::vector<uint32_t>{8, 32}));
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].keys, (std::vector<SyncKey>{{4, 0.5f, SyncInterpolation::Ramp}}));
    EXPECT_NE(std::string::npos, readFile(dir / "clear_keys.rocket").find("color=\"ff00ff00\""));

    ASSERT_TRUE(saveSyncBookmarks(show, "new.rocket", {5}, kShowRows, &error)) << error;
    ASSERT_TRUE(readSyncKeys(dir / "new.rocket", file, &missing, &error)) << error;
    EXPECT_EQ(file.rows, kShowRows);
    EXPECT_EQ(file.bookmarks, (std::vector<uint32_t>{5}));

    EXPECT_FALSE(saveSyncBookmarks(show, "../out.rocket", {5}, kShowRows, &error));
    EXPECT_NE(std::string::npos, error.find("lies outside the show's folder")) << error;
}

TEST(SyncShow, InspectPrintsEachTracksRowAndValue)
{
    // inspectShow takes no blob; it works on the project chosen here. That choice outlives the
    // call, so it is set back to an empty one below for the tests that follow.
    chooseShowProject(compiled(fixtureIn("sync-inspect") / "clear_show.vxshow"));
    std::ostringstream out, err;
    ASSERT_EQ(0, inspectShow(8.5, out, err)) << err.str();
    chooseShowProject({});
    // 8.5 s at 8 rows a second is row 68. That is beat 17 at 4 rows a beat, or 4 full bars of 4
    // beats and one beat more: bar 5, beat 2, both counted from 1.
    EXPECT_NE(std::string::npos, out.str().find("sync row 68.000000 bar 5:2 (120 bpm, 4 rows a beat)\n"))
        << out.str();
    // Row 68 is past blue's step at row 64, so blue is 1 while green stays 0.
    EXPECT_NE(std::string::npos, out.str().find("track \"clear:blue\" 1\n")) << out.str();
    EXPECT_NE(std::string::npos, out.str().find("track \"clear:green\" 0\n")) << out.str();
}

}  // namespace
