/*
 * Lets one executable file carry a show behind its own bytes. A marker in the program's data
 * stores where those bytes end; zero means no show is carried. At start readOwnPayload goes by
 * that number to the payload and decodes it. For packing, the packableProgramBytes functions load
 * a player into memory and set the marker in that copy, so the running program's own marker stays
 * as it was.
 */
#include "app/packed_program.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/process.h"
#include "project/fail_with.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMagicSize = 16;
constexpr size_t kMarkerSize = kMagicSize + 8;

// The magic, then the player's size as a u64, little-endian. volatile: the
// value changes in the file, not in the source, and must be read from
// there. Its bytes appear nowhere else in the program: nothing copies them.
volatile uint8_t gMarker[kMarkerSize] = {'V', 'X', '-', 'P', 'A', 'C', 'K', 'E', 'D', '-', 'S', 'H', 'O', 'W', '-', '@',
                                         0, 0, 0, 0, 0, 0, 0, 0};

// Builds the 24 bytes to search for or write. The magic is read from gMarker byte by byte instead
// of from a second literal, which could put it in the file twice and make setPayloadMarker refuse.
std::vector<uint8_t> markerBytes(uint64_t size)
{
    std::vector<uint8_t> bytes(kMarkerSize);
    for (size_t i = 0; i < kMagicSize; ++i)
        bytes[i] = gMarker[i];
    // Lowest byte first: 5000 is 0x1388, so the bytes are 88 13 and six zeros.
    for (size_t i = 0; i < 8; ++i)
        bytes[kMagicSize + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
}

uint64_t markedSize()
{
    uint64_t size = 0;
    // Widened before the shift: a uint8_t would become an int, too narrow for shifts up to 56.
    for (size_t i = 0; i < 8; ++i)
        size |= uint64_t(gMarker[kMagicSize + i]) << (8 * i);
    return size;
}

// Bytes [from, from + count) of `path`.
bool readRange(const fs::path& path, uint64_t from, uint64_t count, std::vector<uint8_t>& bytes, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failWith(error, path.string() + ": cannot be opened to read its packed show");
    bytes.resize(static_cast<size_t>(count));
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    // A short read sets failbit. A count of 0 passes with no bytes.
    if (!in || static_cast<uint64_t>(in.gcount()) != count)
        return failWith(error, path.string() + ": cannot be read");
    return true;
}

}  // namespace

OwnPayload readOwnPayload(ShowPayload& payload, fs::path* program, std::string* error)
{
    const uint64_t programSize = markedSize();
    if (programSize == 0)
        return OwnPayload::None;
    const fs::path path = executablePath();
    if (program)
        *program = path;
    if (path.empty()) {
        failWith(error, "this program carries a packed show but cannot find its own file to read it");
        return OwnPayload::Damaged;
    }
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(path, ec);
    if (ec) {
        failWith(error, path.string() + ": cannot be read (" + ec.message() + ")");
        return OwnPayload::Damaged;
    }
    // This test comes first because the sizes are unsigned: with a file of 4900 and a program of
    // 5000, fileSize - programSize would wrap around to a huge number.
    if (fileSize < programSize) {
        failWith(error, path.string() + ": the packed show is cut short: the file ends " +
                            std::to_string(programSize - fileSize) + " bytes before the program's own end");
        return OwnPayload::Damaged;
    }
    // Checked before readRange, which allocates the whole count at once.
    if (fileSize - programSize > kMaxPayloadBytes) {
        failWith(error, path.string() + ": the packed show is damaged: " + std::to_string(fileSize - programSize) +
                            " bytes follow the program, more than a packed show can hold");
        return OwnPayload::Damaged;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readRange(path, programSize, fileSize - programSize, bytes, error))
        return OwnPayload::Damaged;
    if (!decodeShowPayload(bytes, payload, &why)) {
        failWith(error, path.string() + ": " + why);
        return OwnPayload::Damaged;
    }
    return OwnPayload::Found;
}

bool setPayloadMarker(std::vector<uint8_t>& program, uint64_t current, uint64_t size)
{
    const std::vector<uint8_t> marker = markerBytes(current);
    const auto at = std::search(program.begin(), program.end(), marker.begin(), marker.end());
    // Exactly one match is needed; with two it is not known which one the program reads at start.
    // The second search begins one byte after the first match. On false the program is unchanged.
    if (at == program.end() || std::search(at + 1, program.end(), marker.begin(), marker.end()) != program.end())
        return false;
    const std::vector<uint8_t> marked = markerBytes(size);
    std::copy(marked.begin(), marked.end(), at);
    return true;
}

bool packableProgramBytes(std::vector<uint8_t>& bytes, std::string* error)
{
    const fs::path path = executablePath();
    if (path.empty())
        return failWith(error, "cannot find this program's own file to copy");
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(path, ec);
    if (ec)
        return failWith(error, path.string() + ": cannot be read (" + ec.message() + ")");
    // A packed program's own bytes end where its payload begins.
    const uint64_t current = markedSize();
    // A marker of 5000 in a file of 7000 copies the first 5000 bytes, leaving the old show out; a
    // marker of 0 copies all 7000.
    const uint64_t size = current != 0 ? current : fileSize;
    if (size > fileSize)
        return failWith(error, path.string() + ": is shorter than its own program; it cannot be copied");
    if (!readRange(path, 0, size, bytes, error))
        return false;
    if (!setPayloadMarker(bytes, current, size))
        return failWith(error, path.string() + ": holds no single packed-show marker; it cannot be packed");
    return true;
}

bool packableProgramBytesOf(const fs::path& player, std::vector<uint8_t>& bytes, std::string* error)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(player, ec);
    if (ec)
        return failWith(error, player.string() + ": cannot be read (" + ec.message() + ")");
    if (!readRange(player, 0, size, bytes, error))
        return false;
    // Searching for a marker of 0 turns down a player that already carries a show.
    if (!setPayloadMarker(bytes, 0, size))
        return failWith(error, player.string() + ": holds no single unset packed-show marker; it is no plain player");
    return true;
}
