// The two forms a captured frame leaves the program in: a PNG file (RGB,
// written with offline/png_writer) and raw RGBA on a stream, rows top-down,
// width x height x 4 bytes and nothing else, as ffmpeg's rawvideo input
// with -pixel_format rgba reads it. Plain functions, callable from any
// thread; no OpenGL here (offline/offline_frame.h reads the pictures back).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "offline/offline_frame.h"

// "frame-000042.png" in `dir`.
std::string captureFrameFileName(const std::string& dir, int64_t k);

// Creates `dir` (and its parents) for the frame files; false, with one
// "CAPTURE:" line on stderr, when it cannot be made.
bool createFrameDirectory(const std::string& dir);

// What an earlier capture left in a folder: its frame files (frame-N.png,
// and the .partial of one cut short) and its audio.wav.
struct EarlierCapture {
    std::vector<std::string> frameFiles;
    bool sound = false;
    bool empty() const { return frameFiles.empty() && !sound; }
};
EarlierCapture findEarlierCapture(const std::string& dir);

// Creates `dir` and makes sure it will hold this capture's files only: a
// folder with an earlier capture in it is refused, or with `overwrite`
// emptied of that capture first; either way one "CAPTURE:" line says so.
// False when the capture must not go on. `made`, when given, gets the
// outermost folder it had to create ("" when `dir` was there already).
bool prepareCaptureDirectory(const std::string& dir, bool overwrite, std::string* made = nullptr);

// A capture that ends before its first frame leaves nothing: `dir` and its
// parents up to `made` (prepareCaptureDirectory's), each while it is empty.
// Nothing for a `made` of "": a folder the user gave stays.
void removeMadeFolders(const std::string& dir, const std::string& made);

// Writes `image` as an RGB PNG (alpha dropped).
bool writePngFile(const RgbaImage& image, const std::string& path, std::string* error);
// The same for rows of RGB bytes, top-down (a node's texture). Both write
// PATH.partial and rename it, so a frame's name never holds half a picture.
bool writeRgbFrameFile(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path,
                       std::string* error);

// Writes the image's bytes to `out` and flushes; on failure `error` names the
// reason (a closed pipe gives "Broken pipe").
bool writeRawFrame(const RgbaImage& image, std::FILE* out, std::string* error);
