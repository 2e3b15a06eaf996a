// The editor's bytes as they come off the socket: the greeting and every
// command, split at any byte; and what an editor may not send.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sync/editor_protocol.h"

namespace {

using editor_protocol::Command;

// Most significant byte first, the order the protocol's numbers travel in: 640 is 0x280 and
// becomes 00 00 02 80.
std::string u32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Fourteen bytes: the command byte 0, three four-byte numbers and the interpolation byte. Value
// and interpolation are not checked here, so the refusal cases can build commands with a NaN or
// with interpolation 4.
std::string setKey(uint32_t track, uint32_t row, float value, uint8_t interpolation)
{
    // The zero command byte needs the count-and-char constructor; a "\0" literal would convert to
    // an empty string.
    return std::string(1, char(0)) + u32(track) + u32(row) + u32(std::bit_cast<uint32_t>(value)) +
           std::string(1, char(interpolation));
}

const std::string kGreeting = "hello, demo!";

// Drains the reader after each chunk, as a receive loop would. The loop stops on NeedMore and on
// Fault alike, so a caller that must tell them apart asks the reader once more. `chunk` must not
// be zero, or `at` would never advance.
std::vector<EditorCommand> readAll(EditorReader& reader, const std::string& bytes, size_t chunk)
{
    std::vector<EditorCommand> commands;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        const std::string part = bytes.substr(at, chunk);
        reader.feed({reinterpret_cast<const uint8_t*>(part.data()), part.size()});
        EditorCommand c;
        while (reader.next(&c) == EditorReader::Result::Command)
            commands.push_back(c);
    }
    return commands;
}

TEST(EditorProtocol, ThePlayersBytes)
{
    // The explicit length keeps the zero bytes, at which a plain literal would end: 1 command
    // byte, 4 of length and 13 of name make 18. The literal is split after \x0d because the c and
    // a of "camera" are hex digits and would join the escape.
    EXPECT_EQ(std::string("\x02\x00\x00\x00\x0d" "camera:height", 18), editor_protocol::getTrack("camera:height"));
    EXPECT_EQ(std::string("\x03\x00\x01\x02\x03", 5), editor_protocol::setRow(0x00010203));
    EXPECT_EQ(19u, editor_protocol::kPlayerGreeting.size());
}

TEST(EditorProtocol, ReadsEveryCommandHoweverTheBytesAreSplit)
{
    // After the greeting come six commands: set key, delete key, row 96, pause on, pause off and
    // save. The last literal packs three of them into five bytes.
    const std::string stream = kGreeting + setKey(2, 640, -1.5f, 3) + std::string("\x01", 1) + u32(2) + u32(640) +
                               std::string("\x03", 1) + u32(96) + std::string("\x04\x01\x04\x00\x05", 5);
    // Size 1 puts a border between all bytes; 13 is one more than the greeting, so the first chunk
    // also carries the first command's opening byte; the stream's own size delivers everything at
    // once.
    for (size_t chunk : {size_t(1), size_t(2), size_t(5), size_t(13), stream.size()}) {
        SCOPED_TRACE(chunk);
        EditorReader reader;
        const std::vector<EditorCommand> c = readAll(reader, stream, chunk);
        EXPECT_TRUE(reader.greeted());
        ASSERT_EQ(6u, c.size());
        EXPECT_EQ(Command::SetKey, c[0].command);
        EXPECT_EQ(2u, c[0].track);
        EXPECT_EQ(640u, c[0].row);
        EXPECT_EQ(-1.5f, c[0].value);
        EXPECT_EQ(3, c[0].interpolation);
        EXPECT_EQ(Command::DeleteKey, c[1].command);
        EXPECT_EQ(640u, c[1].row);
        EXPECT_EQ(Command::SetRow, c[2].command);
        EXPECT_EQ(96u, c[2].row);
        EXPECT_EQ(Command::Pause, c[3].command);
        EXPECT_TRUE(c[3].pause);
        EXPECT_FALSE(c[4].pause);
        EXPECT_EQ(Command::SaveTracks, c[5].command);
        EXPECT_EQ(0u, reader.pending());
    }
}

TEST(EditorProtocol, AHalfCommandWaitsForTheRest)
{
    EditorReader reader;
    // Seven of the fourteen bytes: the command, the whole track number and half of the row. The
    // pending count below is 7 and not 19 because the greeting has already been consumed.
    const std::string bytes = kGreeting + setKey(0, 1, 2.0f, 1).substr(0, 7);
    EXPECT_TRUE(readAll(reader, bytes, bytes.size()).empty());
    EXPECT_EQ(7u, reader.pending());
    EditorCommand c;
    EXPECT_EQ(EditorReader::Result::NeedMore, reader.next(&c));
}

TEST(EditorProtocol, RefusesWhatNoEditorSends)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"another greeting", "HTTP/1.1 400", "not a sync editor's greeting"},
        {"a greeting cut by a wrong byte", "hello, dem0!", "not a sync editor's greeting"},
        {"an unknown command", kGreeting + "\x09", "command 9"},
        {"GET_TRACK from the editor", kGreeting + std::string("\x02\x00\x00\x00\x01x", 6), "command 2"},
        {"a NaN value", kGreeting + setKey(0, 0, nan, 0), "not a finite number"},
        {"an infinite value", kGreeting + setKey(0, 0, -inf, 1), "not a finite number"},
        {"interpolation 4", kGreeting + setKey(0, 0, 1.0f, 4), "interpolation 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorReader reader;
        // One byte at a time, and the feeding goes on after the fault has arisen, so the checks
        // below also show that later bytes do not clear it.
        readAll(reader, c.bytes, 1);
        EditorCommand out;
        EXPECT_EQ(EditorReader::Result::Fault, reader.next(&out));
        EXPECT_NE(std::string::npos, reader.fault().find(c.message)) << reader.fault();
        // The fault has to stay a single line of text, even when the refused bytes came from a
        // foreign peer.
        EXPECT_EQ(std::string::npos, reader.fault().find('\n'));
        // Nothing more is read once it has failed.
        reader.feed({reinterpret_cast<const uint8_t*>("\x05"), 1});
        // In a greeted, healthy reader the byte 5 is a complete SAVE_TRACKS, so a reader that had
        // recovered would return Command here.
        EXPECT_EQ(EditorReader::Result::Fault, reader.next(&out));
    }
}

}  // namespace
