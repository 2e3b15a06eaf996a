// Which player --pack copies: the release player of the same version beside
// the maker's (a build tree's build-release/, or installed with it), or the
// one VANTORIX_RELEASE_PLAYER names; anything else is passed over with a
// word, and without one the maker's player packs itself and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/pack.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const std::string kSystem = "windows", kOtherSystem = "linux";
const char* const kReleaseName = "vantorix.exe";
#else
const std::string kSystem = "linux", kOtherSystem = "windows";
const char* const kReleaseName = "vantorix";
#endif
const std::string kTag = "\nvantorix release player " + kSystem + " " + VANTORIX_VERSION + "\n";

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(PackPlayer, IsTheReleasePlayerOfThisVersionWhereOneIs)
{
    enum Place { None, BuildTree, Installed, Named };
    struct Case {
        const char* name;
        std::string beside;     // build-release/vantorix beside the build folder ("" none)
        std::string installed;  // lib/vantorix/vantorix-release ("" none)
        std::optional<std::string> variable;  // VANTORIX_RELEASE_PLAYER: a file's text, or "" for `none`
        Place chosen;
        std::string said;  // a line the choice says
        bool refused = false;
    };
    const std::string other = "ELF...\nvantorix release player " + kSystem + " 0.0.1\n...";
    const std::string otherSystem = "...\nvantorix release player " + kOtherSystem + " " + VANTORIX_VERSION + "\n";
    const std::vector<Case> cases = {
        {"nothing beside it", "", "", std::nullopt, None, "PACK: the player: this maker's player"},
        {"a build tree's release", "ELF" + kTag + "...", "", std::nullopt, BuildTree,
         "PACK: the player: the release player "},
        {"another version's", other, "", std::nullopt, None, " is no release player of version "},
        {"another system's", otherSystem, "", std::nullopt, None, " is no release player of version "},
        {"a maker's player there", "ELF plain player", "", std::nullopt, None, " is no release player of version "},
        {"another version's beside, this one's installed", other, kTag, std::nullopt, Installed,
         "PACK: the player: the release player "},
        {"installed only", "", "x" + kTag, std::nullopt, Installed, "PACK: the player: the release player "},
        {"the variable none", "ELF" + kTag, "", "", None, "(VANTORIX_RELEASE_PLAYER=none)"},
        {"the variable naming one", "", "", kTag, Named, " (VANTORIX_RELEASE_PLAYER)"},
        {"the variable naming none", "ELF" + kTag, "", other, None, "which is no release player of version",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = freshTestDir("pack_player");
        const fs::path self = root / "build" / "vantorix";
        writeFile(self, "the maker's player");
        if (!c.beside.empty())
            writeFile(root / "build-release" / kReleaseName, c.beside);
        if (!c.installed.empty())
            writeFile(root / "lib" / "vantorix" / "vantorix-release", c.installed);
        std::string variable;
        if (c.variable) {
            variable = c.variable->empty() ? "none" : (root / "named").string();
            if (!c.variable->empty())
                writeFile(root / "named", *c.variable);
        }
        const PackPlayer p = choosePackPlayer(self, c.variable ? variable.c_str() : nullptr);
        const fs::path want[] = {"", root / "build-release" / kReleaseName, root / "lib" / "vantorix" / "vantorix-release",
                                 root / "named"};
        EXPECT_EQ(want[c.chosen], p.file);
        EXPECT_EQ(c.refused, !p.error.empty()) << p.error;
        EXPECT_NE(std::string::npos, (c.refused ? p.error : p.said).find(c.said)) << p.said << p.error;
    }
}

// The maker's own file must not look like a release player's, or a maker's
// player beside another would be taken for one.
TEST(PackPlayer, TheTagIsWhole)
{
    EXPECT_TRUE(isReleasePlayerOfThisVersion(std::vector<uint8_t>(kTag.begin(), kTag.end())));
    const std::string cut = kTag.substr(0, kTag.size() - 1);
    EXPECT_FALSE(isReleasePlayerOfThisVersion(std::vector<uint8_t>(cut.begin(), cut.end())));
}

}  // namespace
