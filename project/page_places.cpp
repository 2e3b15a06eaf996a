/*
 * Writes and reads an optional blob section that gives the pages of text rows their own places.
 * Writing gathers the rows first and adds nothing to the blob when there are none. Reading finds
 * the section behind the streams and the title section, recognises it by its magic, and sends it
 * through one parser that serves both the size query and the full read. Places stay raw 32-bit
 * words throughout and are viewed as floats only to refuse infinities and NaNs.
 */
#include "project/page_places.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "project/blob_layout.h"
#include "project/fail_with.h"
#include "project/project_format.h"
#include "project/title_section.h"

namespace {

constexpr size_t kHeaderSize = 8 + 4;

// Assembles the word low byte first, whatever the host's byte order. It checks no bounds, so
// callers must know that four bytes remain.
uint32_t u32At(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void appendU32(std::vector<uint8_t>& blob, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool magicAt(std::span<const uint8_t> blob, size_t at)
{
    const std::string_view magic = project_format::kPagePlacesMagic;
    // The size comparison comes first so that the subtraction cannot wrap when `at` lies past the
    // end. parse relies on this too, as it subtracts `at` unchecked.
    return blob.size() >= at && blob.size() - at >= magic.size() &&
           std::equal(magic.begin(), magic.end(), blob.begin() + static_cast<std::ptrdiff_t>(at));
}

// Reads the section at `at` (which begins with the magic): its size, and
// its rows when `rows` is given.
bool parse(std::span<const uint8_t> blob, size_t at, size_t* size, std::vector<RowPlaces>* rows, std::string* error)
{
    const std::string cut = "the page places section ends inside its ";
    if (blob.size() - at < kHeaderSize)
        return failWith(error, cut + "byte count");
    const uint32_t count = u32At(blob, at + 8);
    if (count > blob.size() - at - kHeaderSize)
        return failWith(error, "the page places section says it holds " + std::to_string(count) + " bytes, but " +
                                   std::to_string(blob.size() - at - kHeaderSize) + " follow");
    const std::span<const uint8_t> body = blob.subspan(at + kHeaderSize, count);
    size_t p = 0;
    // Counts whole words left in the body; dividing the remainder avoids the overflow that
    // multiplying `words` could bring.
    const auto room = [&](size_t words) { return (body.size() - p) / 4 >= words; };
    if (!room(1))
        return failWith(error, cut + "row count");
    const uint32_t rowCount = u32At(body, p);
    p += 4;
    // Eight bytes is less than a row really takes, so this only turns away absurd counts early;
    // the loop still checks each row.
    if (rowCount > (body.size() - p) / 8)
        return failWith(error, "the page places section lists " + std::to_string(rowCount) +
                                   " rows, more than it holds");
    for (uint32_t r = 0; r < rowCount; ++r) {
        if (!room(2))
            return failWith(error, cut + "rows");
        RowPlaces row;
        row.node = static_cast<int32_t>(u32At(body, p));
        const uint32_t pages = u32At(body, p + 4);
        p += 8;
        const size_t words = (body.size() - p) / 4;  // room for the places and the end
        // One word is kept back for the row's end: with 20 bytes left, words is 5 and at most 4
        // pages fit. A node index of 2^31 or more turns negative and is refused here.
        if (row.node < 0 || words == 0 || pages > words - 1)
            return failWith(error, cut + "rows");
        for (uint32_t k = 0; k < pages; ++k, p += 4) {
            row.at.push_back(u32At(body, p));
            if (!std::isfinite(std::bit_cast<float>(row.at.back())))
                return failWith(error, "the page places section places page " + std::to_string(k + 1) + " of node " +
                                           std::to_string(row.node) + " at no finite number");
        }
        row.end = u32At(body, p);
        p += 4;
        if (!std::isfinite(std::bit_cast<float>(row.end)))
            return failWith(error, "the page places section ends the row of node " + std::to_string(row.node) +
                                       " at no finite number");
        // Rows are handed over as they pass, so a failure further on leaves the earlier ones in
        // the caller's vector.
        if (rows)
            rows->push_back(std::move(row));
    }
    // The byte count and the rows must agree exactly, since the next section is looked for right
    // after this one.
    if (p != body.size())
        return failWith(error, "the page places section holds " + std::to_string(body.size() - p) +
                                   " bytes after its rows");
    *size = kHeaderSize + count;
    return true;
}

}  // namespace

void appendPagePlacesSection(const ProjectDesc& project, std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> body;
    uint32_t rows = 0;
    for (size_t i = 0; i < project.nodes.size(); ++i) {
        const std::vector<uint32_t>& at = project.nodes[i].pagePlaces;
        if (at.empty())
            continue;
        ++rows;
        appendU32(body, static_cast<uint32_t>(i));
        appendU32(body, static_cast<uint32_t>(at.size()));
        for (uint32_t word : at)
            appendU32(body, word);
        appendU32(body, project.nodes[i].pageRowEnd);
    }
    if (rows == 0)
        return;
    const std::string_view magic = project_format::kPagePlacesMagic;
    blob.insert(blob.end(), magic.begin(), magic.end());
    // The 4 covers the row count word. One row with two pages has a 20-byte body, so 24 is written
    // and the section takes 36 bytes with its magic and count.
    appendU32(blob, static_cast<uint32_t>(4 + body.size()));
    appendU32(blob, rows);
    blob.insert(blob.end(), body.begin(), body.end());
}

bool pagePlacesSectionSize(std::span<const uint8_t> blob, size_t at, size_t* size, std::string* error)
{
    *size = 0;
    // Without the magic this succeeds and the size stays 0.
    return !magicAt(blob, at) || parse(blob, at, size, nullptr, error);
}

size_t pagePlacesAt(std::span<const uint8_t> blob)
{
    BlobLayout layout;
    size_t title = 0;
    if (!readBlobLayout(blob, layout, nullptr) || !titleSectionSize(blob, layout.byteEnd, &title, nullptr))
        return 0;
    return layout.byteEnd + title;
}

bool readPagePlaces(std::span<const uint8_t> blob, std::vector<RowPlaces>& rows, std::string* error)
{
    rows.clear();
    const size_t at = pagePlacesAt(blob);
    size_t size = 0;
    // An offset of 0 or a missing magic means success with no rows.
    return at == 0 || !magicAt(blob, at) || parse(blob, at, &size, &rows, error);
}
