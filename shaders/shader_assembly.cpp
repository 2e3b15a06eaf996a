#include "shaders/shader_assembly.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Returns a view into the same characters. It also takes off a '\r', so a version line with a CRLF
// ending still compares equal. The casts are needed because isspace is undefined for negative char
// values.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Splits into lines without their terminators; a final line without '\n' counts.
std::vector<std::string_view> splitLines(std::string_view text)
{
    // The lines are views into text, which must outlive them. "a\nb\n" gives two lines, not an
    // empty third.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Moves s past leading blanks and the word. It compares a prefix only, so a caller that needs the
// word to end there has to check the next character itself. On a mismatch s has still lost its
// outer blanks.
bool consumeWord(std::string_view& s, std::string_view word)
{
    s = trim(s);
    if (s.substr(0, word.size()) != word)
        return false;
    s.remove_prefix(word.size());
    return true;
}

// Recognises "#pragma vx_prelude(...)"; on a match stores the text between the
// parentheses in `args`. `malformed` is set when the line names vx_prelude but
// is not of that shape.
bool matchPrelude(std::string_view line, std::string_view& args, bool& malformed)
{
    malformed = false;
    std::string_view s = line;
    if (!consumeWord(s, "#"))
        return false;
    if (!consumeWord(s, "pragma"))
        return false;
    if (s.empty() || !std::isspace(static_cast<unsigned char>(s.front())))
        return false;
    if (!consumeWord(s, "vx_prelude"))
        return false;
    if (!consumeWord(s, "(")) {
        malformed = true;
        return true;
    }
    s = trim(s);
    // The only ')' must be the last character, so even a comment after it makes the line
    // malformed.
    if (s.empty() || s.back() != ')' || s.find(')') != s.size() - 1) {
        malformed = true;
        return true;
    }
    s.remove_suffix(1);
    args = s;
    return true;
}

std::string located(std::string_view file, size_t line, std::string_view what)
{
    return std::string(file) + ":" + std::to_string(line) + ": " + std::string(what);
}

// Snippets a stage file may name, and the snippet each one calls.
struct SnippetRule {
    std::string_view name;
    std::string_view needs;
};
// A needed snippet is not added by itself: naming fpn without pn is an error. Each name here must
// also be in kPreludePieceNames, because its index there is used on the wanted array.
constexpr SnippetRule kSnippets[] = {
    {"fBox", ""}, {"pn", ""}, {"fpn", "pn"}, {"noise1i", ""}, {"noise3f", "noise1i"}, {"rgb2hsv", ""},
};

// An unknown name gives the array's size, one past the last valid index. Callers therefore pass
// only names from kSnippets or the three fixed pieces.
size_t pieceIndex(std::string_view name)
{
    auto it = std::find(kPreludePieceNames.begin(), kPreludePieceNames.end(), name);
    return static_cast<size_t>(it - kPreludePieceNames.begin());
}

} // namespace

std::string preludePieceFileName(std::string_view piece)
{
    std::string name(piece);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name + ".glsl";
}

AssemblyResult assembleShader(std::string_view file, std::string_view source, const PreludePieces& pieces)
{
    AssemblyResult result;
    const std::vector<std::string_view> lines = splitLines(source);
    if (lines.empty() || trim(lines[0]) != "#version 430") {
        result.error = located(file, 1, "the first line must be \"#version 430\"");
        return result;
    }

    size_t pragmaLine = 0; // 1-based; 0 = none
    std::array<bool, kPreludePieceNames.size()> wanted{};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view args;
        bool malformed = false;
        if (!matchPrelude(lines[i], args, malformed))
            continue;
        if (malformed) {
            result.error = located(file, i + 1, "expected #pragma vx_prelude(name, ...)");
            return result;
        }
        if (pragmaLine != 0) {
            result.error = located(file, i + 1, "second vx_prelude pragma (first on line " +
                                                    std::to_string(pragmaLine) + ")");
            return result;
        }
        pragmaLine = i + 1;
        // Empty parentheses ask for no snippets; head, body and luma are still added further down.
        if (trim(args).empty())
            continue;
        while (true) {
            // Without a comma, find gives npos and substr takes the whole rest, which is the last
            // name. A trailing comma leaves an empty name, which fails as unknown.
            size_t comma = args.find(',');
            std::string_view name = trim(args.substr(0, comma));
            auto rule = std::find_if(std::begin(kSnippets), std::end(kSnippets),
                                     [&](const SnippetRule& r) { return r.name == name; });
            if (rule == std::end(kSnippets)) {
                result.error = located(file, pragmaLine, "unknown prelude snippet \"" + std::string(name) + "\"");
                return result;
            }
            size_t index = pieceIndex(name);
            if (wanted[index]) {
                result.error = located(file, pragmaLine, "snippet \"" + std::string(name) + "\" named twice");
                return result;
            }
            wanted[index] = true;
            if (comma == std::string_view::npos)
                break;
            args.remove_prefix(comma + 1);
        }
    }

    if (pragmaLine == 0) {
        result.ok = true;
        result.text = std::string(source);
        return result;
    }
    for (const SnippetRule& rule : kSnippets) {
        if (wanted[pieceIndex(rule.name)] && !rule.needs.empty() && !wanted[pieceIndex(rule.needs)]) {
            result.error = located(file, pragmaLine, "snippet \"" + std::string(rule.name) + "\" needs \"" +
                                                         std::string(rule.needs) + "\"");
            return result;
        }
    }
    // These three are not in kSnippets, so a stage file that names one gets the unknown snippet
    // error.
    wanted[pieceIndex("head")] = wanted[pieceIndex("body")] = wanted[pieceIndex("luma")] = true;

    std::string& out = result.text;
    out.reserve(source.size() + 16384);
    for (size_t i = 0; i + 1 < pragmaLine; ++i) {
        out.append(lines[i]);
        out.push_back('\n');
    }
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (!wanted[p])
            continue;
        out += "#line 1 " + std::to_string(p + 1) + "\n";
        out += pieces[p];
        // A #line directive must start its own line, so a piece without a final newline gets one.
        if (!pieces[p].empty() && pieces[p].back() != '\n')
            out.push_back('\n');
    }
    // The line after the directive is line pragmaLine + 1 of source string 0.
    out += "#line " + std::to_string(pragmaLine + 1) + " 0\n";
    for (size_t i = pragmaLine; i < lines.size(); ++i) {
        out.append(lines[i]);
        out.push_back('\n');
    }
    result.pieces = wanted;
    result.ok = true;
    return result;
}

std::string nameLogPlaces(std::string_view log, std::string_view file)
{
    std::string out;
    for (std::string_view line : splitLines(log)) {
        // A place opens the line: digits, then ':' or '(' and more digits.
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        // The digit after the separator tells a place from other text that starts with a number,
        // such as "2 errors". "0:12(5)" and "0(12)" both pass.
        const bool place = digits > 0 && digits + 1 < line.size() && (line[digits] == ':' || line[digits] == '(') &&
                           std::isdigit(static_cast<unsigned char>(line[digits + 1]));
        if (place) {
            const size_t k = std::stoul(std::string(line.substr(0, digits)));
            std::string name;
            // A number above the count of pieces leaves the name empty, and the line is then kept
            // as it was.
            if (k == 0)
                name = std::string(file);
            else if (k <= kPreludePieceNames.size())
                name = "prelude/" + preludePieceFileName(kPreludePieceNames[k - 1]);
            if (!name.empty()) {
                out += name;
                // Only the source-string number goes; the separator and line number stay, so "3:7"
                // becomes "prelude/body.glsl:7".
                line.remove_prefix(digits);
            }
        }
        out.append(line);
        out.push_back('\n');
    }
    // The loop ends every line with a newline, so the last one is taken off again when the log had
    // none.
    if (!log.empty() && log.back() != '\n' && !out.empty())
        out.pop_back();
    return out;
}
