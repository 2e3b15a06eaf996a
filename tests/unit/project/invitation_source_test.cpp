// project/invitation.vxshow, the file the build compiles into the player, is
// the invitation the C++ description in tools/project_gen gives, byte for
// byte: editing the file's layout, names or comments never changes a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/blob_writer.h"
#include "project/embedded_project.h"
#include "project/show_file.h"
#include "tools/project_gen/invitation.h"
#include "test_paths.h"

namespace {

TEST(InvitationSource, TheFileCompilesToTheDescribedInvitation)
{
    ProjectDesc described;
    std::vector<std::string> problems;
    ASSERT_TRUE(describeInvitation(described, problems)) << (problems.empty() ? "" : problems.front());
    std::vector<uint8_t> reference;
    StreamUse use;
    std::string error;
    ASSERT_TRUE(writeProjectBlob(described, reference, &use, &error)) << error;
    EXPECT_EQ(kInvitationStreamUse, use);

    std::vector<uint8_t> compiled;
    ASSERT_TRUE(readShowFile(VX_SOURCE_DIR "/project/invitation.vxshow", compiled, &error)) << error;
    EXPECT_EQ(reference, compiled);

    const auto embedded = embeddedProjectBlob();
    EXPECT_EQ(reference, std::vector<uint8_t>(embedded.begin(), embedded.end()));
}

}  // namespace
