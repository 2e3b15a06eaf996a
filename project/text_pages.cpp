/*
 * Turns pages with wanted places into one spaced string, and such a string back into pages. Both
 * directions track a pen that sums the font's cell increments, so a place is the width of all that
 * precedes it. Splitting a row ends by laying its pages out again, and the result counts only if
 * the same string comes back.
 */
#include "project/text_pages.h"

#include <cmath>
#include <cstdio>

#include "project/text_layout.h"

namespace {

// The cast keeps bytes from 0x80 up from becoming negative indices; a byte beyond the table takes
// no width.
float advance(std::span<const GlyphMetricsFloat> metrics, char c)
{
    const auto i = static_cast<unsigned char>(c);
    return i < metrics.size() ? metrics[i].gmfCellIncX : 0.0f;
}

// Spaces that bring the pen from `pen` nearest to `at`.
long spacesTo(float pen, float at, float space)
{
    // Negative when the place lies behind the pen. A font whose space has no width gives 0, so
    // every page after the first is then refused as too close.
    return space > 0.0f ? std::lround((at - pen) / space) : 0;
}

std::string number(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

bool fail(std::string* error, size_t page, const std::string& what)
{
    if (error)
        *error = "page " + std::to_string(page + 1) + ": " + what;
    return false;
}

}  // namespace

bool layOutPages(const std::vector<TextPage>& pages, std::span<const GlyphMetricsFloat> metrics, std::string& row,
                 std::string* error, std::vector<float>* spaced)
{
    const float space = advance(metrics, ' ');
    std::string out;
    std::vector<float> starts;
    float pen = 0.0f;
    for (size_t k = 0; k < pages.size(); ++k) {
        const std::string& text = pages[k].text;
        if (text.empty())
            return fail(error, k, "has no words (leave an empty page out)");
        // Spaces at an edge would merge with the gap and be lost on splitting. The empty check
        // must come first, since front() and back() need a character.
        if (text.front() == ' ' || text.back() == ' ')
            return fail(error, k, "starts or ends with a space (its place says where it starts)");
        if (text.find("   ") != std::string::npos)
            return fail(error, k, "holds three spaces in a row, which part pages");
        if (text.find('\n') != std::string::npos)
            return fail(error, k, "holds a new line (a row's pages are one line; another row is another TextNode)");
        // Must precede the rounding in spacesTo, as lround has no defined result for NaN or
        // infinity.
        if (!std::isfinite(pages[k].at))
            return fail(error, k, "\"at\" must be a finite number");
        const long least = k == 0 ? 0 : kPageGap;
        const long spaces = spacesTo(pen, pages[k].at, space);
        if (spaces < least) {
            if (k == 0)
                return fail(error, k, "\"at\" " + number(pages[k].at) + " lies before the row's start");
            // The suggested place uses 2.5 spaces because rounding takes that up to 3: with the
            // pen at 4 and a space of 0.5 it is 5.25, and (5.25 - 4) / 0.5 = 2.5 gives 3.
            return fail(error, k,
                        "\"at\" " + number(pages[k].at) + " lies too close after page " + std::to_string(k) +
                            ", which ends at " + number(pen) + ": it needs " + std::to_string(kPageGap) +
                            " spaces' room, so \"at\" " + number(pen + space * (kPageGap - 0.5f)) +
                            " or more (or fewer words on page " + std::to_string(k) + ")");
        }
        // The pen moves by whole spaces, so a page may start off its wanted place: from pen 2 with
        // a space of 0.5, a place of 4.2 gives 4 spaces and a start at 4. The next gap is measured
        // from the real pen, so rounding errors don't pile up.
        for (long s = 0; s < spaces; ++s) {
            out += ' ';
            pen += space;
        }
        starts.push_back(pen);
        for (char c : text) {
            out += c;
            pen += advance(metrics, c);
        }
    }
    // Outputs are written only once every page has passed, so a failure leaves the caller's row
    // and spaced untouched.
    row = std::move(out);
    if (spaced)
        *spaced = std::move(starts);
    return true;
}

std::optional<std::vector<TextPage>> pagesOfRow(const std::string& row, std::span<const GlyphMetricsFloat> metrics)
{
    if (row.find('\n') != std::string::npos)
        return std::nullopt;
    const std::vector<TextSegment> segments = textSegments(row);
    if (segments.size() < 2)
        return std::nullopt;
    std::vector<TextPage> pages;
    float pen = 0.0f;
    size_t column = 0;
    for (const TextSegment& segment : segments) {
        // The column carries on from the previous segment's end, so this adds just the gap, or the
        // leading spaces before the first page.
        for (; column < static_cast<size_t>(segment.column); ++column)
            pen += advance(metrics, row[column]);
        TextPage page;
        page.at = pen;
        page.text = row.substr(static_cast<size_t>(segment.column), static_cast<size_t>(segment.length));
        for (; column < static_cast<size_t>(segment.column + segment.length); ++column)
            pen += advance(metrics, row[column]);
        pages.push_back(std::move(page));
    }
    std::string again;
    // Catches what the pages can't carry, such as trailing spaces: "ab   cd  " comes back without
    // its last two and gives nothing.
    if (!layOutPages(pages, metrics, again, nullptr) || again != row)
        return std::nullopt;
    return pages;
}
