/*
 * Checks, writes and reads the optional title section of a project blob. The same title check
 * guards reading, so a stored title is held to the rules set for a new one. Reading a title first
 * finds where the streams end, then measures the section there, and takes the text only if both
 * steps succeed and a section exists.
 */
#include "project/title_section.h"

#include <algorithm>

#include "project/blob_layout.h"
#include "project/fail_with.h"
#include "project/project_format.h"

namespace {

// The magic's 8 bytes and the u32 byte count.
constexpr size_t kHeaderSize = 8 + 4;

// The length of the UTF-8 sequence at s[i], 0 when it is not well formed
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8Sequence(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    size_t n = 0;
    // Bounds for the second byte alone; later bytes may span the full 0x80..0xbf.
    unsigned char low = 0x80, high = 0xbf;
    // Leads 0xc0 and 0xc1 are left out because they could only encode ASCII in overlong form.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        // After 0xe0 a second byte below 0xa0 would be overlong; after 0xed one above 0x9f would
        // be a surrogate, so ed a0 80 (U+D800) is refused.
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        // f4 8f bf bf is U+10FFFF, the last code point.
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test comes first so that a sequence cut off by the end is never read past it.
    if (s.size() - i < n || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf)
            return 0;
    return n;
}

// Little-endian. Does no bounds check: the caller makes sure four bytes follow.
uint32_t u32At(std::span<const uint8_t> blob, size_t at)
{
    return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 |
           uint32_t(blob[at + 3]) << 24;
}

bool magicAt(std::span<const uint8_t> blob, size_t at)
{
    const std::string_view magic = project_format::kTitleSectionMagic;
    // Comparing with at first keeps the unsigned subtraction from wrapping when at lies past the
    // end.
    return blob.size() >= at && blob.size() - at >= magic.size() &&
           std::equal(magic.begin(), magic.end(), blob.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::string titleProblem(std::string_view title)
{
    if (title.empty() || title.size() > kMaxTitleBytes)
        return "must be 1 to " + std::to_string(kMaxTitleBytes) + " bytes long, got " + std::to_string(title.size());
    for (size_t i = 0; i < title.size();) {
        const size_t n = utf8Sequence(title, i);
        if (n == 0)
            return "is not UTF-8 (byte " + std::to_string(i) + ")";
        // C0 controls, DEL and the C1 controls (U+0080..U+009F, 0xc2 0x80..0x9f).
        const auto c = static_cast<unsigned char>(title[i]);
        // Reading title[i + 1] is in range, since a sequence led by 0xc2 was accepted only with
        // its second byte present.
        if (c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(title[i + 1]) < 0xa0))
            return "holds a control character (byte " + std::to_string(i) + ")";
        i += n;
    }
    return {};
}

void appendTitleSection(std::string_view title, std::vector<uint8_t>& blob)
{
    const std::string_view magic = project_format::kTitleSectionMagic;
    blob.insert(blob.end(), magic.begin(), magic.end());
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<uint8_t>(title.size() >> (8 * i)));
    blob.insert(blob.end(), title.begin(), title.end());
}

bool titleSectionSize(std::span<const uint8_t> blob, size_t at, size_t* size, std::string* error)
{
    *size = 0;
    // A missing section is no error: the result is true with a size of 0.
    if (!magicAt(blob, at))
        return true;
    if (blob.size() - at < kHeaderSize)
        return failWith(error, "the title section ends inside its byte count");
    const uint32_t count = u32At(blob, at + 8);
    // Compares with the bytes left instead of adding count to an offset; the header check above
    // keeps the subtraction from wrapping.
    if (count > blob.size() - at - kHeaderSize)
        return failWith(error, "the title section says it holds " + std::to_string(count) + " bytes, but " +
                                   std::to_string(blob.size() - at - kHeaderSize) + " follow");
    const std::string_view title(reinterpret_cast<const char*>(blob.data() + at + kHeaderSize), count);
    // Also refuses a count of 0, so a section that is accepted is always longer than its header.
    if (std::string p = titleProblem(title); !p.empty())
        return failWith(error, "the title section's title " + p);
    *size = kHeaderSize + count;
    return true;
}

std::string projectTitle(std::span<const uint8_t> blob)
{
    BlobLayout layout;
    size_t size = 0;
    // The order matters: byteEnd is used only after the layout was read, and size 0 is ruled out
    // before the header size is subtracted below. A damaged section gives "" just as a missing one
    // does.
    if (!readBlobLayout(blob, layout, nullptr) || !titleSectionSize(blob, layout.byteEnd, &size, nullptr) || size == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(blob.data() + layout.byteEnd + kHeaderSize), size - kHeaderSize);
}
