// The sync editors' protocol as bytes: what the player sends (its greeting,
// GET_TRACK, SET_ROW) and a reader of what an editor sends (its greeting,
// then SET_KEY, DELETE_KEY, SET_ROW, PAUSE and SAVE_TRACKS), fed with bytes
// as they arrive, split anywhere. Integers are 32-bit big-endian; a value is
// its float's 32 bits sent as such an integer.
//
// Everything read is untrusted: an unknown command byte, a greeting that is
// not an editor's, an interpolation outside 0..3, a value that is NaN or
// infinite are faults, after which the reader reads nothing more. Numbers
// that need the connection's context (track numbers, rows) are the caller's
// to check. No sockets here.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor_protocol {

inline constexpr std::string_view kPlayerGreeting = "hello, synctracker!";
inline constexpr std::string_view kEditorGreeting = "hello, demo!";

enum class Command : uint8_t { SetKey = 0, DeleteKey = 1, GetTrack = 2, SetRow = 3, Pause = 4, SaveTracks = 5 };

std::string getTrack(std::string_view name);
std::string setRow(uint32_t row);

// The length of the player's whole command (GET_TRACK or SET_ROW) that
// `bytes` start with; 0 when they start with none or only part of one. For a
// transport that carries each command in a message of its own.
size_t playerCommandSize(std::string_view bytes);

}  // namespace editor_protocol

struct EditorCommand {
    editor_protocol::Command command = editor_protocol::Command::SaveTracks;
    uint32_t track = 0;          // SET_KEY, DELETE_KEY
    uint32_t row = 0;            // SET_KEY, DELETE_KEY, SET_ROW
    float value = 0.0f;          // SET_KEY
    uint8_t interpolation = 0;   // SET_KEY, 0..3
    bool pause = false;          // PAUSE
};

class EditorReader {
public:
    enum class Result { Command, NeedMore, Fault };

    // Keeps the bytes for next().
    void feed(std::span<const uint8_t> bytes);
    // The next whole command (after the greeting), NeedMore when the bytes
    // so far end inside one, Fault (for good) when they cannot be an
    // editor's.
    Result next(EditorCommand* out);

    bool greeted() const { return greeted_; }
    // Bytes kept that no whole command has used yet (a half command).
    size_t pending() const { return buffer_.size() - at_; }
    // One line: what was wrong.
    const std::string& fault() const { return fault_; }

private:
    Result fail(std::string what);

    std::vector<uint8_t> buffer_;
    size_t at_ = 0;
    bool greeted_ = false;
    std::string fault_;
};
