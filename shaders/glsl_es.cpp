/*
 * Rewrites an assembled desktop stage as GLSL ES 3.00 text and reads back the notes left in it.
 * toGlslEs goes line by line: it replaces the version line, moves a uniform's location or binding
 * and its default into a trailing comment, refuses layouts it cannot express and copies the rest.
 * readUniformNotes parses those comments, so the two must agree on the markers and on the order
 * after them: number first, then default components. The patterns see one line at a time, so a
 * declaration has to stand on a single line.
 */
#include "shaders/glsl_es.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

// The trailing blank belongs to the marker: readUniformNotes starts reading the number right after
// the marker's length.
const std::string kLocationNote = "// vx-location ";
const std::string kBindingNote = "// vx-binding ";

std::string located(std::string_view file, size_t line, std::string_view what)
{
    return std::string(file) + ":" + std::to_string(line) + ": " + std::string(what);
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The digit at the end of a vector's name is its size, so "ivec3" gives 3. Other types, matrices
// among them, give 0, which no constructor with numbers in it can match in initializerValues.
int componentCount(const std::string& type)
{
    if (type == "float" || type == "int" || type == "uint" || type == "bool")
        return 1;
    if (type.size() == 4 && (type.rfind("vec", 0) == 0))
        return type[3] - '0';
    if (type.size() == 5 && (type.rfind("ivec", 0) == 0 || type.rfind("uvec", 0) == 0 || type.rfind("bvec", 0) == 0))
        return type[4] - '0';
    return 0;
}

// The numbers of an initializer: "0.1", "-2", "vec3(1.0, 0.5, 0.0)" or
// "vec3(0.5)" (one value for every component). False for anything else.
bool initializerValues(const std::string& type, std::string init, std::vector<std::string>* values)
{
    // Group 1 leaves out the blanks and a u suffix, so "3u" is stored as "3" and reads back as a
    // plain number.
    static const std::regex number(R"(\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)[uU]?\s*)");
    std::smatch m;
    values->clear();
    if (std::regex_match(init, m, number)) {
        values->push_back(m[1]);
        return true;
    }
    // The constructor has to name the declared type itself. The type was matched as \w+, so it
    // holds no character that is special in a regex.
    const std::regex constructor(R"(\s*)" + type + R"(\s*\((.*)\)\s*)");
    if (!std::regex_match(init, m, constructor))
        return false;
    std::stringstream args(m[1].str());
    std::string arg;
    while (std::getline(args, arg, ',')) {
        std::smatch n;
        // Each argument must be a literal; "1.0 / 3.0" or a nested constructor is refused, since
        // nothing here evaluates expressions.
        if (!std::regex_match(arg, n, number))
            return false;
        values->push_back(n[1]);
    }
    const size_t count = static_cast<size_t>(componentCount(type));
    // vec3(0.5) has 1 value for 3 components and becomes 0.5, 0.5, 0.5. vec3(1.0, 2.0) stays at 2
    // and fails the count below.
    if (values->size() == 1 && count > 1)
        values->resize(count, values->front());
    return values->size() == count;
}

}  // namespace

EsConversion toGlslEs(std::string_view file, std::string_view assembled)
{
    EsConversion result;
    if (!endsWith(file, ".vert") && !endsWith(file, ".frag")) {
        result.error = located(file, 1, "only vertex and fragment stages exist in GLSL ES 3.00");
        return result;
    }
    // Groups: 1 location or binding, 2 its number, 3 type, 4 name, 5 the whole "= ..." part, 6 the
    // initializer alone. Text after the semicolon is matched but not carried over.
    static const std::regex declaration(
        R"(^\s*layout\s*\(\s*(location|binding)\s*=\s*(\d+)\s*\)\s*uniform\s+(\w+)\s+(\w+)\s*(=\s*([^;]*))?;.*$)");
    // Also matches the lines that the pattern above accepts, so it must be tried second. Layouts
    // on in and out variables match neither and are copied.
    static const std::regex otherLayout(R"(^\s*layout\s*\(.*\)\s*(uniform|buffer)\b.*$)");

    std::string& out = result.text;
    out.reserve(assembled.size() + 256);
    size_t start = 0;
    size_t lineNumber = 0;  // line within the assembled text, for messages
    while (start < assembled.size()) {
        size_t end = assembled.find('\n', start);
        if (end == std::string_view::npos)
            end = assembled.size();
        const std::string line(assembled.substr(start, end - start));
        start = end + 1;
        ++lineNumber;

        if (lineNumber == 1) {
            if (line.find_first_not_of(" \t") == std::string::npos || line.substr(line.find_first_not_of(" \t")) != "#version 430") {
                result.error = located(file, 1, "the first line must be \"#version 430\"");
                return result;
            }
            // GLSL ES gives fragment stages no default float precision, so without these lines
            // float declarations would not compile.
            out += "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                   "precision highp sampler2D;\n#line 2 0\n";
            continue;
        }
        std::smatch m;
        if (std::regex_match(line, m, declaration)) {
            const bool binding = m[1] == "binding";
            const std::string type = m[3];
            const std::string name = m[4];
            out += "uniform " + type + " " + name + "; ";
            out += (binding ? kBindingNote : kLocationNote) + m[2].str();
            if (m[5].matched) {
                std::vector<std::string> values;
                // A binding with a default is refused outright. As an example, location 7, "vec2 a
                // = vec2(0.5)" becomes "uniform vec2 a; // vx-location 7 0.5 0.5".
                if (binding || !initializerValues(type, m[6].str(), &values)) {
                    result.error = located(file, lineNumber, "default value of " + name + " is not a list of numbers");
                    return result;
                }
                for (const std::string& v : values)
                    out += " " + v;
            }
            out += "\n";
            continue;
        }
        if (std::regex_match(line, otherLayout)) {
            result.error = located(file, lineNumber, "this uniform or buffer layout has no GLSL ES 3.00 form");
            return result;
        }
        out += line;
        out += "\n";
    }
    result.ok = true;
    return result;
}

std::vector<EsUniformNote> readUniformNotes(std::string_view esText)
{
    std::vector<EsUniformNote> notes;
    size_t start = 0;
    while (start < esText.size()) {
        size_t end = esText.find('\n', start);
        if (end == std::string_view::npos)
            end = esText.size();
        const std::string_view line = esText.substr(start, end - start);
        start = end + 1;

        const bool binding = line.find(kBindingNote) != std::string_view::npos;
        const size_t at = line.find(binding ? kBindingNote : kLocationNote);
        // The line must also begin with "uniform ", so a marker elsewhere in the text is not taken
        // for a note.
        if (at == std::string_view::npos || line.rfind("uniform ", 0) != 0)
            continue;
        EsUniformNote note;
        note.isBinding = binding;
        // 8 is the length of "uniform ". What lies between it and the marker is type, blank, name
        // and semicolon; the semicolon sticks to the name and is removed below.
        std::istringstream declaration(std::string(line.substr(8, at - 8)));
        declaration >> note.type >> note.name;
        if (!note.name.empty() && note.name.back() == ';')
            note.name.pop_back();
        std::istringstream numbers(std::string(line.substr(at + (binding ? kBindingNote : kLocationNote).size())));
        numbers >> note.number;
        // Extraction fails at the end of the line, which ends the loop; a uniform without a
        // default gets an empty list.
        for (double v; numbers >> v;)
            note.values.push_back(v);
        notes.push_back(std::move(note));
    }
    return notes;
}
