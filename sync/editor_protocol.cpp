/*
 * Builds the player's commands as byte strings and cuts the editor's byte stream into commands.
 * Bytes given to feed collect in a buffer; next checks the greeting once and then takes one
 * command per call, so it has to be called until it stops returning Command. A half command stays
 * in the buffer until the rest arrives. The first fault is kept: from then on feed drops its input
 * and next returns Fault.
 */
#include "sync/editor_protocol.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace editor_protocol {

namespace {

// Shifts give the most significant byte first whatever the host's byte order.
void putU32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>((v >> shift) & 0xff));
}

}  // namespace

std::string getTrack(std::string_view name)
{
    // The name "ab" becomes the bytes 02 00 00 00 02 61 62.
    std::string s(1, static_cast<char>(Command::GetTrack));
    putU32(s, static_cast<uint32_t>(name.size()));
    s.append(name);
    return s;
}

std::string setRow(uint32_t row)
{
    std::string s(1, static_cast<char>(Command::SetRow));
    putU32(s, row);
    return s;
}

}  // namespace editor_protocol

namespace {

using editor_protocol::Command;

uint32_t u32At(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Payload bytes after the command byte; -1 for a byte no editor sends.
int payloadSize(uint8_t command)
{
    switch (static_cast<Command>(command)) {
    case Command::SetKey:
        return 4 + 4 + 4 + 1;
    case Command::DeleteKey:
        return 4 + 4;
    case Command::SetRow:
        return 4;
    case Command::Pause:
        return 1;
    case Command::SaveTracks:
        return 0;
    case Command::GetTrack:
        break;  // the player's to send, not the editor's
    }
    return -1;
}

// Printable, short: for a greeting that was something else.
std::string shown(const uint8_t* p, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7f) {
            s.push_back(static_cast<char>(p[i]));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", p[i]);
            s += hex;
        }
    }
    return s;
}

}  // namespace

size_t editor_protocol::playerCommandSize(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // 64 bits: a name's length near 2^32 must not wrap a 32-bit size_t.
    uint64_t size = 0;
    if (!bytes.empty() && p[0] == uint8_t(Command::SetRow))
        size = 1 + 4;
    else if (bytes.size() >= 5 && p[0] == uint8_t(Command::GetTrack))
        size = 1 + 4 + uint64_t(u32At(p + 1));
    // A GET_TRACK with a 3-byte name needs 8 bytes, so 7 give 0. An unknown first byte leaves size
    // at 0.
    return size <= bytes.size() ? size_t(size) : 0;
}

void EditorReader::feed(std::span<const uint8_t> bytes)
{
    if (!fault_.empty())
        return;
    // Drop what has been read once it is most of the buffer.
    if (at_ > 0 && at_ >= buffer_.size() / 2) {
        // At most one byte more is moved down than is dropped, which keeps the cost of many small
        // feeds low.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

EditorReader::Result EditorReader::fail(std::string what)
{
    fault_ = std::move(what);
    buffer_.clear();
    at_ = 0;
    return Result::Fault;
}

EditorReader::Result EditorReader::next(EditorCommand* out)
{
    if (!fault_.empty())
        return Result::Fault;
    const uint8_t* p = buffer_.data() + at_;
    const size_t n = pending();
    if (!greeted_) {
        const auto& greeting = editor_protocol::kEditorGreeting;
        const size_t have = std::min(n, greeting.size());
        // Only the part received so far is compared, so a wrong peer fails at its first wrong
        // byte: "help" is refused after four bytes.
        if (!std::equal(p, p + have, greeting.begin()))
            return fail("the peer answered \"" + shown(p, have) + "\", not a sync editor's greeting");
        if (n < greeting.size())
            return Result::NeedMore;
        at_ += greeting.size();
        greeted_ = true;
        // Starts over because p and n are stale now; greeted_ is set, so this happens once.
        return next(out);
    }
    if (n == 0)
        return Result::NeedMore;
    const int size = payloadSize(p[0]);
    if (size < 0)
        return fail("the editor sent command " + std::to_string(p[0]) + ", which no editor sends");
    // Guards the reads below: SET_KEY reaches p[13], the last of its 14 bytes.
    if (n < size_t(1 + size))
        return Result::NeedMore;
    EditorCommand c;
    c.command = static_cast<Command>(p[0]);
    switch (c.command) {
    case Command::SetKey:
        c.track = u32At(p + 1);
        c.row = u32At(p + 5);
        // The bytes 3f 80 00 00 give 1.0.
        c.value = std::bit_cast<float>(u32At(p + 9));
        c.interpolation = p[13];
        if (!std::isfinite(c.value))
            return fail("the editor sent a key whose value is not a finite number");
        if (c.interpolation > 3)
            return fail("the editor sent a key with interpolation " + std::to_string(c.interpolation) +
                        ", outside 0..3");
        break;
    case Command::DeleteKey:
        c.track = u32At(p + 1);
        c.row = u32At(p + 5);
        break;
    case Command::SetRow:
        c.row = u32At(p + 1);
        break;
    case Command::Pause:
        c.pause = p[1] != 0;
        break;
    // SAVE_TRACKS has no payload to unpack, and GET_TRACK cannot get here, as payloadSize returns
    // -1 for it.
    case Command::SaveTracks:
    case Command::GetTrack:
        break;
    }
    // `out` is written only for a whole, checked command; on NeedMore or Fault it keeps its old
    // contents.
    at_ += size_t(1 + size);
    *out = c;
    return Result::Command;
}
