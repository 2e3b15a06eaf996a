// Assembly of one GLSL stage file with the shared prelude.
//
// A stage file starts with "#version 430". A line
//     #pragma vx_prelude(fBox, pn, ...)
// (possibly with empty parentheses) marks where the prelude goes; it is
// replaced by the prelude pieces in their fixed order, with the named
// snippets slotted in, followed by a #line directive so that compiler
// messages about the rest of the file carry the file's own line numbers.
// Each prelude piece is preceded by "#line 1 K", K being its source-string
// number (see kPreludePieceNames), so messages about the prelude name the
// piece and its line.
//
// This module only transforms text; it does not read files or talk to GL.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Prelude pieces in assembly order. Piece i gets source-string number i + 1;
// the stage file itself is source string 0. "head", "body" and "luma" are
// always present, the others only when the stage file names them.
inline constexpr std::array<std::string_view, 9> kPreludePieceNames = {
    "head", "fBox", "body", "pn", "fpn", "noise1i", "noise3f", "rgb2hsv", "luma"};

// Text of each piece, indexed like kPreludePieceNames.
using PreludePieces = std::array<std::string, kPreludePieceNames.size()>;

struct AssemblyResult {
    bool ok = false;
    std::string text;   // assembled source when ok
    std::string error;  // "<file>:<line>: <what>" when not ok
    // The prelude pieces the text holds, indexed like kPreludePieceNames.
    std::array<bool, kPreludePieceNames.size()> pieces{};
};

// A compile log with the source-string numbers of its places named: "0:12"
// becomes "FILE:12" for the stage file and "K:3" becomes "prelude/PIECE:3"
// for prelude piece K (Mesa's "N:L(C)" and the "N(L)" of other drivers).
std::string nameLogPlaces(std::string_view log, std::string_view file);

// Assembles `source` (the contents of stage file `file`, used in messages).
// Fails on a first line other than "#version 430", a malformed pragma, an
// unknown or repeated snippet name, or a second pragma.
AssemblyResult assembleShader(std::string_view file, std::string_view source,
                              const PreludePieces& pieces);

// Lower-case file name of each prelude piece inside the prelude folder,
// e.g. "fbox.glsl" for "fBox".
std::string preludePieceFileName(std::string_view piece);
