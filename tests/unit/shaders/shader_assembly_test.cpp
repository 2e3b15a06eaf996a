// Assembly of stage files with the prelude, on small stand-in pieces.
#include "shaders/shader_assembly.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each prelude piece a one-line marker body made from its name, so an expected text shows
// which pieces were placed and in what order. Every body ends in a newline;
// PieceWithoutFinalNewlineStillEndsItsLine overwrites one to test the other case.
PreludePieces fakePieces()
{
    PreludePieces pieces;
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = "// piece " + std::string(kPreludePieceNames[i]) + "\n";
    return pieces;
}

std::string piece(std::string_view name, int sourceString)
{
    return "#line 1 " + std::to_string(sourceString) + "\n// piece " + std::string(name) + "\n";
}

TEST(ShaderAssembly, PlacesSnippetsInFixedOrderWhateverTheirOrderInThePragma)
{
    struct Case {
        const char* pragmaArgs;
        std::string expectedPrelude;
    };
    const Case cases[] = {
        {"", piece("head", 1) + piece("body", 3) + piece("luma", 9)},
        {"  ", piece("head", 1) + piece("body", 3) + piece("luma", 9)},
        {"fBox", piece("head", 1) + piece("fBox", 2) + piece("body", 3) + piece("luma", 9)},
        {"rgb2hsv, fpn, pn, fBox",
         piece("head", 1) + piece("fBox", 2) + piece("body", 3) + piece("pn", 4) + piece("fpn", 5) +
             piece("rgb2hsv", 8) + piece("luma", 9)},
        {"noise3f,noise1i , pn",
         piece("head", 1) + piece("body", 3) + piece("pn", 4) + piece("noise1i", 6) + piece("noise3f", 7) +
             piece("luma", 9)},
    };
    for (const Case& c : cases) {
        std::string source = std::string("#version 430\nin vec2 texcoord;\n#pragma vx_prelude(") + c.pragmaArgs +
                             ")\nvoid main() {}\n";
        AssemblyResult result = assembleShader("p.frag", source, fakePieces());
        ASSERT_TRUE(result.ok) << c.pragmaArgs << ": " << result.error;
        std::string expected = "#version 430\nin vec2 texcoord;\n" + c.expectedPrelude + "#line 4 0\nvoid main() {}\n";
        EXPECT_EQ(result.text, expected) << c.pragmaArgs;
    }
}

TEST(ShaderAssembly, LineDirectiveNamesTheLineAfterThePragma)
{
    std::string source = "#version 430\n// a\n// b\n// c\n#pragma vx_prelude()\nline six\nline seven";
    AssemblyResult result = assembleShader("p.frag", source, fakePieces());
    ASSERT_TRUE(result.ok) << result.error;
    size_t at = result.text.find("#line 6 0\nline six\nline seven\n");
    EXPECT_NE(at, std::string::npos) << result.text;
    EXPECT_EQ(result.text.find("#pragma"), std::string::npos);
}

TEST(ShaderAssembly, FileWithoutPragmaIsUnchanged)
{
    std::string source = "#version 430\nout vec2 vp;\nvoid main() {}\n";
    AssemblyResult result = assembleShader("fullscreen.vert", source, fakePieces());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, source);
}

TEST(ShaderAssembly, PieceWithoutFinalNewlineStillEndsItsLine)
{
    PreludePieces pieces = fakePieces();
    pieces[0] = "#define A 1";
    AssemblyResult result = assembleShader("p.frag", "#version 430\n#pragma vx_prelude()\n", pieces);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.text.find("#line 1 1\n#define A 1\n#line 1 3\n"), std::string::npos) << result.text;
}

TEST(ShaderAssembly, RejectsMalformedFiles)
{
    struct Case {
        const char* source;
        const char* errorPart;
    };
    // The name head is refused because only optional snippets may be named. A trailing comma
    // leaves an empty name, which is an error, while a wholly empty list is accepted. A snippet
    // that needs another is refused when the other is not named; it is not pulled in silently.
    const Case cases[] = {
        {"", "p.frag:1: the first line must be \"#version 430\""},
        {"#version 450\nvoid main() {}\n", "p.frag:1: the first line must be"},
        {"// comment\n#version 430\n", "p.frag:1: the first line must be"},
        {"#version 430\n#pragma vx_prelude(fBox, sdf)\n", "p.frag:2: unknown prelude snippet \"sdf\""},
        {"#version 430\n#pragma vx_prelude(head)\n", "unknown prelude snippet \"head\""},
        {"#version 430\n#pragma vx_prelude(pn,)\n", "unknown prelude snippet \"\""},
        {"#version 430\n#pragma vx_prelude(pn, pn)\n", "p.frag:2: snippet \"pn\" named twice"},
        {"#version 430\n#pragma vx_prelude(fpn)\n", "p.frag:2: snippet \"fpn\" needs \"pn\""},
        {"#version 430\n#pragma vx_prelude(noise3f)\n", "snippet \"noise3f\" needs \"noise1i\""},
        {"#version 430\n#pragma vx_prelude\n", "p.frag:2: expected #pragma vx_prelude(name, ...)"},
        {"#version 430\n#pragma vx_prelude(pn\n", "p.frag:2: expected #pragma vx_prelude(name, ...)"},
        {"#version 430\n#pragma vx_prelude()\n\n#pragma vx_prelude()\n",
         "p.frag:4: second vx_prelude pragma (first on line 2)"},
    };
    for (const Case& c : cases) {
        AssemblyResult result = assembleShader("p.frag", c.source, fakePieces());
        EXPECT_FALSE(result.ok) << c.source;
        // A substring search lets a row quote just the part of the message it is about.
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.source << " -> " << result.error;
    }
}

TEST(ShaderAssembly, OtherPragmasPassThrough)
{
    std::string source = "#version 430\n#pragma optimize(off)\n# pragma  vx_prelude( pn )\n";
    AssemblyResult result = assembleShader("p.frag", source, fakePieces());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.text.find("#pragma optimize(off)\n"), std::string::npos);
    EXPECT_NE(result.text.find(piece("pn", 4)), std::string::npos);
}

TEST(ShaderAssembly, PreludeFileNames)
{
    // The file name is the piece's name in lower case with ".glsl" added, which matters where file
    // names are case-sensitive.
    EXPECT_EQ(preludePieceFileName("fBox"), "fbox.glsl");
    EXPECT_EQ(preludePieceFileName("noise1i"), "noise1i.glsl");
    EXPECT_EQ(preludePieceFileName("rgb2hsv"), "rgb2hsv.glsl");
}

} // namespace
