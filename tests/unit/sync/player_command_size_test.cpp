// playerCommandSize: where each of the player's commands ends in the bytes
// it sends, for a transport that sends one command a message.
#include "sync/editor_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using editor_protocol::getTrack;
using editor_protocol::playerCommandSize;
using editor_protocol::setRow;

TEST(PlayerCommandSize, WholeCommandsPartsAndOthers)
{
    const std::string name300(300, 'x');
    struct Case {
        std::string bytes;
        size_t size;
    };
    const Case cases[] = {
        {"", 0},
        {setRow(7), 5},
        {setRow(7) + getTrack("a"), 5},
        {getTrack("camera:height"), 5 + 13},
        {getTrack(""), 5},
        {getTrack(name300), 5 + 300},  // a length past one byte
        {getTrack("bgr") + setRow(1), 5 + 3},
        // Parts of a command: not yet one.
        {setRow(7).substr(0, 4), 0},
        {getTrack("bgr").substr(0, 4), 0},
        {getTrack("bgr").substr(0, 7), 0},
        {getTrack(name300).substr(0, 304), 0},
        // The editor's commands, or bytes of no command: none of the player's.
        {std::string(1, '\0') + std::string(13, '\0'), 0},
        {std::string(1, '\x04') + std::string(1, '\x01'), 0},
        {std::string(1, '\x05'), 0},
        {std::string(1, '\xff') + std::string(8, 'z'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(c.size, playerCommandSize(c.bytes));
    }
}

// A name length near 2^32 neither wraps (size_t is 32 bits in the page)
// nor reads past the bytes.
TEST(PlayerCommandSize, HugeLengthIsNotWhole)
{
    for (const char* length : {"\xff\xff\xff\xfb", "\xff\xff\xff\xfc", "\xff\xff\xff\xff"}) {
        const std::string bytes = std::string(1, '\x02') + length + "abcd";
        EXPECT_EQ(0u, playerCommandSize(bytes));
    }
}

}  // namespace
