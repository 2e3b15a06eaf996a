// The editor's save in the live show: one SYNC line whatever the show is (a
// show file with its .rocket file, one that names none, a packed show with
// no show file at all), and a file only where the show's folder has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/editor_sync.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(EditorSave, SaysInOneLineWhatWasWrittenOrWhyNothingWas)
{
    const fs::path dir = freshTestDir("editor_save");
    const std::string show = (dir / "show.vxshow").string();
    SyncTimeline timeline;
    timeline.tracks = {{"red", {{0, 1.0f, SyncInterpolation::Step}, {8, 0.0f, SyncInterpolation::Linear}}},
                       {"green", {}}};
    const struct {
        const char* what;
        std::string showFile;
        std::string syncFile;
        std::string line;
        const char* written;  // the file the save makes, if any
    } cases[] = {
        {"a show file and its .rocket file", show, "keys.rocket",
         "SYNC: saved 2 keys of 2 tracks to " + (dir / "keys.rocket").string(), "keys.rocket"},
        {"a show that names no .rocket file", show, "",
         "SYNC: the editor asked to save, but the show names no .rocket file; nothing written", nullptr},
        {"a packed show", "", "keys.rocket",
         "SYNC: the editor asked to save, but a packed show has no .rocket file to write; the keys stay in the "
         "editor (save them there, into the show's own .rocket file, and pack the show again)",
         nullptr},
        {"a .rocket file out of the show's folder", show, "../keys.rocket",
         "SYNC: the editor asked to save: " + (dir / "../keys.rocket").string() + " lies outside the show's folder",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "keys.rocket");
        std::string line;
        ASSERT_NO_THROW(line = saveEditorKeys(c.showFile, c.syncFile, timeline, 400));
        EXPECT_EQ(0u, line.find(c.line)) << line;
        EXPECT_EQ(std::string::npos, line.find('\n')) << line;
        EXPECT_EQ(c.written != nullptr, fs::exists(dir / "keys.rocket"));
        if (c.written) {
            std::ifstream in(dir / c.written);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(std::string::npos, text.find("<sync rows=\"400\">")) << "the show's rows: " << text;
        }
        EXPECT_FALSE(fs::exists("keys.rocket")) << "written in the working directory";
    }
}

}  // namespace
